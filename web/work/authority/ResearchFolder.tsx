// One research folder: its saved decisions, passages, notes and searches.

import { Pencil, StickyNote, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { countText, formatDate, NewWindowButton, type ItemViewProps } from "../../shell";
import { AreaToolbar, DataGrid, EmptyInspector, ItemReading, matchesFilter, viewState, type GridColumn, type MenuItem } from "../../shell/kit";
import { useAuthorityActions } from "./actions";
import { folderItemKinds, FolderItemInspector } from "./AuthorityDetails";
import { useResearchFolder, type FolderItem } from "./data";
import { AddNoteDialog, DeleteFolderDialog, FolderDialog } from "./dialogs";
import { shortCitation } from "./labels";
import { authorityAccess } from "./permissions";

type FolderDialogKind = "note" | "rename" | "delete" | null;

function itemSortText(item: FolderItem): string | null {
  return item.title ?? item.note ?? item.text;
}

export default function ResearchFolder({ ctx, id, mode }: ItemViewProps) {
  const read = useResearchFolder(ctx.matterId, id);
  const actions = useAuthorityActions(ctx.matterId);
  const access = authorityAccess(ctx);
  const compact = mode === "compact";
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [dialog, setDialog] = useState<FolderDialogKind>(null);
  const folder = read.data;
  const items = folder?.items ?? [];
  const rows = items.filter((item) => matchesFilter(filter, item.title, item.citation, item.text, item.note, item.createdBy));
  const status = selection.length > 0 ? `${selection.length} selected` : countText(items.length, "item");
  useEffect(() => {
    if (!compact && folder) ctx.setStatus(status);
  }, [ctx, status, compact, folder]);

  if (!folder) return <ItemReading state={viewState({ data: undefined, error: read.error, isFetching: read.isFetching })} onRetry={() => void read.refetch()} failure="Can’t open this folder" />;

  const remove = (chosen: FolderItem[]) => {
    setSelection([]);
    void actions.removeItems(folder, chosen);
  };
  const open = (item: FolderItem, how: "tab" | "window" | "quick") => {
    if (!item.authorityId || !item.title) return;
    if (how === "tab") ctx.openItem("authority", item.authorityId, item.title);
    else if (how === "window") ctx.openWindow("authority", item.authorityId, item.title);
    else ctx.quickLook("authority", item.authorityId, item.title);
  };
  const menu = (chosen: FolderItem[]): MenuItem[] =>
    access.folders && chosen.length > 0 ? [{ label: chosen.length > 1 ? `Remove ${chosen.length} from Folder` : "Remove from Folder", onSelect: () => remove(chosen) }] : [];

  const columns: GridColumn<FolderItem>[] = [
    {
      key: "kind",
      label: "Kind",
      width: "104px",
      render: (item) => {
        const kind = folderItemKinds[item.kind];
        const Icon = kind.icon;
        return (
          <span className="authority-cell">
            <Icon className="i" aria-hidden />
            {kind.label}
          </span>
        );
      },
      sort: (item) => item.kind,
    },
    {
      key: "item",
      label: "Item",
      width: "minmax(200px,1fr)",
      render: (item) =>
        item.title ? (
          <span className="ellipsis" title={item.text ?? undefined}>
            <i>{item.title}</i>
            {item.text ? <span className="muted"> · {item.text}</span> : null}
          </span>
        ) : (
          <span className="ellipsis">{item.note ?? item.text ?? ""}</span>
        ),
      sort: itemSortText,
    },
    {
      key: "citation",
      label: "Citation",
      width: "160px",
      className: "mono",
      render: (item) => (item.citation || item.page ? `${shortCitation(item.citation)}${item.page ? `, ${item.page}` : ""}` : "—"),
      sort: (item) => item.citation,
    },
    { key: "by", label: "Added by", width: "132px", render: (item) => item.createdBy ?? "—", sort: (item) => item.createdBy },
    { key: "added", label: "Added", width: "108px", align: "right", render: (item) => formatDate(item.createdAt), sort: (item) => item.createdAt },
  ];

  const single = selection.length === 1 ? (items.find((item) => item.id === selection[0]) ?? null) : null;
  const editable = access.folders && !compact;
  return (
    <div className="main authority-folder">
      <AreaToolbar
        title={folder.name}
        count={items.length}
        filter={compact ? undefined : filter}
        onFilter={compact ? undefined : setFilter}
        inspector={compact ? undefined : ctx.inspector}
        onToggleInspector={compact ? undefined : ctx.toggleInspector}
      >
        {editable ? (
          <>
            <button type="button" className="btn secondary" onClick={() => setDialog("note")}>
              <StickyNote className="i" aria-hidden />
              Add note
            </button>
            <button type="button" className="icon-btn" aria-label="Rename folder" title="Rename Folder" onClick={() => setDialog("rename")}>
              <Pencil className="i" aria-hidden />
            </button>
            <button type="button" className="icon-btn" aria-label="Delete folder" title="Delete Folder" onClick={() => setDialog("delete")}>
              <Trash2 className="i" aria-hidden />
            </button>
          </>
        ) : null}
        {mode === "tab" ? <NewWindowButton ctx={ctx} kind="folder" id={folder.id} title={folder.name} /> : null}
      </AreaToolbar>
      <div className="split">
        <div className="authority-column">
          <DataGrid<FolderItem>
            rows={rows}
            getId={(item) => item.id}
            columns={columns}
            selection={selection}
            onSelection={setSelection}
            defaultSort={{ key: "added", dir: -1 }}
            label={folder.name}
            minWidth={760}
            empty={filter.trim() !== "" ? "No matches" : "Nothing saved here yet"}
            onOpen={(item) => open(item, mode === "compact" ? "quick" : "tab")}
            onOpenWindow={(item) => open(item, "window")}
            onQuickLook={(item) => open(item, "quick")}
            menu={menu}
          />
        </div>
        {!compact && ctx.inspector && single ? <FolderItemInspector ctx={ctx} item={single} onRemove={() => remove([single])} /> : <EmptyInspector />}
      </div>
      {dialog === "note" ? <AddNoteDialog ctx={ctx} folder={folder} onClose={() => setDialog(null)} /> : null}
      {dialog === "rename" ? <FolderDialog ctx={ctx} folder={folder} onClose={() => setDialog(null)} /> : null}
      {dialog === "delete" ? <DeleteFolderDialog ctx={ctx} folder={{ ...folder, itemCount: items.length }} onClose={() => setDialog(null)} /> : null}
    </div>
  );
}
