// The Disclosures area: the disclosure the service drafts, and across all
// disclosures the people and the documents they name.

import { FileText, UserRound } from "lucide-react";
import { useMemo, useState } from "react";
import { formatDate, formatNumber, type AreaContext, type ListViewProps } from "../../shell";
import {
  AreaToolbar,
  DataGrid,
  Inspector,
  InspectorHead,
  InspectorSection,
  KeyValueList,
  LinkRow,
  RefreshNotice,
  SubTabs,
  gridReading,
  matchesFilter,
  useViewState,
  viewState,
  type GridColumn,
  type ViewState,
} from "../../shell/kit";
import { exportDisclosure } from "./disclosureExport";
import { disclosureKindText, formatUsd, type DisclosedDocument, type DisclosedPerson, type DisclosureSummary } from "./disclosures";
import { useDisclosureDetails, useDisclosures } from "./hooks";
import { disclosureMenu } from "./menus";
import { DiscoveryPill, useAreaStatus } from "./pieces";

export interface PersonRow extends DisclosedPerson {
  key: string;
  disclosure: DisclosureSummary;
}

export interface DocumentRow extends DisclosedDocument {
  key: string;
  disclosure: DisclosureSummary;
}

function kindPill(disclosure: DisclosureSummary) {
  const text = disclosureKindText(disclosure);
  return <DiscoveryPill label={text} tone={text === "Initial" ? "brand" : "slate"} />;
}

const disclosureColumns: GridColumn<DisclosureSummary>[] = [
  { key: "title", label: "Disclosures", width: "minmax(200px,1fr)", render: (row) => row.title, sort: (row) => row.title },
  { key: "party", label: "Party", width: "190px", className: "muted", render: (row) => row.party ?? "—", sort: (row) => row.party },
  { key: "served", label: "Served", width: "108px", className: "num", render: (row) => formatDate(row.servedAt), sort: (row) => row.servedAt },
  { key: "people", label: "People", width: "72px", className: "num", align: "right", render: (row) => formatNumber(row.people), sort: (row) => row.people },
  {
    key: "documents",
    label: "Documents",
    width: "92px",
    className: "num",
    align: "right",
    render: (row) => formatNumber(row.documents),
    sort: (row) => row.documents,
  },
  { key: "damages", label: "Damages", width: "128px", className: "num", align: "right", render: (row) => formatUsd(row.damagesTotal), sort: (row) => row.damagesTotal },
  { key: "kind", label: "Kind", width: "110px", render: kindPill, sort: (row) => row.supplement },
];

export const personColumns: GridColumn<DisclosedPerson>[] = [
  { key: "name", label: "Name", width: "170px", render: (row) => row.name, sort: (row) => row.name },
  { key: "role", label: "Role", width: "200px", className: "muted", render: (row) => row.role || "—", sort: (row) => row.role },
  { key: "subjects", label: "Subjects of information", width: "minmax(200px,1fr)", render: (row) => row.subjects },
  { key: "contact", label: "Contact", width: "170px", className: "muted", render: (row) => row.contact ?? "—", sort: (row) => row.contact },
];

export const documentColumns: GridColumn<DisclosedDocument>[] = [
  {
    key: "description",
    label: "Description",
    width: "minmax(200px,1fr)",
    render: (row) => (row.count ? `${row.description} (${formatNumber(row.count)})` : row.description),
    sort: (row) => row.description,
  },
  { key: "category", label: "Category", width: "160px", className: "muted", render: (row) => row.category || "—", sort: (row) => row.category },
  { key: "custodian", label: "Custodian", width: "120px", render: (row) => row.custodian ?? "—", sort: (row) => row.custodian },
  { key: "range", label: "Range", width: "170px", className: "mono", render: (row) => row.range ?? "—", sort: (row) => row.range },
  {
    key: "evidence",
    label: "Evidence",
    width: "260px",
    render: (row) => (row.evidence.length === 0 ? "—" : <span className="mono">{row.evidence.join(" ")}</span>),
  },
];

