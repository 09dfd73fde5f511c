// The Authority area: search the case law, the research folders, the
// propositions board and the citation map, each a tab with its own count.

import { Folder, Plus, Search, Sparkles, X } from "lucide-react";
import { useEffect, useState } from "react";
import type { ListViewProps } from "../../shell";
import { formatDate, formatNumber } from "../../shell";
import { AreaToolbar, DataGrid, EmptyInspector, gridReading, Inspector, matchesFilter, RefreshNotice, SubTabs, useViewState, type GridColumn, type MenuItem } from "../../shell/kit";
import { AuthorityInspector, FolderInspector } from "./AuthorityDetails";
import { CitationMap } from "./CitationMap";
import { useAuthorities, useAuthorityPropositions, useAuthoritySearch, useCitationMap, useResearchFolders, type AuthorityRow, type FolderSummary } from "./data";
import {
  AskAboutCaseDialog,
  DeleteFolderDialog,
  FolderDialog,
  LinkAuthorityDialog,
  PropositionDialog,
  ResearchQuestionDialog,
  SaveToFolderDialog,
} from "./dialogs";
import { shortCitation, visibilityLabel } from "./labels";
import { authorityAccess } from "./permissions";
import { RelevanceBar } from "./pieces";
import { PropositionBoard } from "./PropositionBoard";

/** The search is sent this long after the last keystroke. */
export const searchDelayMs = 250;

type Tab = "search" | "folders" | "propositions" | "map";

type BrowserDialog =
  | { kind: "question" }
  | { kind: "newFolder" }
  | { kind: "rename"; folder: FolderSummary }
  | { kind: "deleteFolder"; folder: FolderSummary }
  | { kind: "addProposition" }
  | { kind: "save"; row: AuthorityRow }
  | { kind: "link"; row: AuthorityRow }
  | { kind: "ask"; row: AuthorityRow };

function copyCitations(rows: readonly AuthorityRow[]) {
  const text = rows.map((row) => `${row.title}, ${row.citation ?? ""}`).join("\n");
  // Called from the menu's own event, so the clipboard takes it as the user's copy.
  try {
    void navigator.clipboard?.writeText(text).catch(() => undefined);
  } catch {
    // A copy the web view refuses is simply not made.
  }
}

export function authorityTitle(row: { shortTitle: string | null; title: string }): string {
  return row.shortTitle ?? row.title;
}

