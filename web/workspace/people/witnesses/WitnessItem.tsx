import { ArrowDown, ArrowUp, Check, Circle, FileText, Scale, Sparkles, Trash2, Users } from "lucide-react";
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { DataGrid, type GridColumn, LinkRow, type MenuItem, RefreshNotice, SubTabs, useRecordState } from "../../../shell/kit";
import { countText, emptyValue, formatNumber, itemTarget, NewWindowButton, openTarget, type AreaContext, type ItemViewProps } from "../../../shell";
import {
  affidavitStatusLabels,
  contradictionStatusLabels,
  disclosureStatusLabels,
  documentPrivilegeLabels,
  expectedStatusLabels,
  factStatusLabels,
  knowledgeBasisLabels,
  labelOf,
  linkRelationLabels,
  pillOf,
  questionCategoryLabels,
  stanceLabels,
} from "../labels";
import type { ExpectedItem, QuestionRow, WitnessView } from "../mappers";
import { Avatar, canEditPeople, CodeButton, copyText, countLinkLabel, EmptyState, joinDot, listStatus, ItemPending, StatusPill } from "../parts";
import { useKeptSelection } from "../hooks";
import { recordFor, useWitness } from "../queries";
import { useWitnessActions } from "./useWitnessActions";
import { AddExpectedTestimonyDialog, AddQuestionDialog, RemoveAnsweredQuestionDialog, WitnessDialogs, type WitnessDialog } from "./WitnessDialogs";
import { WitnessButtons } from "./WitnessesArea";
import { canMoveQuestion, questionOrder } from "./witnessModel";

type TabKey = "overview" | "knowledge" | "counts" | "facts" | "evidence" | "expected" | "contradictions" | "interview" | "questions" | "disclosure" | "notes";

/** The tabs a witness shows, withheld ones left out. */
export function witnessTabs(witness: WitnessView): { key: TabKey; label: string; count?: number }[] {
  const tabs: { key: TabKey; label: string; count?: number }[] = [
    { key: "overview", label: "Overview" },
    { key: "knowledge", label: "Knowledge", count: witness.knowledge.length },
    { key: "counts", label: "Counts", count: witness.counts.length },
    { key: "facts", label: "Facts", count: witness.factLinks.length },
    { key: "evidence", label: "Evidence", count: witness.documents.length },
  ];
  if (!witness.expectedWithheld) tabs.push({ key: "expected", label: "Expected testimony", count: witness.expected.length });
  tabs.push({ key: "contradictions", label: "Contradictions", count: witness.contradictionRecords.length });
  if (!witness.interviewsWithheld) tabs.push({ key: "interview", label: "Interview", count: witness.interviewNotes.length });
  if (!witness.questionsWithheld) tabs.push({ key: "questions", label: "Questions", count: witness.questions.length });
  tabs.push({ key: "disclosure", label: "Disclosure" }, { key: "notes", label: "Notes" });
  return tabs;
}

const statusTabs = new Set<TabKey>(["facts", "evidence", "expected", "interview", "questions"]);

export function WitnessItem({ ctx, id, mode }: ItemViewProps) {
  const query = useWitness(ctx.matterId, id);
  const witness = recordFor(query.data, id);
  const [tab, setTab] = useState<TabKey>("overview");
  const [dialog, setDialog] = useState<WitnessDialog>(null);
  const compact = mode === "compact";

  useEffect(() => {
    if (!compact && !statusTabs.has(tab)) ctx.setStatus("");
  }, [ctx, tab, compact]);

  const reading = useRecordState(query, witness);
  if (!witness) return <ItemPending state={reading.state} onRetry={reading.retry} />;
  const stance = witness.stance ? pillOf(stanceLabels, witness.stance) : null;
  const tabs = witnessTabs(witness);
  const active = tabs.some((entry) => entry.key === tab) ? tab : "overview";

  return (
    <div className="main people-item" data-testid="witness-item">
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="people-head">
        <Avatar initials={witness.initials} tone={stance?.tone} size="large" />
        <div className="people-head-text">
          <h2 className="ellipsis">{witness.fullName}</h2>
          <div className="muted ellipsis">{joinDot(witness.role, witness.organization)}</div>
          <div className="people-pills">
            <StatusPill pill={stance} />
            <StatusPill pill={pillOf(disclosureStatusLabels, witness.disclosureStatus)} />
            {witness.contradictions > 0 ? <span className="pill red">{countText(witness.contradictions, "contradiction")}</span> : null}
          </div>
        </div>
        {!compact ? (
          <>
            <WitnessButtons ctx={ctx} witness={witness} onDialog={setDialog} />
            {mode === "tab" ? <NewWindowButton ctx={ctx} kind="witness" id={witness.id} title={witness.fullName} /> : null}
          </>
        ) : null}
      </div>
      {compact ? (
        <div className="people-body">
          <WitnessOverview ctx={ctx} witness={witness} compact />
        </div>
      ) : (
        <>
          <SubTabs tabs={tabs} active={active} onChange={(key) => setTab(key as TabKey)} />
          <div className="people-body">
            <WitnessTab ctx={ctx} witness={witness} tab={active} />
          </div>
        </>
      )}
      <WitnessDialogs ctx={ctx} dialog={dialog} onClose={() => setDialog(null)} />
    </div>
  );
}

