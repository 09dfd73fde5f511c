// The composer's own node types and the attributes it adds to the toolkit's
// paragraphs. Names, defaults and HTML forms are part of the stored format.
import { Extension, Node, mergeAttributes } from "@tiptap/core";
import { ReactNodeViewRenderer } from "@tiptap/react";
import { newBlockId } from "../document";
import { footnoteNumbersPlugin } from "./numbering";
import { AuthorityCiteView, EvidenceCiteView, FootnoteView } from "./atomViews";
import { TableOfAuthoritiesView, TableOfContentsView } from "./views";
import { booleanAttribute, choiceAttribute, isTextRecord, numberAttribute, objectAttribute, textAttribute } from "./attributes";

declare module "@tiptap/core" {
  interface Commands<ReturnType> {
    legalParagraph: { toggleNumbered: () => ReturnType };
    pageBreak: { insertPageBreak: () => ReturnType };
    tableOfContents: { insertTableOfContents: () => ReturnType; insertTableOfAuthorities: () => ReturnType };
    footnote: { insertFootnote: () => ReturnType };
  }
}

export const maxIndent = 4;
const origins = ["HUMAN", "AI"] as const;

function clampIndent(value: number): number {
  return Math.max(0, Math.min(maxIndent, value));
}

/** Numbered pleading paragraphs and indent levels, with Tab and Shift-Tab. */
export const legalParagraph = Extension.create({
  name: "legalParagraph",

  addGlobalAttributes() {
    return [
      {
        types: ["paragraph"],
        attributes: {
          numbered: {
            default: false,
            parseHTML: (element) => element.getAttribute("data-numbered") === "true",
            renderHTML: (attributes) => (attributes.numbered === true ? { "data-numbered": "true" } : {}),
          },
          indent: {
            default: 0,
            parseHTML: (element) => {
              const value = Number(element.getAttribute("data-indent") ?? 0);
              return Number.isInteger(value) ? clampIndent(value) : 0;
            },
            renderHTML: (attributes) =>
              typeof attributes.indent === "number" && attributes.indent !== 0 ? { "data-indent": String(attributes.indent) } : {},
          },
        },
      },
    ];
  },

  addCommands() {
    return {
      toggleNumbered:
        () =>
        ({ state, tr, dispatch }) => {
          const { from, to } = state.selection;
          const paragraphType = state.schema.nodes.paragraph;
          const blocks: { pos: number; node: import("@tiptap/pm/model").Node }[] = [];
          state.doc.nodesBetween(from, to, (node, pos) => {
            if (!node.isTextblock) return true;
            blocks.push({ pos, node });
            return false;
          });
          if (blocks.length === 0) return false;
          const first = blocks[0].node;
          const numbered = !(first.type === paragraphType && first.attrs.numbered === true);
          if (dispatch) {
            for (const { pos, node } of blocks) {
              const attrs =
                node.type === paragraphType
                  ? { ...node.attrs, numbered }
                  : { blockId: node.attrs.blockId ?? null, textAlign: node.attrs.textAlign ?? null, numbered };
              tr.setNodeMarkup(pos, paragraphType, attrs);
            }
          }
          return true;
        },
    };
  },

  addKeyboardShortcuts() {
    const indentBy = (step: number) => () => {
      const { state, view } = this.editor;
      const { $from, from, to } = state.selection;
      if ($from.depth < 1 || $from.node(1).type.name !== "paragraph") return false;
      const tr = state.tr;
      state.doc.nodesBetween(from, to, (node, pos, parent) => {
        if (parent !== state.doc) return false;
        if (node.type.name === "paragraph") {
          const indent = clampIndent((typeof node.attrs.indent === "number" ? node.attrs.indent : 0) + step);
          if (indent !== node.attrs.indent) tr.setNodeMarkup(pos, undefined, { ...node.attrs, indent });
        }
        return false;
      });
      // The key is ours even at the limit, so it never moves the focus out of the paper.
      if (tr.docChanged) view.dispatch(tr);
      return true;
    };
    return {
      Tab: indentBy(1),
      "Shift-Tab": indentBy(-1),
      "Mod-Alt-n": () => this.editor.commands.toggleNumbered(),
    };
  },
});

export const pageBreak = Node.create({
  name: "pageBreak",
  group: "block",
  atom: true,
  selectable: true,

  parseHTML() {
    return [{ tag: "div[data-page-break]" }];
  },

  renderHTML({ HTMLAttributes }) {
    return [
      "div",
      mergeAttributes(HTMLAttributes, { "data-page-break": "", class: "composer-page-break", contenteditable: "false" }),
      ["span", "Page break"],
    ];
  },

  addCommands() {
    return {
      insertPageBreak:
        () =>
        ({ commands }) =>
          commands.insertContent([{ type: "pageBreak" }, { type: "paragraph" }]),
    };
  },

  addKeyboardShortcuts() {
    return { "Mod-Enter": () => this.editor.commands.insertPageBreak() };
  },
});

/** A caption of the court paper; its view and dialog live with the caption module. */
export const captionSchema = Node.create({
  name: "caption",
  group: "block",
  atom: true,
  draggable: false,

  addAttributes() {
    return { overrides: objectAttribute("overrides", () => ({}), isTextRecord) };
  },

  parseHTML() {
    return [{ tag: "div[data-caption]" }];
  },

  renderHTML({ HTMLAttributes }) {
    return ["div", mergeAttributes(HTMLAttributes, { "data-caption": "" })];
  },
});

