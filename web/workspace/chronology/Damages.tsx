// The damages area: the claim line by line, each line's figure computed from
// its formula over its inputs, the difference from the claimed amount, and
// the attorney's approval.

import { CircleDollarSign, Pencil, Plus, Sparkles } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { countText, formatNumber, NewWindowButton, type ItemViewProps, type ListViewProps } from "../../shell";
import { AreaToolbar, Checkbox, DataGrid, EmptyInspector, gridReading, Inspector, InspectorHead, InspectorSection, KeyValueList, matchesFilter, QueryNotice, RefreshNotice, useViewState, type GridColumn } from "../../shell/kit";
import { copyText } from "./clipboard";
import { romanCount, truncateLabel, useCountNumbers, useDamage, useDamages, type DamageLine } from "./data";
import { useDamageActions } from "./damageActions";
import { DamageSheet, type DamageSheetState } from "./DamageDialogs";
import { askAboutDamage, countChoices, damageCategoryLabels, damageMenu, damagePermissions, damageTotals, inputValueText } from "./damageModel";
import { evaluateDamageFormula } from "./formula";
import { EvidenceChips, LinkedRecords } from "./LinkedRecords";
import { centsSortValue, formatCents, formatMoney, sameAmount, sumCents } from "./money";
import { ItemState } from "./Transactions";
import { useSelectionKept } from "./useSelectionKept";

export { useDamageActions } from "./damageActions";

const dash = "—";

function categoryLabel(category: string): string {
  return damageCategoryLabels[category as keyof typeof damageCategoryLabels] ?? category;
}

function lineFigure(line: DamageLine) {
  return evaluateDamageFormula(line.formula, line.inputs);
}

export function DamagePills({ line }: { line: DamageLine }) {
  return (
    <>
      {line.attorneyApproved ? <span className="pill green">Attorney approved</span> : null}
      {line.disclosureReady ? <span className="pill green">Disclosure ready</span> : null}
      {line.expertNeeded ? <span className="pill violet">Expert</span> : null}
    </>
  );
}

export function CalculatedFigure({ line, canEdit, onUse }: { line: DamageLine; canEdit: boolean; onUse: () => void }) {
  const figure = lineFigure(line);
  if (!figure.ok) {
    return (
      <span className="muted" title={figure.reason}>
        {dash}
      </span>
    );
  }
  const differs = !sameAmount(figure.value, line.amountClaimed);
  return (
    <span className="chronology-calculated">
      {formatMoney(figure.value, line.currency)}
      {differs ? <span className="pill amber">Differs</span> : null}
      {differs && canEdit ? (
        <button type="button" className="btn secondary" onClick={onUse}>
          Use
        </button>
      ) : null}
    </span>
  );
}

function range(line: DamageLine): string | null {
  if (line.amountMin === null && line.amountMax === null) return null;
  return `${formatMoney(line.amountMin, line.currency)} – ${formatMoney(line.amountMax, line.currency)}`;
}

export function DamageActions({ ctx, line, onInputs, onEdit }: ListViewProps & { line: DamageLine; onInputs: () => void; onEdit: () => void }) {
  const { canEdit } = damagePermissions(ctx);
  const canAsk = ctx.can("assistant.panel");
  if (!canEdit && !canAsk) return null;
  return (
    <div className="chronology-actions">
      {canAsk ? (
        <button
          type="button"
          className="icon-btn"
          aria-label="Ask AI about this"
          title="Ask AI"
          onClick={() => {
            const { question, focus } = askAboutDamage(line);
            ctx.askAi(question, focus);
          }}
        >
          <Sparkles className="i" aria-hidden />
        </button>
      ) : null}
      {canEdit ? (
        <>
          <button type="button" className="btn secondary" onClick={onInputs}>
            Inputs
          </button>
          <button type="button" className="btn secondary" onClick={onEdit}>
            <Pencil className="i" aria-hidden />
            Edit
          </button>
        </>
      ) : null}
    </div>
  );
}

export function DamageApprovalSection({ line, onApprove }: { line: DamageLine; onApprove: (next: { attorneyApproved: boolean; disclosureReady: boolean }) => void }) {
  return (
    <InspectorSection title="Approval">
      <Checkbox checked={line.attorneyApproved} onChange={(on) => onApprove({ attorneyApproved: on, disclosureReady: line.disclosureReady })} label="Attorney approved" />
      <Checkbox checked={line.disclosureReady} onChange={(on) => onApprove({ attorneyApproved: line.attorneyApproved, disclosureReady: on })} label="Disclosure ready" />
    </InspectorSection>
  );
}