function WitnessTab({ ctx, witness, tab }: { ctx: AreaContext; witness: WitnessView; tab: TabKey }) {
  switch (tab) {
    case "overview":
      return <WitnessOverview ctx={ctx} witness={witness} />;
    case "knowledge":
      return <WitnessKnowledgeTab ctx={ctx} witness={witness} />;
    case "counts":
      return <WitnessCountsTab ctx={ctx} witness={witness} />;
    case "facts":
      return <WitnessFactsTab ctx={ctx} witness={witness} />;
    case "evidence":
      return <WitnessDocumentsTab ctx={ctx} witness={witness} />;
    case "expected":
      return <ExpectedTestimonyTab ctx={ctx} witness={witness} />;
    case "contradictions":
      return <WitnessContradictionsTab ctx={ctx} witness={witness} />;
    case "interview":
      return <NotesOutlineEditor ctx={ctx} witness={witness} />;
    case "questions":
      return <QuestionsTab ctx={ctx} witness={witness} />;
    case "disclosure":
      return <EmptyState icon={<Users className="i" aria-hidden />} text="Disclosure" />;
    case "notes":
      return <EmptyState icon={<Users className="i" aria-hidden />} text="Attorney notes" />;
  }
}

function Panel({ title, count, children }: { title: string; count?: number; children?: ReactNode }) {
  return (
    <section className="panel">
      <div className="ph">
        <span>{title}</span>
        {count !== undefined ? <span className="pill brand">{count}</span> : null}
      </div>
      {children}
    </section>
  );
}

function Unknown({ text = "Unknown" }: { text?: string }) {
  return <span className="people-unknown">{text}</span>;
}

function CountLinks({ ctx, witness, none = "None linked" }: { ctx: AreaContext; witness: WitnessView; none?: string }) {
  if (witness.counts.length === 0) return <div className="pr muted">{none}</div>;
  return (
    <div className="pr">
      {witness.counts.map((count) => (
        <LinkRow
          key={count.id}
          icon={<Scale className="i" aria-hidden />}
          label={countLinkLabel(count.number, count.title)}
          onClick={() => openTarget(ctx, itemTarget("count", count), countLinkLabel(count.number, count.title))}
        />
      ))}
    </div>
  );
}