/** The signature block; its view and dialog live with the caption module. */
export const signatureSchema = Node.create({
  name: "signatureBlock",
  group: "block",
  atom: true,

  addAttributes() {
    return {
      signerId: textAttribute("signerId"),
      overrides: objectAttribute("overrides", () => ({}), isTextRecord),
      variant: choiceAttribute("variant", ["full", "short"], "full"),
      dated: booleanAttribute("dated", true),
    };
  },

  parseHTML() {
    return [{ tag: "div[data-signature]" }];
  },

  renderHTML({ HTMLAttributes }) {
    return ["div", mergeAttributes(HTMLAttributes, { "data-signature": "" })];
  },
});

function briefTable(name: "tableOfContents" | "tableOfAuthorities", marker: string) {
  return Node.create({
    name,
    group: "block",
    atom: true,

    parseHTML() {
      return [{ tag: `div[${marker}]` }];
    },

    renderHTML({ HTMLAttributes }) {
      return ["div", mergeAttributes(HTMLAttributes, { [marker]: "" })];
    },
  });
}

export const tableOfContents = briefTable("tableOfContents", "data-toc").extend({
  addNodeView() {
    return ReactNodeViewRenderer(TableOfContentsView);
  },

  addCommands() {
    return {
      insertTableOfContents:
        () =>
        ({ commands }) =>
          commands.insertContent([{ type: "tableOfContents" }, { type: "paragraph" }]),
      insertTableOfAuthorities:
        () =>
        ({ commands }) =>
          commands.insertContent([{ type: "tableOfAuthorities" }, { type: "paragraph" }]),
    };
  },
});

export const tableOfAuthorities = briefTable("tableOfAuthorities", "data-toa").extend({
  addNodeView() {
    return ReactNodeViewRenderer(TableOfAuthoritiesView);
  },
});

export const footnote = Node.create({
  name: "footnote",
  group: "inline",
  inline: true,
  atom: true,

  addAttributes() {
    return {
      id: textAttribute("id"),
      evidenceId: textAttribute("evidenceId"),
      page: numberAttribute("page", true),
      pinCite: textAttribute("pinCite"),
      quote: textAttribute("quote"),
      snapshot: objectAttribute("snapshot", () => null),
      origin: choiceAttribute("origin", origins, null),
      text: textAttribute("text", ""),
    };
  },

  parseHTML() {
    return [{ tag: "sup[data-footnote]" }];
  },

  renderHTML({ HTMLAttributes }) {
    return ["sup", mergeAttributes(HTMLAttributes, { "data-footnote": "" })];
  },

  addNodeView() {
    return (props) => new FootnoteView(props);
  },

  addProseMirrorPlugins() {
    return [footnoteNumbersPlugin()];
  },

  addCommands() {
    return {
      insertFootnote:
        () =>
        ({ commands }) =>
          commands.insertContent({ type: "footnote", attrs: { id: newBlockId(), text: "" } }),
    };
  },

  addKeyboardShortcuts() {
    return { "Mod-Alt-f": () => this.editor.commands.insertFootnote() };
  },
});

export const evidenceCite = Node.create({
  name: "evidenceCite",
  group: "inline",
  inline: true,
  atom: true,
  selectable: true,

  addAttributes() {
    return {
      id: textAttribute("id"),
      evidenceId: textAttribute("evidenceId"),
      page: numberAttribute("page", true),
      pinCite: textAttribute("pinCite"),
      quote: textAttribute("quote"),
      snapshot: objectAttribute("snapshot", () => null),
      origin: choiceAttribute("origin", origins, "HUMAN"),
    };
  },

  parseHTML() {
    return [{ tag: "span[data-evidence-cite]" }];
  },

  renderHTML({ HTMLAttributes }) {
    return ["span", mergeAttributes(HTMLAttributes, { "data-evidence-cite": "" })];
  },

  addNodeView() {
    return (props) => new EvidenceCiteView(props);
  },
});

export const authorityCite = Node.create({
  name: "authorityCite",
  group: "inline",
  inline: true,
  atom: true,
  selectable: true,

  addAttributes() {
    return {
      id: textAttribute("id"),
      authorityId: textAttribute("authorityId"),
      opinionId: textAttribute("opinionId"),
      paragraph: numberAttribute("paragraph", true),
      pin: textAttribute("pin"),
      quote: textAttribute("quote"),
      parenthetical: textAttribute("parenthetical"),
      signal: textAttribute("signal"),
      name: textAttribute("name"),
      snapshot: objectAttribute("snapshot", () => null),
      form: choiceAttribute("form", ["auto", "full", "short", "id"], "auto"),
      origin: choiceAttribute("origin", origins, "HUMAN"),
    };
  },

  parseHTML() {
    return [{ tag: "span[data-authority-cite]" }];
  },

  renderHTML({ HTMLAttributes }) {
    return ["span", mergeAttributes(HTMLAttributes, { "data-authority-cite": "" })];
  },

  addNodeView() {
    return (props) => new AuthorityCiteView(props);
  },
});

