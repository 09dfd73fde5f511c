// Pleadings: filed papers as numbered paragraphs, the matrix of the
// complaint's allegations against the answer, and the responses. The rows
// the views show, the label tables, the calls, the undoable actions, the
// response choice's counts and the document's paragraph keys.

import { matterPath } from "../../bridge";
import type { productions } from "../../model";
import type { Tone } from "../../shell";
import type { DiscoveryPerformer } from "./perform";
import { discoveryMutate, labelNumber } from "./shared";

export type PleadingKind = productions.PleadingKind;
export type ResponseKind = productions.ResponseKind;
export type ParagraphType = "ALLEGATION" | "INCORPORATION" | "RESPONSE" | "DEFENSE" | "PRAYER";

export interface Ref {
  id: string;
  label: string;
}

export const pleadingKindLabels: Readonly<Record<PleadingKind, string>> = {
  COMPLAINT: "Complaint",
  ANSWER: "Answer",
  COUNTERCLAIM: "Counterclaim",
  THIRD_PARTY_COMPLAINT: "Third-party complaint",
  REPLY: "Reply",
  AMENDED_PLEADING: "Amended pleading",
  MOTION: "Motion",
  OTHER: "Other",
};

export const responseOrder: readonly ResponseKind[] = ["ADMITTED", "DENIED", "PARTIAL", "LACKS_KNOWLEDGE", "NO_RESPONSE_REQUIRED", "UNCLEAR"];

export const responseTable: Readonly<Record<ResponseKind, { label: string; tone: Tone }>> = {
  ADMITTED: { label: "Admit", tone: "green" },
  DENIED: { label: "Deny", tone: "red" },
  PARTIAL: { label: "Partial", tone: "violet" },
  LACKS_KNOWLEDGE: { label: "Lack knowledge", tone: "amber" },
  NO_RESPONSE_REQUIRED: { label: "No response required", tone: "slate" },
  UNCLEAR: { label: "Unclear", tone: "slate" },
};

export const paragraphTypeTable: Readonly<Record<ParagraphType, { label: string; tone: Tone }>> = {
  ALLEGATION: { label: "Allegation", tone: "slate" },
  INCORPORATION: { label: "Incorporation", tone: "slate" },
  RESPONSE: { label: "Response", tone: "brand" },
  DEFENSE: { label: "Defense", tone: "violet" },
  PRAYER: { label: "Prayer", tone: "slate" },
};

/** Present parts joined by " · "; null when nothing is left. */
export function joinedText(...parts: (string | null | undefined)[]): string | null {
  const text = parts.filter((part): part is string => typeof part === "string" && part.trim() !== "").join(" · ");
  return text === "" ? null : text;
}

/** "Counterclaim 3" is answered as paragraph "3". */
export function shortNumber(number: string): string {
  return number.replace(/^Counterclaim /, "");
}

export interface PleadingRow {
  id: string;
  title: string;
  kind: PleadingKind;
  filedAt: string | null;
  filedBy: null;
  court: string | null;
  docketNo: string | null;
  paragraphs: number;
  respondsTo: Ref | null;
  evidenceId: string | null;
}

export interface ParagraphResponse {
  kind: ResponseKind;
  pleading: Ref;
  number: string | null;
  text: string | null;
  note: string | null;
  confirmed: boolean;
}

export interface Paragraph {
  id: string;
  number: string;
  ordinal: number;
  page: number | null;
  text: string;
  type: ParagraphType | null;
  counts: Ref[];
  facts: Ref[];
  response: ParagraphResponse | null;
  answers: { pleading: Ref; number: string } | null;
}

export interface PleadingDetail extends PleadingRow {
  paragraphList: Paragraph[];
}

export function pleadingRow(row: productions.PleadingSummary): PleadingRow {
  return {
    id: row.id,
    title: row.title,
    kind: row.kind,
    filedAt: row.filedAt,
    filedBy: null,
    court: row.court,
    docketNo: row.docketNo,
    paragraphs: row.paragraphs,
    respondsTo: row.respondsTo,
    evidenceId: row.evidenceId,
  };
}

const allegingKinds: ReadonlySet<PleadingKind> = new Set(["COMPLAINT", "COUNTERCLAIM", "THIRD_PARTY_COMPLAINT", "AMENDED_PLEADING"]);

export function paragraphType(paragraph: Pick<productions.PleadingParagraph, "defense" | "answers">, kind: PleadingKind): ParagraphType | null {
  if (paragraph.defense) return "DEFENSE";
  if (paragraph.answers !== null || kind === "ANSWER" || kind === "REPLY") return "RESPONSE";
  if (allegingKinds.has(kind)) return "ALLEGATION";
  return null;
}

/** A count is addressed by its number: the reference's `number`, not its id. */
function countRef(count: { number: number }): Ref {
  return { id: String(count.number), label: `Count ${count.number}` };
}

