// The Pleadings area: the pleadings, the matrix of the complaint's
// allegations against the answer (where counsel records how the answer met
// each one), and the answer's responses.

import { ScrollText } from "lucide-react";
import { useMemo, useState, type ReactNode } from "react";
import { formatDate, formatNumber, type AreaContext, type ListViewProps } from "../../shell";
import { AreaToolbar, DataGrid, gridReading, Inspector, InspectorHead, InspectorSection, KeyValueList, LinkRow, Prose, RefreshNotice, SubTabs, matchesFilter, useViewState, type GridColumn } from "../../shell/kit";
import { usePleading, usePleadingActions, usePleadingMatrix, usePleadingResponses, usePleadings } from "./hooks";
import { matrixMenu } from "./menus";
import { DiscoveryPill, useAreaStatus } from "./pieces";
import {
  allResponses,
  complaintAndAnswer,
  joinedText,
  pleadingKindLabels,
  responseChoices,
  responseOrder,
  responseTable,
  shortNumber,
  type MatrixRowView,
  type PleadingDetail,
  type PleadingRow,
  type Ref,
  type ResponseKind,
  type ResponseRowView,
} from "./pleadings";
import { canEdit } from "./shared";

export function ResponsePill({ kind }: { kind: ResponseKind | null }) {
  return kind ? <DiscoveryPill label={responseTable[kind].label} tone={responseTable[kind].tone} /> : <>—</>;
}

/** The response choice: the labels in order, headed by "Not recorded" while there is none. */
export function ResponseChoice({ value, width, onChange }: { value: ResponseKind | null; width: number; onChange: (kind: ResponseKind) => void }) {
  return (
    <select className="input" style={{ width }} aria-label="Response" value={value ?? ""} onChange={(event) => event.target.value !== "" && onChange(event.target.value as ResponseKind)}>
      {value === null ? <option value="">Not recorded</option> : null}
      {responseOrder.map((kind) => (
        <option key={kind} value={kind}>
          {responseTable[kind].label}
        </option>
      ))}
    </select>
  );
}

function responseRank(kind: ResponseKind | null): number {
  return kind === null ? responseOrder.length : responseOrder.indexOf(kind);
}

const pleadingColumns: GridColumn<PleadingRow>[] = [
  { key: "title", label: "Pleading", width: "minmax(200px,1fr)", render: (row) => row.title, sort: (row) => row.title },
  { key: "kind", label: "Kind", width: "140px", className: "muted", render: (row) => pleadingKindLabels[row.kind], sort: (row) => row.kind },
  { key: "filedBy", label: "Filed by", width: "200px", render: (row) => row.filedBy ?? "—", sort: (row) => row.filedBy },
  { key: "filed", label: "Filed", width: "108px", className: "num", render: (row) => formatDate(row.filedAt), sort: (row) => row.filedAt },
  { key: "paragraphs", label: "Paragraphs", width: "96px", className: "num", align: "right", render: (row) => formatNumber(row.paragraphs), sort: (row) => row.paragraphs },
  { key: "respondsTo", label: "Responds to", width: "180px", className: "muted", render: (row) => row.respondsTo?.label ?? "—", sort: (row) => row.respondsTo?.label },
];

function numberValue(number: string): number {
  const digits = /\d+/.exec(number);
  return digits ? Number(digits[0]) : Number.MAX_SAFE_INTEGER;
}

const matrixColumns: GridColumn<MatrixRowView>[] = [
  { key: "number", label: "¶", width: "52px", className: "num", render: (row) => row.number, sort: (row) => numberValue(row.number) },
  { key: "text", label: "Allegation", width: "minmax(220px,1fr)", render: (row) => <span title={row.text}>{row.text}</span> },
  {
    key: "counts",
    label: "Count",
    width: "92px",
    className: "muted",
    render: (row) => (row.counts.length > 0 ? row.counts.map((count) => count.id).join(", ") : "—"),
    sort: (row) => (row.counts[0] ? Number(row.counts[0].id) : undefined),
  },
  { key: "answer", label: "Answer", width: "170px", render: (row) => <ResponsePill kind={row.response} />, sort: (row) => responseRank(row.response) },
  {
    key: "facts",
    label: "Facts",
    width: "120px",
    render: (row) => (row.facts.length > 0 ? row.facts.map((fact) => fact.label.replace(/^Fact /, "")).join(", ") : <span className="muted">—</span>),
    sort: (row) => row.facts.length,
  },
  {
    key: "witnesses",
    label: "Witnesses",
    width: "84px",
    render: (row) => (row.witnesses.length > 0 ? formatNumber(row.witnesses.length) : <DiscoveryPill label="None" tone="red" />),
    sort: (row) => row.witnesses.length,
  },
];

