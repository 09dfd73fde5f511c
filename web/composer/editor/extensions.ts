import type { AnyExtension } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import TextAlign from "@tiptap/extension-text-align";
import { TableKit } from "@tiptap/extension-table";
import { blockIds } from "./blockIds";
import { commentMarks } from "./comments";
import { findReplace, promptHighlight } from "./find";
import { focusKeeper } from "./focus";
import { isSafeHref, linkClicks } from "./links";
import { largePaste } from "./paste";
import { captionNode, signatureNode } from "../caption";
import {
  authorityCite,
  evidenceCite,
  footnote,
  legalParagraph,
  pageBreak,
  tableOfAuthorities,
  tableOfContents,
} from "./nodes";
import { aiOrigin, deletion, insertion, trackChanges } from "./tracking";

export interface ComposerUser {
  id: string;
  name: string;
}

export interface ComposerExtensionOptions {
  /** Whether the document tracks changes now. */
  tracking: () => boolean;
  /** The signed-in user; recording stays off while its id is empty. */
  user: () => ComposerUser;
  /** Shows the side panels on the Review panel, with the comment pressed in the text. */
  openComment: (commentId: string) => void;
  /** How far a long paste going in in parts has got, from 0 to 1; null once it is in. */
  pasteProgress?: (share: number | null) => void;
  /** A paste too long for the paper was refused, with the reason to show. */
  pasteRefused?: (message: string) => void;
}

/** The composer's whole schema and behaviour, in the order their plugins must run. */
export function composerExtensions(options: ComposerExtensionOptions): AnyExtension[] {
  return [
    StarterKit.configure({
      // A click in the paper places the caret; it never leaves the program.
      link: { openOnClick: false, autolink: true, isAllowedUri: (url) => isSafeHref(url) },
      heading: { levels: [1, 2, 3] },
      code: false,
      codeBlock: false,
      horizontalRule: false,
    }),
    TextAlign.configure({ types: ["heading", "paragraph"] }),
    TableKit.configure({ table: { resizable: false } }),
    blockIds,
    legalParagraph,
    pageBreak,
    captionNode,
    signatureNode,
    tableOfContents,
    tableOfAuthorities,
    footnote,
    evidenceCite,
    authorityCite,
    findReplace,
    promptHighlight,
    aiOrigin,
    insertion,
    deletion,
    trackChanges.configure({ enabled: options.tracking, user: options.user }),
    commentMarks.configure({ onOpen: options.openComment }),
    linkClicks,
    focusKeeper,
    largePaste.configure({ progress: (share) => options.pasteProgress?.(share), refused: (message) => options.pasteRefused?.(message) }),
  ];
}
