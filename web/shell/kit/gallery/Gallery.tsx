// The kit gallery: every part of the kit on one page with sample data,
// including a grid of 20,000 rows, for screenshots of both themes and for
// timing the grid in the real web view. Test builds show it for the address
// "?view=kitgallery"; "theme=light|dark" picks a theme and "open=sheet|
// confirm|menu" opens an overlay at once, so a screenshot needs no clicks.
// The grid's mount is measured as "kitgallery-grid-mount" (performance
// entries) for the benchmark: the grid mounts in a commit of its own, once
// the rest of the page has been drawn, and the measure wraps the grid alone,
// not the filtering of its owner.

import { Copy, FileText, Flag, Inbox, Link2, Monitor, Moon, Plus, Search, Sun, Trash2, UserRound } from "lucide-react";
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useMenuCommand } from "../../../bridge";
import { useStore } from "../../store";
import { applyTheme, type Theme } from "../../theme";
import { AreaToolbar, SubTabs } from "../AreaToolbar";
import { ContextMenu } from "../ContextMenu";
import { DataGrid } from "../DataGrid";
import { Notices } from "../Notices";
import { Checkbox, DateInput, FormField, FormGrid, SelectInput, TextArea, TextInput } from "../fields";
import type { GridColumn } from "../gridModel";
import { EmptyInspector, Inspector, InspectorHead, InspectorSection, KeyValueList, LinkRow, Prose } from "../Inspector";
import { useFilteredRows } from "../matchesFilter";
import type { MenuItem } from "../menuModel";
import { ConfirmSheet, SheetDialog } from "../SheetDialog";
import { performOnce, performUndoable, redoLast, redoStack, undoLast, undoStack } from "../undo";
import { sampleDocs, type SampleDoc } from "./sampleData";
import { formatNumber } from "../../format";

export const KIT_GALLERY_ROWS = 20_000;

const columns: GridColumn<SampleDoc>[] = [
  { key: "code", label: "Code", width: "96px", className: "mono", render: (doc) => doc.code, sort: (doc) => doc.code },
  { key: "title", label: "Title", width: "minmax(220px,1fr)", render: (doc) => doc.title, sort: (doc) => doc.title },
  { key: "type", label: "Type", width: "110px", render: (doc) => doc.type, sort: (doc) => doc.type },
  { key: "date", label: "Date", width: "110px", className: "num", render: (doc) => doc.date ?? "—", sort: (doc) => doc.date },
  { key: "pages", label: "Pages", width: "70px", align: "right", render: (doc) => doc.pages ?? "—", sort: (doc) => doc.pages },
  {
    key: "status",
    label: "Status",
    width: "130px",
    render: (doc) => <span className={`pill ${doc.status.tone}`}>{doc.status.label}</span>,
    sort: (doc) => doc.status.label,
  },
  { key: "custodian", label: "Custodian", width: "140px", render: (doc) => doc.custodian, sort: (doc) => doc.custodian },
];

/** A change that takes a moment, like a request to the web service. */
function later<T>(value: T, ms = 400): Promise<T> {
  return new Promise((resolve) => setTimeout(() => resolve(value), ms));
}

function refused(message: string): Promise<never> {
  return new Promise((_, reject) => setTimeout(() => reject({ status: 409, code: "conflict", message }), 300));
}

function Card({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="panel">
      <div className="ph">{title}</div>
      <div className="pr" style={{ display: "flex", flexWrap: "wrap", alignItems: "center", gap: 8 }}>
        {children}
      </div>
    </section>
  );
}

interface WitnessDraft {
  name: string;
  role: string;
  deposed: string;
  notes: string;
  subpoena: boolean;
}

const emptyWitness: WitnessDraft = { name: "", role: "fact", deposed: "", notes: "", subpoena: false };