export default function AuthorityBrowser({ ctx }: ListViewProps) {
  const access = authorityAccess(ctx);
  const [tab, setTab] = useState<Tab>("search");
  const [searchText, setSearchText] = useState("");
  const [query, setQuery] = useState("");
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [folderSelection, setFolderSelection] = useState<string[]>([]);
  const [dialog, setDialog] = useState<BrowserDialog | null>(null);

  useEffect(() => {
    const trimmed = searchText.trim();
    if (trimmed === "") {
      setQuery("");
      return;
    }
    const timer = setTimeout(() => setQuery(trimmed), searchDelayMs);
    return () => clearTimeout(timer);
  }, [searchText]);

  const authorities = useAuthorities(ctx.matterId);
  const search = useAuthoritySearch(ctx.matterId, query);
  const folders = useResearchFolders(ctx.matterId);
  const foldersReading = useViewState(folders);
  const propositions = useAuthorityPropositions(ctx.matterId);
  const map = useCitationMap(ctx.matterId);

  const searching = query !== "";
  const listReading = useViewState(searching ? search : authorities);
  const rows: AuthorityRow[] = searching ? (search.data?.items ?? []) : (authorities.data?.items ?? []);
  const folderRows = (folders.data?.items ?? []).filter((folder) => matchesFilter(filter, folder.name, folder.createdBy, visibilityLabel(folder.visibility)));
  const counts: Record<Tab, number> = {
    search: searching ? (search.data?.total ?? rows.length) : (authorities.data?.total ?? rows.length),
    folders: folders.data?.total ?? 0,
    propositions: propositions.data?.total ?? 0,
    map: map.data?.nodes.length ?? 0,
  };
  const nouns: Record<Tab, string> = { search: searching ? "results" : "authorities", folders: "folders", propositions: "propositions", map: "cases" };
  const selectedCount = tab === "folders" ? folderSelection.length : selection.length;
  const status = selectedCount > 0 ? `${formatNumber(selectedCount)} selected` : `${formatNumber(counts[tab])} ${nouns[tab]}`;
  useEffect(() => ctx.setStatus(status), [ctx, status]);

  const changeTab = (next: string) => {
    setTab(next as Tab);
    setFilter("");
    setSelection([]);
    setFolderSelection([]);
  };

  const researchMenu = (chosen: AuthorityRow[]): MenuItem[] => {
    const one = chosen.length === 1 ? chosen[0] : null;
    const items: MenuItem[] = [];
    if (access.folders) items.push({ label: "Save to Folder…", disabled: !one, onSelect: () => one && setDialog({ kind: "save", row: one }) });
    if (access.propositions) items.push({ label: "Link to Proposition…", disabled: !one, onSelect: () => one && setDialog({ kind: "link", row: one }) });
    if (access.ai) items.push({ label: "Ask AI About This", disabled: !one, onSelect: () => one && setDialog({ kind: "ask", row: one }) });
    if (items.length > 0) items.push("sep");
    items.push({ label: chosen.length > 1 ? `Copy ${chosen.length} Citations` : "Copy Citation", disabled: chosen.length === 0, onSelect: () => copyCitations(chosen) });
    return items;
  };

  const folderMenu = (chosen: FolderSummary[]): MenuItem[] => {
    if (!access.folders || chosen.length !== 1) return [];
    const folder = chosen[0];
    return [
      { label: "Rename…", onSelect: () => setDialog({ kind: "rename", folder }) },
      { label: "Delete Folder…", danger: true, onSelect: () => setDialog({ kind: "deleteFolder", folder }) },
    ];
  };

  const researchColumns: GridColumn<AuthorityRow>[] = [
    { key: "case", label: "Case", width: "minmax(180px,1fr)", render: (row) => <i className="ellipsis">{row.title}</i>, sort: (row) => row.title },
    { key: "court", label: "Court", width: "128px", render: (row) => <span title={row.court ?? undefined}>{row.court ?? "—"}</span>, sort: (row) => row.court },
    { key: "decided", label: "Decided", width: "106px", align: "right", render: (row) => formatDate(row.decidedAt), sort: (row) => row.decidedAt },
    {
      key: "citation",
      label: "Citation",
      width: "150px",
      className: "mono",
      render: (row) => <span title={row.fullCitation}>{shortCitation(row.citation)}</span>,
      sort: (row) => row.citation,
    },
    { key: "state", label: "State", width: "48px", className: "muted", render: (row) => row.state ?? "—", sort: (row) => row.state },
    { key: "relevance", label: "Relevance", width: "92px", render: (row) => <RelevanceBar relevance={row.relevance} />, sort: (row) => row.relevance ?? null },
    { key: "source", label: "Source", width: "124px", render: () => <span className="muted">CourtListener</span> },
  ];

  const folderColumns: GridColumn<FolderSummary>[] = [
    {
      key: "folder",
      label: "Folder",
      width: "minmax(200px,1fr)",
      render: (folder) => (
        <span className="authority-cell">
          <Folder className="i" aria-hidden />
          <span className="ellipsis">{folder.name}</span>
        </span>
      ),
      sort: (folder) => folder.name,
    },
    { key: "items", label: "Items", width: "72px", align: "right", render: (folder) => formatNumber(folder.itemCount), sort: (folder) => folder.itemCount },
    { key: "visibility", label: "Visible to", width: "140px", render: (folder) => visibilityLabel(folder.visibility), sort: (folder) => visibilityLabel(folder.visibility) },
    { key: "madeBy", label: "Made by", width: "140px", render: (folder) => folder.createdBy ?? "—", sort: (folder) => folder.createdBy },
    { key: "updated", label: "Updated", width: "110px", align: "right", render: (folder) => formatDate(folder.updatedAt), sort: (folder) => folder.updatedAt },
  ];

  const openAuthority = (row: AuthorityRow) => ctx.openItem("authority", row.id, authorityTitle(row));
  const selectOne = (id: string | null) => setSelection(id === null ? [] : [id]);

  const singleRow = selection.length === 1 ? (rows.find((row) => row.id === selection[0]) ?? null) : null;
  const singleFolder = folderSelection.length === 1 ? ((folders.data?.items ?? []).find((folder) => folder.id === folderSelection[0]) ?? null) : null;

  let inspector = <EmptyInspector />;
  if (ctx.inspector) {
    if (tab === "folders" && singleFolder) {
      inspector = (
        <FolderInspector
          ctx={ctx}
          folder={singleFolder}
          onRename={() => setDialog({ kind: "rename", folder: singleFolder })}
          onDelete={() => setDialog({ kind: "deleteFolder", folder: singleFolder })}
        />
      );
    } else if (tab !== "folders" && selection.length === 1) {
      inspector = <AuthorityInspector ctx={ctx} id={selection[0]} hit={searching && tab === "search" ? singleRow : null} />;
    } else if (tab === "propositions" || tab === "map") {
      // The board and the map keep their width when a press selects: a double
      // click's second press must land where the first did.
      inspector = (
        <Inspector>
          <div className="empty">No selection</div>
        </Inspector>
      );
    }
  }

  let body;
  if (tab === "folders") {
    body = (
      <DataGrid<FolderSummary>
        rows={folderRows}
        getId={(folder) => folder.id}
        columns={folderColumns}
        selection={folderSelection}
        onSelection={setFolderSelection}
        defaultSort={{ key: "updated", dir: -1 }}
        label="Research folders"
        minWidth={640}
        {...gridReading(foldersReading.state, filter.trim() !== "" ? "No matches" : "No folders yet", foldersReading.retry)}
        onOpen={(folder) => ctx.openItem("folder", folder.id, folder.name)}
        onOpenWindow={(folder) => ctx.openWindow("folder", folder.id, folder.name)}
        onQuickLook={(folder) => ctx.quickLook("folder", folder.id, folder.name)}
        menu={folderMenu}
      />
    );
  } else if (tab === "propositions") {
    body = <PropositionBoard ctx={ctx} filter={filter} selected={selection[0] ?? null} onSelect={selectOne} editable={access.propositions} />;
  } else if (tab === "map") {
    body = <CitationMap ctx={ctx} filter={filter} selected={selection[0] ?? null} onSelect={selectOne} />;
  } else {
    body = (
      <DataGrid<AuthorityRow>
        // The default sort is taken at first display: a new grid for each way of listing.
        key={searching ? "hits" : "list"}
        rows={rows}
        getId={(row) => row.id}
        columns={researchColumns}
        selection={selection}
        onSelection={setSelection}
        defaultSort={searching ? { key: "relevance", dir: -1 } : { key: "decided", dir: -1 }}
        label="Authority"
        minWidth={900}
        {...gridReading(listReading.state, searching ? "No matches" : "No authority yet", listReading.retry)}
        onOpen={openAuthority}
        onOpenWindow={(row) => ctx.openWindow("authority", row.id, row.title)}
        onQuickLook={(row) => ctx.quickLook("authority", row.id, row.title)}
        menu={researchMenu}
      />
    );
  }

  const close = () => setDialog(null);
  return (
    <div className="main authority-area">
      <AreaToolbar
        title="Authority"
        count={counts[tab]}
        filter={tab === "search" ? undefined : filter}
        onFilter={tab === "search" ? undefined : setFilter}
        inspector={ctx.inspector}
        onToggleInspector={ctx.toggleInspector}
      >
        {tab === "search" ? (
          <>
            <label className="field authority-search">
              <Search className="i" aria-hidden />
              <input
                type="text"
                placeholder="Search case names, citations, text"
                aria-label="Search authority"
                spellCheck={false}
                value={searchText}
                onChange={(event) => setSearchText(event.target.value)}
              />
              {searchText !== "" ? (
                <button type="button" className="icon-btn authority-clear" aria-label="Clear search" onClick={() => setSearchText("")}>
                  <X className="i" aria-hidden />
                </button>
              ) : null}
            </label>
            {access.ai ? (
              <button type="button" className="btn secondary" onClick={() => setDialog({ kind: "question" })}>
                <Sparkles className="i" aria-hidden />
                Ask a research question
              </button>
            ) : null}
          </>
        ) : null}
        {tab === "folders" && access.folders ? (
          <button type="button" className="btn" onClick={() => setDialog({ kind: "newFolder" })}>
            <Plus className="i" aria-hidden />
            New folder
          </button>
        ) : null}
        {tab === "propositions" && access.propositions ? (
          <button type="button" className="btn" onClick={() => setDialog({ kind: "addProposition" })}>
            <Plus className="i" aria-hidden />
            Add proposition
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={listReading.state} onRetry={listReading.retry} />
      <SubTabs
        tabs={[
          { key: "search", label: "Research" },
          { key: "folders", label: "Folders", count: counts.folders },
          { key: "propositions", label: "Propositions", count: counts.propositions },
          { key: "map", label: "Citation map" },
        ]}
        active={tab}
        onChange={changeTab}
      />
      <div className="split">
        <div className="authority-column">{body}</div>
        {inspector}
      </div>
      {dialog?.kind === "question" ? <ResearchQuestionDialog ctx={ctx} onClose={close} /> : null}
      {dialog?.kind === "newFolder" ? <FolderDialog ctx={ctx} onClose={close} /> : null}
      {dialog?.kind === "rename" ? <FolderDialog ctx={ctx} folder={dialog.folder} onClose={close} /> : null}
      {dialog?.kind === "deleteFolder" ? <DeleteFolderDialog ctx={ctx} folder={dialog.folder} onClose={close} onDeleted={() => setFolderSelection([])} /> : null}
      {dialog?.kind === "addProposition" ? <PropositionDialog ctx={ctx} onClose={close} /> : null}
      {dialog?.kind === "save" ? <SaveToFolderDialog ctx={ctx} decision={dialog.row} onClose={close} /> : null}
      {dialog?.kind === "link" ? <LinkAuthorityDialog ctx={ctx} authority={dialog.row} onClose={close} /> : null}
      {dialog?.kind === "ask" ? <AskAboutCaseDialog ctx={ctx} decision={dialog.row} onClose={close} /> : null}
    </div>
  );
}
