// The facts area's columns, money text and permissions.

import { formatDate, romanNumeral, type AreaContext } from "../../../shell";
import type { GridColumn } from "../../../shell/kit";
import { factStatusLabels, factTitle, labelOf } from "../labels";
import type { FactRow } from "../mappers";
import { ChipRow, EvidenceChip, LabelPill } from "../pieces";

const currencyPattern = /^[A-Z]{3}$/;
const decimalPattern = /^(-)?(\d+)(?:\.(\d+))?$/;

/**
 * The fact's amount in its own currency (US dollars when it names none), in
 * the "en-US" money format with cents. The decimal text is formatted digit by
 * digit, never through a float, so an 18-digit amount keeps every digit.
 */
export function factAmountText(fact: { amount: string | null; currency: string | null }): string {
  if (fact.amount === null || fact.amount.trim() === "") return "";
  const parts = decimalPattern.exec(fact.amount.trim());
  const currency = fact.currency && currencyPattern.test(fact.currency) ? fact.currency : "USD";
  if (!parts) return `${fact.amount} ${currency}`;
  const [, minus, whole, fraction = ""] = parts;
  let cents = (fraction + "00").slice(0, 2);
  let units = BigInt(whole);
  // Round half up on the third decimal, carrying into the whole units.
  if (fraction.length > 2 && Number(fraction[2]) >= 5) {
    const bumped = Number(cents) + 1;
    if (bumped === 100) {
      cents = "00";
      units += 1n;
    } else cents = String(bumped).padStart(2, "0");
  }
  const format = new Intl.NumberFormat("en-US", { style: "currency", currency, minimumFractionDigits: 2, maximumFractionDigits: 2 });
  // Format the whole units as a big integer, then put the exact cents in place of the format's.
  const shown = format.formatToParts(units).map((part) => (part.type === "fraction" ? cents : part.value));
  const text = shown.join("");
  return minus && (units > 0n || cents !== "00") ? `-${text}` : text;
}

export function canEditFacts(ctx: AreaContext): boolean {
  return !ctx.readOnly && ctx.can("fact.edit");
}

/** Asking only reads the record, so a read-only case may still ask. */
export function canAskAboutFacts(ctx: AreaContext): boolean {
  return ctx.can("assistant.panel");
}

export function askAboutFact(ctx: AreaContext, fact: { id: string; number: number }): void {
  ctx.askAi(`What supports ${factTitle(fact.number)}, and what cuts against it?`, { factId: fact.id, label: factTitle(fact.number) });
}

/** What a facts dialog opens on. */
export type FactDialogRequest = { kind: "add" } | { kind: "edit" | "evidence" | "witness" | "delete"; id: string };

export function factColumns(ctx: AreaContext): GridColumn<FactRow>[] {
  return [
    { key: "number", label: "Fact", width: "56px", className: "mono", render: (f) => f.number, sort: (f) => f.number },
    { key: "statement", label: "Statement", width: "1fr", render: (f) => f.statement, sort: (f) => f.statement },
    { key: "date", label: "Date", width: "100px", align: "right", render: (f) => formatDate(f.occurredAt), sort: (f) => f.occurredAt },
    { key: "status", label: "Status", width: "112px", render: (f) => <LabelPill l={labelOf(factStatusLabels, f.status)} />, sort: (f) => f.status },
    { key: "counts", label: "Counts", width: "64px", className: "mono", render: (f) => f.counts.map(romanNumeral).join(", "), sort: (f) => f.counts[0] ?? 0 },
    {
      key: "evidence",
      label: "Evidence",
      width: "176px",
      render: (f) =>
        f.evidence.length === 0 ? (
          <span className="pill red">None</span>
        ) : (
          <ChipRow>
            {f.evidence.map((e) => (
              <EvidenceChip key={e.linkId || e.id} ctx={ctx} code={e.code} id={e.id} relation={e.relation} />
            ))}
          </ChipRow>
        ),
      sort: (f) => f.evidence.length,
    },
    {
      key: "witnesses",
      label: "Witnesses",
      width: "76px",
      align: "right",
      render: (f) => (f.witnesses.length > 0 ? f.witnesses.length : "—"),
      sort: (f) => f.witnesses.length,
    },
  ];
}

/** The text a filter keystroke is matched against, per fact. */
export function factFilterFields(f: FactRow): (string | null)[] {
  return [
    `fact ${f.number}`,
    f.statement,
    labelOf(factStatusLabels, f.status).label,
    f.evidence.map((e) => e.code).join(" "),
    f.witnesses.map((w) => w.name).join(" "),
  ];
}