export function DamageDetails({ ctx, line, onSheet }: ListViewProps & { line: DamageLine; onSheet: (sheet: DamageSheetState) => void }) {
  const rights = damagePermissions(ctx);
  const actions = useDamageActions(ctx.matterId);
  return (
    <Inspector>
      <InspectorHead icon={<CircleDollarSign className="i" />} title={line.theory} sub={`${line.code} · ${categoryLabel(line.category)}`} />
      <div className="chronology-pills">
        <DamagePills line={line} />
      </div>
      <DamageActions ctx={ctx} line={line} onInputs={() => onSheet({ kind: "inputs", line })} onEdit={() => onSheet({ kind: "edit", line })} />
      <KeyValueList
        rows={[
          ["Amount", formatMoney(line.amountClaimed, line.currency)],
          ["Calculated", line.formula && line.inputs.length > 0 ? <CalculatedFigure line={line} canEdit={rights.canEdit} onUse={() => void actions.useCalculated(line)} /> : null],
          ["Range", range(line)],
          ["Claimant", line.claimantText],
          ["Basis", line.calculation],
          ["Formula", line.formula ? <span className="mono" title={line.formula}>{line.formula}</span> : null],
          ["Notes", line.notes],
        ]}
      />
      {line.inputs.length > 0 ? (
        <InspectorSection title="Inputs" count={line.inputs.length}>
          {line.inputs.map((input) => (
            <div key={input.ordinal} className="kv-row">
              <dt className="ellipsis">{input.label}</dt>
              <dd>{inputValueText(input.value, input.unit)}</dd>
            </div>
          ))}
        </InspectorSection>
      ) : null}
      {rights.canApprove ? <DamageApprovalSection line={line} onApprove={(next) => void actions.approve(line, next)} /> : null}
      <LinkedRecords ctx={ctx} evidence={line.evidence} counts={line.counts} people={line.witnesses} peopleTitle="Witnesses" />
    </Inspector>
  );
}

function damageColumns(ctx: ListViewProps["ctx"]): GridColumn<DamageLine>[] {
  return [
    { key: "code", label: "Code", width: "56px", className: "mono", render: (l) => l.code, sort: (l) => l.code },
    { key: "theory", label: "Item", width: "minmax(200px, 1fr)", render: (l) => l.theory, sort: (l) => l.theory },
    { key: "counts", label: "Counts", width: "72px", className: "muted", render: (l) => (l.counts.length > 0 ? l.counts.map((c) => romanCount(c.number)).join(", ") : dash), sort: (l) => l.counts[0]?.number },
    { key: "basis", label: "Basis", width: "190px", className: "muted", render: (l) => <span title={l.formula ?? undefined}>{l.calculation ?? dash}</span>, sort: (l) => l.calculation },
    { key: "evidence", label: "Evidence", width: "150px", render: (l) => (l.evidence.length > 0 ? <EvidenceChips ctx={ctx} references={l.evidence} /> : dash), sort: (l) => l.evidence.length },
    { key: "amount", label: "Amount", width: "136px", align: "right", className: "num", render: (l) => formatMoney(l.amountClaimed, l.currency), sort: (l) => centsSortValue(l.amountClaimed) },
  ];
}

