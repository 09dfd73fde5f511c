// How the plain node views reach the editor window. The citations and
// footnote numbers are drawn by the hundreds, so they are plain DOM, not
// React; one small React component per editor, rendered inside the editor's
// content like any React node view, reads the window's ComposerContext for
// them and draws the dialog a view opens.
import type { Editor } from "@tiptap/core";
import { EditorContent, ReactRenderer } from "@tiptap/react";
import { useContext, useLayoutEffect, useSyncExternalStore, type ComponentProps, type ReactNode } from "react";
import { ComposerContext, missingComposerContext, type ComposerContextValue } from "./context";

type Listener = () => void;

/** The window's context for one editor's plain views, and the dialog one of them shows. */
export class ComposerViewHost {
  /** Null until the editor's content is drawn inside a ComposerContext. */
  context: ComposerContextValue | null = null;
  dialog: { owner: object; content: ReactNode } | null = null;
  private readonly contextListeners = new Set<Listener>();
  private readonly dialogListeners = new Set<Listener>();
  /** The editor content the host component was rendered into. */
  mountedIn: unknown = null;

  setContext(value: ComposerContextValue | null) {
    if (value === this.context) return;
    this.context = value;
    for (const listener of [...this.contextListeners]) listener();
  }

  onContext(listener: Listener): () => void {
    this.contextListeners.add(listener);
    return () => this.contextListeners.delete(listener);
  }

  /** Shows `content` as `owner`'s dialog (one at a time: they are modal). */
  showDialog(owner: object, content: ReactNode) {
    this.dialog = { owner, content };
    this.dialogChanged();
  }

  closeDialog(owner: object) {
    if (this.dialog?.owner !== owner) return;
    this.dialog = null;
    this.dialogChanged();
  }

  readonly subscribeDialog = (listener: Listener) => {
    this.dialogListeners.add(listener);
    return () => {
      this.dialogListeners.delete(listener);
    };
  };

  private dialogChanged() {
    for (const listener of [...this.dialogListeners]) listener();
  }
}

function ViewHost({ host }: { host: ComposerViewHost }) {
  const context = useContext(ComposerContext);
  const dialog = useSyncExternalStore(host.subscribeDialog, () => host.dialog);
  // Before the paint, so the first frame shows the citations' texts.
  useLayoutEffect(() => host.setContext(context));
  if (context === null) throw new Error(missingComposerContext);
  return <>{dialog?.content}</>;
}

const hosts = new WeakMap<Editor, ComposerViewHost>();

/**
 * The host of `editor`'s plain views. Its component is rendered once the
 * editor's content is mounted in React (node views are made again then).
 */
function hostOf(editor: Editor): ComposerViewHost {
  let host = hosts.get(editor);
  if (!host) {
    host = new ComposerViewHost();
    hosts.set(editor, host);
  }
  return host;
}

export function composerViewHost(editor: Editor): ComposerViewHost {
  const host = hostOf(editor);
  // Set by the toolkit's React content component while it is mounted.
  const content = (editor as Editor & { contentComponent?: unknown }).contentComponent;
  if (content && host.mountedIn !== content) {
    host.mountedIn = content;
    new ReactRenderer(ViewHost, { editor, props: { host } });
  }
  return host;
}

/**
 * The toolkit's editor content, with the window's context handed to the
 * plain views before they are made: the toolkit makes every node view again
 * when its content mounts, and views drawn without their texts would lay the
 * whole paper out twice on opening.
 */
export function ComposerEditorContent({ editor, ...rest }: ComponentProps<typeof EditorContent> & { editor: Editor | null }) {
  const context = useContext(ComposerContext);
  if (editor !== null) {
    const host = hostOf(editor);
    // Only the first value, before anything reads it; later ones arrive
    // through the host component after each commit.
    if (host.context === null && context !== null) host.setContext(context);
  }
  return <EditorContent editor={editor} {...rest} />;
}
