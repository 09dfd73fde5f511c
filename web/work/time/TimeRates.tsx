import { BadgeDollarSign, Plus } from "lucide-react";
import { useEffect, useState } from "react";
import { AreaToolbar, DataGrid, EmptyInspector, gridReading, Inspector, InspectorHead, KeyValueList, matchesFilter, RefreshNotice, SubTabs, useViewState, type GridColumn, type MenuItem } from "../../shell/kit";
import { useTimePeople, useTimeRates, type Rate } from "./data";
import { RateDialog } from "./dialogs";
import { formatDayLong, formatDayMedium, formatDollars } from "./rules";
import type { TimeTabProps } from "./TimeDay";
import { countText } from "../../shell";

const everyone = "Everyone in the firm";

export function TimeRates({ ctx, actions, tabs, timer }: TimeTabProps) {
  const rates = useTimeRates(ctx.matterId);
  const ratesReading = useViewState(rates);
  const people = useTimePeople(ctx.matterId).data?.items ?? [];
  const manage = ctx.can("time.manage") && !ctx.readOnly && actions.ready;
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [dialog, setDialog] = useState<{ rate?: Rate } | null>(null);

  const all = rates.data?.items ?? [];
  const rows = all.filter((rate) => matchesFilter(filter, rate.userName ?? "Everyone", rate.note));
  const chosen = rows.filter((rate) => selection.includes(rate.id));
  const single = chosen.length === 1 ? chosen[0] : null;
  const appliesTo = (rate: Rate) => (rate.matterId === ctx.matterId ? "This case" : "Every case");
  const status = selection.length > 0 ? `${selection.length} selected` : countText(all.length, "rate");
  useEffect(() => ctx.setStatus(status), [ctx, status]);

  const menu = (picked: Rate[]): MenuItem[] =>
    manage && picked.length === 1
      ? [
          { label: "Edit…", onSelect: () => setDialog({ rate: picked[0] }) },
          { label: "Remove", danger: true, onSelect: () => void actions.deleteRate(picked[0]) },
        ]
      : [];

  const columns: GridColumn<Rate>[] = [
    { key: "person", label: "Person", width: "minmax(0,1fr)", render: (rate) => rate.userName ?? everyone, sort: (rate) => rate.userName ?? "" },
    { key: "scope", label: "Applies to", width: "120px", render: appliesTo, sort: appliesTo },
    { key: "rate", label: "Rate", width: "110px", align: "right", render: (rate) => `${formatDollars(rate.centsPerHour)}/h`, sort: (rate) => rate.centsPerHour },
    { key: "effective", label: "Effective", width: "130px", render: (rate) => formatDayMedium(rate.effectiveFrom.slice(0, 10)), sort: (rate) => rate.effectiveFrom },
    { key: "note", label: "Note", width: "200px", className: "muted", render: (rate) => rate.note ?? "", sort: (rate) => rate.note },
  ];

  return (
    <div className="main time-tab">
      <AreaToolbar title="Rates" count={all.length} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        {timer}
        {manage ? (
          <button type="button" className="btn" onClick={() => setDialog({})}>
            <Plus className="i" aria-hidden />
            Set rate
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={ratesReading.state} onRetry={ratesReading.retry} />
      <SubTabs {...tabs} />
      <div className="split">
        <div className="time-column">
          <DataGrid<Rate>
            rows={rows}
            getId={(rate) => rate.id}
            columns={columns}
            selection={selection}
            onSelection={setSelection}
            defaultSort={{ key: "rate", dir: -1 }}
            label="Rates"
            {...gridReading(ratesReading.state, filter.trim() !== "" ? "No matches" : "No rates set", ratesReading.retry, "Couldn’t load the rates.")}
            onOpen={(rate) => manage && setDialog({ rate })}
            menu={menu}
          />
        </div>
        {ctx.inspector && single ? (
          <Inspector>
            <InspectorHead icon={<BadgeDollarSign className="i" />} title={`${formatDollars(single.centsPerHour)} an hour`} sub={single.userName ?? everyone} />
            {manage ? (
              <div className="time-actions">
                <button type="button" className="btn secondary" onClick={() => setDialog({ rate: single })}>
                  Edit
                </button>
                <button type="button" className="btn danger" onClick={() => void actions.deleteRate(single)}>
                  Remove
                </button>
              </div>
            ) : null}
            <KeyValueList
              rows={[
                ["Applies to", appliesTo(single)],
                ["Effective", formatDayLong(single.effectiveFrom.slice(0, 10))],
                ["Note", single.note],
              ]}
            />
          </Inspector>
        ) : (
          <EmptyInspector />
        )}
      </div>
      {dialog ? <RateDialog rate={dialog.rate} matterId={ctx.matterId} people={people} actions={actions} onClose={() => setDialog(null)} /> : null}
    </div>
  );
}