function WitnessSheet({ failNext, onDone }: { failNext: boolean; onDone: () => void }) {
  const [draft, setDraft] = useState(emptyWitness);
  const [busy, setBusy] = useState(false);
  const change =
    <K extends keyof WitnessDraft>(key: K) =>
    (value: WitnessDraft[K]) =>
      setDraft((current) => ({ ...current, [key]: value }));
  const save = async () => {
    setBusy(true);
    const name = draft.name.trim();
    const ok = await performUndoable({
      label: `Added ${name}`,
      run: () => (failNext ? refused("Someone else changed this witness list. The current version is now shown.") : later(true)),
      undo: () => later(true),
    });
    setBusy(false);
    if (ok) onDone();
  };
  return (
    <SheetDialog
      title="Add Witness"
      submitLabel="Add Witness"
      busy={busy}
      canSubmit={draft.name.trim() !== ""}
      onCancel={onDone}
      onSubmit={() => void save()}
    >
      <FormGrid>
        <FormField label="Name">
          <TextInput value={draft.name} onChange={change("name")} placeholder="Full name" />
        </FormField>
        <FormField label="Role" hint="Expert witnesses need a report before deposition.">
          <SelectInput
            value={draft.role}
            onChange={change("role")}
            options={[
              { value: "fact", label: "Fact witness" },
              { value: "expert", label: "Expert witness" },
              { value: "party", label: "Party" },
            ]}
          />
        </FormField>
        <FormField label="Deposed on">
          <DateInput value={draft.deposed} onChange={change("deposed")} />
        </FormField>
        <FormField label="Bar number">
          <TextInput value="" onChange={() => {}} mono placeholder="—" />
        </FormField>
        <FormField label="Notes" wide>
          <TextArea value={draft.notes} onChange={change("notes")} placeholder="What they know" />
        </FormField>
        <FormField label="Service" wide>
          <Checkbox checked={draft.subpoena} onChange={change("subpoena")} label="Subpoena served" />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

/**
 * Measures the mount of what it holds: from its first render, just before
 * its children's, until the work the mount sets off at once (the grid fits
 * its columns, measures its viewport and draws again) is done, which is the
 * script work before the grid can be painted. The measure's detail holds
 * how many grid rows were drawn by then, for the benchmark's static page to
 * draw as many. "<name>-frame" runs on to the end of the first frame that
 * shows it (laid out and painted), a task after that frame's callbacks.
 */
function TimedMount({ name, children }: { name: string; children: ReactNode }) {
  const start = useRef(performance.now());
  useLayoutEffect(() => {
    queueMicrotask(() => {
      const end = performance.now();
      const rows = document.querySelectorAll("[data-view=kitgallery] .grid-body > [role=row]").length;
      performance.measure(name, { start: start.current, end, detail: { rows } });
    });
    const frame = requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => performance.measure(`${name}-frame`, { start: start.current, end: performance.now() });
      channel.port2.postMessage(null);
    });
    return () => cancelAnimationFrame(frame);
  }, [name]);
  return children;
}

const sampleFilterFields = (doc: SampleDoc) => [doc.code, doc.title, doc.type, doc.custodian, doc.status.label];