const personInColumn: GridColumn<PersonRow> = {
  key: "in",
  label: "Disclosed in",
  width: "210px",
  className: "muted",
  render: (row) => row.disclosure.title,
  sort: (row) => row.disclosure.servedAt,
};
const documentInColumn: GridColumn<DocumentRow> = {
  key: "in",
  label: "Disclosed in",
  width: "210px",
  className: "muted",
  render: (row) => row.disclosure.title,
};

export function DisclosureDetails({ disclosure }: { disclosure: DisclosureSummary }) {
  const how = disclosure.draft ? "Draft" : disclosure.direction === "SERVED" ? "Served by us" : "Served on us";
  return (
    <>
      <InspectorHead icon={<FileText className="i" />} title={disclosure.title} sub={`${disclosure.rule} · ${how}`} />
      <KeyValueList
        rows={[
          ["Party", disclosure.party ?? "—"],
          ["Served", formatDate(disclosure.servedAt)],
          ["Kind", disclosureKindText(disclosure)],
          ["People", formatNumber(disclosure.people)],
          ["Documents", formatNumber(disclosure.documents)],
          ["Damages", formatUsd(disclosure.damagesTotal)],
          ["Insurance", formatNumber(disclosure.insurance)],
        ]}
      />
    </>
  );
}

function DisclosedIn({ ctx, disclosure }: { ctx: AreaContext; disclosure: DisclosureSummary }) {
  return (
    <InspectorSection title="Disclosed in">
      <LinkRow
        icon={<FileText className="i" />}
        label={disclosure.title}
        detail={formatDate(disclosure.servedAt)}
        onClick={() => ctx.openItem("disclosure", disclosure.id, disclosure.title)}
      />
    </InspectorSection>
  );
}

export function PersonInspector({ ctx, row }: { ctx: AreaContext; row: PersonRow }) {
  return (
    <>
      <InspectorHead icon={<UserRound className="i" />} title={row.name} sub={row.role || undefined} />
      <KeyValueList rows={[["Contact", row.contact ?? "—"], ["Subjects", <span key="s" title={row.subjects}>{row.subjects}</span>]]} />
      <DisclosedIn ctx={ctx} disclosure={row.disclosure} />
      {row.witnessId ? (
        <InspectorSection title="Witness">
          <LinkRow icon={<UserRound className="i" />} label={row.name} onClick={() => ctx.openItem("witness", row.witnessId!, row.name)} />
        </InspectorSection>
      ) : null}
    </>
  );
}

export function DocumentInspector({ ctx, row }: { ctx: AreaContext; row: DocumentRow }) {
  return (
    <>
      <InspectorHead icon={<FileText className="i" />} title={row.description} sub={row.category || undefined} />
      <KeyValueList rows={[["Custodian", row.custodian ?? "—"], ["Range", row.range ? <span key="r" className="mono">{row.range}</span> : "—"]]} />
      <DisclosedIn ctx={ctx} disclosure={row.disclosure} />
      <InspectorSection title="Evidence" count={row.evidence.length}>
        {row.evidence.length === 0 ? <div className="muted">Not in the vault</div> : row.evidence.map((code) => <div key={code} className="mono">{code}</div>)}
      </InspectorSection>
    </>
  );
}

