// One production set as an item: its documents and privilege log, the
// documents' menu and inspector, and the buttons that add documents, number
// them, record the set as produced and export the log and the archive.

import { FileText, Package } from "lucide-react";
import { useMemo, useState } from "react";
import { formatDate, formatNumber, type ItemViewProps } from "../../shell";
import { DataGrid, type GridColumn, Inspector, InspectorHead, InspectorSection, KeyValueList, LinkRow, Prose, QueryNotice, runOnce, SubTabs, useFilteredRows, useWriteRunning } from "../../shell/kit";
import { useProduction, useProductionActions, useProductions } from "./hooks";
import { productionDocumentMenu, productionRights, type ProductionRights } from "./menus";
import { DiscoveryPill, ItemFilter, ItemState, ItemToolbar, useAreaStatus } from "./pieces";
import { AddProductionDocumentsDialog, AssignBatesDialog, RecordProducedDialog, WithholdDialog } from "./productionDialogs";
import { exportPrivilegeLog, exportProduction } from "./productionExport";
import {
  batesRangeText,
  commitBlockers,
  documentTypeText,
  isOpenProduction,
  isStamped,
  logEntryName,
  logPrivilegeLabels,
  nextBatesLive,
  productionWriteKey,
  type LogEntry,
  type ProductionActions,
  type ProductionDetail,
  type ProductionItemView,
} from "./productions";
import { ProductionHead } from "./ProductionsArea";

function statusRank(item: ProductionItemView): number {
  return item.withheld ? 0 : item.evidenceId ? 1 : 2;
}

function documentStatus(item: ProductionItemView) {
  if (item.withheld) return <DiscoveryPill label="Withheld" tone="red" />;
  return item.evidenceId ? <DiscoveryPill label="In vault" tone="green" /> : <DiscoveryPill label="Produced" tone="slate" />;
}

const documentColumns: GridColumn<ProductionItemView>[] = [
  {
    key: "bates",
    label: "Bates",
    width: "210px",
    className: "mono",
    render: (item) => (isStamped(item) ? batesRangeText(item) : <span className="muted">{item.code || "—"}</span>),
    sort: (item) => item.batesBegin || item.code,
  },
  { key: "description", label: "Description", width: "minmax(180px,1fr)", render: (item) => item.description, sort: (item) => item.description },
  { key: "date", label: "Date", width: "108px", className: "num", render: (item) => formatDate(item.date), sort: (item) => item.date },
  { key: "custodian", label: "Custodian", width: "110px", render: (item) => item.custodian ?? "—", sort: (item) => item.custodian },
  { key: "type", label: "Type", width: "72px", className: "muted", render: (item) => documentTypeText(item.type), sort: (item) => item.type },
  { key: "pages", label: "Pages", width: "64px", className: "num", align: "right", render: (item) => (item.pages == null ? "—" : formatNumber(item.pages)), sort: (item) => item.pages },
  { key: "status", label: "Status", width: "104px", render: documentStatus, sort: statusRank },
];

// A withheld document is never stamped: it is named by its evidence code, muted as in the
// documents grid. The privilege comes before the author and recipients, which the grid drops
// first when the window is narrow (the service's log carries neither).
const logColumns: GridColumn<LogEntry>[] = [
  {
    key: "bates",
    label: "Bates",
    width: "112px",
    className: "mono",
    render: (entry) => entry.bates || <span className="muted">{entry.code || "—"}</span>,
    sort: logEntryName,
  },
  { key: "date", label: "Date", width: "108px", className: "num", render: (entry) => formatDate(entry.date || null), sort: (entry) => entry.date },
  {
    key: "privilege",
    label: "Privilege",
    width: "150px",
    render: (entry) => <DiscoveryPill label={logPrivilegeLabels[entry.privilege]} tone="red" />,
    sort: (entry) => logPrivilegeLabels[entry.privilege],
  },
  { key: "author", label: "Author", width: "150px", render: (entry) => entry.author || "—", sort: (entry) => entry.author },
  { key: "recipients", label: "Recipients", width: "200px", className: "muted", render: (entry) => entry.recipients || "—", sort: (entry) => entry.recipients },
  { key: "description", label: "Description", width: "minmax(200px,1fr)", render: (entry) => entry.description },
];

