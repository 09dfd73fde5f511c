// The issues and contradictions areas: their lists, inspectors, items and sheets.

import { ArrowLeftRight, FileText, ListChecks, Plus, Scale, Sparkles, TriangleAlert, Users } from "lucide-react";
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { countText, formatDate, formatNumber, NewWindowButton, type AreaContext, type ItemMode } from "../../../shell";
import {
  AreaToolbar,
  DataGrid,
  EmptyInspector,
  FormField,
  FormGrid,
  gridReading,
  Inspector,
  InspectorHead,
  InspectorSection,
  KeyValueList,
  LinkRow,
  matchesFilter,
  Prose,
  RefreshNotice,
  SelectInput,
  SheetDialog,
  TextArea,
  TextInput,
  useViewState,
  type GridColumn,
  type MenuItem,
} from "../../../shell/kit";
import { useClaimsActions } from "../actions";
import {
  claimsSeverityLabels,
  contradictionStatusLabels,
  contradictionStatusOptions,
  issueCaption,
  issueKindLabels,
  issueKindOptions,
  issueStatusLabels,
  labelOf,
  rankOfSeverity,
  severityOptions,
  wordOf,
} from "../labels";
import { contradictionTitle, isOpenIssue, type ContradictionRow, type ContradictionView, type IssueRow, type IssueView, type SourceView } from "../mappers";
import { ChipRow, ClaimsEmpty, ClaimsPending, LabelPill, WitnessLinkRow, copyText as copy } from "../pieces";
import { useContradiction, useContradictions, useIssue, useIssues } from "../queries";

/** Title and code, or the title alone. */
export function issueWindowTitle(issue: { code: string; title: string }): string {
  return issue.code !== "" ? `${issue.code} · ${issue.title}` : issue.title;
}

/** The first 300 characters, never cutting one in half. */
export function cutTitle(title: string): string {
  return Array.from(title.trim()).slice(0, 300).join("");
}

const targetKinds: Readonly<Record<string, string>> = { EVIDENCE: "evidence", FACT: "fact", PERSON: "witness", COUNT: "count" };
const targetAreas: Readonly<Record<string, string>> = { PRODUCTION: "productions", REQUEST: "requests", PLEADING: "pleadings", DAMAGE: "damages" };

/** The icon of what an issue concerns and how to open it (nothing for the matter or an unknown type). */
export function issueTarget(ctx: AreaContext, issue: IssueRow): { icon: ReactNode; open?: () => void } {
  const type = issue.entityType;
  const icon =
    type === "FACT" ? <ListChecks className="i" /> : type === "PERSON" ? <Users className="i" /> : type === "COUNT" ? <Scale className="i" /> : <FileText className="i" />;
  const kind = targetKinds[type];
  if (kind && issue.entityId) {
    const id = issue.entityId;
    return { icon, open: () => ctx.openItem(kind, id, issue.entityLabel ?? id) };
  }
  const area = targetAreas[type];
  return area ? { icon, open: () => ctx.openArea(area) } : { icon };
}

const canAdd = (ctx: AreaContext) => !ctx.readOnly && ctx.can("gap.edit");
const canResolve = (ctx: AreaContext) => !ctx.readOnly && ctx.can("flag.resolve");
export const canDecideContradictions = canResolve;

const issueColumns: GridColumn<IssueRow>[] = [
  { key: "code", label: "Issue", width: "76px", className: "mono", render: (i) => i.code || "—", sort: (i) => i.code },
  { key: "severity", label: "Severity", width: "84px", render: (i) => <LabelPill l={labelOf(claimsSeverityLabels, i.severity)} />, sort: (i) => rankOfSeverity(i.severity) },
  { key: "title", label: "Title", width: "1fr", render: (i) => i.title, sort: (i) => i.title },
  { key: "kind", label: "Kind", width: "120px", className: "muted", render: (i) => wordOf(issueKindLabels, i.kind), sort: (i) => wordOf(issueKindLabels, i.kind) },
  { key: "entity", label: "Concerning", width: "140px", render: (i) => i.entityLabel ?? "—", sort: (i) => i.entityLabel },
  { key: "raised", label: "Raised", width: "108px", align: "right", render: (i) => formatDate(i.createdAt), sort: (i) => i.createdAt },
  { key: "status", label: "Status", width: "100px", render: (i) => <LabelPill l={labelOf(issueStatusLabels, i.status)} />, sort: (i) => i.status },
];