export function WitnessOverview({ ctx, witness, compact = false }: { ctx: AreaContext; witness: WitnessView; compact?: boolean }) {
  const profile: [string, ReactNode][] = [
    ["Relationship", witness.relationship || <Unknown />],
    ["Designations", witness.designations.length > 0 ? witness.designations.join(", ") : <Unknown text="None" />],
    ["Address", witness.address || <Unknown text="No address" />],
    ["Email", witness.email || <Unknown />],
    ["Telephone", witness.phone || <Unknown />],
    ["Contact source", witness.contactSource || <Unknown />],
    ["Disclosure", pillOf(disclosureStatusLabels, witness.disclosureStatus).label],
    ["Attorney approved", witness.attorneyApproved ? "Yes" : <Unknown text="Not yet" />],
  ];
  const glance: [string, number][] = [
    ["Subjects", witness.knowledge.length],
    ["Facts linked", witness.factLinks.length],
    ["Evidence linked", witness.documents.length],
    ["Could authenticate", witness.documents.filter((document) => document.canAuthenticate).length],
    ["Contradictions", witness.contradictionRecords.length],
  ];
  return (
    <div className={compact ? "people-columns stacked" : "people-columns"}>
      <div className="people-main-column">
        <Panel title="Profile">
          <dl className="people-profile pr">
            {profile.map(([label, value]) => (
              <div key={label}>
                <dt>{label}</dt>
                <dd>{value}</dd>
              </div>
            ))}
          </dl>
        </Panel>
        {!compact ? (
          <Panel title="Counts" count={witness.counts.length}>
            <CountLinks ctx={ctx} witness={witness} />
          </Panel>
        ) : null}
        {!compact && witness.affidavits.length > 0 ? (
          <Panel title="Statement">
            <div className="pr">
              {witness.affidavits.map((affidavit) => (
                <LinkRow
                  key={affidavit.id}
                  icon={<FileText className="i" aria-hidden />}
                  label={affidavit.title}
                  detail={pillOf(affidavitStatusLabels, affidavit.status).label}
                  onClick={() => openTarget(ctx, itemTarget("affidavit", affidavit), affidavit.title)}
                />
              ))}
            </div>
          </Panel>
        ) : null}
      </div>
      <div className="people-side-column">
        <Panel title="At a glance">
          <dl className="people-profile pr">
            {glance.map(([label, value]) => (
              <div key={label}>
                <dt>{label}</dt>
                <dd>{formatNumber(value)}</dd>
              </div>
            ))}
          </dl>
        </Panel>
      </div>
    </div>
  );
}

function Mark({ on, label }: { on: boolean; label: string }) {
  return (
    <span className={on ? "people-mark on" : "people-mark"}>
      {on ? <Check className="i" aria-hidden /> : <Circle className="i" aria-hidden />}
      {label}
    </span>
  );
}

export function WitnessKnowledgeTab({ ctx, witness }: { ctx: AreaContext; witness: WitnessView }) {
  return (
    <Panel title="Subjects of discoverable information" count={witness.knowledge.length}>
      {witness.knowledge.length === 0 ? <div className="pr muted">No subjects recorded</div> : null}
      {witness.knowledge.map((entry) => (
        <div key={entry.id} className="pr people-knowledge">
          <span className="people-grow">{entry.subject}</span>
          {entry.aiDrafted ? <span className="pill violet">AI draft</span> : null}
          {entry.basis ? <StatusPill pill={pillOf(knowledgeBasisLabels, entry.basis)} /> : entry.basisText ? <span className="pill slate">{entry.basisText}</span> : null}
          {entry.evidence.map((code) => (
            <CodeButton key={code.id} ctx={ctx} id={code.id} code={code.code} />
          ))}
          <Mark on={entry.confirmedByWitness} label="Witness" />
          <Mark on={entry.confirmedByAttorney} label="Attorney" />
        </div>
      ))}
    </Panel>
  );
}

export function WitnessCountsTab({ ctx, witness }: { ctx: AreaContext; witness: WitnessView }) {
  return (
    <Panel title="Counts this witness bears on" count={witness.counts.length}>
      <CountLinks ctx={ctx} witness={witness} none="No counts linked" />
    </Panel>
  );
}

/** The grid of a tab, with its own selection that drops vanished ids, and the tab's status line. */
function useTabSelection<Row extends { id: string }>(ctx: AreaContext, rows: readonly Row[], one: string, many?: string) {
  const [selection, setSelection] = useKeptSelection(rows);
  useEffect(() => {
    ctx.setStatus(listStatus(selection.length, rows.length, one, many));
  }, [ctx, selection.length, rows.length, one, many]);
  return [selection, setSelection] as const;
}

function codeNumber(code: string): number {
  const digits = code.replace(/\D/g, "");
  return digits === "" ? Number.MAX_SAFE_INTEGER : Number(digits);
}

type FactLink = WitnessView["factLinks"][number];

const factColumns: GridColumn<FactLink>[] = [
  { key: "code", label: "Fact", width: "84px", className: "mono", render: (row) => row.code, sort: (row) => codeNumber(row.code) },
  { key: "statement", label: "Proposition", width: "minmax(240px, 1fr)", render: (row) => row.statement, sort: (row) => row.statement },
  { key: "relation", label: "Relation", width: "120px", render: (row) => <StatusPill pill={pillOf(linkRelationLabels, row.relation)} />, sort: (row) => row.relation },
  { key: "basis", label: "Basis", width: "160px", render: (row) => <StatusPill pill={pillOf(knowledgeBasisLabels, row.basis)} />, sort: (row) => row.basis },
  { key: "status", label: "Fact status", width: "120px", render: (row) => <StatusPill pill={pillOf(factStatusLabels, row.factStatus)} />, sort: (row) => row.factStatus },
];

