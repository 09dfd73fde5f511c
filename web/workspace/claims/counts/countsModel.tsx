// The counts area's columns, reference texts and permissions.

import { countTitle, romanNumeral, type AreaContext } from "../../../shell";
import type { GridColumn } from "../../../shell/kit";
import { elementLabel, elementStatusLabels, labelOf } from "../labels";
import type { CountRow, CountView, ElementRow } from "../mappers";
import { LabelPill, SupportMeter } from "../pieces";

export const countColumns: readonly GridColumn<CountRow>[] = [
  { key: "number", label: "Count", width: "64px", className: "mono", render: (c) => romanNumeral(c.number), sort: (c) => c.number },
  { key: "title", label: "Claim", width: "1fr", render: (c) => <strong>{c.title}</strong>, sort: (c) => c.title },
  {
    key: "against",
    label: "Against",
    width: "1fr",
    className: "muted",
    render: (c) => c.assertedAgainst.join("; "),
    sort: (c) => c.assertedAgainst.join("; "),
  },
  { key: "elements", label: "Elements", width: "76px", align: "right", render: (c) => c.elementCount, sort: (c) => c.elementCount },
  {
    key: "support",
    label: "Support",
    width: "120px",
    align: "right",
    render: (c) => `${c.elementsSupported} of ${c.elementCount} supported`,
    sort: (c) => c.elementsSupported / Math.max(1, c.elementCount),
  },
  {
    key: "gaps",
    label: "Gaps",
    width: "84px",
    render: (c) => (c.openGaps > 0 ? <span className="pill amber">{c.openGaps} open</span> : <span className="muted">—</span>),
    sort: (c) => c.openGaps,
  },
  {
    key: "assessment",
    label: "Assessment",
    width: "150px",
    render: (c) => (c.assessment ? <LabelPill l={labelOf(elementStatusLabels, c.assessment)} /> : "—"),
    sort: (c) => c.assessment,
  },
];

export const elementColumns: readonly GridColumn<ElementRow>[] = [
  {
    key: "count",
    label: "Count",
    width: "60px",
    className: "mono",
    render: (e) => romanNumeral(e.countNumber),
    sort: (e) => e.countNumber * 100 + e.ordinal,
  },
  { key: "ordinal", label: "#", width: "40px", align: "right", render: (e) => e.ordinal, sort: (e) => e.ordinal },
  { key: "title", label: "Element", width: "1fr", render: (e) => e.title, sort: (e) => e.title },
  { key: "statement", label: "What must be established", width: "1.2fr", className: "muted", render: (e) => e.statement },
  { key: "allegations", label: "Allegations", width: "80px", align: "right", render: (e) => e.allegationCount, sort: (e) => e.allegationCount },
  { key: "facts", label: "Facts", width: "56px", align: "right", render: (e) => e.factCount, sort: (e) => e.factCount },
  { key: "evidence", label: "Evidence", width: "68px", align: "right", render: (e) => e.evidenceCount, sort: (e) => e.evidenceCount },
  { key: "witnesses", label: "Witnesses", width: "78px", align: "right", render: (e) => e.witnessCount, sort: (e) => e.witnessCount },
  { key: "gaps", label: "Gaps", width: "52px", align: "right", render: (e) => (e.gapCount > 0 ? e.gapCount : "—"), sort: (e) => e.gapCount },
  {
    key: "support",
    label: "Support",
    width: "92px",
    render: (e) => <SupportMeter level={e.supportLevel} status={e.status} />,
    sort: (e) => e.supportLevel ?? -1,
  },
  { key: "status", label: "Assessment", width: "150px", render: (e) => <LabelPill l={labelOf(elementStatusLabels, e.status)} />, sort: (e) => e.status },
];

export const countElementColumns: readonly GridColumn<ElementRow>[] = [
  { key: "ordinal", label: "#", width: "58px", className: "mono", render: (e) => elementLabel(e.countNumber, e.ordinal), sort: (e) => e.ordinal },
  { key: "title", label: "Element", width: "minmax(200px, 1fr)", render: (e) => e.title, sort: (e) => e.title },
  { key: "allegations", label: "Allegations", width: "84px", align: "right", render: (e) => e.allegationCount, sort: (e) => e.allegationCount },
  { key: "facts", label: "Facts", width: "56px", align: "right", render: (e) => e.factCount, sort: (e) => e.factCount },
  { key: "evidence", label: "Evidence", width: "72px", align: "right", render: (e) => e.evidenceCount, sort: (e) => e.evidenceCount },
  { key: "witnesses", label: "Witnesses", width: "78px", align: "right", render: (e) => e.witnessCount, sort: (e) => e.witnessCount },
  { key: "support", label: "Support", width: "92px", render: (e) => <SupportMeter level={e.supportLevel} status={e.status} />, sort: (e) => e.supportLevel ?? -1 },
  { key: "status", label: "Assessment", width: "150px", render: (e) => <LabelPill l={labelOf(elementStatusLabels, e.status)} />, sort: (e) => e.status },
];

/** The elements' labels, joined by ", "; an id the count lacks as "<Roman n>.<m>" when it reads "c<n>e<m>". */
export function elementRefsText(ids: readonly string[], elements: readonly Pick<ElementRow, "id" | "countNumber" | "ordinal">[]): string {
  return ids
    .map((id) => {
      const known = elements.find((e) => e.id === id);
      if (known) return elementLabel(known.countNumber, known.ordinal);
      const coded = /^c(\d+)e(\d+)$/.exec(id);
      return coded ? `${romanNumeral(Number(coded[1]))}.${coded[2]}` : id;
    })
    .join(", ");
}

/** The facts' numbers joined by ", "; an unknown id loses its first character. */
export function factRefsText(ids: readonly string[], facts: readonly { id: string; number: number }[]): string {
  return ids.map((id) => String(facts.find((f) => f.id === id)?.number ?? id.slice(1))).join(", ");
}

export function countPermissions(ctx: AreaContext) {
  const open = !ctx.readOnly;
  return {
    edit: open && ctx.can("count.edit"),
    assess: open && ctx.can("element.edit"),
    gaps: open && ctx.can("gap.edit"),
    ask: open && ctx.can("assistant.panel"),
  };
}

export function askAboutCount(ctx: AreaContext, count: Pick<CountRow, "number" | "title">): void {
  ctx.askAi(`How strong is Count ${romanNumeral(count.number)}, ${count.title}, and what is missing?`, {
    countId: String(count.number),
    label: countTitle(count.number, count.title),
  });
}

export const gapStatusVerbs: Readonly<Record<string, string>> = {
  OPEN: "Reopened",
  IN_PROGRESS: "Started",
  RESOLVED: "Resolved",
  WONT_FIX: "Closed",
};

/** The gaps a status entry changes (those lacking the status) and the action's label. */
export function gapStatusChange(gaps: readonly { id: string; title: string; status: string }[], status: string) {
  const changing = gaps.filter((gap) => gap.status !== status);
  const verb = gapStatusVerbs[status] ?? "Changed";
  const label = changing.length === 1 ? `${verb} “${changing[0].title}”` : `${verb} ${changing.length} gaps`;
  return { changing, label };
}

export type { CountView };
