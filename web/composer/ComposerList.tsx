// The composer area of a case: the grid of the matter's court papers with
// their type, status, court format, last change, lock holder and length, the
// inspector of one document, and the dialogs that make, re-status and delete
// a document. Opening a document opens its editor in a window of its own.

import { FileText, Lock, Plus, Trash2 } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { countText, formatDate, formatDateTime, formatNumber, type AreaContext, type ListViewProps } from "../shell";
import {
  AreaToolbar,
  ConfirmSheet,
  DataGrid,
  gridReading,
  Inspector,
  InspectorHead,
  InspectorSection,
  KeyValueList,
  matchesFilter,
  RefreshNotice,
  useViewState,
  type GridColumn,
  type MenuItem,
} from "../shell/kit";
import { useComposerActions, type ComposerActions } from "./actions";
import { useComposerDocuments, useComposerVersions, useCourtFormats, type DocumentMeta } from "./calls";
import { ChangeStatusDialog, NewDocumentDialog } from "./dialogs";
import { composerStatuses, editableStatuses, isEditableStatus, statusLabel, statusTone } from "./formats";
import { templateLabel } from "./templates";

export const documentKind = "document";
export const inspectorVersions = 12;

export function canEditComposer(ctx: AreaContext): boolean {
  return ctx.can("composer.edit") && !ctx.readOnly;
}

function lockedByOther(document: DocumentMeta): boolean {
  return document.lock !== null && !document.lock.mine;
}

function lockHolder(document: DocumentMeta): string {
  return document.lock === null ? "" : document.lock.mine ? "You" : document.lock.name;
}

export function StatusPill({ status }: { status: string }) {
  return <span className={"pill " + statusTone(status)}>{statusLabel(status)}</span>;
}

function columns(formatLabel: (key: string) => string): GridColumn<DocumentMeta>[] {
  return [
    { key: "title", label: "Title", width: "minmax(180px,1fr)", render: (d) => d.title, sort: (d) => d.title },
    { key: "type", label: "Type", width: "130px", className: "muted", render: (d) => templateLabel(d.docType), sort: (d) => templateLabel(d.docType) },
    { key: "status", label: "Status", width: "120px", render: (d) => <StatusPill status={d.status} />, sort: (d) => d.status },
    { key: "format", label: "Court format", width: "150px", className: "muted", render: (d) => formatLabel(d.formatKey), sort: (d) => formatLabel(d.formatKey) },
    { key: "updated", label: "Updated", width: "100px", className: "num", render: (d) => formatDate(d.updatedAt), sort: (d) => d.updatedAt },
    {
      key: "lock",
      label: "Locked by",
      width: "120px",
      render: (d) =>
        d.lock === null ? null : (
          <span className="composer-lock">
            <Lock className="i" aria-hidden />
            {lockHolder(d)}
          </span>
        ),
      sort: (d) => (d.lock === null ? "" : d.lock.name),
    },
    { key: "words", label: "Words", width: "64px", className: "num", align: "right", render: (d) => formatNumber(d.words), sort: (d) => d.words },
  ];
}

interface Handlers {
  duplicate(document: DocumentMeta): void;
  changeStatus(document: DocumentMeta): void;
  remove(document: DocumentMeta): void;
}

/** The row menu: one row only; a read-only case or a reader gets "Open in Tab" alone. */
export function documentMenu(ctx: AreaContext, selected: readonly DocumentMeta[], handlers: Handlers): MenuItem[] {
  if (selected.length !== 1) return [];
  const document = selected[0];
  const items: MenuItem[] = [{ label: "Open in Tab", onSelect: () => ctx.openItem(documentKind, document.id, document.title) }];
  if (!canEditComposer(ctx)) return items;
  items.push("sep");
  if (document.location !== "FIRM_DRIVE") items.push({ label: "Duplicate", onSelect: () => handlers.duplicate(document) });
  items.push({ label: "Change Status…", disabled: !isEditableStatus(document.status), onSelect: () => handlers.changeStatus(document) });
  items.push("sep", { label: "Delete…", danger: true, disabled: lockedByOther(document), onSelect: () => handlers.remove(document) });
  return items;
}

export interface ComposerInspectorProps {
  ctx: AreaContext;
  document: DocumentMeta;
  formatLabel: string;
  actions: ComposerActions;
  onDelete: () => void;
}

export function ComposerInspector({ ctx, document, formatLabel, actions, onDelete }: ComposerInspectorProps) {
  const versions = useComposerVersions(ctx.matterId, document.id);
  const editable = canEditComposer(ctx);
  const items = versions.data?.items ?? [];
  const location =
    document.location === "FIRM_DRIVE" ? (
      <span title={document.path ?? undefined}>
        Firm drive · <span className="mono">{document.path ?? ""}</span>
      </span>
    ) : (
      "Quorva Jyx"
    );
  const status =
    editable && isEditableStatus(document.status) ? (
      <select
        className="input composer-inline-select"
        aria-label="Status"
        value={document.status}
        onChange={(event) => void actions.status(document, event.target.value as DocumentMeta["status"])}
      >
        {editableStatuses.map((value) => (
          <option key={value} value={value}>
            {composerStatuses[value].label}
          </option>
        ))}
      </select>
    ) : (
      <StatusPill status={document.status} />
    );
  return (
    <>
      <InspectorHead icon={<FileText className="i" />} title={document.title} sub={templateLabel(document.docType)} />
      <div className="composer-buttons">
        <button type="button" className="btn" onClick={() => ctx.openWindow(documentKind, document.id, document.title)}>
          Open
        </button>
        {editable && document.location !== "FIRM_DRIVE" ? (
          <button type="button" className="btn secondary" onClick={() => void actions.duplicate(document)}>
            Duplicate
          </button>
        ) : null}
        {editable ? (
          <button type="button" className="btn secondary icon" aria-label="Delete" title="Delete" disabled={lockedByOther(document)} onClick={onDelete}>
            <Trash2 className="i" aria-hidden />
          </button>
        ) : null}
      </div>
      <KeyValueList
        rows={[
          ["Status", status],
          ["Court format", formatLabel],
          ["Location", location],
          ["Words", formatNumber(document.words)],
          ["Updated", formatDateTime(document.updatedAt) + (document.updatedBy ? ` · ${document.updatedBy}` : "")],
          ["Locked by", document.lock === null ? null : lockHolder(document)],
        ]}
      />
      <InspectorSection title="Versions" count={versions.data?.total}>
        {items.length === 0 ? (
          <div className="muted composer-no-versions">None</div>
        ) : (
          <ul className="composer-versions">
            {items.slice(0, inspectorVersions).map((version) => (
              <li key={version.id}>
                <span className="ellipsis">{version.label ?? "Autosave"}</span>
                <span className="muted num">{formatDate(version.createdAt)}</span>
              </li>
            ))}
          </ul>
        )}
      </InspectorSection>
    </>
  );
}

