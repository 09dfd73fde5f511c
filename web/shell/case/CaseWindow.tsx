// The case window: one matter in a frame of title bar, read-only banner,
// sidebar, tabs, the Ask AI panel and a status line, with the overlays above.
// It hands each view an `AreaContext` and turns the menu's commands into
// actions (the table in caseCommands.ts). The views come from the area table; parts built elsewhere (the
// panel, the sheets, the status buttons, drops, the read-in) plug in through
// the window parts and leave their place empty while absent.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ChevronLeft, ChevronRight, FileQuestionMark, Lock, Sparkles, X } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import {
  backendMode,
  closeWindow,
  dragRegionAttribute,
  errorMessage,
  isMac,
  openCase,
  openItem as openItemWindow,
  runMenuCommand,
  setBackendMode,
  setBadgeCount,
  setWindowTitle,
  showCases,
  useMenuCommand,
} from "../../bridge";
import { signOutOfService } from "../signOut";
import type { MatterDetail, MatterSummary } from "../../model/matters";
import { AreaPlaceholder } from "../chrome/AreaPlaceholder";
import { CaseSwitcher } from "../chrome/CaseSwitcher";
import { GlobalSearch } from "../chrome/GlobalSearch";
import { Notices } from "../kit/Notices";
import { countTitle } from "../chrome/numbers";
import { QuickLook, type QuickLookTarget } from "../chrome/QuickLook";
import { Sidebar } from "../chrome/Sidebar";
import { TitleBar } from "../chrome/TitleBar";
import { formatAgo } from "../format";
import { IdleLock } from "../idle/IdleLock";
import { roleLabels } from "../labels";
import { areaAllowed, navigationArea } from "../navigation";
import { countsQuery, evidenceListQuery, matterQuery, matterRefetchMs, mattersQuery, meQuery } from "../queries";
import { readAgainFailedForNetwork, useConnection } from "../queryClient";
import { askToDiscardTypedText } from "../closeGuard";
import { showToast } from "../toasts";
import { useWindowParts } from "../areas/parts";
import { areaEntry, itemComponent, type AreaContext, type AssistantFocus } from "../areas/registry";
import type { ReadInDocument } from "../areas/parts";
import { caseMenuCommands } from "./caseCommands";
import { assistantFocus, caseFailure, caseFlags, caseWindowTitle, failureEndsCase, readOnlyBanner } from "./caseModel";
import { readInAllowed, readInRequest } from "./stores";
import { activeTab, areaTab, closeTab, cycleTab, initialTabs, itemTab, openTab, type Tab, type TabsState } from "./tabs";
import { useFetchedAt, useTickingWords } from "./useNow";

export const openingText = "Opening…";
const syncedTickMs = 5_000;
const windowFailedSentence = "That window didn’t open.";

export function CaseWindow({ matterId }: { matterId: string }) {
  const matter = useQuery({ ...matterQuery(matterId), refetchInterval: matterRefetchMs });
  const connection = useConnection();

  if (matter.data === undefined && !matter.isError) {
    return (
      <CaseShell title="">
        <div className="empty chrome-fill" data-testid="case-opening">
          {openingText}
        </div>
      </CaseShell>
    );
  }
  if (matter.isError && (matter.data === undefined || failureEndsCase(matter.error))) {
    return <CaseFailure failure={matter.error} />;
  }
  // Offline as soon as any request of the program fails for the network, not
  // only once the matter's own refetch did; back on the next success. The
  // time of the last read is not read here: the status bar's Synced line
  // follows it alone, so a background read that brings the same matter does
  // not draw the whole frame again.
  const offline = connection === "offline" || matter.isError;
  return <CaseFrame matterId={matterId} matter={matter.data as MatterDetail} offline={offline} />;
}

/** The frame of a window that shows no case yet (opening, or unable to). */
function CaseShell({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="window" data-testid="case-window">
      <header className={isMac ? "titlebar mac" : "titlebar"} {...{ [dragRegionAttribute]: "" }}>
        <div className="title">{title}</div>
      </header>
      <div className="win-body">{children}</div>
      <Notices />
    </div>
  );
}

function CaseFailure({ failure }: { failure: unknown }) {
  const { title, detail } = caseFailure(failure);
  const backToCases = async () => {
    await showCases().catch(() => {});
    await closeWindow().catch(() => {});
  };
  return (
    <CaseShell title="Quorva Jyx">
      <div className="empty chrome-fill" role="alert" data-testid="case-failure">
        <Lock className="i" aria-hidden />
        <div className="t">{title}</div>
        {detail ? <p className="selectable">{detail}</p> : null}
        <button type="button" className="btn" onClick={() => void backToCases()}>
          Cases
        </button>
      </div>
    </CaseShell>
  );
}