export function IssuesArea({ ctx }: { ctx: AreaContext }) {
  const issues = useIssues(ctx.matterId);
  const issuesReading = useViewState(issues);
  const actions = useClaimsActions(ctx.matterId);
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [adding, setAdding] = useState(false);
  const [resolving, setResolving] = useState<IssueRow[] | null>(null);
  const rows = useMemo(
    () =>
      (issues.data?.items ?? []).filter((i) =>
        matchesFilter(
          filter,
          i.code,
          i.title,
          wordOf(issueKindLabels, i.kind),
          i.entityLabel,
          labelOf(claimsSeverityLabels, i.severity).label,
          labelOf(issueStatusLabels, i.status).label,
          i.raisedBy,
        ),
      ),
    [issues.data, filter],
  );
  const total = issues.data?.total;
  useEffect(() => {
    ctx.setStatus(selection.length > 0 ? `${formatNumber(selection.length)} selected` : total !== undefined ? countText(total, "issue") : "");
  }, [ctx, selection.length, total]);

  const menu = (chosen: IssueRow[]): MenuItem[] => {
    const items: MenuItem[] = [];
    if (canResolve(ctx)) {
      const open = chosen.filter(isOpenIssue);
      const closed = chosen.filter((i) => !isOpenIssue(i));
      if (open.length > 0) items.push({ label: open.length === 1 ? "Resolve…" : `Resolve ${open.length}…`, onSelect: () => setResolving(open) });
      if (closed.length > 0)
        items.push({
          label: closed.length === 1 ? "Reopen" : `Reopen ${closed.length}`,
          onSelect: () => void actions.setIssueStatus(closed, { status: "OPEN", resolution: null }),
        });
      if (items.length > 0) items.push("sep");
    }
    items.push({
      label: chosen.length === 1 ? "Copy Issue" : `Copy ${chosen.length} Issues`,
      onSelect: () => copy(chosen.map(issueWindowTitle).join("\n")),
    });
    return items;
  };
  const single = selection.length === 1 ? selection[0] : null;
  return (
    <div className="main claims-area">
      <AreaToolbar title="Issues" count={total} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        {canAdd(ctx) ? (
          <button type="button" className="btn" onClick={() => setAdding(true)}>
            <Plus className="i" aria-hidden />
            Add issue
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={issuesReading.state} onRetry={issuesReading.retry} />
      <div className="split">
        <DataGrid<IssueRow>
          rows={rows}
          getId={(i) => i.id}
          columns={issueColumns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "severity", dir: 1 }}
          label="Issues"
          minWidth={860}
          {...gridReading(issuesReading.state, <ClaimsEmpty icon={TriangleAlert} title={filter.trim() !== "" ? "No matches" : "No open issues"} />, issuesReading.retry)}
          onOpen={(i) => ctx.openItem("issue", i.id, issueCaption(i))}
          onOpenWindow={(i) => ctx.openWindow("issue", i.id, issueWindowTitle(i))}
          onQuickLook={(i) => ctx.quickLook("issue", i.id, issueWindowTitle(i))}
          menu={menu}
        />
        {ctx.inspector && single ? <IssueInspector ctx={ctx} id={single} onResolve={canResolve(ctx) ? (i) => setResolving([i]) : undefined} /> : <EmptyInspector />}
      </div>
      {adding ? <AddIssueDialog matterId={ctx.matterId} onClose={() => setAdding(false)} onCreated={(id) => setSelection([id])} /> : null}
      {resolving ? <ResolveIssuesDialog matterId={ctx.matterId} issues={resolving} onClose={() => setResolving(null)} /> : null}
    </div>
  );
}

export function IssueStatusButton({ ctx, d, onResolve }: { ctx: AreaContext; d: IssueView; onResolve: (issue: IssueView) => void }) {
  const actions = useClaimsActions(ctx.matterId);
  if (isOpenIssue(d))
    return (
      <button type="button" className="btn" onClick={() => onResolve(d)}>
        Resolve
      </button>
    );
  return (
    <button
      type="button"
      className="btn secondary"
      onClick={() => void actions.setIssueStatus([d], { status: "OPEN", resolution: null }, { [d.id]: d.resolution })}
    >
      Reopen
    </button>
  );
}

export function IssueBody({ ctx, d, onResolve }: { ctx: AreaContext; d: IssueView; onResolve?: (issue: IssueView) => void }) {
  const kind = wordOf(issueKindLabels, d.kind);
  return (
    <>
      <InspectorHead icon={<TriangleAlert className="i" />} title={d.title} sub={d.code ? `${d.code} · ${kind}` : kind} />
      {onResolve ? (
        <div className="claims-actions">
          <div className="grow" />
          <IssueStatusButton ctx={ctx} d={d} onResolve={onResolve} />
        </div>
      ) : null}
      <KeyValueList
        rows={[
          ["Severity", <LabelPill l={labelOf(claimsSeverityLabels, d.severity)} />],
          ["Status", <LabelPill l={labelOf(issueStatusLabels, d.status)} />],
          ["Raised by", d.raisedBy],
          ["Raised", formatDate(d.createdAt)],
          ["Resolved", d.resolvedBy ? `${d.resolvedBy} · ${formatDate(d.resolvedAt)}` : null],
        ]}
      />
      <InspectorSection title="Note">
        <Prose>
          <p>{d.note}</p>
        </Prose>
      </InspectorSection>
      {d.entityLabel ? (
        <InspectorSection title="Concerning">
          <LinkRow icon={issueTarget(ctx, d).icon} label={d.entityLabel} onClick={issueTarget(ctx, d).open} />
        </InspectorSection>
      ) : null}
      {d.resolution ? (
        <InspectorSection title="Resolution">
          <Prose>
            <p>{d.resolution}</p>
          </Prose>
        </InspectorSection>
      ) : null}
    </>
  );
}

export function IssueInspector({ ctx, id, onResolve }: { ctx: AreaContext; id: string; onResolve?: (issue: IssueView) => void }) {
  const { data } = useIssue(ctx.matterId, id);
  if (!data || data.id !== id) return <Inspector />;
  return (
    <Inspector>
      <IssueBody ctx={ctx} d={data} onResolve={onResolve} />
    </Inspector>
  );
}

export function IssueItem({ ctx, id, mode }: { ctx: AreaContext; id: string; mode: ItemMode }) {
  const query = useIssue(ctx.matterId, id);
  const [resolving, setResolving] = useState<IssueView | null>(null);
  const d = query.data;
  if (!d || d.id !== id) return <ClaimsPending query={query} icon={TriangleAlert} failure="Can’t open this issue" />;
  const target = issueTarget(ctx, d);
  return (
    <div className="claims-area">
      <div className="claims-body">
        <div className="claims-head">
          <h1>{d.title}</h1>
          <div className="claims-pills">
            {d.code ? <span className="pill slate">{d.code}</span> : null}
            <LabelPill l={labelOf(claimsSeverityLabels, d.severity)} />
            <LabelPill l={labelOf(issueStatusLabels, d.status)} />
            <span className="pill slate">{wordOf(issueKindLabels, d.kind)}</span>
          </div>
          <div className="grow" />
          {mode === "tab" ? <NewWindowButton ctx={ctx} kind="issue" id={d.id} title={issueWindowTitle(d)} /> : null}
          {canResolve(ctx) && mode !== "compact" ? <IssueStatusButton ctx={ctx} d={d} onResolve={setResolving} /> : null}
        </div>
        <Panel title="Note">
          <div className="claims-statement">{d.note}</div>
        </Panel>
        <div className="claims-pair">
          <Panel title="Concerning">
            {target.open && d.entityLabel ? (
              <LinkRow icon={<span className="claims-brand">{target.icon}</span>} label={d.entityLabel} onClick={target.open} />
            ) : (
              <div className="claims-target">
                <span className="claims-brand">{target.icon}</span>
                <span>{d.entityLabel ?? "—"}</span>
              </div>
            )}
          </Panel>
          <Panel title="Record">
            <KeyValueList
              rows={[
                ["Raised by", d.raisedBy],
                ["Raised", formatDate(d.createdAt)],
                ["Resolved", d.resolvedBy ? `${d.resolvedBy} · ${formatDate(d.resolvedAt)}` : null],
                ["Resolution", d.resolution ?? (isOpenIssue(d) ? "Open" : "—")],
              ]}
            />
          </Panel>
        </div>
      </div>
      {resolving ? <ResolveIssuesDialog matterId={ctx.matterId} issues={[resolving]} onClose={() => setResolving(null)} /> : null}
    </div>
  );
}

/** A titled panel of an item's body; `tools` sit at the right of its head. */
function Panel({ title, tools, children }: { title: string; tools?: ReactNode; children?: ReactNode }) {
  return (
    <section className="panel" aria-label={title}>
      <div className="ph">
        <span>{title}</span>
        {tools ? (
          <>
            <div className="grow" />
            {tools}
          </>
        ) : null}
      </div>
      <div className="pr">{children}</div>
    </section>
  );
}

export function AddIssueDialog({ matterId, onClose, onCreated }: { matterId: string; onClose: () => void; onCreated?: (id: string) => void }) {
  const actions = useClaimsActions(matterId);
  const [title, setTitle] = useState("");
  const [kind, setKind] = useState("OTHER");
  const [severity, setSeverity] = useState("MEDIUM");
  const [note, setNote] = useState("");
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    setBusy(true);
    const created = await actions.addIssue({ title: cutTitle(title), note: note.trim(), kind, severity });
    setBusy(false);
    if (created) {
      onCreated?.(created.id);
      onClose();
    }
  };
  return (
    <SheetDialog title="Add issue" submitLabel="Add" onCancel={onClose} onSubmit={() => void submit()} busy={busy} canSubmit={title.trim() !== ""}>
      <FormGrid>
        <FormField label="Title" wide>
          <TextInput value={title} onChange={setTitle} />
        </FormField>
        <FormField label="Kind">
          <SelectInput value={kind} onChange={setKind} options={issueKindOptions} />
        </FormField>
        <FormField label="Severity">
          <SelectInput value={severity} onChange={setSeverity} options={severityOptions} />
        </FormField>
        <FormField label="Note" wide>
          <TextArea value={note} onChange={setNote} rows={3} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function ResolveIssuesDialog({ matterId, issues, onClose }: { matterId: string; issues: readonly IssueRow[]; onClose: () => void }) {
  const actions = useClaimsActions(matterId);
  const [status, setStatus] = useState("RESOLVED");
  const [resolution, setResolution] = useState("");
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    setBusy(true);
    const done = await actions.setIssueStatus(issues, { status, resolution: resolution.trim() === "" ? null : resolution.trim() });
    setBusy(false);
    if (done) onClose();
  };
  return (
    <SheetDialog
      title={issues.length === 1 ? `Resolve ${issueCaption(issues[0])}` : `Resolve ${issues.length} issues`}
      submitLabel="Resolve"
      width={480}
      onCancel={onClose}
      onSubmit={() => void submit()}
      busy={busy}
    >
      <FormGrid>
        <FormField label="Outcome" wide>
          <SelectInput
            value={status}
            onChange={setStatus}
            options={[
              { value: "RESOLVED", label: "Resolved" },
              { value: "WONT_FIX", label: "Won’t fix" },
            ]}
          />
        </FormField>
        <FormField label="Resolution" wide>
          <TextArea value={resolution} onChange={setResolution} rows={3} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

// ---------------------------------------------------------------------------
// Contradictions

const contradictionColumns: GridColumn<ContradictionRow>[] = [
  { key: "code", label: "Code", width: "64px", className: "mono", render: (c) => c.code, sort: (c) => c.code },
  { key: "a", label: "Statement A", width: "1fr", render: (c) => c.statementA },
  { key: "b", label: "Statement B", width: "1fr", render: (c) => c.statementB },
  { key: "people", label: "People", width: "150px", className: "muted", render: (c) => c.people.map((p) => p.name).join(", "), sort: (c) => c.people[0]?.name ?? null },
  { key: "severity", label: "Severity", width: "84px", render: (c) => <LabelPill l={labelOf(claimsSeverityLabels, c.severity)} />, sort: (c) => rankOfSeverity(c.severity) },
  { key: "status", label: "Status", width: "100px", render: (c) => <LabelPill l={labelOf(contradictionStatusLabels, c.status)} />, sort: (c) => c.status },
];

type Deciding = { id: string; initial?: string };

export function ContradictionsArea({ ctx }: { ctx: AreaContext }) {
  const list = useContradictions(ctx.matterId);
  const reading = useViewState(list);
  const actions = useClaimsActions(ctx.matterId);
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [deciding, setDeciding] = useState<Deciding | null>(null);
  const rows = useMemo(
    () =>
      (list.data?.items ?? []).filter((c) =>
        matchesFilter(filter, c.code, c.statementA, c.statementB, labelOf(contradictionStatusLabels, c.status).label, c.people.map((p) => p.name).join(" ")),
      ),
    [list.data, filter],
  );
  const total = list.data?.total;
  useEffect(() => {
    ctx.setStatus(selection.length > 0 ? `${formatNumber(selection.length)} selected` : total !== undefined ? countText(total, "contradiction") : "");
  }, [ctx, selection.length, total]);
  const menu = (chosen: ContradictionRow[]): MenuItem[] => {
    const items: MenuItem[] = [];
    const one = chosen.length === 1 ? chosen[0] : null;
    if (one && canDecideContradictions(ctx)) {
      items.push(
        { label: "Mark Explained…", disabled: one.status === "EXPLAINED", onSelect: () => setDeciding({ id: one.id, initial: "EXPLAINED" }) },
        { label: "Mark Confirmed…", disabled: one.status === "CONFIRMED", onSelect: () => setDeciding({ id: one.id, initial: "CONFIRMED" }) },
        { label: "Dismiss…", disabled: one.status === "DISMISSED", onSelect: () => setDeciding({ id: one.id, initial: "DISMISSED" }) },
      );
      if (one.status !== "OPEN") items.push({ label: "Reopen", onSelect: () => void actions.setContradiction(one, { status: "OPEN", attorneyNote: null }) });
      items.push("sep");
    }
    items.push({
      label: "Copy Statements",
      onSelect: () => copy(chosen.map((c) => `${c.code}\nA: ${c.statementA}\nB: ${c.statementB}`).join("\n\n")),
    });
    return items;
  };
  const single = selection.length === 1 ? selection[0] : null;
  return (
    <div className="main claims-area">
      <AreaToolbar title="Contradictions" count={total} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector} />
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="split">
        <DataGrid<ContradictionRow>
          rows={rows}
          getId={(c) => c.id}
          columns={contradictionColumns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "code", dir: 1 }}
          label="Contradictions"
          minWidth={860}
          {...gridReading(reading.state, <ClaimsEmpty icon={ArrowLeftRight} title={filter.trim() !== "" ? "No matches" : "None recorded"} />, reading.retry)}
          onOpen={(c) => ctx.openItem("contradiction", c.id, c.code)}
          onOpenWindow={(c) => ctx.openWindow("contradiction", c.id, contradictionTitle(c))}
          onQuickLook={(c) => ctx.quickLook("contradiction", c.id, contradictionTitle(c))}
          menu={menu}
        />
        {ctx.inspector && single ? (
          <ContradictionInspector ctx={ctx} id={single} onDecide={canDecideContradictions(ctx) ? (id) => setDeciding({ id }) : undefined} />
        ) : (
          <EmptyInspector />
        )}
      </div>
      <DecideContradictionLoader ctx={ctx} deciding={deciding} onClose={() => setDeciding(null)} />
    </div>
  );
}

export function DecideButton({ ctx, d, onDecide }: { ctx: AreaContext; d: ContradictionView; onDecide: (id: string) => void }) {
  const actions = useClaimsActions(ctx.matterId);
  if (d.status === "OPEN")
    return (
      <button type="button" className="btn" onClick={() => onDecide(d.id)}>
        Decide
      </button>
    );
  return (
    <>
      <button type="button" className="btn secondary" onClick={() => onDecide(d.id)}>
        Change
      </button>
      <button type="button" className="btn secondary" onClick={() => void actions.setContradiction(d, { status: "OPEN", attorneyNote: null })}>
        Reopen
      </button>
    </>
  );
}

/** What a chip of each source kind opens; other kinds are shown only. */
const sourceItemKinds: Readonly<Record<string, string>> = {
  EVIDENCE: "evidence",
  TESTIMONY: "witness",
  PERSON: "witness",
  FACT: "fact",
  CONTRADICTION: "contradiction",
};

/** One chip per source, its detail as tooltip; "No source" without any. */
export function SourceChips({ ctx, list }: { ctx: AreaContext; list: readonly SourceView[] }) {
  if (list.length === 0) return <span className="pill red">No source</span>;
  return (
    <ChipRow>
      {list.map((source, index) => {
        const kind = sourceItemKinds[source.kind];
        const testimony = source.kind === "TESTIMONY";
        const className = testimony ? "claims-chip claims-source context" : "claims-chip claims-source";
        const content = (
          <>
            {testimony ? <Users size={11} aria-hidden /> : null}
            {source.label}
          </>
        );
        return kind ? (
          <button key={index} type="button" className={className} title={source.detail ?? undefined} onClick={() => ctx.openItem(kind, source.id, source.label)}>
            {content}
          </button>
        ) : (
          <span key={index} className={`${className} still`} title={source.detail ?? undefined}>
            {content}
          </span>
        );
      })}
    </ChipRow>
  );
}

function peopleNames(d: ContradictionView): string {
  return d.people.map((p) => p.name).join(", ");
}

function decidedText(d: ContradictionView): string | null {
  return d.resolvedBy ? `${d.resolvedBy} · ${formatDate(d.resolvedAt)}` : null;
}

/** The inspector's content. */
export function ContradictionBody({ ctx, d, onDecide }: { ctx: AreaContext; d: ContradictionView; onDecide?: (id: string) => void }) {
  return (
    <>
      <InspectorHead icon={<ArrowLeftRight className="i" />} title={d.code} sub={peopleNames(d)} />
      {onDecide ? (
        <div className="claims-actions">
          <div className="grow" />
          <DecideButton ctx={ctx} d={d} onDecide={onDecide} />
        </div>
      ) : null}
      <KeyValueList
        rows={[
          ["Status", <LabelPill l={labelOf(contradictionStatusLabels, d.status)} />],
          ["Severity", <LabelPill l={labelOf(claimsSeverityLabels, d.severity)} />],
          ["Found", `${d.foundByAgent ? "Contradiction agent" : "Counsel"} · ${formatDate(d.createdAt)}`],
          ["Decided", decidedText(d)],
          ["Note", d.attorneyNote],
        ]}
      />
      <InspectorSection title="Statement A">
        <div className="claims-quote">{d.statementA}</div>
        <SourceChips ctx={ctx} list={d.sourcesA} />
      </InspectorSection>
      <InspectorSection title="Statement B">
        <div className="claims-quote">{d.statementB}</div>
        <SourceChips ctx={ctx} list={d.sourcesB} />
      </InspectorSection>
      {d.facts.length > 0 ? (
        <InspectorSection title="Facts" count={d.facts.length}>
          {d.facts.map((fact) => (
            <LinkRow key={fact.id} icon={<ListChecks className="i" />} label={`Fact ${fact.number}`} onClick={() => ctx.openItem("fact", fact.id, `Fact ${fact.number}`)} />
          ))}
        </InspectorSection>
      ) : null}
      {d.people.length > 0 ? (
        <InspectorSection title="People" count={d.people.length}>
          {d.people.map((person) => (
            <WitnessLinkRow key={person.id} ctx={ctx} id={person.id} name={person.name} />
          ))}
        </InspectorSection>
      ) : null}
    </>
  );
}

export function ContradictionInspector({ ctx, id, onDecide }: { ctx: AreaContext; id: string; onDecide?: (id: string) => void }) {
  const { data } = useContradiction(ctx.matterId, id);
  if (!data || data.id !== id) return <Inspector />;
  return (
    <Inspector>
      <ContradictionBody ctx={ctx} d={data} onDecide={onDecide} />
    </Inspector>
  );
}

export function ContradictionItem({ ctx, id, mode }: { ctx: AreaContext; id: string; mode: ItemMode }) {
  const query = useContradiction(ctx.matterId, id);
  const [deciding, setDeciding] = useState<Deciding | null>(null);
  const d = query.data;
  if (!d || d.id !== id) return <ClaimsPending query={query} icon={ArrowLeftRight} failure="Can’t open this contradiction" />;
  const decide = canDecideContradictions(ctx) && mode !== "compact" ? (cid: string) => setDeciding({ id: cid }) : undefined;
  const names = peopleNames(d);
  return (
    <div className="claims-area">
      <div className="claims-body">
        <div className="claims-head">
          <h1>{names ? `${d.code} · ${names}` : d.code}</h1>
          <div className="claims-pills">
            <LabelPill l={labelOf(contradictionStatusLabels, d.status)} />
            <LabelPill l={labelOf(claimsSeverityLabels, d.severity)} />
            {d.foundByAgent ? (
              <span className="pill violet">
                <Sparkles size={11} aria-hidden /> Found by agent
              </span>
            ) : null}
            {d.facts.map((fact) => (
              <button key={fact.id} type="button" className="pill brand" onClick={() => ctx.openItem("fact", fact.id, `Fact ${fact.number}`)}>
                {`Fact ${fact.number}`}
              </button>
            ))}
          </div>
          <div className="grow" />
          {mode === "tab" ? <NewWindowButton ctx={ctx} kind="contradiction" id={d.id} title={contradictionTitle(d)} /> : null}
        </div>
        <div className="claims-pair">
          <Panel title="Statement A">
            <div className="claims-quote">{d.statementA}</div>
            <SourceChips ctx={ctx} list={d.sourcesA} />
          </Panel>
          <Panel title="Statement B">
            <div className="claims-quote">{d.statementB}</div>
            <SourceChips ctx={ctx} list={d.sourcesB} />
          </Panel>
        </div>
        <Panel title="Why they conflict">
          <div className="claims-statement">{d.whyConflict}</div>
        </Panel>
        <div className="claims-pair">
          <Panel title="Another reading">
            {d.innocentExplanation ? <div className="claims-statement">{d.innocentExplanation}</div> : <span className="muted">None offered</span>}
          </Panel>
          <Panel title="Counsel" tools={decide ? <DecideButton ctx={ctx} d={d} onDecide={decide} /> : undefined}>
            {d.status === "OPEN" ? (
              <span className="muted">Not decided</span>
            ) : (
              <div className="claims-decision">
                <div className="claims-pills">
                  <LabelPill l={labelOf(contradictionStatusLabels, d.status)} />
                  {decidedText(d) ? <span className="muted">{decidedText(d)}</span> : null}
                </div>
                {d.attorneyNote ? <div className="claims-statement">{d.attorneyNote}</div> : null}
              </div>
            )}
          </Panel>
        </div>
      </div>
      <DecideContradictionLoader ctx={ctx} deciding={deciding} onClose={() => setDeciding(null)} />
    </div>
  );
}

export function DecideContradictionLoader({ ctx, deciding, onClose }: { ctx: AreaContext; deciding: Deciding | null; onClose: () => void }) {
  const { data } = useContradiction(ctx.matterId, deciding?.id ?? "");
  if (!deciding || !data || data.id !== deciding.id) return null;
  return <DecideContradictionDialog matterId={ctx.matterId} c={data} initial={deciding.initial} onClose={onClose} />;
}

/** A note is needed for every decision but reopening. */
export function decisionAllowed(status: string, note: string): boolean {
  return status === "OPEN" || note.trim() !== "";
}

export function DecideContradictionDialog({
  matterId,
  c,
  initial,
  onClose,
}: {
  matterId: string;
  c: ContradictionView;
  initial?: string;
  onClose: () => void;
}) {
  const actions = useClaimsActions(matterId);
  const [status, setStatus] = useState(initial ?? (c.status === "OPEN" ? "EXPLAINED" : c.status));
  const [note, setNote] = useState(c.attorneyNote ?? "");
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    setBusy(true);
    const done = await actions.setContradiction(c, { status, attorneyNote: note.trim() === "" ? null : note.trim() });
    setBusy(false);
    if (done) onClose();
  };
  return (
    <SheetDialog title={`Decide ${c.code}`} width={520} onCancel={onClose} onSubmit={() => void submit()} busy={busy} canSubmit={decisionAllowed(status, note)}>
      <FormGrid>
        <FormField label="Status" wide>
          <SelectInput value={status} onChange={setStatus} options={contradictionStatusOptions} />
        </FormField>
        <FormField label="Note" hint="Required unless reopening." wide>
          <TextArea value={note} onChange={setNote} rows={3} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}
