// The evidence area of the case window: the list of every item of the
// matter, its row menu, the inspector, and the sheets they open.

import { FileText, Plus } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { chooseFiles, errorMessage } from "../../bridge";
import type { EvidenceSummary } from "../../model/evidence";
import { countText, evidenceReadMark, evidenceTypeLabel, formatNumber, readInAllowed, showToast, useKeptSelection, useStore, type AreaContext } from "../../shell";
import { AreaToolbar, DataGrid, EmptyInspector, gridReading, listCount, RefreshNotice, useFilteredRows, useViewState } from "../../shell/kit";
import { drivePath, revealInCaseFolder } from "../caseFolder";
import { useEvidenceActions } from "./actions";
import { AddEvidenceDialog } from "./addEvidence";
import { evidenceColumns } from "./columns";
import { askAboutEvidence, canEditEvidence, EvidenceInspector } from "./details";
import { EditEvidenceLoader } from "./editDialog";
import { evidenceMenu, evidenceTitle } from "./menu";
import { useEvidenceList } from "./queries";
import { chooseReadIn, requestReadIn } from "./readIn";
import { enqueueUploadLater } from "./uploadQueue";

export const unreachableFileMessage = "The file isn’t reachable on this computer";

/** A path the shell can read from: absolute on this computer. */
function isAbsolutePath(path: string | null): path is string {
  return path !== null && (path.startsWith("/") || /^[A-Za-z]:[\\/]/.test(path) || path.startsWith("\\\\"));
}

export async function uploadFromFirmDrive(matterId: string, row: Pick<EvidenceSummary, "id" | "code" | "path">): Promise<void> {
  const absolute = await drivePath(matterId, row.path ?? "").catch(() => null);
  if (isAbsolutePath(absolute)) enqueueUploadLater(matterId, row.id, row.code, absolute);
  else showToast(unreachableFileMessage, { tone: "error" });
}

function copyText(text: string): void {
  void navigator.clipboard?.writeText(text).catch(() => undefined);
}

const noEvidence: EvidenceSummary[] = [];
const evidenceFilterFields = (r: EvidenceSummary) => [r.code, r.title, r.custodian, evidenceTypeLabel(r.evidenceType)];

export function EvidenceArea({ ctx }: { ctx: AreaContext }) {
  const list = useEvidenceList(ctx.matterId);
  const reading = useViewState(list);
  const actions = useEvidenceActions(ctx.matterId);
  const readIn = useStore(readInAllowed);
  const [filter, setFilter] = useState("");
  // Items that left the list on a reload leave the selection too.
  const [selection, setSelection] = useKeptSelection(list.data?.items);
  const [editing, setEditing] = useState<string | null>(null);
  const [adding, setAdding] = useState<string[] | null>(null);
  const may = (capability: string) => ctx.can(capability) && !ctx.readOnly;

  const rows = useFilteredRows(list.data?.items ?? noEvidence, filter, evidenceFilterFields);


  // From the start of the list's read (begun as the area's place rendered,
  // before this view's chunk came) to its first rows on screen, for the benchmarks.
  const opened = useRef(list.isPending ? (performance.getEntriesByName(evidenceReadMark).at(-1)?.startTime ?? performance.now()) : null);
  useEffect(() => {
    if (opened.current === null || !list.data) return;
    performance.measure("evidence-list-rows", { start: opened.current, end: performance.now() });
    opened.current = null;
  }, [list.data]);

  const total = list.data?.total;
  useEffect(() => {
    ctx.setStatus(selection.length > 0 ? `${formatNumber(selection.length)} selected` : total !== undefined ? countText(total, "item") : "");
  }, [ctx, selection.length, total]);

  const addFiles = async () => {
    const paths = await chooseFiles().catch(() => []);
    if (paths.length > 0) setAdding(paths);
  };

  const menu = (chosen: EvidenceSummary[]) =>
    evidenceMenu(ctx, chosen, readIn, {
      edit: (row) => setEditing(row.id),
      setPrivilege: (targets, privilege) => void actions.setPrivilege(targets, privilege),
      flag: (row) => void actions.flag(row, true),
      reveal: (row) => void revealInCaseFolder(ctx.matterId, row.path ?? "").catch((failure) => showToast(errorMessage(failure, "Couldn’t show the file."), { tone: "error" })),
      uploadLater: (row) => void uploadFromFirmDrive(ctx.matterId, row),
      readIn: (row) => requestReadIn(row.id, evidenceTitle(row)),
      askAi: (row) => askAboutEvidence(ctx, row),
      copy: copyText,
    });

  const single = selection.length === 1 ? selection[0] : null;
  return (
    <div className="main evidence-area">
      <AreaToolbar title="Evidence" count={listCount(list.data?.items.length, total)} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        {may("evidence.upload") ? (
          <button type="button" className="btn" onClick={() => void addFiles()}>
            <Plus className="i" aria-hidden />
            Add files
          </button>
        ) : null}
        {readIn && may("count.edit") ? (
          <button type="button" className="btn secondary" onClick={chooseReadIn}>
            Read In a Pleading
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="split">
        <DataGrid<EvidenceSummary>
          rows={rows}
          getId={(r) => r.id}
          columns={evidenceColumns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "date", dir: 1 }}
          label="Evidence"
          minWidth={760}
          {...gridReading(
            reading.state,
            <div className="empty">
              <FileText className="i" aria-hidden />
              <div className="t">{filter.trim() !== "" ? "No matches" : "No evidence yet"}</div>
            </div>,
            reading.retry,
          )}
          onOpen={(r) => ctx.openItem("evidence", r.id, r.code)}
          onOpenWindow={(r) => ctx.openWindow("evidence", r.id, evidenceTitle(r))}
          onQuickLook={(r) => ctx.quickLook("evidence", r.id, evidenceTitle(r))}
          menu={menu}
        />
        {ctx.inspector && single ? (
          <EvidenceInspector ctx={ctx} evidenceId={single} onEdit={canEditEvidence(ctx) ? () => setEditing(single) : undefined} />
        ) : (
          <EmptyInspector />
        )}
      </div>
      {editing !== null ? (
        <EditEvidenceLoader
          matterId={ctx.matterId}
          id={editing}
          canFlag={may("evidence.flag")}
          canPrivilege={may("privilege.determine")}
          onClose={() => setEditing(null)}
        />
      ) : null}
      {adding !== null ? <AddEvidenceDialog matterId={ctx.matterId} paths={adding} onClose={() => setAdding(null)} /> : null}
    </div>
  );
}