function GridSection({ docs, onStatus }: { docs: SampleDoc[]; onStatus: (text: string) => void }) {
  const [removed, setRemoved] = useState<ReadonlySet<string>>(() => new Set());
  const [filter, setFilter] = useState("");
  const [tab, setTab] = useState("all");
  const [selection, setSelection] = useState<string[]>([]);
  const [inspector, setInspector] = useState(true);
  const [confirm, setConfirm] = useState<SampleDoc[] | null>(null);
  // The grid mounts once the rest of the page has been drawn, so that its
  // timed mount is the grid's own work and not the first layout of the
  // toolbar and tabs around it.
  const [gridShown, setGridShown] = useState(false);
  useEffect(() => {
    let frame = requestAnimationFrame(() => (frame = requestAnimationFrame(() => setGridShown(true))));
    return () => cancelAnimationFrame(frame);
  }, []);

  const present = useMemo(() => docs.filter((doc) => !removed.has(doc.id)), [docs, removed]);
  const counts = useMemo(
    () => ({ flagged: present.filter((doc) => doc.flagged).length, privileged: present.filter((doc) => doc.privileged).length }),
    [present],
  );
  const inTab = useMemo(() => present.filter((doc) => tab === "all" || (tab === "flagged" && doc.flagged) || (tab === "privileged" && doc.privileged)), [present, tab]);
  const rows = useFilteredRows(inTab, filter, sampleFilterFields);
  const single = selection.length === 1 ? present.find((doc) => doc.id === selection[0]) : undefined;

  const remove = (chosen: SampleDoc[]) => {
    const ids = chosen.map((doc) => doc.id);
    const label = chosen.length === 1 ? `Deleted ${chosen[0].code}` : `Deleted ${chosen.length} items`;
    return performUndoable({
      label,
      run: async () => {
        await later(true, 200);
        setRemoved((current) => new Set([...current, ...ids]));
      },
      undo: async () => {
        await later(true, 200);
        setRemoved((current) => new Set([...current].filter((id) => !ids.includes(id))));
      },
    });
  };

  const menu = (chosen: SampleDoc[]): MenuItem[] => [
    { label: "Copy Code", shortcut: "Ctrl+C", disabled: chosen.length !== 1, onSelect: () => onStatus(`Copied ${chosen[0]?.code}`) },
    {
      label: chosen.length > 1 ? `Flag ${chosen.length} Items` : "Flag",
      onSelect: () => void performOnce(`Flagged ${chosen.length} item${chosen.length === 1 ? "" : "s"}`, () => later(true)),
    },
    "sep",
    { label: "Delete…", danger: true, onSelect: () => setConfirm(chosen) },
  ];

  return (
    <div className="main" style={{ minWidth: 0 }}>
      <AreaToolbar
        title="Evidence"
        count={rows.length}
        filter={filter}
        onFilter={setFilter}
        inspector={inspector}
        onToggleInspector={() => setInspector((shown) => !shown)}
      >
        <button type="button" className="btn">
          <Plus className="i" aria-hidden />
          Add Evidence…
        </button>
      </AreaToolbar>
      <SubTabs
        tabs={[
          { key: "all", label: "All", count: present.length },
          { key: "flagged", label: "Flagged", count: counts.flagged },
          { key: "privileged", label: "Privileged", count: counts.privileged },
          { key: "drafts", label: "Drafts", count: 0 },
        ]}
        active={tab}
        onChange={setTab}
      />
      <div className="split">
        {gridShown ? (
          <TimedMount name="kitgallery-grid-mount">
            <DataGrid<SampleDoc>
              rows={tab === "drafts" ? [] : rows}
              getId={(doc) => doc.id}
              columns={columns}
              selection={selection}
              onSelection={(ids) => {
                setSelection(ids);
                onStatus(ids.length === 1 ? "" : `${formatNumber(ids.length)} selected`);
              }}
              defaultSort={{ key: "code", dir: 1 }}
              label="Evidence"
              minWidth={900}
              empty={filter.trim() !== "" ? "No matches" : undefined}
              onOpen={(doc) => onStatus(`Opened ${doc.code}`)}
              onOpenWindow={(doc) => onStatus(`Opened ${doc.code} in a new window`)}
              onQuickLook={(doc) => onStatus(`Quick look of ${doc.code}`)}
              menu={menu}
            />
          </TimedMount>
        ) : (
          <div className="grid" />
        )}
        {inspector && single ? (
          <Inspector>
            <InspectorHead icon={<FileText className="i" />} title={single.title} sub={single.code} />
            <KeyValueList
              rows={[
                ["Type", single.type],
                ["Date", single.date],
                ["Pages", single.pages],
                ["Status", <span className={`pill ${single.status.tone}`}>{single.status.label}</span>],
                ["Custodian", single.custodian],
                ["Privilege", single.privileged ? "Attorney–client" : null],
              ]}
            />
            <InspectorSection title="Linked facts" count={2}>
              <LinkRow
                icon={<Link2 className="i" />}
                label="Transfer cleared before the board vote"
                detail="F-12"
                onClick={() => onStatus("Opened F-12")}
              />
              <LinkRow
                icon={<Link2 className="i" />}
                label="Escrow agent knew of the side letter"
                detail="F-31"
                onClick={() => onStatus("Opened F-31")}
              />
            </InspectorSection>
            <InspectorSection title="Witnesses" count={0} />
            <InspectorSection title="Notes">
              <Prose>
                <p>Produced by the opposing side in the second wave; the cover email refers to an attachment that is missing.</p>
                <p>Check the native file’s metadata before the deposition.</p>
              </Prose>
            </InspectorSection>
          </Inspector>
        ) : (
          <EmptyInspector />
        )}
      </div>
      {confirm ? (
        <ConfirmSheet
          title={confirm.length === 1 ? `Delete ${confirm[0].code}?` : `Delete ${confirm.length} items?`}
          confirmLabel="Delete"
          onCancel={() => setConfirm(null)}
          onConfirm={() => {
            const chosen = confirm;
            setConfirm(null);
            void remove(chosen).then((ok) => ok && setSelection([]));
          }}
        >
          <p>The items leave the evidence list. You can undo this from the Edit menu.</p>
        </ConfirmSheet>
      ) : null}
    </div>
  );
}