export function DamagesArea({ ctx }: ListViewProps) {
  const list = useDamages(ctx.matterId);
  const reading = useViewState(list);
  const actions = useDamageActions(ctx.matterId);
  const rights = damagePermissions(ctx);
  const countNumbers = useCountNumbers(ctx.matterId);
  const [filter, setFilter] = useState("");
  const [sheet, setSheet] = useState<DamageSheetState>(null);
  const all = useMemo(() => list.data?.items ?? [], [list.data]);
  const counts = useMemo(() => countChoices(all, countNumbers.data), [all, countNumbers.data]);
  const rows = useMemo(
    () => all.filter((l) => matchesFilter(filter, l.code, l.theory, l.calculation, l.formula, categoryLabel(l.category), ...l.evidence.map((e) => e.label))),
    [all, filter],
  );
  const [selection, setSelection] = useSelectionKept(rows);
  const chosen = rows.filter((l) => selection.includes(l.id));
  const single = chosen.length === 1 ? chosen[0] : null;
  const columns = useMemo(() => damageColumns(ctx), [ctx]);

  useEffect(() => {
    if (!list.data && !list.isError) return;
    if (chosen.length > 1) ctx.setStatus(`${formatNumber(chosen.length)} selected · ${formatMoney(formatCents(sumCents(chosen.map((l) => l.amountClaimed))))}`);
    else ctx.setStatus(chosen.length === 1 ? "1 selected" : countText(rows.length, "item"));
  });

  const title = (l: DamageLine) => `${l.code} · ${l.theory}`;
  return (
    <div className="main chronology-area">
      <AreaToolbar title="Damages" count={list.data ? list.data.total : undefined} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        {rights.canEdit ? (
          <button type="button" className="btn" onClick={() => setSheet({ kind: "add" })}>
            <Plus className="i" aria-hidden />
            Add Item
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="split">
        <div className="chronology-column">
          <DataGrid<DamageLine>
            rows={rows}
            getId={(l) => l.id}
            columns={columns}
            selection={selection}
            onSelection={setSelection}
            defaultSort={{ key: "code", dir: 1 }}
            label="Damages"
            minWidth={820}
            {...gridReading(reading.state, filter.trim() !== "" ? "No matches" : "No damages yet", reading.retry)}
            onOpen={(l) => ctx.openItem("damage", l.id, l.code)}
            onOpenWindow={(l) => ctx.openWindow("damage", l.id, title(l))}
            onQuickLook={(l) => ctx.quickLook("damage", l.id, title(l))}
            menu={(picked) =>
              damageMenu(
                {
                  ...rights,
                  canAsk: ctx.can("assistant.panel"),
                  edit: (line) => setSheet({ kind: "edit", line }),
                  editInputs: (line) => setSheet({ kind: "inputs", line }),
                  approve: (line, next) => void actions.approve(line, next),
                  ask: (line) => {
                    const { question, focus } = askAboutDamage(line);
                    ctx.askAi(question, focus);
                  },
                  copy: copyText,
                  remove: (lines) => setSheet({ kind: "delete", lines }),
                },
                picked,
              )
            }
          />
          {all.length > 0 ? (
            <div className="chronology-totals" aria-label="Totals">
              <span>Compensatory</span>
              <span className="num">{formatMoney(formatCents(damageTotals(all).base))}</span>
            </div>
          ) : null}
        </div>
        {ctx.inspector && single ? <DamageDetails ctx={ctx} line={single} onSheet={setSheet} /> : <EmptyInspector />}
      </div>
      <DamageSheet sheet={sheet} lines={all} counts={counts} actions={actions} onClose={() => setSheet(null)} />
    </div>
  );
}

export function DamageItem({ ctx, id, mode }: ItemViewProps) {
  const query = useDamage(ctx.matterId, id);
  const actions = useDamageActions(ctx.matterId);
  const countNumbers = useCountNumbers(ctx.matterId);
  const [sheet, setSheet] = useState<DamageSheetState>(null);
  const line = query.data && query.data.id === id ? query.data : null;
  if (!line) return <ItemState icon={<CircleDollarSign className="i" />} query={query} />;
  const rights = damagePermissions(ctx);
  const compact = mode === "compact";
  return (
    <div className="chronology-item">
      <QueryNotice query={query} />
      <div className="item-head">
        <div className="chronology-item-title">
          <CircleDollarSign className="i" aria-hidden />
          <h2>{truncateLabel(line.theory, 120)}</h2>
          <div className="grow" />
          {!compact ? <DamageActions ctx={ctx} line={line} onInputs={() => setSheet({ kind: "inputs", line })} onEdit={() => setSheet({ kind: "edit", line })} /> : null}
          {mode === "tab" ? <NewWindowButton ctx={ctx} kind="damage" id={line.id} title={`${line.code} · ${line.theory}`} /> : null}
        </div>
        <div className="meta">
          <span className="mono">{line.code}</span>
          <span className="pill slate">{categoryLabel(line.category)}</span>
          {line.counts.map((c) => (
            <span key={c.id} className="pill brand">
              Count {romanCount(c.number)}
            </span>
          ))}
          <DamagePills line={line} />
        </div>
      </div>
      <div className="item-body selectable">
        <section className="panel">
          <div className="pr">
            <div className="chronology-figure">
              <span className="chronology-big">{formatMoney(line.amountClaimed, line.currency)}</span>
              {range(line) ? <span className="muted">Range {range(line)}</span> : null}
            </div>
            {line.formula && line.inputs.length > 0 ? (
              <div>
                Calculated <CalculatedFigure line={line} canEdit={rights.canEdit} onUse={() => void actions.useCalculated(line)} />
              </div>
            ) : null}
            {line.calculation ? <p className="chronology-description">{line.calculation}</p> : null}
            {line.formula ? <div className="chronology-formula mono">{line.formula}</div> : null}
          </div>
        </section>
        <section className="panel">
          <div className="ph">
            Inputs <span className="pill brand">{line.inputs.length}</span>
          </div>
          <table className="chronology-inputs">
            <thead>
              <tr>
                <th>Input</th>
                <th className="num">Value</th>
                {!compact ? <th>Source</th> : null}
              </tr>
            </thead>
            <tbody>
              {line.inputs.map((input) => (
                <tr key={input.ordinal}>
                  <td>
                    {input.label}
                    {input.note ? <span className="muted"> · {input.note}</span> : null}
                  </td>
                  <td className="num">{inputValueText(input.value, input.unit)}</td>
                  {!compact ? <td>{input.evidence ? <EvidenceChips ctx={ctx} references={[input.evidence]} /> : dash}</td> : null}
                </tr>
              ))}
            </tbody>
          </table>
        </section>
        {!compact && line.assumptions ? (
          <section className="panel">
            <div className="ph">Assumptions</div>
            <div className="pr">{line.assumptions}</div>
          </section>
        ) : null}
        {!compact && line.notes ? (
          <section className="panel">
            <div className="ph">Notes</div>
            <div className="pr">{line.notes}</div>
          </section>
        ) : null}
        {!compact && line.evidence.length + line.witnesses.length > 0 ? (
          <section className="panel">
            <div className="ph">Linked to</div>
            <LinkedRecords ctx={ctx} evidence={line.evidence} people={line.witnesses} peopleTitle="Witnesses" />
          </section>
        ) : null}
      </div>
      <DamageSheet sheet={sheet} lines={[line]} counts={countChoices([line], countNumbers.data)} actions={actions} onClose={() => setSheet(null)} />
    </div>
  );
}