export function DisclosuresArea({ ctx }: ListViewProps) {
  const list = useDisclosures(ctx.matterId);
  const [tab, setTab] = useState("disclosures");
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const disclosures = useMemo(() => list.data?.items ?? [], [list.data]);
  const wantsDetails = tab !== "disclosures";
  const details = useDisclosureDetails(ctx.matterId, wantsDetails ? disclosures.map((row) => row.id) : []);
  const detailsLoading = details.some((query) => query.isPending);
  const reading = useViewState(list);
  // The people and documents come from every disclosure's details: one that can't be read fails the tab.
  const failedDetail = details.find((query) => query.data === undefined && query.isError && !query.isFetching);
  const detailsState: ViewState<unknown> =
    reading.state.kind === "failed" ? reading.state : failedDetail ? viewState({ data: undefined, error: failedDetail.error, isFetching: false }) : detailsLoading ? { kind: "loading" } : reading.state;
  const retryDetails = () => {
    reading.retry();
    for (const query of details) if (query.isError) void query.refetch();
  };
  const people = useMemo<PersonRow[]>(
    () =>
      details.flatMap((query, index) =>
        query.data ? query.data.peopleList.map((person) => ({ ...person, key: `${disclosures[index].id}:${person.id}`, disclosure: disclosures[index] })) : [],
      ),
    [details, disclosures],
  );
  const documents = useMemo<DocumentRow[]>(
    () =>
      details.flatMap((query, index) =>
        query.data ? query.data.documentList.map((doc) => ({ ...doc, key: `${disclosures[index].id}:${doc.id}`, disclosure: disclosures[index] })) : [],
      ),
    [details, disclosures],
  );
  const total = tab === "people" ? people.length : tab === "documents" ? documents.length : list.data?.total;
  useAreaStatus(ctx, selection.length, total, tab === "people" ? "person" : tab === "documents" ? "document" : "item", tab === "people" ? "people" : undefined);
  const filtering = filter.trim() !== "";
  const changeTab = (next: string) => {
    setTab(next);
    setSelection([]);
  };
  const single = selection.length === 1 ? selection[0] : null;

  let grid;
  let inspector = null;
  if (tab === "people") {
    const rows = people.filter((row) => matchesFilter(filter, row.name, row.role, row.subjects, row.disclosure.title));
    grid = (
      <DataGrid<PersonRow>
        rows={rows}
        getId={(row) => row.key}
        columns={[...(personColumns as GridColumn<PersonRow>[]), personInColumn]}
        selection={selection}
        onSelection={setSelection}
        defaultSort={{ key: "name", dir: 1 }}
        label="People disclosed"
        minWidth={960}
        {...gridReading(detailsState, filtering ? "No matches" : "No people disclosed", retryDetails)}
        onOpen={(row) => (row.witnessId ? ctx.openItem("witness", row.witnessId, row.name) : undefined)}
      />
    );
    const row = people.find((entry) => entry.key === single);
    if (row) inspector = <PersonInspector ctx={ctx} row={row} />;
  } else if (tab === "documents") {
    const rows = documents.filter((row) => matchesFilter(filter, row.description, row.category, row.custodian, row.range, row.evidence.join(" ")));
    grid = (
      <DataGrid<DocumentRow>
        rows={rows}
        getId={(row) => row.key}
        columns={[...(documentColumns as GridColumn<DocumentRow>[]), documentInColumn]}
        selection={selection}
        onSelection={setSelection}
        label="Documents disclosed"
        minWidth={1100}
        {...gridReading(detailsState, filtering ? "No matches" : "No documents disclosed", retryDetails)}
      />
    );
    const row = documents.find((entry) => entry.key === single);
    if (row) inspector = <DocumentInspector ctx={ctx} row={row} />;
  } else {
    const rows = disclosures.filter((row) => matchesFilter(filter, row.title, row.party));
    grid = (
      <DataGrid<DisclosureSummary>
        rows={rows}
        getId={(row) => row.id}
        columns={disclosureColumns}
        selection={selection}
        onSelection={setSelection}
        defaultSort={{ key: "served", dir: 1 }}
        label="Disclosures"
        minWidth={860}
        {...gridReading(reading.state, filtering ? "No matches" : "No disclosures", reading.retry)}
        onOpen={(row) => ctx.openItem("disclosure", row.id, row.title)}
        onOpenWindow={(row) => ctx.openWindow("disclosure", row.id, row.title)}
        onQuickLook={(row) => ctx.quickLook("disclosure", row.id, row.title)}
        menu={(chosen) => disclosureMenu(ctx, chosen, (row) => void exportDisclosure(ctx.matterId, row.id))}
      />
    );
    const row = disclosures.find((entry) => entry.id === single);
    if (row) inspector = <DisclosureDetails disclosure={row} />;
  }

  return (
    <div className="main discovery-area">
      <AreaToolbar title="Disclosures" count={list.data?.total} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector} />
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <SubTabs
        tabs={[
          { key: "disclosures", label: "Disclosures", count: disclosures.length },
          { key: "people", label: "People" },
          { key: "documents", label: "Documents" },
        ]}
        active={tab}
        onChange={changeTab}
      />
      <div className="split">
        {grid}
        {ctx.inspector && inspector ? <Inspector>{inspector}</Inspector> : null}
      </div>
    </div>
  );
}

export default DisclosuresArea;
