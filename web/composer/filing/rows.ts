// The "Ready to file" checklist: eight rows, each taking the issues it stands
// for, and the issues no row took, listed below it.

import { typedCitations } from "../cite";
import { topBlocks, type DocNode } from "../document";
import { blockFacts } from "./blocks";
import { hasHeading, type FilingExhibit, type FilingIssue } from "./checks";

export type RowState = "ok" | "warn" | "none";

export interface ChecklistRow {
  key: string;
  label: string;
  state: RowState;
  /** A short text at the row's right. */
  value: string;
  blockId?: string;
  /** The row's tooltip. */
  hint?: string;
}

export interface ChecklistInputs {
  /** The document's `docType`. */
  template: string;
  /** The court format's label and where its rules come from. */
  format: { label: string; sourceNote: string | null };
  exhibits: readonly FilingExhibit[];
  openComments: number;
}

function row(key: string, label: string, state: RowState, value: string, blockId?: string | null, hint?: string | null): ChecklistRow {
  return { key, label, state, value, ...(blockId ? { blockId } : {}), ...(hint ? { hint } : {}) };
}

const placeholder = /\[[^\]\n]{3,160}\]/;

/** The checklist rows for the issues of `filingChecks`, and the issues no row took. */
export function readyToFileRows(doc: DocNode, issues: readonly FilingIssue[], inputs: ChecklistInputs): { rows: ChecklistRow[]; rest: FilingIssue[] } {
  let rest = [...issues];
  const take = (wanted: (issue: FilingIssue) => boolean): FilingIssue[] => {
    const taken = rest.filter(wanted);
    rest = rest.filter((issue) => !wanted(issue));
    return taken;
  };
  const rows: ChecklistRow[] = [];
  const all = topBlocks(doc);
  const facts = all.map(blockFacts);
  const records = facts.flatMap((block) => block.records);
  const authorities = facts.flatMap((block) => block.authorities);

  const citations = take((issue) => issue.key.startsWith("drift-") || issue.key.startsWith("authority-"));
  const typed = typedCitations(doc);
  const parts = [
    ...(citations.length > 0 ? [`${citations.length} ${citations.length === 1 ? "needs" : "need"} looking at`] : []),
    ...(typed.length > 0 ? [`${typed.length} typed, unverified`] : []),
  ];
  const cited = records.length + authorities.length;
  rows.push(
    row(
      "citations",
      "Citations verified",
      parts.length > 0 ? "warn" : cited > 0 ? "ok" : "none",
      parts.length > 0 ? parts.join(" · ") : cited > 0 ? `${cited} from the record and library` : "None",
      citations[0]?.blockId ?? typed[0]?.blockIds[0],
      citations.map((issue) => issue.title).join(" · "),
    ),
  );

  const exhibitIssues = take((issue) => issue.key.startsWith("exhibit-"));
  const attached = new Set(inputs.exhibits.map((exhibit) => exhibit.evidenceId).filter((id) => id !== undefined));
  const unattached = new Map<string, (typeof records)[number]>();
  for (const record of records) {
    const id = record.link.evidenceId;
    if (id !== null && !attached.has(id) && !unattached.has(id)) unattached.set(id, record);
  }
  const problems = [
    ...exhibitIssues.map((issue) => issue.title),
    ...[...unattached.values()].map(({ snapshot }) => (snapshot?.code ? `${snapshot.code} cited, not attached` : "A document cited, not attached")),
  ];
  rows.push(
    row(
      "exhibits",
      "Exhibits attached",
      problems.length > 0 ? "warn" : inputs.exhibits.length > 0 ? "ok" : "none",
      problems.length > 0
        ? problems[0] + (problems.length > 1 ? ` · ${problems.length - 1} more` : "")
        : inputs.exhibits.length > 0
          ? `${inputs.exhibits.length} attached`
          : "None",
      [...unattached.values()][0]?.link.blockId,
      problems.length >= 2 ? problems.join(" · ") : null,
    ),
  );

  take((issue) => issue.key === "prompts");
  const prompts = facts.flatMap((block) => block.prompts);
  rows.push(
    prompts.length > 0
      ? row("prompts", "Placeholders left", "warn", `${prompts.length} left`, prompts[0].blockId, prompts.slice(0, 6).map((prompt) => prompt.text).join(" · "))
      : row("prompts", "Placeholders left", "ok", "None"),
  );

  if (inputs.template === "motion") rows.push(conferralRow(all));

  const service = take((issue) => issue.key === "certificate");
  if (service.length > 0) rows.push(row("service", "Certificate of service", "warn", "Missing"));
  else if (hasHeading(doc, "certificate of service")) rows.push(row("service", "Certificate of service", "ok", "Present"));

  const format = take((issue) => ["caption", "caption-overridden", "signature", "signature-details"].includes(issue.key));
  const serious = format.find((issue) => issue.severity !== "low");
  rows.push(
    row("format", "Court format", serious ? "warn" : "ok", serious ? serious.title : inputs.format.label, format[0]?.blockId, inputs.format.sourceNote),
  );

  const changes = take((issue) => issue.key === "tracked-changes");
  rows.push(
    changes.length > 0
      ? row("changes", "Tracked changes", "warn", changes[0].title.replace(" not yet accepted or rejected", " pending"))
      : row("changes", "Tracked changes", "ok", "None pending"),
  );

  const comments = take((issue) => issue.key === "open-comments");
  rows.push(comments.length > 0 ? row("comments", "Comments", "warn", `${inputs.openComments} open`) : row("comments", "Comments", "ok", "None open"));

  return { rows, rest };
}

/** A motion's certificate of conferral: its heading and the block right after it, filled in. */
function conferralRow(all: readonly DocNode[]): ChecklistRow {
  const index = all.findIndex((block) => block.type === "heading" && blockFacts(block).text.toLowerCase().includes("conferral"));
  if (index < 0) return row("conferral", "Conferral certificate", "warn", "Missing");
  const after = all[index + 1];
  const blockId = typeof after?.attrs?.blockId === "string" ? after.attrs.blockId : null;
  if (!after || placeholder.test(blockFacts(after).text)) return row("conferral", "Conferral certificate", "warn", "Incomplete", blockId);
  return row("conferral", "Conferral certificate", "ok", "Present", blockId);
}