export function WitnessFactsTab({ ctx, witness }: { ctx: AreaContext; witness: WitnessView }) {
  const [selection, setSelection] = useTabSelection(ctx, witness.factLinks, "fact");
  return (
    <DataGrid<FactLink>
      rows={witness.factLinks}
      getId={(row) => row.id}
      columns={factColumns}
      selection={selection}
      onSelection={setSelection}
      defaultSort={{ key: "code", dir: 1 }}
      label="Facts"
      minWidth={760}
      empty={<EmptyState icon={<Users className="i" aria-hidden />} text="No facts linked" />}
      onOpen={(row) => openTarget(ctx, itemTarget("fact", row), row.code)}
      onOpenWindow={(row) => ctx.openWindow("fact", row.id, row.code)}
      onQuickLook={(row) => ctx.quickLook("fact", row.id, row.code)}
    />
  );
}

type Document = WitnessView["documents"][number];

const documentColumns: GridColumn<Document>[] = [
  { key: "code", label: "Code", width: "112px", className: "mono", render: (row) => row.code, sort: (row) => row.code },
  { key: "title", label: "Title", width: "minmax(240px, 1fr)", render: (row) => row.title, sort: (row) => row.title },
  { key: "privilege", label: "Privilege", width: "130px", render: (row) => <StatusPill pill={pillOf(documentPrivilegeLabels, row.privilege)} />, sort: (row) => row.privilege },
  {
    key: "authenticate",
    label: "Could authenticate",
    width: "140px",
    render: (row) =>
      row.canAuthenticate ? (
        <span className="ok">
          <Check className="i" aria-hidden />
          Yes
        </span>
      ) : (
        emptyValue
      ),
    sort: (row) => (row.canAuthenticate ? 0 : 1),
  },
];

export function WitnessDocumentsTab({ ctx, witness }: { ctx: AreaContext; witness: WitnessView }) {
  const [selection, setSelection] = useTabSelection(ctx, witness.documents, "item");
  const title = (row: Document) => `${row.code} · ${row.title}`;
  return (
    <DataGrid<Document>
      rows={witness.documents}
      getId={(row) => row.id}
      columns={documentColumns}
      selection={selection}
      onSelection={setSelection}
      defaultSort={{ key: "code", dir: 1 }}
      label="Evidence"
      minWidth={640}
      empty={<EmptyState icon={<FileText className="i" aria-hidden />} text="No evidence linked" />}
      onOpen={(row) => openTarget(ctx, itemTarget("evidence", row), row.code)}
      onOpenWindow={(row) => ctx.openWindow("evidence", row.id, title(row))}
      onQuickLook={(row) => ctx.quickLook("evidence", row.id, title(row))}
    />
  );
}

export interface StatusAction {
  label: string;
  status: string;
}

/** The status actions of an expected-testimony item, in their order. */
export function expectedStatusActions(item: ExpectedItem, mayEdit: boolean, mayApprove: boolean): StatusAction[] {
  const actions: StatusAction[] = [];
  if (mayEdit && item.status === "AI_DRAFT_UNCONFIRMED") actions.push({ label: "Record Witness Confirmation", status: "WITNESS_CONFIRMED" });
  if (mayApprove && item.status === "WITNESS_CONFIRMED") actions.push({ label: "Approve", status: "ATTORNEY_APPROVED" });
  if (mayApprove && item.status !== "AI_DRAFT_UNCONFIRMED") actions.push({ label: "Withdraw Approval", status: "AI_DRAFT_UNCONFIRMED" });
  return actions;
}

export function mayRemoveExpected(item: ExpectedItem, mayEdit: boolean, mayApprove: boolean): boolean {
  return mayEdit && (item.status !== "ATTORNEY_APPROVED" || mayApprove);
}

const expectedColumns: GridColumn<ExpectedItem>[] = [
  { key: "subject", label: "Subject", width: "minmax(160px, 1fr)", render: (row) => row.subject, sort: (row) => row.subject },
  { key: "summary", label: "Expected", width: "minmax(220px, 1.4fr)", render: (row) => <span title={row.summary}>{row.summary}</span>, sort: (row) => row.summary },
  { key: "source", label: "Source", width: "190px", className: "mono", render: (row) => <span title={row.source}>{row.source}</span>, sort: (row) => row.source },
  { key: "status", label: "Status", width: "150px", render: (row) => <StatusPill pill={pillOf(expectedStatusLabels, row.status)} />, sort: (row) => row.status },
];