export function pleadingDetail(detail: productions.PleadingDetail): PleadingDetail {
  return {
    ...pleadingRow(detail),
    paragraphList: detail.paragraphList.map((paragraph) => ({
      id: paragraph.id,
      number: paragraph.number,
      ordinal: paragraph.ordinal,
      page: paragraph.page,
      text: paragraph.text,
      type: paragraphType(paragraph, detail.kind),
      counts: paragraph.counts.map(countRef),
      facts: paragraph.facts,
      response: paragraph.responses[0] ?? null,
      answers: paragraph.answers,
    })),
  };
}

/** The first complaint some answer responds to, with the first such answer; null when there is none. */
export function complaintAndAnswer(rows: readonly PleadingRow[]): { complaint: PleadingRow; answer: PleadingRow } | null {
  for (const complaint of rows) {
    if (complaint.kind !== "COMPLAINT") continue;
    const answer = rows.find((row) => row.kind === "ANSWER" && row.respondsTo?.id === complaint.id);
    if (answer) return { complaint, answer };
  }
  return null;
}

/** The first answer to a pleading, as the choice of whose response is recorded; null when none answers it. */
export function answerTo(rows: readonly PleadingRow[], pleadingId: string): Ref | null {
  const answer = rows.find((row) => row.kind === "ANSWER" && row.respondsTo?.id === pleadingId);
  return answer ? { id: answer.id, label: answer.title } : null;
}

export interface MatrixRowView {
  id: string;
  number: string;
  text: string;
  counts: Ref[];
  facts: Ref[];
  witnesses: Ref[];
  response: ResponseKind | null;
  answeredAt: string | null;
}

export interface ResponseRowView {
  id: string;
  pleading: Ref;
  number: string | null;
  answers: { pleading: Ref; number: string };
  kind: ResponseKind;
  text: string | null;
  allegation: string;
}

/** One row per complaint paragraph; responses only of this complaint and answer; each witness once. */
export function buildMatrix(
  complaint: PleadingDetail,
  answerId: string,
  responses: readonly productions.ResponseRow[],
  facts: readonly productions.MatrixRow[],
): MatrixRowView[] {
  const byAllegation = new Map<string, productions.ResponseRow>();
  for (const row of responses) {
    if (row.complaint.id === complaint.id && row.answer.id === answerId && !byAllegation.has(row.allegation.id)) byAllegation.set(row.allegation.id, row);
  }
  const witnesses = new Map<string, Map<string, Ref>>();
  for (const fact of facts) {
    for (const paragraph of fact.paragraphs) {
      let seen = witnesses.get(paragraph.id);
      if (!seen) witnesses.set(paragraph.id, (seen = new Map()));
      for (const witness of fact.witnesses) if (!seen.has(witness.id)) seen.set(witness.id, witness);
    }
  }
  return complaint.paragraphList.map((paragraph) => {
    const response = byAllegation.get(paragraph.id);
    const answered = response && response.kind !== "NOT_ANSWERED" ? response : null;
    return {
      id: paragraph.id,
      number: paragraph.number,
      text: paragraph.text,
      counts: paragraph.counts,
      facts: paragraph.facts,
      witnesses: [...(witnesses.get(paragraph.id)?.values() ?? [])],
      response: answered ? (answered.kind as ResponseKind) : null,
      answeredAt: answered?.response?.number ?? null,
    };
  });
}

/** The server's responses, NOT_ANSWERED left out. */
export function responseRows(rows: readonly productions.ResponseRow[]): ResponseRowView[] {
  return rows
    .filter((row) => row.kind !== "NOT_ANSWERED")
    .map((row) => ({
      id: `${row.answer.id}:${row.allegation.id}`,
      pleading: row.answer,
      number: row.response?.number ?? null,
      answers: { pleading: row.complaint, number: row.allegation.number },
      kind: row.kind as ResponseKind,
      text: row.response?.text ?? null,
      allegation: row.allegation.text,
    }));
}

export const allResponses = "all";

/** "All responses", then "<label> (<count>)" for each kind present, in the kinds' order. */
export function responseChoices(kinds: readonly (ResponseKind | null)[]): { value: string; label: string }[] {
  const counts = new Map<ResponseKind, number>();
  for (const kind of kinds) if (kind !== null) counts.set(kind, (counts.get(kind) ?? 0) + 1);
  return [
    { value: allResponses, label: "All responses" },
    ...responseOrder.filter((kind) => counts.has(kind)).map((kind) => ({ value: kind, label: `${responseTable[kind].label} (${counts.get(kind)})` })),
  ];
}

/** The paragraph a key selects among the shown ones; undefined when the key is not one of the document's. */
export function paragraphKey(key: string, shown: readonly string[], selected: string | null): string | null | undefined {
  if (key === "Escape") return null;
  if (!["ArrowDown", "ArrowUp", "Home", "End"].includes(key)) return undefined;
  if (shown.length === 0) return selected;
  const at = selected === null ? -1 : shown.indexOf(selected);
  switch (key) {
    case "ArrowDown":
      return at === -1 ? shown[0] : shown[Math.min(at + 1, shown.length - 1)];
    case "ArrowUp":
      return at <= 0 ? shown[0] : shown[at - 1];
    case "Home":
      return shown[0];
    default:
      return shown[shown.length - 1];
  }
}