function ThemeSwitch() {
  const [theme, setTheme] = useState<Theme>(() => {
    const asked = new URLSearchParams(window.location.search).get("theme");
    return asked === "light" || asked === "dark" ? asked : "system";
  });
  useLayoutEffect(() => applyTheme(theme), [theme]);
  const choices: [Theme, string, ReactNode][] = [
    ["system", "System", <Monitor className="i" aria-hidden />],
    ["light", "Light", <Sun className="i" aria-hidden />],
    ["dark", "Dark", <Moon className="i" aria-hidden />],
  ];
  return (
    <div className="actions" role="group" aria-label="Theme">
      {choices.map(([value, label, icon]) => (
        <button
          key={value}
          type="button"
          className={theme === value ? "icon-btn on" : "icon-btn"}
          aria-label={label}
          title={label}
          onClick={() => setTheme(value)}
        >
          {icon}
        </button>
      ))}
    </div>
  );
}

export function KitGallery() {
  const params = new URLSearchParams(window.location.search);
  const open = params.get("open");
  const docs = useMemo(() => sampleDocs(KIT_GALLERY_ROWS), []);
  const [status, setStatus] = useState("");
  const [sheet, setSheet] = useState<"witness" | "confirm" | null>(open === "sheet" ? "witness" : open === "confirm" ? "confirm" : null);
  const [menuAt, setMenuAt] = useState<{ x: number; y: number } | null>(open === "menu" ? { x: window.innerWidth - 300, y: 220 } : null);
  const [failNext, setFailNext] = useState(false);
  const [witnesses, setWitnesses] = useState(3);
  const [switchOn, setSwitchOn] = useState(true);
  const [radio, setRadio] = useState("week");
  const [notes, setNotes] = useState("Called the custodian twice.");
  const undoCount = useStore(undoStack).length;
  const redoCount = useStore(redoStack).length;

  useMenuCommand((id) => {
    if (id === "edit.undo") void undoLast();
    else if (id === "edit.redo") void redoLast();
  });

  const demoMenu: MenuItem[] = [
    { label: "Open", shortcut: "↵", onSelect: () => setStatus("Open") },
    { label: "Open in New Window", shortcut: "Ctrl+↵", onSelect: () => setStatus("Open in New Window") },
    { label: "Quick Look", shortcut: "Space", disabled: true, onSelect: () => {} },
    "sep",
    { label: "Rename…", onSelect: () => setSheet("witness") },
    { label: "Remove from Case…", danger: true, onSelect: () => setSheet("confirm") },
  ];

  return (
    <div className="window" data-view="kitgallery">
      <div className="titlebar">
        <div className="title-left">
          <strong>Kit gallery</strong>
        </div>
        <div className="title">
          Quorva Jyx <span>· {formatNumber(KIT_GALLERY_ROWS)} rows</span>
        </div>
        <ThemeSwitch />
      </div>
      <div className="win-body">
        <GridSection docs={docs} onStatus={setStatus} />
        <div className="item-body" style={{ width: 380, flex: "none", borderLeft: "1px solid var(--line)" }}>
          <Card title="Buttons">
            <button type="button" className="btn">
              Save
            </button>
            <button type="button" className="btn secondary">
              Cancel
            </button>
            <button type="button" className="btn danger">
              Delete
            </button>
            <button type="button" className="btn" disabled>
              Saving…
            </button>
            <button type="button" className="btn lg">
              Sign In…
            </button>
            <button type="button" className="icon-btn" aria-label="Flag">
              <Flag className="i" />
            </button>
            <button type="button" className="icon-btn on" aria-label="Copy">
              <Copy className="i" />
            </button>
            <label className="field" style={{ width: 220 }}>
              <Search className="i" aria-hidden />
              <input placeholder="Search this case" />
              <span className="kbd">Ctrl+K</span>
            </label>
          </Card>
          <Card title="Pills and marks">
            {(["slate", "brand", "green", "amber", "red", "violet"] as const).map((tone) => (
              <span key={tone} className={`pill ${tone}`}>
                {tone}
              </span>
            ))}
            <span className="dot" />
            <span className="dot amber" />
            <span className="dot red" />
            <span className="prog">
              <span style={{ width: "62%" }} />
            </span>
            <span className="spin" aria-label="Working" />
            <button
              type="button"
              className={switchOn ? "switch on" : "switch"}
              role="switch"
              aria-checked={switchOn}
              aria-label="Notify"
              onClick={() => setSwitchOn((on) => !on)}
            />
            <span className="mono">EV-00042</span>
            <span className="muted">muted text</span>
          </Card>
          <Card title="Fields">
            <div style={{ width: "100%" }}>
              <FormGrid>
                <FormField label="Subject" hint="Shown in the production log.">
                  <TextInput value="Wire confirmation" onChange={() => {}} />
                </FormField>
                <FormField label="Bates">
                  <TextInput value="HC-000214" onChange={() => {}} mono />
                </FormField>
                <FormField label="Produced on">
                  <DateInput value="2024-11-06" onChange={() => {}} />
                </FormField>
                <FormField label="Privilege">
                  <SelectInput
                    value="wp"
                    onChange={() => {}}
                    options={[
                      { value: "none", label: "Not privileged" },
                      { value: "wp", label: "Work product" },
                    ]}
                  />
                </FormField>
                <FormField label="Notes" wide>
                  <TextArea value={notes} onChange={setNotes} rows={2} />
                </FormField>
                <FormField label="Reminders" wide>
                  <div className="radios" role="radiogroup">
                    {["day", "week"].map((value) => (
                      <label key={value} className="radio">
                        <input type="radio" name="remind" checked={radio === value} onChange={() => setRadio(value)} />
                        Every {value}
                      </label>
                    ))}
                  </div>
                </FormField>
              </FormGrid>
            </div>
          </Card>
          <Card title="Sheets and undo">
            <button type="button" className="btn" onClick={() => setSheet("witness")}>
              <UserRound className="i" aria-hidden />
              Add Witness…
            </button>
            <button type="button" className="btn danger" onClick={() => setSheet("confirm")}>
              <Trash2 className="i" aria-hidden />
              Remove…
            </button>
            <Checkbox checked={failNext} onChange={setFailNext} label="Saves fail (409)" />
            <button
              type="button"
              className="btn secondary"
              onClick={() =>
                void performUndoable({
                  label: "Added a witness",
                  run: async () => {
                    if (failNext) await refused("The witness list changed. The current version is now shown.");
                    await later(true, 150);
                    setWitnesses((count) => count + 1);
                  },
                  undo: async () => {
                    await later(true, 150);
                    setWitnesses((count) => count - 1);
                  },
                })
              }
            >
              Witnesses: {witnesses} +1
            </button>
            <button
              type="button"
              className="btn secondary"
              onClick={() =>
                void performOnce("Signed out the device", () => (failNext ? refused("The device was already signed out.") : later(true)))
              }
            >
              Sign Out Device
            </button>
            <button type="button" className="btn secondary" disabled={undoCount === 0} onClick={() => void undoLast()}>
              Undo ({undoCount})
            </button>
            <button type="button" className="btn secondary" disabled={redoCount === 0} onClick={() => void redoLast()}>
              Redo ({redoCount})
            </button>
          </Card>
          <Card title="Context menu">
            <div
              className="empty-row"
              style={{ width: "100%", border: "1px dashed var(--line-strong)", borderRadius: 8 }}
              onContextMenu={(event) => {
                event.preventDefault();
                setMenuAt({ x: event.clientX, y: event.clientY });
              }}
            >
              Right-click here
            </div>
          </Card>
          <Card title="Empty state">
            <div className="empty" style={{ width: "100%", height: 140 }}>
              <Inbox className="i" />
              <div className="t">Nothing here yet</div>
              <div>Requests you serve or receive show here.</div>
            </div>
          </Card>
        </div>
      </div>
      <div className="statusbar">
        <span>{status || "Ready"}</span>
        <span className="spacer" />
        <span>
          Undo {undoCount} · Redo {redoCount}
        </span>
      </div>
      {sheet === "witness" ? <WitnessSheet failNext={failNext} onDone={() => setSheet(null)} /> : null}
      {sheet === "confirm" ? (
        <ConfirmSheet
          title="Remove Harrow Capital from the case?"
          confirmLabel="Remove"
          onCancel={() => setSheet(null)}
          onConfirm={() => setSheet(null)}
        >
          <p>Their links to facts and evidence are kept and can be restored.</p>
        </ConfirmSheet>
      ) : null}
      {menuAt ? <ContextMenu x={menuAt.x} y={menuAt.y} items={demoMenu} onClose={() => setMenuAt(null)} /> : null}
      <Notices />
    </div>
  );
}