function answersText(row: Pick<ResponseRowView, "answers">): string {
  return `${row.answers.pleading.label} ¶ ${shortNumber(row.answers.number)}`;
}

const responseColumns: GridColumn<ResponseRowView>[] = [
  { key: "pleading", label: "Pleading", width: "170px", className: "muted", render: (row) => row.pleading.label, sort: (row) => row.pleading.label },
  {
    key: "answers",
    label: "Answers",
    width: "150px",
    render: answersText,
    sort: (row) => `${row.answers.pleading.label} ${row.answers.number.replace(/\D/g, "").padStart(3, "0")}`,
  },
  { key: "response", label: "Response", width: "170px", render: (row) => <ResponsePill kind={row.kind} />, sort: (row) => responseRank(row.kind) },
  { key: "allegation", label: "Allegation", width: "minmax(220px,1fr)", render: (row) => <span title={row.allegation}>{row.allegation}</span> },
];

function LinkList({ refs, icon, open }: { refs: readonly Ref[]; icon: ReactNode; open: (ref: Ref) => void }) {
  if (refs.length === 0) return <div className="muted">None</div>;
  return (
    <>
      {refs.map((ref) => (
        <LinkRow key={ref.id} icon={icon} label={ref.label} onClick={() => open(ref)} />
      ))}
    </>
  );
}

/** With `allegations`, the pleading item's details: the number of its allegations too. */
export function PleadingInspector({ row, allegations }: { row: PleadingRow; allegations?: number }) {
  return (
    <>
      <InspectorHead icon={<ScrollText className="i" />} title={row.title} sub={joinedText(row.court, row.docketNo) ?? undefined} />
      <KeyValueList
        rows={[
          ["Kind", pleadingKindLabels[row.kind]],
          ["Filed", formatDate(row.filedAt)],
          ["Filed by", row.filedBy ?? "—"],
          ["Paragraphs", formatNumber(row.paragraphs)],
          ...(allegations !== undefined ? ([["Allegations", formatNumber(allegations)]] as [string, string][]) : []),
          ...(row.respondsTo ? ([["Responds to", row.respondsTo.label]] as [string, string][]) : []),
        ]}
      />
    </>
  );
}

function MatrixRowInspector({
  ctx,
  row,
  answer,
  onRecord,
}: {
  ctx: AreaContext;
  row: MatrixRowView;
  answer: Ref | null;
  /** Null when responses may not be recorded here. */
  onRecord: ((kind: ResponseKind) => void) | null;
}) {
  return (
    <>
      <InspectorHead icon={<ScrollText className="i" />} title={`Complaint ¶ ${row.number}`} />
      <div className="discovery-buttons">
        <DiscoveryPill label="Allegation" tone="slate" />
        {onRecord === null && row.response ? <ResponsePill kind={row.response} /> : null}
      </div>
      {onRecord !== null && answer ? (
        <InspectorSection title={`Response · ${answer.label}`}>
          <ResponseChoice value={row.response} width={200} onChange={onRecord} />
        </InspectorSection>
      ) : null}
      <InspectorSection title="Allegation">
        <Prose>{row.text}</Prose>
      </InspectorSection>
      <InspectorSection title="Counts">
        <LinkList refs={row.counts} icon={<ScrollText className="i" />} open={(ref) => ctx.openItem("count", ref.id, ref.label)} />
      </InspectorSection>
      <InspectorSection title="Facts">
        <LinkList refs={row.facts} icon={<ScrollText className="i" />} open={(ref) => ctx.openItem("fact", ref.id, ref.label)} />
      </InspectorSection>
      <InspectorSection title="Witnesses">
        <LinkList refs={row.witnesses} icon={<ScrollText className="i" />} open={(ref) => ctx.openItem("witness", ref.id, ref.label)} />
      </InspectorSection>
    </>
  );
}