type ReadInState = { document: ReadInDocument | null } | null;

interface CaseFrameProps {
  matterId: string;
  matter: MatterDetail;
  offline: boolean;
}

function CaseFrame({ matterId, matter, offline }: CaseFrameProps) {
  const queryClient = useQueryClient();
  const { caseWindow: parts } = useWindowParts();
  const me = useQuery(meQuery);
  const matters = useQuery(mattersQuery);
  const evidence = useQuery(evidenceListQuery(matterId));
  const counts = useQuery(countsQuery(matterId));

  const [tabs, setTabs] = useState<TabsState>(initialTabs);
  const [sidebarOpen, setSidebarOpen] = useState(true);
  const [inspector, setInspector] = useState(true);
  const [searchOpen, setSearchOpen] = useState(false);
  const [switcherOpen, setSwitcherOpen] = useState(false);
  const [quick, setQuick] = useState<QuickLookTarget | null>(null);
  const [statuses, setStatuses] = useState<Readonly<Record<string, string>>>({});
  const [aiOpen, setAiOpen] = useState(false);
  const [pendingQuestion, setPendingQuestion] = useState<string | null>(null);
  const [explicitFocus, setExplicitFocus] = useState<AssistantFocus | null>(null);
  const [dropped, setDropped] = useState<string[] | null>(null);
  const [sheet, setSheet] = useState<"reports" | "export" | null>(null);
  const [readIn, setReadIn] = useState<ReadInState>(null);

  const flags = useMemo(() => caseFlags(matter), [matter]);
  const active = activeTab(tabs);
  // A tab shown again reads what failed for the network while it was away.
  useEffect(() => {
    void readAgainFailedForNetwork(queryClient);
  }, [tabs.active, queryClient]);
  const latest = useRef({ flags });
  latest.current = { flags };

  const openAreaTab = useCallback((area: string) => {
    const row = navigationArea(area);
    if (!row || !areaAllowed(row, latest.current.flags.can)) return;
    setTabs((state) => openTab(state, areaTab(area)));
  }, []);
  const openItemTab = useCallback((kind: string, id: string, title: string) => {
    setTabs((state) => openTab(state, itemTab(kind, id, title)));
  }, []);
  const openWindow = useCallback(
    (kind: string, id: string, title: string) => {
      openItemWindow(matterId, kind, id, title).catch((failure) => showToast(errorMessage(failure, windowFailedSentence), { tone: "error" }));
    },
    [matterId],
  );
  const closeAiPanel = useCallback(() => {
    setAiOpen(false);
    setExplicitFocus(null);
  }, []);

  // One context per slot; all of them change when the inspector flag, the
  // capabilities or the read-only flag change, and only then.
  const contextFor = useMemo(() => {
    const made = new Map<string, AreaContext>();
    return (slot: string): AreaContext => {
      let ctx = made.get(slot);
      if (!ctx) {
        ctx = {
          matterId,
          openArea: openAreaTab,
          openItem: openItemTab,
          openWindow,
          quickLook: (kind, id, title) => setQuick({ kind, id, title }),
          inspector,
          toggleInspector: () => setInspector((shown) => !shown),
          setStatus: (text) => setStatuses((current) => (current[slot] === text ? current : { ...current, [slot]: text })),
          can: flags.can,
          readOnly: flags.readOnly,
          askAi: (question, focus) => {
            setExplicitFocus(focus ?? null);
            setPendingQuestion(question);
            setAiOpen(true);
          },
        };
        made.set(slot, ctx);
      }
      return ctx;
    };
  }, [matterId, inspector, flags.can, flags.readOnly, openAreaTab, openItemTab, openWindow]);

  // The title of the document and of the native window.
  const title = caseWindowTitle(matter.name, active);
  useEffect(() => {
    document.title = title;
    void setWindowTitle(title).catch(() => {});
  }, [title]);

  // The taskbar badge: suggestions waiting for review.
  const reviewBadge = flags.can("ai.query") ? matter.badges.review : 0;
  useEffect(() => void setBadgeCount(reviewBadge), [reviewBadge]);

  // The read-in: published for the evidence views, and their requests taken.
  useEffect(() => readInAllowed.set(flags.readInOk), [flags.readInOk]);
  useEffect(() => {
    const take = () => {
      const request = readInRequest.get();
      if (request === null) return;
      readInRequest.set(null);
      if (latest.current.flags.readInOk) setReadIn({ document: request === "choose" ? null : request });
    };
    take();
    return readInRequest.subscribe(take);
  }, []);

  const flushPendingSaves = parts.flushPendingSaves;
  const signOut = useCallback(async () => {
    // A sheet's typed text is not thrown away unasked.
    if (!(await askToDiscardTypedText())) return;
    // Pending saves go out while the session still holds.
    await flushPendingSaves?.().catch(() => {});
    if (backendMode() === "live") await signOutOfService();
    setBackendMode(null);
    await showCases().catch(() => {});
    await closeWindow().catch(() => {});
  }, [flushPendingSaves]);

  useMenuCommand((id) =>
    runMenuCommand(caseMenuCommands, id, {
      can: flags.can,
      readInOk: flags.readInOk,
      hasActiveTab: active !== null,
      openArea: openAreaTab,
      openSearch: () => setSearchOpen(true),
      showSheet: setSheet,
      openReadIn: () => setReadIn({ document: null }),
      openWindow,
      toggleAskAi: () => (aiOpen ? closeAiPanel() : setAiOpen(true)),
      closeActiveTab: () => setTabs((state) => closeTab(state, state.active ?? "")),
      signOut: () => void signOut(),
      toggleNavigator: () => setSidebarOpen((open) => !open),
      toggleInspector: () => setInspector((shown) => !shown),
      reload: () => void queryClient.invalidateQueries(),
      cycleTabs: (step) => setTabs((state) => cycleTab(state, step)),
    }),
  );

  const banner = readOnlyBanner(matter.standing);
  const activeArea = active?.kind === "area" ? active.area : null;
  const activeCount = active?.kind === "item" && active.itemKind === "count" && /^\d+$/.test(active.id) ? Number(active.id) : null;
  const countRows = counts.data?.items ?? [];
  const matterRows: readonly MatterSummary[] = matters.data ?? [];
  const evidenceRows = evidence.data?.items ?? [];
  const openAnotherCase = (other: { id: string; name: string }) =>
    void openCase(other).catch((failure) => showToast(errorMessage(failure, windowFailedSentence), { tone: "error" }));

  const {
    AskAiPanel,
    ReportsDialog,
    ExportCaseDialog,
    ReadInDialog,
    UploadStatusButton,
    RunningTimerBadge,
    FirmDriveStatusButton,
    FileDrop,
    AddEvidenceDialog,
    ActivityPing,
  } = parts;

  return (
    <div className="window" data-testid="case-window" data-matter-id={matterId}>
      <TitleBar
        caseName={matter.name}
        onSearch={() => setSearchOpen(true)}
        onSwitchCase={() => setSwitcherOpen(true)}
        actions={
          flags.can("assistant.panel") ? (
            <button
              type="button"
              className={aiOpen ? "btn secondary" : "btn"}
              aria-pressed={aiOpen}
              onClick={() => (aiOpen ? closeAiPanel() : setAiOpen(true))}
            >
              <Sparkles className="i" aria-hidden />
              Ask AI
            </button>
          ) : null
        }
      />
      {flags.readOnly && banner ? (
        <div className="banner chrome-banner" role="note" data-testid="read-only-banner">
          <Lock className="i" aria-hidden />
          {banner}
        </div>
      ) : null}
      <div className="win-body">
        <Sidebar
          matter={{ id: matterId, role: matter.role, badges: matter.badges }}
          counts={countRows}
          me={me.data ?? null}
          activeArea={activeArea}
          activeCount={activeCount}
          open={sidebarOpen}
          can={flags.can}
          onToggle={setSidebarOpen}
          onOpen={openAreaTab}
          onOpenCount={(number, countName) => openItemTab("count", String(number), countTitle(number, countName))}
          onSignOut={() => void signOut()}
        />
        <main className="main">
          <TabStrip
            tabs={tabs}
            onActivate={(key) => setTabs((state) => ({ ...state, active: key }))}
            onClose={(key) => setTabs((state) => closeTab(state, key))}
            onOpenWindow={(tab) => openWindow(tab.itemKind, tab.id, tab.title)}
          />
          {tabs.tabs.length === 0 ? <div className="empty chrome-fill">No tabs open</div> : null}
          {tabs.tabs.map((tab) => (
            <div
              key={tab.key}
              className="tab-body"
              role="tabpanel"
              aria-label={tab.title}
              hidden={tab.key !== tabs.active}
              data-tab-key={tab.key}
            >
              <TabView tab={tab} ctx={contextFor(tab.key)} />
            </div>
          ))}
        </main>
        {aiOpen ? (
          AskAiPanel ? (
            <AskAiPanel
              ctx={contextFor("ai")}
              focus={assistantFocus(explicitFocus, active)}
              pendingQuestion={pendingQuestion}
              onPendingUsed={() => setPendingQuestion(null)}
              onClose={closeAiPanel}
            />
          ) : (
            <aside className="ai-panel" aria-label="Ask AI">
              <div className="ai-head">
                <span className="chrome-grow">Ask AI</span>
                <button type="button" className="icon-btn" aria-label="Close" onClick={closeAiPanel}>
                  <X className="i" aria-hidden />
                </button>
              </div>
              <AreaPlaceholder title="Ask AI" icon={Sparkles} phase={3} />
            </aside>
          )
        ) : null}
      </div>
      <footer className="statusbar" data-testid="statusbar">
        <span className="chrome-status">
          <span className={offline ? "dot red" : "dot"} aria-hidden />
          {offline ? "Offline" : "Connected"}
        </span>
        <SyncedAgo matterId={matterId} />
        {UploadStatusButton ? <UploadStatusButton /> : null}
        {RunningTimerBadge ? <RunningTimerBadge matterId={matterId} /> : null}
        <span className="spacer" />
        {FirmDriveStatusButton ? <FirmDriveStatusButton matterId={matterId} /> : null}
        {active && statuses[active.key] ? <span data-testid="tab-status">{statuses[active.key]}</span> : null}
        <span>{roleLabels[matter.role] ?? matter.role}</span>
      </footer>

      {searchOpen ? (
        <GlobalSearch
          evidence={evidenceRows}
          matters={matterRows}
          currentMatterId={matterId}
          can={flags.can}
          onClose={() => setSearchOpen(false)}
          onGo={(area) => openAreaTab(area.id)}
          onEvidence={(row) => openItemTab("evidence", row.id, row.code)}
          onCase={openAnotherCase}
        />
      ) : null}
      {switcherOpen ? (
        <CaseSwitcher
          matters={matterRows}
          currentMatterId={matterId}
          onClose={() => setSwitcherOpen(false)}
          onCase={openAnotherCase}
          onAll={() => void showCases().catch(() => {})}
        />
      ) : null}
      {quick ? <QuickLook target={quick} ctx={contextFor("quicklook")} onClose={() => setQuick(null)} /> : null}
      {FileDrop ? <FileDrop enabled={flags.canUpload} onDrop={(paths) => setDropped(paths)} /> : null}
      {dropped && AddEvidenceDialog ? <AddEvidenceDialog matterId={matterId} paths={dropped} onClose={() => setDropped(null)} /> : null}
      {sheet === "reports" && ReportsDialog ? <ReportsDialog ctx={contextFor("sheet")} onClose={() => setSheet(null)} /> : null}
      {sheet === "export" && ExportCaseDialog ? <ExportCaseDialog ctx={contextFor("sheet")} onClose={() => setSheet(null)} /> : null}
      {readIn && ReadInDialog ? (
        <ReadInDialog
          ctx={contextFor("sheet")}
          document={readIn.document}
          evidence={evidenceRows}
          canUpload={flags.canUpload}
          onClose={() => setReadIn(null)}
        />
      ) : null}
      {ActivityPing ? <ActivityPing matterId={matterId} title={active?.title ?? null} /> : null}
      <Notices />
      <IdleLock />
    </div>
  );
}