// ---------------------------------------------------------------------------
// Calls and actions

export function paragraphPath(matterId: string, pleadingId: string, paragraphId: string): string {
  return matterPath(matterId, `/pleadings/${encodeURIComponent(pleadingId)}/paragraphs/${encodeURIComponent(paragraphId)}`);
}

export function setParagraphResponse(matterId: string, pleadingId: string, paragraphId: string, body: { answerId: string; kind: ResponseKind; note: string | null }) {
  return discoveryMutate("PUT", `${paragraphPath(matterId, pleadingId, paragraphId)}/response`, body);
}

export function removeParagraphResponse(matterId: string, pleadingId: string, paragraphId: string, answerId: string) {
  return discoveryMutate("DELETE", `${paragraphPath(matterId, pleadingId, paragraphId)}/response?answerId=${encodeURIComponent(answerId)}`, {});
}

export type LinkKind = "counts" | "facts";

export function linkParagraph(matterId: string, pleadingId: string, paragraphId: string, which: LinkKind, ref: Ref) {
  const body = which === "counts" ? { countNumber: Number(ref.id) } : { factId: ref.id };
  return discoveryMutate("POST", `${paragraphPath(matterId, pleadingId, paragraphId)}/${which}`, body);
}

export function unlinkParagraph(matterId: string, pleadingId: string, paragraphId: string, which: LinkKind, ref: Ref) {
  return discoveryMutate("DELETE", `${paragraphPath(matterId, pleadingId, paragraphId)}/${which}/${encodeURIComponent(ref.id)}`, {});
}

/** The paragraph already alleges the fact of this number: a fact's number is the first run of digits of its label ("F-046 …"). */
export function allegesFact(paragraph: Pick<Paragraph, "facts">, number: number): boolean {
  return paragraph.facts.some((fact) => labelNumber(fact.label) === number);
}

export interface ResponseTarget {
  pleadingId: string;
  paragraph: Pick<Paragraph, "id" | "number" | "response">;
}

/** A reference's label up to " ·": "Count 2", "Fact 46". */
export function shortRef(label: string): string {
  const cut = label.indexOf(" ·");
  return cut === -1 ? label : label.slice(0, cut);
}

export function pleadingActions(matterId: string, performer: DiscoveryPerformer) {
  return {
    /**
     * Records the kind for the targets that do not already read so. Undo puts
     * back each former confirmed reading, or removes the confirmation where
     * there was none (a proposal or nothing).
     */
    setResponse(targets: readonly ResponseTarget[], answer: Ref, kind: ResponseKind, note?: string | null): Promise<boolean> {
      const moving = targets
        .filter((target) => {
          const current = target.paragraph.response;
          return !(current && current.kind === kind && (note === undefined || current.note === note));
        })
        .map((target) => {
          const current = target.paragraph.response;
          return { target, former: current && current.confirmed ? { kind: current.kind, note: current.note } : null };
        });
      if (moving.length === 0) return Promise.resolve(true);
      const word = responseTable[kind].label.toLowerCase();
      const label = moving.length === 1 ? `Recorded ${word} for ¶ ${moving[0].target.paragraph.number}` : `Recorded ${word} for ${moving.length} paragraphs`;
      return performer.perform({
        label,
        run: () =>
          Promise.all(
            moving.map(({ target, former }) =>
              setParagraphResponse(matterId, target.pleadingId, target.paragraph.id, {
                answerId: answer.id,
                kind,
                note: note !== undefined ? note : (former?.note ?? null),
              }),
            ),
          ),
        undo: () =>
          Promise.all(
            moving.map(({ target, former }) =>
              former
                ? setParagraphResponse(matterId, target.pleadingId, target.paragraph.id, { answerId: answer.id, kind: former.kind, note: former.note })
                : removeParagraphResponse(matterId, target.pleadingId, target.paragraph.id, answer.id),
            ),
          ),
      });
    },

    link(pleadingId: string, paragraph: Pick<Paragraph, "id" | "number">, which: LinkKind, ref: Ref, on: boolean): Promise<boolean> {
      const name = shortRef(ref.label);
      const linkIt = () => linkParagraph(matterId, pleadingId, paragraph.id, which, ref);
      const unlinkIt = () => unlinkParagraph(matterId, pleadingId, paragraph.id, which, ref);
      return performer.perform({
        label: on ? `Linked ¶ ${paragraph.number} to ${name}` : `Unlinked ¶ ${paragraph.number} from ${name}`,
        run: on ? linkIt : unlinkIt,
        undo: on ? unlinkIt : linkIt,
      });
    },
  };
}

export type PleadingActions = ReturnType<typeof pleadingActions>;
