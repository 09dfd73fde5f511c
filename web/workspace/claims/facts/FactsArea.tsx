// The facts area: the list of facts, its inspector, and the fact's own view.

import { ListChecks, Plus, Sparkles, Trash2, Unlink, Users, FileText } from "lucide-react";
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { modKeyLabel } from "../../../bridge";
import { countText, countTitle, formatDate, formatNumber, NewWindowButton, romanNumeral, useKeptSelection, type AreaContext, type ItemMode } from "../../../shell";
import { AreaToolbar, DataGrid, EmptyInspector, gridReading, Inspector, InspectorHead, InspectorSection, KeyValueList, LinkRow, listCount, type MenuItem, Prose, QueryNotice, RefreshNotice, useFilteredRows, useViewState } from "../../../shell/kit";
import { useClaimsActions } from "../actions";
import { claimsSeverityLabels, elementLabel, factStatusLabels, factTitle, knowledgeLabels, labelOf, relationLabels, relationTone, wordOf } from "../labels";
import type { FactRow, FactView } from "../mappers";
import { ChipRow, ClaimsEmpty, ClaimsPending, EvidenceChip, LabelPill, copyText as copy } from "../pieces";
import { useFact, useFacts } from "../queries";
import { FactDialogs } from "./dialogs";
import { askAboutFact, canAskAboutFacts, canEditFacts, factAmountText, factColumns, factFilterFields, type FactDialogRequest } from "./factsModel";

const noFacts: FactRow[] = [];

export function FactsArea({ ctx }: { ctx: AreaContext }) {
  const facts = useFacts(ctx.matterId);
  const factsReading = useViewState(facts);
  const [filter, setFilter] = useState("");
  // Ids that left the list on a reload leave the selection too.
  const [selection, setSelection] = useKeptSelection(facts.data?.items);
  const [dialog, setDialog] = useState<FactDialogRequest | null>(null);
  const edit = canEditFacts(ctx);
  const ask = canAskAboutFacts(ctx);
  const columns = useMemo(() => factColumns(ctx), [ctx]);
  const rows = useFilteredRows(facts.data?.items ?? noFacts, filter, factFilterFields);


  const total = facts.data?.total;
  useEffect(() => {
    ctx.setStatus(selection.length > 0 ? `${formatNumber(selection.length)} selected` : total !== undefined ? countText(total, "fact") : "");
  }, [ctx, selection.length, total]);

  const open = (f: FactRow, how: "tab" | "window" | "look") => {
    const title = factTitle(f.number);
    if (how === "tab") ctx.openItem("fact", f.id, title);
    else if (how === "window") ctx.openWindow("fact", f.id, title);
    else ctx.quickLook("fact", f.id, title);
  };

  const menu = (chosen: FactRow[]): MenuItem[] => {
    const items: MenuItem[] = [];
    const one = chosen.length === 1 ? chosen[0] : null;
    if (one && edit) {
      items.push(
        { label: "Edit Fact…", onSelect: () => setDialog({ kind: "edit", id: one.id }) },
        { label: "Link Evidence…", onSelect: () => setDialog({ kind: "evidence", id: one.id }) },
        { label: "Link Witness…", onSelect: () => setDialog({ kind: "witness", id: one.id }) },
      );
    }
    if (one && ask) items.push({ label: "Ask AI About This", shortcut: `${modKeyLabel}J`, onSelect: () => askAboutFact(ctx, one) });
    if (one && edit) items.push("sep", { label: "Delete Fact…", danger: true, onSelect: () => setDialog({ kind: "delete", id: one.id }) });
    if (items.length > 0) items.push("sep");
    items.push({
      label: chosen.length === 1 ? "Copy Fact" : `Copy ${chosen.length} Facts`,
      onSelect: () => copy(chosen.map((f) => `${factTitle(f.number)}: ${f.statement}`).join("\n")),
    });
    return items;
  };

  const single = selection.length === 1 ? selection[0] : null;
  return (
    <div className="main claims-area">
      <FactsToolbar
          ctx={ctx}
          count={listCount(facts.data?.items.length, total)}
          filter={filter}
          onFilter={setFilter}
          onAdd={edit ? () => setDialog({ kind: "add" }) : undefined}
        />
      <RefreshNotice state={factsReading.state} onRetry={factsReading.retry} />
      <div className="split">
        <DataGrid<FactRow>
          rows={rows}
          getId={(f) => f.id}
          columns={columns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "number", dir: 1 }}
          label="Facts"
          minWidth={860}
          {...gridReading(factsReading.state, <ClaimsEmpty title={filter.trim() !== "" ? "No matches" : "No facts yet"} />, factsReading.retry)}
          onOpen={(f) => open(f, "tab")}
          onOpenWindow={(f) => open(f, "window")}
          onQuickLook={(f) => open(f, "look")}
          menu={menu}
        />
        {ctx.inspector && single ? <FactInspector ctx={ctx} id={single} onEdit={(request) => setDialog(request)} /> : <EmptyInspector />}
      </div>
      <FactDialogs
        ctx={ctx}
        edit={dialog}
        onClose={() => setDialog(null)}
        onCreated={(id) => setSelection([id])}
        onDeleted={() => setSelection([])}
      />
    </div>
  );
}

