// A count's own view: its head, the tabs of what it is made of, and the
// inspector of the current element.

import { Clock, DollarSign, FileText, NotebookPen, PanelRight, Scale, Sparkles, Target, TriangleAlert, Users, type LucideIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { countText, countTitle, formatDate, NewWindowButton, type AreaContext, type ItemMode } from "../../../shell";
import { DataGrid, Inspector, SubTabs, type MenuItem } from "../../../shell/kit";
import { useClaimsActions } from "../actions";
import {
  claimsSeverityLabels,
  elementLabel,
  elementStatusLabels,
  factStatusLabels,
  factTitle,
  gapKindLabels,
  issueStatusLabels,
  knowledgeLabels,
  labelOf,
  rankOfSeverity,
  relationLabels,
  relationTone,
  stanceLabels,
  wordOf,
} from "../labels";
import type { CountAllegationView, CountEvidenceView, CountView, CountWitnessView, ElementView, GapView } from "../mappers";
import { ChipRow, ClaimsEmpty, ClaimsPending, ElementPanel, EvidenceChip, LabelPill, SupportMeter, copyText as copy } from "../pieces";
import { useCount } from "../queries";
import { askAboutCount, countElementColumns, countPermissions, elementRefsText, factRefsText, gapStatusChange } from "./countsModel";
import { elementWitnesses } from "./CountsArea";
import { AssessElementDialog, EditCountDialog } from "./dialogs";

type TabKey = "overview" | "elements" | "allegations" | "evidence" | "witnesses" | "damages" | "gaps" | "timeline" | "notes";

export function OpenAreaPrompt({ icon: Icon, title, label, onClick }: { icon: LucideIcon; title: string; label: string; onClick: () => void }) {
  return (
    <div className="empty claims-empty">
      <Icon className="i" aria-hidden />
      <div className="t">{title}</div>
      <button type="button" className="btn secondary" onClick={onClick}>
        {label}
      </button>
    </div>
  );
}

export function CountItem({ ctx, id, mode }: { ctx: AreaContext; id: string; mode: ItemMode }) {
  const query = useCount(ctx.matterId, id);
  const compact = mode === "compact";
  const [tab, setTab] = useState<TabKey>(compact ? "elements" : "overview");
  const [chosen, setChosen] = useState<string | null>(null);
  const [editing, setEditing] = useState(false);
  const [assessing, setAssessing] = useState<ElementView | null>(null);
  const actions = useClaimsActions(ctx.matterId);
  const can = countPermissions(ctx);
  const may = { edit: can.edit && !compact, assess: can.assess && !compact, gaps: can.gaps && !compact, ask: can.ask && !compact };

  const count = query.data;
  if (!count || String(count.number) !== id) return <ClaimsPending query={query} icon={Scale} failure="Can’t open this count" />;

  const current = count.elements.find((e) => e.id === chosen) ?? count.elements[0];
  const makeCurrent = (elementId: string | undefined) => {
    if (elementId) setChosen(elementId);
  };
  const title = countTitle(count.number, count.title);

  const tabs = [
    { key: "overview", label: "Overview" },
    { key: "elements", label: "Elements", count: count.elementCount },
    { key: "allegations", label: "Allegations", count: count.allegationCount },
    { key: "evidence", label: "Evidence", count: count.evidenceCount },
    { key: "witnesses", label: "Witnesses", count: count.witnessCount },
    { key: "damages", label: "Damages" },
    { key: "gaps", label: "Gaps", count: count.openGaps },
    { key: "timeline", label: "Timeline" },
    { key: "notes", label: "Notes" },
  ];

  const statusChange = (el: ElementView) =>
    may.assess
      ? (status: string) =>
          void actions.updateElement(
            el,
            { status },
            `Set ${elementLabel(el.countNumber, el.ordinal)} to ${labelOf(elementStatusLabels, status).label.toLowerCase()}`,
          )
      : undefined;

  const body = (() => {
    switch (tab) {
      case "overview":
        return <CountOverview count={count} onTab={setTab} onElement={(e) => (setChosen(e), setTab("elements"))} />;
      case "elements":
        return (
          <CountElementsTab
            ctx={ctx}
            count={count}
            current={current}
            compact={compact}
            onCurrent={makeCurrent}
            onAssess={may.assess ? setAssessing : undefined}
          />
        );
      case "allegations":
        return <CountAllegationsTab count={count} onPick={(a) => makeCurrent(a.elementIds[0])} />;
      case "evidence":
        return <CountEvidenceTab ctx={ctx} count={count} onPick={(e) => makeCurrent(e.elementIds[0])} />;
      case "witnesses":
        return <CountWitnessesTab ctx={ctx} count={count} onPick={(w) => makeCurrent(w.elementIds[0])} />;
      case "gaps":
        return (
          <CountGapsTab
            count={count}
            onPick={(g) => makeCurrent(g.elementId ?? undefined)}
            onStatus={may.gaps ? (gaps, status, label) => void actions.setGapStatus(gaps, status, label) : undefined}
          />
        );
      case "notes":
        return <CountNotesTab count={count} />;
      case "damages":
        return <OpenAreaPrompt icon={DollarSign} title="Damages" label="Open Damages" onClick={() => ctx.openArea("damages")} />;
      case "timeline":
        return <OpenAreaPrompt icon={Clock} title="Timeline" label="Open Timeline" onClick={() => ctx.openArea("timeline")} />;
    }
  })();

  return (
    <div className="claims-area">
      <div className="claims-body" style={{ flex: "none", paddingBottom: 0 }}>
        <div className="claims-head">
          <h1>{title}</h1>
          <div className="claims-pills">
            {count.assessment ? <LabelPill l={labelOf(elementStatusLabels, count.assessment)} /> : null}
            <span className="pill slate">
              {count.elementsSupported} of {count.elementCount} supported
            </span>
            {count.assertedAgainst.length > 0 ? <span className="pill slate">Against {count.assertedAgainst.join("; ")}</span> : null}
            {count.paragraphs ? <span className="pill slate">Complaint {count.paragraphs}</span> : null}
            {count.openGaps > 0 ? <span className="pill amber">{countText(count.openGaps, "open gap")}</span> : null}
          </div>
          <div className="grow" />
          {!compact ? (
            <>
              {may.ask ? (
                <button type="button" className="icon-btn" aria-label="Ask AI" title="Ask AI" onClick={() => askAboutCount(ctx, count)}>
                  <Sparkles className="i" aria-hidden />
                </button>
              ) : null}
              {mode === "tab" ? <NewWindowButton ctx={ctx} kind="count" id={id} title={title} /> : null}
              <button
                type="button"
                className={ctx.inspector ? "icon-btn on" : "icon-btn"}
                aria-label="Show or hide inspector"
                aria-pressed={ctx.inspector}
                title="Inspector"
                onClick={ctx.toggleInspector}
              >
                <PanelRight className="i" aria-hidden />
              </button>
              {may.edit ? (
                <button type="button" className="btn secondary" onClick={() => setEditing(true)}>
                  Edit
                </button>
              ) : null}
            </>
          ) : null}
        </div>
        {!compact ? <SubTabs tabs={tabs} active={tab} onChange={(key) => setTab(key as TabKey)} /> : null}
      </div>
      <div className="split">
        <div className="claims-area">{body}</div>
        {!compact && ctx.inspector && current ? (
          <Inspector label="Element">
            <ElementPanel
              ctx={ctx}
              el={current}
              gaps={count.gaps.filter((g) => current.gapIds.includes(g.id) && (g.status === "OPEN" || g.status === "IN_PROGRESS"))}
              witnesses={elementWitnesses(count, current.witnessIds)}
              onAssess={may.assess ? () => setAssessing(current) : undefined}
              onStatus={statusChange(current)}
            />
          </Inspector>
        ) : null}
      </div>
      {editing ? <EditCountDialog matterId={ctx.matterId} count={count} onClose={() => setEditing(false)} /> : null}
      {assessing ? <AssessElementDialog matterId={ctx.matterId} el={assessing} onClose={() => setAssessing(null)} /> : null}
    </div>
  );
}

export function CountOverview({
  count,
  onTab,
  onElement,
}: {
  count: CountView;
  onTab: (tab: TabKey) => void;
  onElement: (id: string) => void;
}) {
  const stats: [LucideIcon, string, string | number, TabKey][] = [
    [Target, "Supported", `${count.elementsSupported} of ${count.elementCount}`, "elements"],
    [FileText, "Allegations", count.allegationCount, "allegations"],
    [FileText, "Evidence", count.evidenceCount, "evidence"],
    [Users, "Witnesses", count.witnessCount, "witnesses"],
    [TriangleAlert, "Open gaps", count.openGaps, "gaps"],
  ];
  return (
    <div className="claims-body">
      <div className="claims-stats">
        {stats.map(([Icon, label, value, tab]) => (
          <button key={label} type="button" onClick={() => onTab(tab)}>
            <span className="l">
              <Icon size={13} aria-hidden />
              {label}
            </span>
            <span className="v">{value}</span>
          </button>
        ))}
      </div>
      <section className="panel">
        <div className="ph">Claim</div>
        <div className="pr">
          <div className="claims-statement">{count.claimText}</div>
          {count.theory ? (
            <>
              <div className="muted" style={{ marginTop: 8 }}>
                Theory
              </div>
              <div className="claims-statement">{count.theory}</div>
            </>
          ) : null}
          <div className="claims-meta">
            Asserted by {count.assertedBy.join("; ") || "—"} · Against {count.assertedAgainst.join("; ") || "—"}
          </div>
        </div>
      </section>
      <section className="panel">
        <div className="ph">
          Elements <span className="pill brand">{count.elements.length}</span>
        </div>
        <div className="pr">
          {count.elements.map((e) => (
            <div key={e.id} className="link-row clickable" role="button" tabIndex={0} onClick={() => onElement(e.id)}>
              <span className="mono">{elementLabel(e.countNumber, e.ordinal)}</span>
              <span className="ellipsis link-label">{e.title}</span>
              <SupportMeter level={e.supportLevel} status={e.status} />
              <LabelPill l={labelOf(elementStatusLabels, e.status)} />
            </div>
          ))}
        </div>
      </section>
    </div>
  );
}

export function CountElementsTab({
  ctx,
  count,
  current,
  compact,
  onCurrent,
  onAssess,
}: {
  ctx: AreaContext;
  count: CountView;
  current: ElementView | undefined;
  compact: boolean;
  onCurrent: (id: string | undefined) => void;
  onAssess?: (el: ElementView) => void;
}) {
  const menu = (rows: ElementView[]): MenuItem[] => {
    const items: MenuItem[] = [];
    if (onAssess && rows.length === 1) items.push({ label: "Assess Element…", onSelect: () => onAssess(rows[0]) }, "sep");
    items.push({
      label: "Copy Element",
      disabled: rows.length !== 1,
      onSelect: () => copy(`${elementLabel(rows[0].countNumber, rows[0].ordinal)} ${rows[0].title}: ${rows[0].statement}`),
    });
    return items;
  };
  const pleaded = current ? count.allegations.filter((a) => a.elementIds.includes(current.id)) : [];
  const proof = current ? count.facts.filter((f) => f.elementIds.includes(current.id)) : [];
  return (
    <>
      <div style={{ height: 220, display: "flex", flex: "none" }}>
        <DataGrid<ElementView>
          rows={count.elements}
          getId={(e) => e.id}
          columns={countElementColumns}
          selection={current ? [current.id] : []}
          onSelection={(ids) => onCurrent(ids[ids.length - 1])}
          defaultSort={{ key: "ordinal", dir: 1 }}
          label="Elements"
          minWidth={760}
          onOpen={onAssess}
          menu={menu}
        />
      </div>
      {current ? (
        <div className="claims-body">
          <h3 style={{ margin: 0 }}>
            {elementLabel(current.countNumber, current.ordinal)} · {current.title}
          </h3>
          <div className="claims-statement">{current.statement}</div>
          <div className="claims-pair">
            <section className="panel" aria-label="Pleaded">
              <div className="ph">
                Pleaded <span className="pill brand">{pleaded.length}</span>
              </div>
              <div className="pr">
                {pleaded.length === 0 ? <div className="muted">Nothing pleaded</div> : null}
                {pleaded.map((a) => (
                  <div key={a.id} className="claims-row">
                    <span className="no">¶ {a.paragraph}</span>
                    <div>
                      <div>{a.text}</div>
                      <div className="claims-meta">
                        <span className="pill slate">Allegation</span>
                        {a.pleading} · {formatDate(a.filedAt)}
                      </div>
                    </div>
                  </div>
                ))}
              </div>
            </section>
            <section className="panel" aria-label="Proof">
              <div className="ph">
                Proof <span className="pill brand">{proof.length}</span>
              </div>
              <div className="pr">
                {proof.length === 0 ? <div className="muted">No facts linked</div> : null}
                {proof.map((f) => (
                  <div
                    key={f.id}
                    className="claims-row"
                    title="Double-click to open"
                    onDoubleClick={() => ctx.openItem("fact", f.id, factTitle(f.number))}
                  >
                    <span className="no">F{f.number}</span>
                    <div>
                      <div>{f.statement}</div>
                      <div className="claims-meta">
                        <LabelPill l={labelOf(factStatusLabels, f.status)} />
                        {f.evidence.length === 0 ? (
                          <span className="pill red">No evidence</span>
                        ) : (
                          <ChipRow>
                            {f.evidence.map((e) => (
                              <EvidenceChip key={e.linkId || e.id} ctx={ctx} code={e.code} id={e.id} relation={e.relation} />
                            ))}
                          </ChipRow>
                        )}
                      </div>
                      {!compact && f.witnesses.length > 0 ? (
                        <div className="claims-meta">
                          <Users size={12} aria-hidden />
                          {f.witnesses.map((w) => `${w.name} (${wordOf(knowledgeLabels, w.basis).toLowerCase()})`).join(", ")}
                        </div>
                      ) : null}
                    </div>
                  </div>
                ))}
              </div>
            </section>
          </div>
        </div>
      ) : null}
    </>
  );
}

function useSelection() {
  return useState<string[]>([]);
}

export function CountAllegationsTab({ count, onPick }: { count: CountView; onPick: (a: CountAllegationView) => void }) {
  const [selection, setSelection] = useSelection();
  return (
    <DataGrid<CountAllegationView>
      rows={count.allegations}
      getId={(a) => a.id}
      columns={[
        { key: "paragraph", label: "¶", width: "56px", render: (a) => a.paragraph, sort: (a) => Number.parseFloat(a.paragraph) || a.paragraph },
        { key: "text", label: "Allegation", width: "1fr", render: (a) => a.text, sort: (a) => a.text },
        { key: "elements", label: "Elements", width: "110px", className: "mono", render: (a) => elementRefsText(a.elementIds, count.elements) },
        { key: "facts", label: "Facts", width: "60px", align: "right", render: (a) => a.factIds.length || "—", sort: (a) => a.factIds.length },
        { key: "kind", label: "Kind", width: "96px", render: () => <span className="pill slate">Allegation</span> },
      ]}
      selection={selection}
      onSelection={(ids) => {
        setSelection(ids);
        const picked = count.allegations.find((a) => a.id === ids[ids.length - 1]);
        if (picked) onPick(picked);
      }}
      defaultSort={{ key: "paragraph", dir: 1 }}
      label="Allegations"
      minWidth={680}
      empty="Nothing pleaded"
      menu={(rows) => [{ label: "Copy Text", onSelect: () => copy(rows.map((a) => `¶ ${a.paragraph} ${a.text}`).join("\n")) }]}
    />
  );
}

export function CountEvidenceTab({ ctx, count, onPick }: { ctx: AreaContext; count: CountView; onPick: (e: CountEvidenceView) => void }) {
  const [selection, setSelection] = useSelection();
  const windowTitle = (e: CountEvidenceView) => `${e.code} · ${e.title}`;
  return (
    <DataGrid<CountEvidenceView>
      rows={count.evidence}
      getId={(e) => e.id}
      columns={[
        { key: "code", label: "Code", width: "112px", className: "mono", render: (e) => e.code, sort: (e) => e.code },
        { key: "title", label: "Title", width: "1fr", render: (e) => e.title, sort: (e) => e.title },
        { key: "date", label: "Date", width: "108px", render: (e) => e.date ?? "—", sort: (e) => e.date },
        {
          key: "relation",
          label: "Relation",
          width: "110px",
          render: (e) => (e.relation ? <span className={`pill ${relationTone(e.relation)}`}>{wordOf(relationLabels, e.relation)}</span> : "—"),
          sort: (e) => e.relation,
        },
        { key: "elements", label: "Elements", width: "120px", className: "mono", render: (e) => elementRefsText(e.elementIds, count.elements) },
        { key: "facts", label: "Facts", width: "120px", className: "mono", render: (e) => factRefsText(e.factIds, count.facts) },
      ]}
      selection={selection}
      onSelection={(ids) => {
        setSelection(ids);
        const picked = count.evidence.find((e) => e.id === ids[ids.length - 1]);
        if (picked) onPick(picked);
      }}
      defaultSort={{ key: "code", dir: 1 }}
      label="Evidence"
      minWidth={780}
      empty="No evidence linked"
      onOpen={(e) => ctx.openItem("evidence", e.id, e.code)}
      onOpenWindow={(e) => ctx.openWindow("evidence", e.id, windowTitle(e))}
      onQuickLook={(e) => ctx.quickLook("evidence", e.id, windowTitle(e))}
      menu={(rows) => [{ label: rows.length === 1 ? "Copy Code" : `Copy ${rows.length} Codes`, onSelect: () => copy(rows.map((e) => e.code).join("\n")) }]}
    />
  );
}

export function CountWitnessesTab({ ctx, count, onPick }: { ctx: AreaContext; count: CountView; onPick: (w: CountWitnessView) => void }) {
  const [selection, setSelection] = useSelection();
  return (
    <DataGrid<CountWitnessView>
      rows={count.witnesses}
      getId={(w) => w.id}
      columns={[
        { key: "name", label: "Name", width: "minmax(140px, 1fr)", render: (w) => w.name, sort: (w) => w.name },
        { key: "role", label: "Role", width: "1.2fr", className: "muted", render: (w) => w.role || "—", sort: (w) => w.role },
        { key: "stance", label: "Stance", width: "96px", render: (w) => (w.stance ? <LabelPill l={labelOf(stanceLabels, w.stance)} /> : "—"), sort: (w) => w.stance },
        { key: "knowledge", label: "Knowledge", width: "130px", className: "muted", render: (w) => wordOf(knowledgeLabels, w.basis) || "—", sort: (w) => w.basis },
        { key: "elements", label: "Elements", width: "120px", className: "mono", render: (w) => elementRefsText(w.elementIds, count.elements) },
        { key: "facts", label: "Facts", width: "60px", align: "right", render: (w) => w.factIds.length, sort: (w) => w.factIds.length },
      ]}
      selection={selection}
      onSelection={(ids) => {
        setSelection(ids);
        const picked = count.witnesses.find((w) => w.id === ids[ids.length - 1]);
        if (picked) onPick(picked);
      }}
      defaultSort={{ key: "name", dir: 1 }}
      label="Witnesses"
      minWidth={760}
      empty="No witnesses linked"
      onOpen={(w) => ctx.openItem("witness", w.id, w.name)}
      onOpenWindow={(w) => ctx.openWindow("witness", w.id, w.name)}
      onQuickLook={(w) => ctx.quickLook("witness", w.id, w.name)}
    />
  );
}

const gapMenuEntries: [string, string][] = [
  ["RESOLVED", "Mark Resolved"],
  ["IN_PROGRESS", "Mark In Progress"],
  ["WONT_FIX", "Won’t Fix"],
  ["OPEN", "Reopen"],
];

/** The gap grid's row menu: a status entry acts only on the gaps lacking that status. */
export function gapMenu(
  rows: readonly GapView[],
  onStatus: ((gaps: GapView[], status: string, label: string) => void) | undefined,
): MenuItem[] {
  const items: MenuItem[] = [];
  if (onStatus) {
    for (const [status, label] of gapMenuEntries) {
      const { changing, label: actionLabel } = gapStatusChange(rows, status);
      items.push({ label, disabled: changing.length === 0, onSelect: () => onStatus(changing as GapView[], status, actionLabel) });
    }
    items.push("sep");
  }
  items.push({ label: "Copy Gap", onSelect: () => copy(rows.map((g) => g.title).join("\n")) });
  return items;
}

export function CountGapsTab({
  count,
  onPick,
  onStatus,
}: {
  count: CountView;
  onPick: (gap: GapView) => void;
  onStatus?: (gaps: GapView[], status: string, label: string) => void;
}) {
  const [selection, setSelection] = useSelection();
  const columns = useMemo(
    () => [
      {
        key: "severity",
        label: "Severity",
        width: "84px",
        render: (g: GapView) => <LabelPill l={labelOf(claimsSeverityLabels, g.severity)} />,
        sort: (g: GapView) => rankOfSeverity(g.severity),
      },
      { key: "title", label: "Gap", width: "1.6fr", render: (g: GapView) => g.title, sort: (g: GapView) => g.title },
      { key: "kind", label: "Kind", width: "140px", className: "muted", render: (g: GapView) => wordOf(gapKindLabels, g.kind), sort: (g: GapView) => wordOf(gapKindLabels, g.kind) },
      {
        key: "element",
        label: "Element",
        width: "64px",
        className: "mono",
        render: (g: GapView) => (g.elementId ? elementRefsText([g.elementId], count.elements) : "—"),
      },
      { key: "next", label: "Next step", width: "1fr", className: "muted", render: (g: GapView) => g.suggestedAction || "—" },
      {
        key: "source",
        label: "Source",
        width: "112px",
        render: (g: GapView) => (g.aiGenerated ? <span className="pill violet">Needs review</span> : <span className="pill slate">Counsel</span>),
      },
      { key: "status", label: "Status", width: "100px", render: (g: GapView) => <LabelPill l={labelOf(issueStatusLabels, g.status)} />, sort: (g: GapView) => g.status },
    ],
    [count.elements],
  );
  return (
    <DataGrid<GapView>
      rows={count.gaps}
      getId={(g) => g.id}
      columns={columns}
      selection={selection}
      onSelection={(ids) => {
        setSelection(ids);
        const picked = count.gaps.find((g) => g.id === ids[ids.length - 1]);
        if (picked) onPick(picked);
      }}
      defaultSort={{ key: "severity", dir: 1 }}
      label="Gaps"
      minWidth={900}
      empty="No gaps"
      menu={(rows) => gapMenu(rows, onStatus)}
    />
  );
}

export function CountNotesTab({ count }: { count: CountView }) {
  if (!count.notes) return <ClaimsEmpty icon={NotebookPen} title="No notes" />;
  return (
    <div className="claims-body">
      <section className="panel">
        <div className="ph">Attorney notes</div>
        <div className="pr claims-statement">{count.notes}</div>
      </section>
    </div>
  );
}


