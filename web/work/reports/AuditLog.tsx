// The case's audit log as an item window: who did what to which record,
// filtered by person, action and days, with an inspector and a CSV export.

import { useQuery } from "@tanstack/react-query";
import { Bot, FileDown, Globe, Laptop, Puzzle, Smartphone } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { errorMessage, saveTextFile } from "../../bridge";
import { countText, formatDateTime, matterQuery, showToast, type ItemViewProps } from "../../shell";
import { AreaToolbar, DataGrid, EmptyInspector, gridReading, Inspector, InspectorHead, InspectorSection, KeyValueList, matchesFilter, RefreshNotice, useViewState, type GridColumn } from "../../shell/kit";
import {
  auditChoices,
  auditCsv,
  channelOf,
  changeRows,
  emptyAuditFilter,
  isFilterSet,
  recordText,
  type AuditFilter,
  type AuditRow,
} from "./audit";
import { fileNameOf } from "./catalog";
import { auditCutText, auditEventCap, useAuditLog } from "./data";

function ChannelPill({ channel }: { channel: string }) {
  const { label, tone } = channelOf(channel);
  return <span className={`pill ${tone}`}>{label}</span>;
}

const columns: readonly GridColumn<AuditRow>[] = [
  { key: "at", label: "When", width: "170px", className: "num", render: (row) => formatDateTime(row.at), sort: (row) => row.at },
  {
    key: "who",
    label: "Who",
    width: "minmax(160px,1fr)",
    render: (row) => (row.actorId === null ? <span className="pill violet">{row.actorLabel}</span> : row.actorLabel),
    sort: (row) => row.actorLabel,
  },
  { key: "action", label: "Action", width: "200px", className: "mono", render: (row) => row.action, sort: (row) => row.action },
  {
    key: "record",
    label: "Record",
    width: "minmax(180px,1.4fr)",
    render: (row) => (
      <>
        {recordText(row)}
        <span className="muted"> · {row.entityType}</span>
      </>
    ),
    sort: (row) => `${row.entityType}\u0000${recordText(row)}`,
  },
  { key: "channel", label: "Channel", width: "130px", render: (row) => <ChannelPill channel={row.channel} />, sort: (row) => row.channel },
  { key: "ip", label: "IP", width: "120px", className: "mono", render: (row) => row.ip ?? "—", sort: (row) => row.ip ?? "" },
];

function originIcon(row: AuditRow) {
  if (row.actorId === null) return <Bot className="i" />;
  if (row.channel === "desktop") return <Laptop className="i" />;
  if (row.channel === "mobile") return <Smartphone className="i" />;
  if (row.channel === "office") return <Puzzle className="i" />;
  return <Globe className="i" />;
}