function FactsToolbar({
  ctx,
  count,
  filter,
  onFilter,
  onAdd,
}: {
  ctx: AreaContext;
  count: number | string | undefined;
  filter: string;
  onFilter: (text: string) => void;
  onAdd?: () => void;
}) {
  return (
    <AreaToolbarFacts ctx={ctx} count={count} filter={filter} onFilter={onFilter}>
      {onAdd ? (
        <button type="button" className="btn" onClick={onAdd}>
          <Plus className="i" aria-hidden />
          Add fact
        </button>
      ) : null}
    </AreaToolbarFacts>
  );
}


function AreaToolbarFacts({
  ctx,
  count,
  filter,
  onFilter,
  children,
}: {
  ctx: AreaContext;
  count: number | string | undefined;
  filter: string;
  onFilter: (text: string) => void;
  children?: ReactNode;
}) {
  return (
    <AreaToolbar title="Facts" count={count} filter={filter} onFilter={onFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
      {children}
    </AreaToolbar>
  );
}

export function UnlinkRow({
  icon,
  label,
  detail,
  onOpen,
  onUnlink,
  unlinkLabel,
}: {
  icon: ReactNode;
  label: ReactNode;
  detail?: ReactNode;
  onOpen: () => void;
  onUnlink?: () => void;
  unlinkLabel: string;
}) {
  return (
    <div className="claims-unlinkable">
      <LinkRow icon={icon} label={label} detail={detail} onClick={onOpen} />
      {onUnlink ? (
        <button
          type="button"
          className="claims-unlink"
          aria-label={unlinkLabel}
          title={unlinkLabel}
          onClick={(event) => {
            event.stopPropagation();
            onUnlink();
          }}
        >
          <Unlink size={13} aria-hidden />
        </button>
      ) : null}
    </div>
  );
}

export function FactInspector({ ctx, id, onEdit }: { ctx: AreaContext; id: string; onEdit: (request: FactDialogRequest) => void }) {
  const { data } = useFact(ctx.matterId, id);
  const actions = useClaimsActions(ctx.matterId);
  const edit = canEditFacts(ctx);
  const ask = canAskAboutFacts(ctx);
  if (!data || data.id !== id) return <Inspector />;
  return (
    <Inspector>
      <InspectorHead icon={<ListChecks className="i" />} title={factTitle(data.number)} sub={labelOf(factStatusLabels, data.status).label} />
      {edit || ask ? (
        <div className="claims-actions">
          <div className="grow" />
          {ask ? (
            <button type="button" className="icon-btn" aria-label="Ask AI" title="Ask AI" onClick={() => askAboutFact(ctx, data)}>
              <Sparkles className="i" aria-hidden />
            </button>
          ) : null}
          {edit ? (
            <button type="button" className="btn secondary" onClick={() => onEdit({ kind: "edit", id })}>
              Edit
            </button>
          ) : null}
        </div>
      ) : null}
      <Prose>
        <p>{data.statement}</p>
      </Prose>
      <KeyValueList
        rows={[
          ["Status", <LabelPill l={labelOf(factStatusLabels, data.status)} />],
          ["Date", data.occurredAt ? formatDate(data.occurredAt) : null],
          ["Amount", factAmountText(data)],
          ["Counts", data.counts.map(romanNumeral).join(", ")],
          ["Elements", data.elements.map((e) => elementLabel(e.countNumber, e.ordinal)).join(", ")],
          ["Note", data.attorneyNotes],
        ]}
      />
      <InspectorSection title="Pleaded" count={data.allegations.length}>
        {data.allegations.length === 0 ? <div className="muted">Not pleaded</div> : null}
        {data.allegations.map((a) => (
          <LinkRow key={a.id} icon={<FileText className="i" />} label={`¶ ${a.paragraph} ${a.text}`} detail={<span className="pill slate">Allegation</span>} />
        ))}
      </InspectorSection>
      <InspectorSection title="Evidence" count={data.evidenceLinks.length}>
        {data.evidenceLinks.length === 0 ? <div className="muted">None linked</div> : null}
        {data.evidenceLinks.map((l) => (
          <UnlinkRow
            key={l.id || l.evidenceId}
            icon={<FileText className="i" />}
            label={
              <>
                <span className="mono">{l.code}</span> {l.title}
              </>
            }
            detail={wordOf(relationLabels, l.relation)}
            onOpen={() => ctx.openItem("evidence", l.evidenceId, l.code)}
            onUnlink={edit && l.id ? () => void actions.unlinkEvidence(data, l) : undefined}
            unlinkLabel={`Unlink ${l.code}`}
          />
        ))}
        {edit ? (
          <button type="button" className="btn secondary" onClick={() => onEdit({ kind: "evidence", id })}>
            Link evidence
          </button>
        ) : null}
      </InspectorSection>
      <InspectorSection title="Witnesses" count={data.witnesses.length}>
        {data.witnesses.length === 0 ? <div className="muted">None linked</div> : null}
        {data.witnesses.map((w) => (
          <UnlinkRow
            key={w.linkId || w.id}
            icon={<Users className="i" />}
            label={w.name}
            detail={w.relation === "CONTRADICTS" ? "Contradicts" : wordOf(knowledgeLabels, w.basis)}
            onOpen={() => ctx.openItem("witness", w.id, w.name)}
            onUnlink={edit && w.linkId ? () => void actions.unlinkWitness(data, w) : undefined}
            unlinkLabel={`Unlink ${w.name}`}
          />
        ))}
        {edit ? (
          <button type="button" className="btn secondary" onClick={() => onEdit({ kind: "witness", id })}>
            Link witness
          </button>
        ) : null}
      </InspectorSection>
      {data.contradictions.length > 0 ? (
        <InspectorSection title="Contradictions" count={data.contradictions.length}>
          {data.contradictions.map((c) => (
            <LinkRow key={c.id} icon={<FileText className="i" />} label={c.code} onClick={() => ctx.openItem("contradiction", c.id, c.code)} />
          ))}
        </InspectorSection>
      ) : null}
    </Inspector>
  );
}

export function FactItem({ ctx, id, mode }: { ctx: AreaContext; id: string; mode: ItemMode }) {
  const query = useFact(ctx.matterId, id);
  const [edit, setEdit] = useState<FactDialogRequest | null>(null);
  if (!query.data || query.data.id !== id) return <ClaimsPending query={query} failure="Can’t open this fact" />;
  return (
    <>
      <QueryNotice query={query} />
      <FactBody ctx={ctx} data={query.data} mode={mode} edit={edit} setEdit={setEdit} />
    </>
  );
}

export function FactBody({
  ctx,
  data,
  mode,
  edit,
  setEdit,
}: {
  ctx: AreaContext;
  data: FactView;
  mode: ItemMode;
  edit: FactDialogRequest | null;
  setEdit: (request: FactDialogRequest | null) => void;
}) {
  const actions = useClaimsActions(ctx.matterId);
  const compact = mode === "compact";
  const may = canEditFacts(ctx) && !compact;
  const ask = canAskAboutFacts(ctx) && !compact;
  const amount = factAmountText(data);
  const title = factTitle(data.number);
  return (
    <div className="claims-area">
      <div className="claims-body">
        <div className="claims-head">
          <h1>{title}</h1>
          <div className="claims-pills">
            <LabelPill l={labelOf(factStatusLabels, data.status)} />
            {data.occurredAt ? <span className="pill slate">{formatDate(data.occurredAt)}</span> : null}
            {amount ? <span className="pill slate">{amount}</span> : null}
            {data.counts.map((n) => (
              <span key={n} className="pill brand">
                Count {romanNumeral(n)}
              </span>
            ))}
          </div>
          <div className="grow" />
          {!compact ? (
            <>
              {ask ? (
                <button type="button" className="icon-btn" aria-label="Ask AI" title="Ask AI" onClick={() => askAboutFact(ctx, data)}>
                  <Sparkles className="i" aria-hidden />
                </button>
              ) : null}
              {may ? (
                <button type="button" className="icon-btn" aria-label="Delete fact" title="Delete Fact…" onClick={() => setEdit({ kind: "delete", id: data.id })}>
                  <Trash2 className="i" aria-hidden />
                </button>
              ) : null}
              {mode === "tab" ? <NewWindowButton ctx={ctx} kind="fact" id={data.id} title={title} /> : null}
              {may ? (
                <button type="button" className="btn secondary" onClick={() => setEdit({ kind: "edit", id: data.id })}>
                  Edit
                </button>
              ) : null}
            </>
          ) : null}
        </div>
        <section className="panel">
          <div className="pr">
            <div className="claims-statement">{data.statement}</div>
            {data.attorneyNotes ? <div className="muted">{data.attorneyNotes}</div> : null}
          </div>
        </section>
        <div className="claims-pair">
          <section className="panel" aria-label="Pleaded">
            <div className="ph">
              Pleaded <span className="pill brand">{data.allegations.length}</span>
            </div>
            <div className="pr">
              {data.allegations.length === 0 ? <div className="muted">Not pleaded</div> : null}
              {data.allegations.map((a) => (
                <div key={a.id} className="claims-row">
                  <span className="no">¶ {a.paragraph}</span>
                  <div>
                    <div>{a.text}</div>
                    <div className="claims-meta">
                      <span className="pill slate">Allegation</span>
                      {a.pleading}
                    </div>
                  </div>
                </div>
              ))}
            </div>
          </section>
          <section className="panel" aria-label="Evidence">
            <div className="ph">
              Evidence <span className="pill brand">{data.evidenceLinks.length}</span>
              {may ? (
                <button type="button" className="icon-btn" aria-label="Link evidence" title="Link Evidence…" onClick={() => setEdit({ kind: "evidence", id: data.id })}>
                  <Plus className="i" aria-hidden />
                </button>
              ) : null}
            </div>
            <div className="pr">
              {data.evidenceLinks.length === 0 ? <span className="pill red">No evidence</span> : null}
              {data.evidenceLinks.map((l) => (
                <div key={l.id || l.evidenceId} className="claims-unlinkable">
                  <div>
                    <ChipRow>
                      <EvidenceChip ctx={ctx} code={l.code} id={l.evidenceId} relation={l.relation} />
                      <span>{l.title}</span>
                    </ChipRow>
                    <div className="claims-meta">
                      <span className={`pill ${relationTone(l.relation)}`}>{wordOf(relationLabels, l.relation)}</span>
                      {l.pinCite ? <span>{l.pinCite}</span> : null}
                      {!l.confirmed ? <span className="pill amber">Unconfirmed link</span> : null}
                    </div>
                  </div>
                  {may && l.id ? (
                    <button type="button" className="claims-unlink" aria-label={`Unlink ${l.code}`} title={`Unlink ${l.code}`} onClick={() => void actions.unlinkEvidence(data, l)}>
                      <Unlink size={13} aria-hidden />
                    </button>
                  ) : null}
                </div>
              ))}
            </div>
          </section>
        </div>
        <div className="claims-pair">
          <section className="panel" aria-label="Witnesses">
            <div className="ph">
              Witnesses <span className="pill brand">{data.witnesses.length}</span>
              {may ? (
                <button type="button" className="icon-btn" aria-label="Link witness" title="Link Witness…" onClick={() => setEdit({ kind: "witness", id: data.id })}>
                  <Plus className="i" aria-hidden />
                </button>
              ) : null}
            </div>
            <div className="pr">
              {data.witnesses.length === 0 ? <div className="muted">None linked</div> : null}
              {data.witnesses.map((w) => (
                <UnlinkRow
                  key={w.linkId || w.id}
                  icon={<Users className="i" />}
                  label={w.name}
                  detail={
                    <>
                      {wordOf(knowledgeLabels, w.basis)} {w.relation === "CONTRADICTS" ? <span className="pill red">Contradicts</span> : null}
                    </>
                  }
                  onOpen={() => ctx.openItem("witness", w.id, w.name)}
                  onUnlink={may && w.linkId ? () => void actions.unlinkWitness(data, w) : undefined}
                  unlinkLabel={`Unlink ${w.name}`}
                />
              ))}
            </div>
          </section>
          {!compact ? (
            <section className="panel" aria-label="Elements">
              <div className="ph">
                Elements <span className="pill brand">{data.elements.length}</span>
              </div>
              <div className="pr">
                {data.elements.map((e) => (
                  <LinkRow
                    key={e.id}
                    icon={<span className="mono">{elementLabel(e.countNumber, e.ordinal)}</span>}
                    label={e.title}
                    onClick={() => ctx.openItem("count", String(e.countNumber), countTitle(e.countNumber, e.countTitle))}
                  />
                ))}
              </div>
            </section>
          ) : null}
        </div>
        {!compact && (data.gaps.length > 0 || data.contradictions.length > 0) ? (
          <div className="claims-pair">
            <section className="panel" aria-label="Gaps">
              <div className="ph">Gaps</div>
              <div className="pr">
                {data.gaps.length === 0 ? <div className="muted">None</div> : null}
                {data.gaps.map((g) => (
                  <div key={g.id} className="claims-meta">
                    <span>{g.title}</span>
                    <LabelPill l={labelOf(claimsSeverityLabels, g.severity)} />
                  </div>
                ))}
              </div>
            </section>
            <section className="panel" aria-label="Contradictions">
              <div className="ph">Contradictions</div>
              <div className="pr">
                {data.contradictions.length === 0 ? <div className="muted">None</div> : null}
                {data.contradictions.map((c) => (
                  <LinkRow key={c.id} icon={<FileText className="i" />} label={<span className="mono">{c.code}</span>} onClick={() => ctx.openItem("contradiction", c.id, c.code)} />
                ))}
              </div>
            </section>
          </div>
        ) : null}
      </div>
      <FactDialogs ctx={ctx} edit={edit} onClose={() => setEdit(null)} onDeleted={() => undefined} />
    </div>
  );
}