function ResponseInspector({ ctx, row }: { ctx: AreaContext; row: ResponseRowView }) {
  const head = row.number ? `${row.pleading.label} ¶ ${row.number}` : row.pleading.label;
  return (
    <>
      <InspectorHead icon={<ScrollText className="i" />} title={head} sub={`Answers ${answersText(row)}`} />
      <div className="discovery-buttons">
        <ResponsePill kind={row.kind} />
      </div>
      {row.text ? (
        <InspectorSection title="Response">
          <Prose>{row.text}</Prose>
        </InspectorSection>
      ) : null}
      <InspectorSection title="Allegation">
        <Prose>{row.allegation}</Prose>
      </InspectorSection>
      <InspectorSection title="Pleadings">
        <LinkList refs={[row.pleading, row.answers.pleading]} icon={<ScrollText className="i" />} open={(ref) => ctx.openItem("pleading", ref.id, ref.label)} />
      </InspectorSection>
    </>
  );
}

type Tab = "pleadings" | "matrix" | "responses";

export function PleadingsArea({ ctx }: ListViewProps) {
  const pleadings = usePleadings(ctx.matterId);
  const pleadingsReading = useViewState(pleadings);
  const matrix = usePleadingMatrix(ctx.matterId);
  const matrixReading = useViewState(matrix);
  const responses = usePleadingResponses(ctx.matterId);
  const responsesReading = useViewState(responses);
  const actions = usePleadingActions(ctx.matterId);
  const [tab, setTab] = useState<Tab>("pleadings");
  const [filter, setFilter] = useState("");
  const [choice, setChoice] = useState(allResponses);
  const [selection, setSelection] = useState<string[]>([]);
  const pleadingRows = useMemo(() => pleadings.data?.items ?? [], [pleadings.data]);
  const matrixRows = useMemo(() => matrix.data?.items ?? [], [matrix.data]);
  const responseList = useMemo(() => responses.data?.items ?? [], [responses.data]);
  const pair = useMemo(() => complaintAndAnswer(pleadingRows), [pleadingRows]);
  const answer: Ref | null = pair ? { id: pair.answer.id, label: pair.answer.title } : null;
  const complaint = usePleading(ctx.matterId, pair?.complaint.id ?? "", tab === "matrix" && pair !== null);
  const complaintDetail: PleadingDetail | null = complaint.data && complaint.data.id === pair?.complaint.id ? complaint.data : null;
  const canRecord = pair !== null && canEdit(ctx, "count.edit") && complaintDetail !== null;
  const totals: Record<Tab, number> = { pleadings: pleadings.data?.total ?? 0, matrix: matrixRows.length, responses: responseList.length };
  useAreaStatus(ctx, selection.length, totals[tab], tab === "pleadings" ? "pleading" : tab === "matrix" ? "allegation" : "response");

  const passes = (kind: ResponseKind | null) => choice === allResponses || kind === choice;
  const shownPleadings = useMemo(() => pleadingRows.filter((row) => matchesFilter(filter, row.title, row.filedBy, pleadingKindLabels[row.kind])), [pleadingRows, filter]);
  const shownMatrix = matrixRows.filter(
    (row) => passes(row.response) && matchesFilter(filter, `¶${row.number}`, row.number, row.text, ...row.facts.map((fact) => fact.label), ...row.counts.map((count) => count.label)),
  );
  const shownResponses = responseList.filter((row) => passes(row.kind) && matchesFilter(filter, row.text, row.allegation, row.pleading.label, row.answers.number));
  const choices = tab === "matrix" ? responseChoices(matrixRows.map((row) => row.response)) : responseChoices(responseList.map((row) => row.kind));
  const narrowed = filter.trim() !== "" || choice !== allResponses;

  const changeTab = (next: string) => {
    setTab(next as Tab);
    setSelection([]);
    setChoice(allResponses);
  };
  const record = (rows: readonly MatrixRowView[], kind: ResponseKind) => {
    if (!canRecord || !answer || !complaintDetail) return;
    const targets = rows
      .map((row) => complaintDetail.paragraphList.find((paragraph) => paragraph.id === row.id))
      .filter((paragraph) => paragraph !== undefined)
      .map((paragraph) => ({ pleadingId: complaintDetail.id, paragraph }));
    void actions.setResponse(targets, answer, kind);
  };
  const openComplaint = (how: "tab" | "window" | "look") => {
    if (!pair) return;
    const { id, title } = pair.complaint;
    if (how === "tab") ctx.openItem("pleading", id, title);
    else if (how === "window") ctx.openWindow("pleading", id, title);
    else ctx.quickLook("pleading", id, title);
  };

  const single = selection.length === 1 ? selection[0] : null;
  let inspector: ReactNode = null;
  if (single && tab === "pleadings") {
    const row = pleadingRows.find((one) => one.id === single);
    if (row) inspector = <PleadingInspector row={row} />;
  } else if (single && tab === "matrix") {
    const row = matrixRows.find((one) => one.id === single);
    if (row) inspector = <MatrixRowInspector ctx={ctx} row={row} answer={answer} onRecord={canRecord ? (kind) => record([row], kind) : null} />;
  } else if (single) {
    const row = responseList.find((one) => one.id === single);
    if (row) inspector = <ResponseInspector ctx={ctx} row={row} />;
  }

  return (
    <div className="main discovery-area">
      <AreaToolbar title="Pleadings" count={pleadings.data?.total} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        {tab !== "pleadings" ? (
          <select className="input discovery-choice" aria-label="Response" value={choice} onChange={(event) => setChoice(event.target.value)}>
            {choices.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={pleadingsReading.state} onRetry={pleadingsReading.retry} />
      <SubTabs
        tabs={[
          { key: "pleadings", label: "Pleadings", count: totals.pleadings },
          { key: "matrix", label: "Matrix", count: totals.matrix },
          { key: "responses", label: "Responses", count: totals.responses },
        ]}
        active={tab}
        onChange={changeTab}
      />
      <div className="split">
        {tab === "pleadings" ? (
          <DataGrid<PleadingRow>
            rows={shownPleadings}
            getId={(row) => row.id}
            columns={pleadingColumns}
            selection={selection}
            onSelection={setSelection}
            defaultSort={{ key: "filed", dir: 1 }}
            label="Pleadings"
            minWidth={880}
            {...gridReading(pleadingsReading.state, filter.trim() !== "" ? "No matches" : "No pleadings", pleadingsReading.retry)}
            onOpen={(row) => ctx.openItem("pleading", row.id, row.title)}
            onOpenWindow={(row) => ctx.openWindow("pleading", row.id, row.title)}
            onQuickLook={(row) => ctx.quickLook("pleading", row.id, row.title)}
          />
        ) : tab === "matrix" ? (
          <DataGrid<MatrixRowView>
            rows={shownMatrix}
            getId={(row) => row.id}
            columns={matrixColumns}
            selection={selection}
            onSelection={setSelection}
            defaultSort={{ key: "number", dir: 1 }}
            label="Pleading matrix"
            minWidth={900}
            {...gridReading(matrixReading.state, narrowed ? "No matches" : "No allegations", matrixReading.retry)}
            onOpen={() => openComplaint("tab")}
            onOpenWindow={() => openComplaint("window")}
            onQuickLook={() => openComplaint("look")}
            menu={(chosen) => matrixMenu(canRecord, chosen, record)}
          />
        ) : (
          <DataGrid<ResponseRowView>
            rows={shownResponses}
            getId={(row) => row.id}
            columns={responseColumns}
            selection={selection}
            onSelection={setSelection}
            label="Responses"
            minWidth={900}
            {...gridReading(responsesReading.state, narrowed ? "No matches" : "No responses", responsesReading.retry)}
            onOpen={(row) => ctx.openItem("pleading", row.pleading.id, row.pleading.label)}
            onOpenWindow={(row) => ctx.openWindow("pleading", row.pleading.id, row.pleading.label)}
            onQuickLook={(row) => ctx.quickLook("pleading", row.pleading.id, row.pleading.label)}
          />
        )}
        {ctx.inspector && inspector ? <Inspector>{inspector}</Inspector> : null}
      </div>
    </div>
  );
}

export default PleadingsArea;