const syncedWords = (at: number, now: number) => formatAgo(at, Math.max(now, at));

function SyncedAgo({ matterId }: { matterId: string }) {
  const client = useQueryClient();
  const at = useFetchedAt(matterQuery(matterId).queryKey);
  // The background read of the matter falls due on the same second as a
  // tick: while it is on its way the tick waits for its answer, and the
  // window draws once instead of twice.
  const reading = useCallback(() => client.getQueryState(matterQuery(matterId).queryKey)?.fetchStatus === "fetching", [client, matterId]);
  const words = useTickingWords<HTMLSpanElement>(syncedWords, at, syncedTickMs, reading);
  return (
    <span data-testid="synced">
      Synced <span ref={words} />
    </span>
  );
}

function TabStrip({
  tabs,
  onActivate,
  onClose,
  onOpenWindow,
}: {
  tabs: TabsState;
  onActivate: (key: string) => void;
  onClose: (key: string) => void;
  onOpenWindow: (tab: Extract<Tab, { kind: "item" }>) => void;
}) {
  const strip = useRef<HTMLDivElement>(null);
  const overflow = useStripOverflow(strip, tabs.tabs.length);
  // The active tab is always brought into view, however many tabs are open
  // (clear of the scroll buttons, which lie over the strip's ends).
  useEffect(() => {
    strip.current?.querySelector<HTMLElement>(".tab.on")?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }, [tabs.active, tabs.tabs.length]);
  const scrollBy = (direction: 1 | -1) => strip.current?.scrollBy({ left: direction * strip.current.clientWidth * 0.8, behavior: "smooth" });
  return (
    <div className="tabstrip-frame">
      {overflow.before ? (
        <button type="button" className="icon-btn tabstrip-scroll before" aria-label="Scroll tabs left" title="Scroll tabs left" onClick={() => scrollBy(-1)}>
          <ChevronLeft className="i" aria-hidden />
        </button>
      ) : null}
      <div
        ref={strip}
        className="tabstrip"
        role="tablist"
        aria-label="Tabs"
        onWheel={(event) => {
          // A mouse wheel turns the strip sideways; a sideways scroll goes through as it is.
          if (event.deltaY !== 0 && event.deltaX === 0 && strip.current) strip.current.scrollLeft += event.deltaY;
        }}
      >
        {tabs.tabs.map((tab) => {
          const on = tab.key === tabs.active;
          return (
            <div
              key={tab.key}
              role="tab"
              tabIndex={on ? 0 : -1}
              aria-selected={on}
              className={on ? "tab on" : "tab"}
              title={tab.title}
              data-tab-key={tab.key}
              onMouseDown={(event) => {
                if (event.button === 1) {
                  // The middle button closes; no autoscroll either.
                  event.preventDefault();
                  onClose(tab.key);
                } else onActivate(tab.key);
              }}
              onKeyDown={(event) => {
                if (event.key === "Enter" || event.key === " ") onActivate(tab.key);
              }}
              onDoubleClick={() => {
                if (tab.kind === "item") onOpenWindow(tab);
              }}
            >
              <span className="label">{tab.title}</span>
              <button
                type="button"
                className="close"
                aria-label={`Close ${tab.title}`}
                onMouseDown={(event) => {
                  event.stopPropagation();
                  if (event.button === 0) onClose(tab.key);
                }}
                onClick={() => onClose(tab.key)}
              >
                <X width={13} height={13} aria-hidden />
              </button>
            </div>
          );
        })}
      </div>
      {overflow.after ? (
        <button type="button" className="icon-btn tabstrip-scroll after" aria-label="Scroll tabs right" title="Scroll tabs right" onClick={() => scrollBy(1)}>
          <ChevronRight className="i" aria-hidden />
        </button>
      ) : null}
    </div>
  );
}