export function ComposerList({ ctx }: ListViewProps) {
  const query = useComposerDocuments(ctx.matterId);
  const queryReading = useViewState(query);
  const formats = useCourtFormats(ctx.matterId);
  const actions = useComposerActions(ctx.matterId);
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [creating, setCreating] = useState(false);
  const [restatus, setRestatus] = useState<DocumentMeta | null>(null);
  const [deleting, setDeleting] = useState<DocumentMeta | null>(null);
  const editable = canEditComposer(ctx);

  const formatLabels = useMemo(() => new Map((formats.data?.items ?? []).map((row) => [row.key, row.label])), [formats.data]);
  const formatLabel = (key: string) => formatLabels.get(key) ?? key;
  const documents = useMemo(() => query.data?.items ?? [], [query.data]);
  const rows = useMemo(
    () => documents.filter((d) => matchesFilter(filter, d.title, templateLabel(d.docType), statusLabel(d.status), d.lock?.name)),
    [documents, filter],
  );
  const gridColumns = useMemo(() => columns((key) => formatLabels.get(key) ?? key), [formatLabels]);

  // Selected rows the filter or a refresh no longer shows are let go.
  useEffect(() => {
    setSelection((current) => {
      const kept = current.filter((id) => rows.some((row) => row.id === id));
      return kept.length === current.length ? current : kept;
    });
  }, [rows]);

  const total = query.data?.total;
  useEffect(() => {
    if (selection.length > 0) ctx.setStatus(`${formatNumber(selection.length)} selected`);
    else if (total !== undefined) ctx.setStatus(countText(total, "document"));
  }, [ctx, selection.length, total]);

  const single = selection.length === 1 ? (rows.find((row) => row.id === selection[0]) ?? null) : null;
  const handlers: Handlers = { duplicate: (d) => void actions.duplicate(d), changeStatus: setRestatus, remove: setDeleting };

  const confirmDelete = () => {
    const document = deleting;
    setDeleting(null);
    if (document) void actions.remove(document);
  };

  return (
    <div className="main composer-area">
      <AreaToolbar title="Composer" count={total} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        {editable ? (
          <button type="button" className="btn" onClick={() => setCreating(true)}>
            <Plus className="i" aria-hidden />
            New Document
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={queryReading.state} onRetry={queryReading.retry} />
      <div className="split">
        <DataGrid<DocumentMeta>
          rows={rows}
          getId={(d) => d.id}
          columns={gridColumns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "updated", dir: -1 }}
          label="Documents"
          minWidth={900}
          {...gridReading(
            queryReading.state,
            filter.trim() !== "" ? (
              "No matches"
            ) : (
              <span className="composer-empty">
                <FileText className="i" aria-hidden />
                No documents yet
              </span>
            ),
            queryReading.retry,
          )}
          onOpen={(d) => ctx.openWindow(documentKind, d.id, d.title)}
          onOpenWindow={(d) => ctx.openWindow(documentKind, d.id, d.title)}
          onQuickLook={(d) => ctx.quickLook(documentKind, d.id, d.title)}
          menu={(chosen) => documentMenu(ctx, chosen, handlers)}
        />
        {ctx.inspector ? (
          <Inspector>
            {single ? (
              <ComposerInspector ctx={ctx} document={single} formatLabel={formatLabel(single.formatKey)} actions={actions} onDelete={() => setDeleting(single)} />
            ) : (
              <div className="empty composer-no-selection">{selection.length > 0 ? `${formatNumber(selection.length)} selected` : "No selection"}</div>
            )}
          </Inspector>
        ) : null}
      </div>
      {creating ? (
        <NewDocumentDialog
          matterId={ctx.matterId}
          actions={actions}
          onClose={() => setCreating(false)}
          onCreated={(document) => {
            setCreating(false);
            setSelection([document.id]);
            ctx.openWindow(documentKind, document.id, document.title);
          }}
        />
      ) : null}
      {restatus ? <ChangeStatusDialog document={restatus} actions={actions} onClose={() => setRestatus(null)} /> : null}
      {deleting ? (
        <ConfirmSheet title={`Delete ${deleting.title}?`} confirmLabel="Delete" onCancel={() => setDeleting(null)} onConfirm={confirmDelete}>
          <KeyValueList
            rows={[
              ["Versions", "All deleted"],
              ["Exhibits", "Unlinked"],
            ]}
          />
        </ConfirmSheet>
      ) : null}
    </div>
  );
}

export default ComposerList;