// What the filter looks in; each row's texts are read once per set, not on every keystroke.
const documentFilterFields = (item: ProductionItemView) => [item.batesBegin, item.batesEnd, item.code, item.description, item.custodian, documentTypeText(item.type)];
const logFilterFields = (entry: LogEntry) => [entry.bates, entry.author, entry.recipients, entry.description, entry.code, logPrivilegeLabels[entry.privilege]];
const noDocuments: ProductionItemView[] = [];
const noLogEntries: LogEntry[] = [];

function documentTitle(item: ProductionItemView): string {
  return item.batesBegin || item.code || item.description;
}

/** Several times what the notice's lines hold on the widest screen. */
export const noticeCharacters = 6000;

/**
 * Why the set can't be numbered or produced, kept to two lines by its style
 * with the whole text as its tooltip. A set with thousands of undetermined
 * documents names them all, and laying out every line of that text only for
 * two to show cost more than drawing the documents: the notice holds no more
 * of it than its lines can show in any window, cut after a whole code.
 */
function BlockerNotice({ text }: { text: string }) {
  const cut = text.length > noticeCharacters ? text.lastIndexOf(", ", noticeCharacters) : -1;
  return (
    <div className="discovery-blocker discovery-notice" role="note" title={text}>
      {cut > 0 ? `${text.slice(0, cut)}, …` : text}
    </div>
  );
}

type Dialog = { kind: "add" } | { kind: "withhold"; item: ProductionItemView } | { kind: "bates" } | { kind: "produce" } | null;

function DocumentInspector({ ctx, item, rights, set, actions, onWithhold }: Pick<ItemViewProps, "ctx"> & { item: ProductionItemView; rights: ProductionRights; set: ProductionDetail; actions: ProductionActions; onWithhold: () => void }) {
  return (
    <>
      <InspectorHead icon={<FileText className="i" />} title={item.description} sub={isStamped(item) ? batesRangeText(item) : item.code} />
      {rights.change && !isStamped(item) ? (
        <div className="discovery-buttons">
          {item.withheld ? (
            <button type="button" className="btn secondary" onClick={() => void actions.release(set, item)}>
              Stop withholding
            </button>
          ) : (
            <button type="button" className="btn secondary" onClick={onWithhold}>
              Withhold
            </button>
          )}
        </div>
      ) : null}
      <KeyValueList
        rows={[
          ["Date", formatDate(item.date)],
          ["Custodian", item.custodian ?? "—"],
          ["Type", documentTypeText(item.type)],
          ["Pages", item.pages == null ? "—" : formatNumber(item.pages)],
          ["Status", item.withheld ? "Withheld" : "Produced"],
        ]}
      />
      {item.evidenceId ? (
        <InspectorSection title="Evidence">
          <LinkRow icon={<FileText className="i" />} label={<span className="mono">{item.code}</span>} detail="Open" onClick={() => ctx.openItem("evidence", item.evidenceId, documentTitle(item))} />
        </InspectorSection>
      ) : null}
    </>
  );
}

function LogEntryInspector({ ctx, entry }: Pick<ItemViewProps, "ctx"> & { entry: LogEntry }) {
  return (
    <>
      <InspectorHead icon={<FileText className="i" />} title={logEntryName(entry) || "—"} sub={logPrivilegeLabels[entry.privilege]} />
      <KeyValueList
        rows={[
          ["Date", formatDate(entry.date || null)],
          ["Author", entry.author || "—"],
          ["Recipients", entry.recipients ? <span key="r" title={entry.recipients}>{entry.recipients}</span> : "—"],
        ]}
      />
      <InspectorSection title="Description">
        <Prose>{entry.description || "—"}</Prose>
      </InspectorSection>
      {entry.evidenceId ? (
        <InspectorSection title="Evidence">
          <LinkRow icon={<FileText className="i" />} label={<span className="mono">{entry.code}</span>} detail="Open" onClick={() => ctx.openItem("evidence", entry.evidenceId, logEntryName(entry))} />
        </InspectorSection>
      ) : null}
    </>
  );
}

