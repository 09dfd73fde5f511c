// What the citation and footnote views print, as pure functions of a node's
// attributes and the editor window's context. The texts themselves come
// from the citation module, so the paper, the panels and the export agree.
import {
  applyCitationSignal,
  citationDrift,
  evidenceCiteText,
  evidenceLongCite,
  exhibitCiteText,
  formatCaseCitation,
  italicRuns,
  readAuthoritySnapshot,
  readEvidenceSnapshot,
  type CiteForm,
  type DriftProblem,
  type TextRun,
} from "../cite";
import type { ComposerContextValue } from "./context";

type Attrs = Record<string, unknown>;
type Context = Pick<ComposerContextValue, "evidenceNow" | "exhibits" | "citeForms">;

export type Drift = "high" | "medium" | null;

const restrictedText = "[restricted source]";

function text(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

function page(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? Math.trunc(value) : null;
}

function driftOf(problems: readonly DriftProblem[]): Drift {
  if (problems.some((problem) => problem.severity === "high")) return "high";
  return problems.length > 0 ? "medium" : null;
}

function evidenceOf(attrs: Attrs, context: Context) {
  const evidenceId = text(attrs.evidenceId);
  const present = evidenceId === null ? undefined : context.evidenceNow[evidenceId];
  const snapshot = readEvidenceSnapshot(attrs.snapshot);
  const label = evidenceId === null ? null : (context.exhibits[evidenceId] ?? null);
  const problems = citationDrift(snapshot, present);
  return { evidenceId, snapshot, label, problems, restricted: present?.state === "restricted" };
}

export interface EvidenceCiteDisplay {
  text: string;
  drift: Drift;
  tooltip: string;
  /** The evidence to open on a press; null for none or a restricted item. */
  opens: string | null;
}

export function evidenceCiteDisplay(attrs: Attrs, context: Context): EvidenceCiteDisplay {
  const { evidenceId, snapshot, label, problems, restricted } = evidenceOf(attrs, context);
  const at = page(attrs.page);
  const pin = text(attrs.pinCite);
  const shown = restricted
    ? restrictedText
    : label !== null
      ? exhibitCiteText(label, at, pin)
      : snapshot
        ? evidenceCiteText(snapshot, at, pin)
        : "[citation]";
  const tooltip = problems.length > 0 ? problems.map((problem) => problem.message).join(" ") : (snapshot?.title || "Citation");
  return { text: shown, drift: driftOf(problems), tooltip, opens: restricted ? null : evidenceId };
}

export interface FootnoteDisplay {
  /** The long citation of an evidence footnote, or null. */
  longCite: string | null;
  drift: Drift;
  tooltip: string;
  /** Neither evidence nor text: the note still asks to be written. */
  missing: boolean;
  opens: string | null;
}

export function footnoteDisplay(attrs: Attrs, context: Context): FootnoteDisplay {
  const { evidenceId, snapshot, label, problems, restricted } = evidenceOf(attrs, context);
  const noteText = text(attrs.text);
  const longCite =
    evidenceId === null ? null : restricted ? restrictedText : snapshot ? evidenceLongCite(snapshot, page(attrs.page), text(attrs.pinCite), label) : null;
  return {
    longCite,
    drift: evidenceId === null ? null : driftOf(problems),
    tooltip: longCite ?? noteText ?? "Empty footnote",
    missing: evidenceId === null && noteText === null,
    opens: restricted ? null : evidenceId,
  };
}

export interface AuthorityCiteDisplay {
  runs: TextRun[];
  /** What the citation lacks before filing; empty when complete. */
  missing: string[];
  tooltip: string | null;
}

const fixedForms: readonly string[] = ["full", "short", "id"];

export function authorityCiteDisplay(attrs: Attrs, context: Pick<Context, "citeForms">): AuthorityCiteDisplay {
  const snapshot = readAuthoritySnapshot(attrs.snapshot);
  if (!snapshot) return { runs: [{ text: "[case citation]", italic: false }], missing: [], tooltip: null };
  const id = text(attrs.id);
  const form: CiteForm =
    typeof attrs.form === "string" && fixedForms.includes(attrs.form) ? (attrs.form as CiteForm) : ((id !== null && context.citeForms[id]) || "full");
  const formatted = formatCaseCitation(snapshot, { form, pin: text(attrs.pin), parenthetical: text(attrs.parenthetical), name: text(attrs.name) });
  const signalled = applyCitationSignal(formatted, typeof attrs.signal === "string" ? attrs.signal : null);
  const missing = [...formatted.missing];
  return {
    runs: italicRuns(signalled.text, signalled.italic),
    missing,
    tooltip: missing.length > 0 ? "Check before filing: " + missing.join(", ") : null,
  };
}
