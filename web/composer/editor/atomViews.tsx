// The inline atoms a paper holds by the hundreds (record and case citations,
// footnote numbers), drawn as plain DOM: a React root each made opening a
// long brief several times slower. Each view redraws from its node and the
// window's context (through the view host), and touches the DOM only where
// the drawing changed.
import { NodeView, type NodeViewRendererProps } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { applyNodeAttributes } from "../caption/apply";
import type { ComposerContextValue, NodeEdits } from "./context";
import { authorityCiteDisplay, evidenceCiteDisplay, footnoteDisplay } from "./display";
import { footnoteNumber, onFootnotesRenumbered } from "./numbering";
import { composerViewHost, type ComposerViewHost } from "./viewHost";
import { FootnoteDialogHost } from "./views";

function setText(element: HTMLElement, text: string) {
  if (element.textContent !== text) element.textContent = text;
}

function setAttribute(element: HTMLElement, name: string, value: string | null | undefined) {
  if (value === null || value === undefined) {
    if (element.hasAttribute(name)) element.removeAttribute(name);
  } else if (element.getAttribute(name) !== value) element.setAttribute(name, value);
}

/** A focusable, button-like atom that draws itself from its node and the window's context. */
abstract class AtomView extends NodeView<null> {
  protected readonly element: HTMLElement;
  protected readonly host: ComposerViewHost;
  private readonly cleanups: (() => void)[] = [];

  constructor(props: NodeViewRendererProps, tag: "span" | "sup", className: string, keys: readonly string[]) {
    super(null, props);
    this.element = document.createElement(tag);
    this.element.className = className;
    this.element.setAttribute("role", "button");
    this.element.tabIndex = 0;
    this.element.addEventListener("click", () => this.activate());
    this.element.addEventListener("keydown", (event) => {
      if (!keys.includes(event.key)) return;
      event.preventDefault();
      this.activate();
    });
    this.host = composerViewHost(this.editor);
    this.cleanups.push(this.host.onContext(() => this.redraw()));
  }

  override get dom(): HTMLElement {
    return this.element;
  }

  /** The window's context, or null while the editor's content is not drawn in one. */
  protected get context(): ComposerContextValue | null {
    return this.host.context;
  }

  protected onCleanup(cleanup: () => void) {
    this.cleanups.push(cleanup);
  }

  /** The edits a window may hand back to a citation: only while the document is editable. */
  protected edits(context: ComposerContextValue): NodeEdits {
    if (!context.editable) return {};
    return {
      update: (attrs) => applyNodeAttributes(this.editor, this.getPos(), attrs),
      remove: () => this.deleteNode(),
    };
  }

  protected redraw() {
    const context = this.context;
    if (context !== null) this.draw(context);
  }

  protected abstract draw(context: ComposerContextValue): void;

  protected abstract activate(): void;

  update(node: ProseMirrorNode): boolean {
    if (node.type !== this.node.type) return false;
    this.node = node;
    this.redraw();
    return true;
  }

  destroy() {
    for (const cleanup of this.cleanups) cleanup();
  }
}

export class EvidenceCiteView extends AtomView {
  constructor(props: NodeViewRendererProps) {
    super(props, "span", "composer-cite", ["Enter"]);
    this.redraw();
  }

  protected draw(context: ComposerContextValue) {
    const display = evidenceCiteDisplay(this.node.attrs, context);
    setText(this.element, display.text);
    setAttribute(this.element, "data-drift", display.drift);
    setAttribute(this.element, "data-origin", this.node.attrs.origin === "AI" ? "ai" : null);
    setAttribute(this.element, "title", display.tooltip);
  }

  protected activate() {
    const context = this.context;
    if (context === null) return;
    const opens = evidenceCiteDisplay(this.node.attrs, context).opens;
    if (opens !== null) context.openEvidence({ evidenceId: opens, attrs: this.node.attrs, kind: "cite", ...this.edits(context) });
  }
}

export class FootnoteView extends AtomView {
  private number = 0;
  /**
   * A note just inserted has nothing in it yet: its first drawing asks for
   * its text. Notes drawn as the paper opens never ask.
   */
  private askForText: boolean;

  constructor(props: NodeViewRendererProps) {
    super(props, "sup", "composer-footnote", ["Enter", " "]);
    this.askForText = this.editor.isInitialized;
    this.onCleanup(onFootnotesRenumbered(this.view, () => this.redraw()));
    this.onCleanup(() => this.host.closeDialog(this));
    this.redraw();
  }

  protected draw(context: ComposerContextValue) {
    const display = footnoteDisplay(this.node.attrs, context);
    const number = footnoteNumber(this.view.state, this.getPos());
    const className = display.missing ? "composer-footnote composer-missing" : "composer-footnote";
    if (this.element.className !== className) this.element.className = className;
    setText(this.element, String(number));
    setAttribute(this.element, "data-drift", display.drift);
    setAttribute(this.element, "title", display.tooltip);
    if (number !== this.number) {
      this.number = number;
      if (this.host.dialog?.owner === this) this.openDialog();
    }
    if (this.askForText) {
      this.askForText = false;
      if (context.editable && display.missing) this.openDialog();
    }
  }

  protected activate() {
    const context = this.context;
    if (context === null) return;
    const display = footnoteDisplay(this.node.attrs, context);
    const evidenceId = this.node.attrs.evidenceId;
    if (display.opens !== null) context.openEvidence({ evidenceId: display.opens, attrs: this.node.attrs, kind: "footnote", ...this.edits(context) });
    else if (typeof evidenceId !== "string" || evidenceId === "") this.openDialog();
  }

  private openDialog() {
    const close = () => this.host.closeDialog(this);
    this.host.showDialog(
      this,
      <FootnoteDialogHost
        key={this.node.attrs.id ?? "footnote"}
        number={this.number}
        text={typeof this.node.attrs.text === "string" ? this.node.attrs.text : ""}
        onClose={close}
        onSave={(text) => {
          close();
          applyNodeAttributes(this.editor, this.getPos(), { text });
        }}
        onRemove={() => {
          close();
          this.deleteNode();
        }}
      />,
    );
  }
}

export class AuthorityCiteView extends AtomView {
  private drawnRuns = "";

  constructor(props: NodeViewRendererProps) {
    super(props, "span", "composer-authority", ["Enter"]);
    this.redraw();
  }

  protected draw(context: ComposerContextValue) {
    const display = authorityCiteDisplay(this.node.attrs, context);
    setAttribute(this.element, "data-missing", display.missing.length > 0 ? "" : null);
    setAttribute(this.element, "title", display.tooltip);
    const runs = JSON.stringify(display.runs);
    if (runs === this.drawnRuns) return;
    this.drawnRuns = runs;
    this.element.replaceChildren(
      ...display.runs.map((run) => {
        const part = document.createElement(run.italic ? "em" : "span");
        part.textContent = run.text;
        return part;
      }),
    );
  }

  protected activate() {
    this.context?.openAuthority({ attrs: this.node.attrs });
  }
}
