// How the plain node views reach the editor window. The citations and
// footnote numbers are drawn by the hundreds, so they are plain DOM, not
// React; one small React component per editor, rendered inside the editor's
// content like any React node view, reads the window's ComposerContext for
// them and draws the dialog a view opens.
import type { Editor } from "@tiptap/core";
import { EditorContent, ReactRenderer } from "@tiptap/react";
import { EditorState, TextSelection } from "@tiptap/pm/state";
import { useContext, useLayoutEffect, useRef, useSyncExternalStore, type ComponentProps, type ReactNode } from "react";
import type { ComposerDoc } from "../document";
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
 * Puts `content` into `editor` as its document, as if it had been made with
 * it: no change, no undo step; the caret at the first text position.
 */
export function loadDocument(editor: Editor, content: ComposerDoc) {
  const doc = editor.schema.nodeFromJSON(content);
  doc.check();
  const selection = TextSelection.findFrom(doc.resolve(0), 1, true) ?? undefined;
  editor.view.updateState(EditorState.create({ doc, selection, plugins: editor.state.plugins }));
}

export type ComposerEditorContentProps = ComponentProps<typeof EditorContent> & {
  editor: Editor | null;
  /**
   * The paper, for an editor made empty: loaded once the content is mounted.
   * The toolkit draws the whole document when the editor is made and again
   * when its React content mounts (it makes every node view anew), so a long
   * paper given at creation is built twice.
   */
  document?: ComposerDoc | null;
  /** When the editor's schema refuses `document`: the editor stays empty. */
  onContentError?: () => void;
};

/**
 * The toolkit's editor content, with the window's context handed to the
 * plain views before they are made (views drawn without their texts would
 * lay the whole paper out twice on opening).
 */
export function ComposerEditorContent({ editor, document, onContentError, ...rest }: ComposerEditorContentProps) {
  const context = useContext(ComposerContext);
  const loaded = useRef<Editor | null>(null);
  const host = editor === null ? null : hostOf(editor);
  // The first value before anything reads it; later ones after each commit.
  // The host component only mounts with the first plain view, so a paper
  // without any (a new one) would keep the context it opened with: a note
  // inserted then would be drawn as read-only and never ask for its text.
  if (host !== null && host.context === null && context !== null) host.setContext(context);
  useLayoutEffect(() => {
    if (host !== null && context !== null) host.setContext(context);
  });
  // After the toolkit's content has mounted (a child's mount comes first), before the first paint.
  useLayoutEffect(() => {
    if (!editor || editor.isDestroyed || !document || loaded.current === editor) return;
    loaded.current = editor;
    try {
      loadDocument(editor, document);
    } catch {
      onContentError?.();
    }
    // Loaded once per editor: later renders hand the same paper.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [editor, document]);
  return <EditorContent editor={editor} {...rest} />;
}