/** Whether tabs are hidden before or after the strip's visible part; follows scrolling and resizing. */
function useStripOverflow(strip: RefObject<HTMLDivElement | null>, count: number): { before: boolean; after: boolean } {
  const [overflow, setOverflow] = useState({ before: false, after: false });
  useEffect(() => {
    const element = strip.current;
    if (!element) return;
    const update = () => {
      const before = element.scrollLeft > 1;
      const after = element.scrollLeft + element.clientWidth < element.scrollWidth - 1;
      setOverflow((current) => (current.before === before && current.after === after ? current : { before, after }));
    };
    update();
    element.addEventListener("scroll", update, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(update);
    observer?.observe(element);
    return () => {
      element.removeEventListener("scroll", update);
      observer?.disconnect();
    };
  }, [strip, count]);
  return overflow;
}

function TabView({ tab, ctx }: { tab: Tab; ctx: AreaContext }) {
  const { areas } = useWindowParts();
  if (tab.kind === "item") {
    const View = itemComponent(areas, tab.itemKind);
    return View ? <View ctx={ctx} id={tab.id} mode="tab" /> : <AreaPlaceholder title={tab.title} icon={FileQuestionMark} phase={2} />;
  }
  const List = areaEntry(areas, tab.area)?.List;
  if (List) return <List ctx={ctx} />;
  const row = navigationArea(tab.area);
  return <AreaPlaceholder title={row?.label ?? tab.title} icon={row?.icon ?? FileQuestionMark} phase={row?.phase ?? 2} />;
}