export function ExpectedTestimonyTab({ ctx, witness }: { ctx: AreaContext; witness: WitnessView }) {
  const actions = useWitnessActions(ctx.matterId);
  const [selection, setSelection] = useTabSelection(ctx, witness.expected, "expected", "expected");
  const [adding, setAdding] = useState(false);
  const mayEdit = canEditPeople(ctx);
  const mayApprove = ctx.can("testimony.approve") && !ctx.readOnly;
  const single = selection.length === 1 ? witness.expected.find((item) => item.id === selection[0]) : undefined;
  const menu = (rows: ExpectedItem[]): MenuItem[] => {
    const items: MenuItem[] = [];
    if (rows.length === 1) {
      const [item] = rows;
      for (const action of expectedStatusActions(item, mayEdit, mayApprove)) {
        items.push({ label: action.label, onSelect: () => void actions.setExpectedStatus(witness, item, action.status) });
      }
      if (mayRemoveExpected(item, mayEdit, mayApprove)) items.push({ label: "Remove", danger: true, onSelect: () => void actions.removeExpected(witness, item) });
      if (items.length > 0) items.push("sep");
    }
    items.push({ label: "Copy Summary", onSelect: () => copyText(rows.map((row) => `${row.summary} (${row.source})`).join("\n")) });
    return items;
  };
  return (
    <div className="people-tab">
      {mayEdit || mayApprove ? (
        <div className="people-tab-tools">
          {mayEdit ? (
            <button type="button" className="btn" onClick={() => setAdding(true)}>
              Add Expected Testimony
            </button>
          ) : null}
          {single
            ? expectedStatusActions(single, mayEdit, mayApprove).map((action) => (
                <button key={action.status} type="button" className="btn secondary" onClick={() => void actions.setExpectedStatus(witness, single, action.status)}>
                  {action.label}
                </button>
              ))
            : null}
        </div>
      ) : null}
      <DataGrid<ExpectedItem>
        rows={witness.expected}
        getId={(row) => row.id}
        columns={expectedColumns}
        selection={selection}
        onSelection={setSelection}
        label="Expected testimony"
        minWidth={820}
        empty={<EmptyState icon={<Users className="i" aria-hidden />} text="No expected testimony" />}
        menu={menu}
      />
      {adding ? <AddExpectedTestimonyDialog ctx={ctx} witness={witness} onClose={() => setAdding(false)} /> : null}
    </div>
  );
}

export function WitnessContradictionsTab({ ctx, witness }: { ctx: AreaContext; witness: WitnessView }) {
  if (witness.contradictionRecords.length === 0) return <EmptyState icon={<Users className="i" aria-hidden />} text="No contradictions" />;
  return (
    <div className="people-stack">
      {witness.contradictionRecords.map((record) => (
        <section key={record.id} className="panel">
          <div className="ph">
            <button type="button" className="people-link" onClick={() => openTarget(ctx, itemTarget("contradiction", record), record.code)}>
              {record.code}
            </button>
            <StatusPill pill={pillOf(contradictionStatusLabels, record.status)} />
          </div>
          <div className="pr people-sides">
            {(["a", "b"] as const).map((key) => {
              const side = record[key];
              return (
                <div key={key} className="people-side">
                  <div className="people-side-title">{key === "a" ? "Statement A" : "Statement B"}</div>
                  <div>{side.statement}</div>
                  {side.evidenceId ? <CodeButton ctx={ctx} id={side.evidenceId} code={side.source} /> : <span className="mono">{side.source}</span>}
                </div>
              );
            })}
          </div>
          <div className="pr muted">{record.whyConflict}</div>
        </section>
      ))}
    </div>
  );
}

/** The interview notes, read only: one panel per interview with its points. */
export function NotesOutlineEditor({ ctx, witness }: { ctx: AreaContext; witness: WitnessView }) {
  useEffect(() => {
    ctx.setStatus(countText(witness.interviewNotes.length, "section"));
  }, [ctx, witness.interviewNotes.length]);
  if (witness.interviewNotes.length === 0) return <EmptyState icon={<Users className="i" aria-hidden />} text="No interview notes" />;
  return (
    <div className="people-stack people-notes">
      {witness.interviewNotes.map((section) => (
        <Panel key={section.id} title={section.heading}>
          <ul className="pr">
            {section.items.map((item, index) => (
              <li key={index}>{item}</li>
            ))}
          </ul>
        </Panel>
      ))}
    </div>
  );
}