export function AuditEventInspector({ row }: { row: AuditRow }) {
  const changes = changeRows(row);
  return (
    <Inspector>
      <InspectorHead icon={originIcon(row)} title={<span className="mono reports-action">{row.action}</span>} sub={row.entityType} />
      <KeyValueList
        rows={[
          ["When", formatDateTime(row.at)],
          ["Who", row.actorLabel],
          ["Record", row.entityId ? `${row.entityType} · ${row.entityId}` : row.entityType],
          ["Channel", <ChannelPill key="channel" channel={row.channel} />],
          ["IP", row.ip ?? "—"],
        ]}
      />
      <InspectorSection title="Change" count={changes.length}>
        {changes.length === 0 ? (
          <div className="muted">No values</div>
        ) : (
          <table className="reports-change">
            <thead>
              <tr>
                <th>Field</th>
                <th>Before</th>
                <th>After</th>
              </tr>
            </thead>
            <tbody>
              {changes.map((change) => (
                <tr key={change.field}>
                  <td>{change.field}</td>
                  <td className="mono red">{change.before}</td>
                  <td className="mono green">{change.after}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </InspectorSection>
    </Inspector>
  );
}

export function AuditLog({ ctx }: ItemViewProps) {
  const matter = useQuery(matterQuery(ctx.matterId));
  const allowed = !matter.data || matter.data.capabilities.includes("audit.read");
  const [filter, setFilter] = useState<AuditFilter>(emptyAuditFilter);
  const [text, setText] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const log = useAuditLog(ctx.matterId, filter, allowed);
  const logReading = useViewState(log);
  const everything = useAuditLog(ctx.matterId, emptyAuditFilter, allowed);
  const choices = useMemo(() => auditChoices(everything.data?.events ?? []), [everything.data]);
  const rows = useMemo(
    () =>
      (log.data?.events ?? []).filter((row) => matchesFilter(text, row.actorLabel, row.action, row.entityType, recordText(row), row.ip, row.channel, channelOf(row.channel).label)),
    [log.data, text],
  );
  const kept = selection.filter((id) => rows.some((row) => row.id === id));

  useEffect(() => {
    ctx.setStatus(kept.length > 0 ? `${kept.length} selected` : countText(rows.length, "event"));
  }, [ctx, kept.length, rows.length]);

  if (!allowed) return <div className="empty">Your role can’t see the audit log</div>;

  const set = (patch: Partial<AuditFilter>) => {
    setFilter((current) => ({ ...current, ...patch }));
    setSelection([]);
  };
  const exportCsv = async () => {
    try {
      const path = await saveTextFile(auditCsv(rows), `${ctx.matterId}-audit-log.csv`, "csv");
      // A file cut at the read's limit says so where the user sees it.
      if (path !== null) showToast(log.data?.cut ? `Saved ${fileNameOf(path)} with the first ${auditEventCap.toLocaleString("en-US")} events only` : `Saved ${fileNameOf(path)}`);
    } catch (failure) {
      showToast(errorMessage(failure, "Couldn’t save the CSV."), { tone: "error" });
    }
  };
  const single = kept.length === 1 ? rows.find((row) => row.id === kept[0]) : undefined;

  return (
    <div className="main">
      <AreaToolbar title="Audit Log" count={rows.length} filter={text} onFilter={setText} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        <button type="button" className="btn secondary" disabled={rows.length === 0} onClick={() => void exportCsv()}>
          <FileDown className="i" aria-hidden /> Export CSV
        </button>
      </AreaToolbar>
      <RefreshNotice state={logReading.state} onRetry={logReading.retry} />
      <div className="reports-filters">
        <select className="field" aria-label="Person" value={filter.user} onChange={(event) => set({ user: event.target.value })}>
          {choices.people.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
        <select className="field" aria-label="Action" value={filter.action} onChange={(event) => set({ action: event.target.value })}>
          <option value="">All actions</option>
          {choices.actions.map((action) => (
            <option key={action} value={action}>
              {action}
            </option>
          ))}
        </select>
        <label>
          <span className="muted">From</span>
          <input className="field" type="date" value={filter.from} onChange={(event) => set({ from: event.target.value })} />
        </label>
        <label>
          <span className="muted">To</span>
          <input className="field" type="date" value={filter.to} onChange={(event) => set({ to: event.target.value })} />
        </label>
        {isFilterSet(filter) && (
          <button type="button" className="btn secondary" onClick={() => set(emptyAuditFilter)}>
            Clear
          </button>
        )}
      </div>
      {log.data?.cut ? (
        <div className="reports-cut" role="note">
          {auditCutText}
        </div>
      ) : null}
      <div className="split">
        <DataGrid<AuditRow>
          rows={rows}
          getId={(row) => row.id}
          columns={columns}
          selection={kept}
          onSelection={setSelection}
          defaultSort={{ key: "at", dir: -1 }}
          label="Audit log"
          minWidth={900}
          {...gridReading(logReading.state, "No events match", logReading.retry, "The audit log could not be read.")}
        />
        {ctx.inspector && (single ? <AuditEventInspector row={single} /> : <EmptyInspector />)}
      </div>
    </div>
  );
}
