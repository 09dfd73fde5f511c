// Making a citation at the caret of the editor: a record citation (inline, or
// as an evidence footnote that prints the long form) from an evidence hit,
// and a case citation from an authority and the paragraph it was cited at.

import type { Editor } from "@tiptap/core";
import { newBlockId } from "../document";
import { authoritySnapshot, type CitedAuthority } from "./law";
import type { EvidenceSnapshot } from "./read";
import { evidenceLongCite } from "./record";

export interface EvidenceHit {
  /** The evidence item's id. */
  id: string;
  snapshot: EvidenceSnapshot;
}

export type EvidenceCiteMode = "cite" | "footnote";

/** Cites an evidence item at the selection of the editor; answers whether it was inserted. */
export function insertEvidenceCite(editor: Editor, hit: EvidenceHit, mode: EvidenceCiteMode, exhibitLabel: string | null = null): boolean {
  const attrs = { id: newBlockId(), evidenceId: hit.id, snapshot: hit.snapshot, page: null, pinCite: null, quote: null, origin: "HUMAN" };
  const content =
    mode === "footnote"
      ? [{ type: "footnote", attrs: { ...attrs, text: evidenceLongCite(hit.snapshot, null, null, exhibitLabel) } }]
      : [{ type: "text", text: " " }, { type: "evidenceCite", attrs }];
  return editor.chain().focus().insertContent(content).run();
}

export interface AuthorityCitePlace {
  opinionId: string | null;
  /** The index of the opinion paragraph cited. */
  paragraph: number | null;
  pin: string | null;
  quote: string | null;
}

/** Cites an authority at the selection, after the quotation when there is one. */
export function insertAuthorityCite(editor: Editor, detail: CitedAuthority, place: AuthorityCitePlace): boolean {
  const attrs = {
    id: newBlockId(),
    authorityId: detail.id,
    opinionId: place.opinionId,
    paragraph: place.paragraph,
    pin: place.pin,
    quote: place.quote,
    parenthetical: null,
    signal: null,
    name: null,
    form: "auto",
    snapshot: authoritySnapshot(detail),
    origin: "HUMAN",
  };
  const quote = place.quote?.trim() ?? "";
  const lead = quote !== "" ? ` “${quote}” ` : " ";
  return editor
    .chain()
    .focus()
    .insertContent([{ type: "text", text: lead }, { type: "authorityCite", attrs }])
    .run();
}