const questionColumns: GridColumn<QuestionRow>[] = [
  { key: "place", label: "#", width: "44px", align: "right", render: (row) => row.ordinal },
  { key: "question", label: "Question", width: "minmax(240px, 1fr)", render: (row) => <span title={row.rationale ?? undefined}>{row.question}</span> },
  { key: "category", label: "Category", width: "150px", className: "muted", render: (row) => labelOf(questionCategoryLabels, row.category) },
  { key: "form", label: "Form", width: "90px", render: (row) => (row.leading ? <span className="pill amber">Leading</span> : <span className="muted">Open</span>) },
  {
    key: "answer",
    label: "Answer",
    width: "minmax(160px, 1fr)",
    className: "muted",
    render: (row) => (row.answer ? <span title={row.answer}>{`“${row.answer}”`}</span> : emptyValue),
  },
];

export function QuestionsTab({ ctx, witness }: { ctx: AreaContext; witness: WitnessView }) {
  const actions = useWitnessActions(ctx.matterId);
  const ordered = useMemo(() => questionOrder(witness.questions), [witness.questions]);
  const [selection, setSelection] = useTabSelection(ctx, ordered, "question");
  const [adding, setAdding] = useState(false);
  const [answered, setAnswered] = useState<QuestionRow | null>(null);
  const mayEdit = canEditPeople(ctx);
  const single = selection.length === 1 ? ordered.find((question) => question.id === selection[0]) : undefined;
  const remove = (question: QuestionRow) => {
    if (question.answer) setAnswered(question);
    else void actions.removeQuestion(witness, question);
  };
  const menu = (rows: QuestionRow[]): MenuItem[] => {
    const items: MenuItem[] = [];
    if (rows.length === 1 && mayEdit) {
      const [question] = rows;
      items.push(
        { label: "Move Up", disabled: !canMoveQuestion(witness, question, -1), onSelect: () => void actions.moveQuestion(witness, question, -1) },
        { label: "Move Down", disabled: !canMoveQuestion(witness, question, 1), onSelect: () => void actions.moveQuestion(witness, question, 1) },
        { label: "Remove Question", danger: true, onSelect: () => remove(question) },
        "sep",
      );
    }
    items.push({
      label: rows.length === 1 ? "Copy Question" : `Copy ${rows.length} Questions`,
      onSelect: () => copyText(rows.map((row) => row.question).join("\n")),
    });
    return items;
  };
  return (
    <div className="people-tab">
      {mayEdit ? (
        <div className="people-tab-tools">
          <button type="button" className="btn" onClick={() => setAdding(true)}>
            Add Question
          </button>
          {single ? (
            <>
              <button
                type="button"
                className="icon-btn"
                aria-label="Move Up"
                title="Move Up"
                disabled={!canMoveQuestion(witness, single, -1)}
                onClick={() => void actions.moveQuestion(witness, single, -1)}
              >
                <ArrowUp className="i" aria-hidden />
              </button>
              <button
                type="button"
                className="icon-btn"
                aria-label="Move Down"
                title="Move Down"
                disabled={!canMoveQuestion(witness, single, 1)}
                onClick={() => void actions.moveQuestion(witness, single, 1)}
              >
                <ArrowDown className="i" aria-hidden />
              </button>
              <button type="button" className="icon-btn" aria-label="Remove question" title="Remove" onClick={() => remove(single)}>
                <Trash2 className="i" aria-hidden />
              </button>
            </>
          ) : null}
        </div>
      ) : null}
      <DataGrid<QuestionRow>
        rows={ordered}
        getId={(row) => row.id}
        columns={questionColumns}
        selection={selection}
        onSelection={setSelection}
        label="Questions"
        minWidth={760}
        empty={<EmptyState icon={<Sparkles className="i" aria-hidden />} text="No questions yet" />}
        menu={menu}
      />
      {adding ? <AddQuestionDialog ctx={ctx} witness={witness} onClose={() => setAdding(false)} /> : null}
      {answered ? <RemoveAnsweredQuestionDialog ctx={ctx} witness={witness} question={answered} onClose={() => setAnswered(null)} /> : null}
    </div>
  );
}