export function ProductionItem({ ctx, id, mode }: ItemViewProps) {
  const query = useProduction(ctx.matterId, id);
  const all = useProductions(ctx.matterId);
  const actions = useProductionActions(ctx.matterId);
  const [tab, setTab] = useState("documents");
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [dialog, setDialog] = useState<Dialog>(null);
  const writeKey = productionWriteKey(ctx.matterId);
  const writing = useWriteRunning(writeKey);
  const [exporting, setExporting] = useState(false);
  // The query keeps the previous set while the next loads: show only this one.
  const set = query.data && query.data.id === id ? query.data : null;
  const compact = mode === "compact";
  const documents = useFilteredRows(set?.items ?? noDocuments, filter, documentFilterFields);
  const log = useFilteredRows(set?.privilegeLog ?? noLogEntries, filter, logFilterFields);
  // Over every document of the set: once per set, not on each keystroke of the filter.
  const blockers = useMemo(
    () => (set ? commitBlockers(set) : null),
    [set],
  );
  useAreaStatus(ctx, compact ? 0 : selection.length, compact || !set ? undefined : tab === "documents" ? set.items.length : set.privilegeLog.length, tab === "documents" ? "document" : "entry", tab === "documents" ? "documents" : "entries");
  if (!set || !blockers) return <ItemState query={query} icon={<Package className="i" aria-hidden />} failure="Can’t open this production" />;

  const rights = productionRights(ctx, set, mode);
  const open = isOpenProduction(set);
  const { stamp: stampBlocker, produce: produceBlocker } = blockers;
  const notice = rights.approve && open ? (stampBlocker ?? produceBlocker) : null;
  const changeTab = (next: string) => {
    setTab(next);
    setSelection([]);
  };
  const single = selection.length === 1 ? selection[0] : null;
  // A final act's sheet opens on the set as the service holds it now (another window may have
  // marked a document privileged), and Assign Bates on the numbers stamped across the matter.
  const openFinal = (kind: "bates" | "produce") => {
    setDialog({ kind });
    void actions.readFresh(set.id).catch(() => undefined);
    if (kind === "bates") void all.refetch();
  };
  const openEvidence = (item: { evidenceId: string }, title: string, how: "tab" | "window" | "look", description: string) => {
    if (!item.evidenceId) return;
    if (how === "tab") ctx.openItem("evidence", item.evidenceId, title);
    else if (how === "window") ctx.openWindow("evidence", item.evidenceId, `${title} · ${description}`);
    else ctx.quickLook("evidence", item.evidenceId, `${title} · ${description}`);
  };

  let inspector = null;
  if (!compact && ctx.inspector) {
    const item = tab === "documents" && single ? set.items.find((one) => one.id === single) : undefined;
    const entry = tab === "log" && single ? set.privilegeLog.find((one) => one.id === single) : undefined;
    inspector = (
      <Inspector label="Details">
        {item ? (
          <DocumentInspector ctx={ctx} item={item} rights={rights} set={set} actions={actions} onWithhold={() => setDialog({ kind: "withhold", item })} />
        ) : entry ? (
          <LogEntryInspector ctx={ctx} entry={entry} />
        ) : (
          <>
            <ProductionHead set={set} />
            {set.notes ? (
              <InspectorSection title="Notes">
                <Prose>{set.notes}</Prose>
              </InspectorSection>
            ) : null}
          </>
        )}
      </Inspector>
    );
  }

  return (
    <div className="main discovery-area">
      <QueryNotice query={query} />
      <ItemToolbar ctx={ctx} mode={mode} kind="production" id={set.id} title={set.name} code={set.batesBegin ? batesRangeText(set) : null}>
        {rights.change ? (
          <button type="button" className="btn secondary" onClick={() => setDialog({ kind: "add" })}>
            Add documents
          </button>
        ) : null}
        {rights.approve && open ? (
          <>
            <button type="button" className="btn secondary" disabled={stampBlocker !== null || writing} title={stampBlocker ?? undefined} onClick={() => openFinal("bates")}>
              Assign Bates
            </button>
            <button type="button" className="btn secondary" disabled={produceBlocker !== null || writing} title={produceBlocker ?? undefined} onClick={() => openFinal("produce")}>
              Mark produced
            </button>
          </>
        ) : null}
        {rights.exportLog ? (
          <button type="button" className="btn secondary" disabled={writing} onClick={() => void runOnce(writeKey, () => exportPrivilegeLog(() => actions.readFresh(set.id)))}>
            Export log
          </button>
        ) : null}
        {rights.approve && !open ? (
          <button
            type="button"
            className="btn secondary"
            disabled={writing || exporting}
            onClick={() => void runOnce(writeKey, () => exportProduction(ctx.matterId, set, () => setExporting(true)).finally(() => setExporting(false)))}
          >
            {exporting ? <span className="spin" aria-hidden /> : null}
            {exporting ? "Exporting production…" : "Export production"}
          </button>
        ) : null}
        {!compact ? (
          <ItemFilter value={filter} onChange={setFilter} />
        ) : null}
      </ItemToolbar>
      {notice !== null ? <BlockerNotice text={notice} /> : null}
      <SubTabs
        tabs={[
          { key: "documents", label: "Documents", count: set.items.length },
          { key: "log", label: "Privilege log", count: set.privilegeLog.length },
        ]}
        active={tab}
        onChange={changeTab}
      />
      <div className="split">
        {tab === "documents" ? (
          <DataGrid<ProductionItemView>
            rows={documents}
            getId={(item) => item.id}
            columns={documentColumns}
            selection={selection}
            onSelection={setSelection}
            defaultSort={{ key: "bates", dir: 1 }}
            label="Documents"
            minWidth={860}
            empty={filter.trim() !== "" ? "No matches" : "No documents"}
            onOpen={(item) => openEvidence(item, documentTitle(item), "tab", item.description)}
            onOpenWindow={(item) => openEvidence(item, documentTitle(item), "window", item.description)}
            onQuickLook={(item) => openEvidence(item, documentTitle(item), "look", item.description)}
            menu={(chosen) =>
              productionDocumentMenu(rights, chosen, {
                withhold: (item) => setDialog({ kind: "withhold", item }),
                release: (item) => void actions.release(set, item),
                remove: (items) => {
                  setSelection([]);
                  void actions.removeDocuments(set, items);
                },
                copy: (text) => void navigator.clipboard?.writeText(text).catch(() => undefined),
              })
            }
          />
        ) : (
          <DataGrid<LogEntry>
            rows={log}
            getId={(entry) => entry.id}
            columns={logColumns}
            selection={selection}
            onSelection={setSelection}
            defaultSort={{ key: "bates", dir: 1 }}
            label="Privilege log"
            minWidth={960}
            empty={filter.trim() !== "" ? "No matches" : "Nothing withheld"}
            onOpen={(entry) => openEvidence(entry, logEntryName(entry), "tab", entry.description)}
            onOpenWindow={(entry) => openEvidence(entry, logEntryName(entry), "window", entry.description)}
            onQuickLook={(entry) => openEvidence(entry, logEntryName(entry), "look", entry.description)}
          />
        )}
        {inspector}
      </div>
      {dialog?.kind === "add" ? <AddProductionDocumentsDialog matterId={ctx.matterId} set={set} actions={actions} onClose={() => setDialog(null)} /> : null}
      {dialog?.kind === "withhold" ? (
        <WithholdDialog item={dialog.item} onWithhold={(reason) => actions.withhold(set, dialog.item, reason)} onClose={() => setDialog(null)} />
      ) : null}
      {dialog?.kind === "bates" ? (
        <AssignBatesDialog
          set={set}
          proposal={all.isFetching ? "loading" : all.isError || !all.data ? "failed" : nextBatesLive(all.data.items)}
          blocker={stampBlocker}
          actions={actions}
          onClose={() => setDialog(null)}
        />
      ) : null}
      {dialog?.kind === "produce" ? <RecordProducedDialog set={set} blocker={produceBlocker} actions={actions} onClose={() => setDialog(null)} /> : null}
    </div>
  );
}

export default ProductionItem;
