import { useState } from "react";
import { useServiceOffset, type ListViewProps } from "../../shell";
import { useTimeActions } from "./actions";
import { useTimerSync } from "./data";
import type { DayRange } from "./parts";
import { localDay, shiftDay } from "./rules";
import { TimeDay } from "./TimeDay";
import { TimeExpenses } from "./TimeExpenses";
import { TimerControl } from "./TimerControl";
import { TimeRates } from "./TimeRates";
import { TimeReport } from "./TimeReport";

const subTabs = [
  { key: "day", label: "Day" },
  { key: "expenses", label: "Expenses" },
  { key: "report", label: "Report" },
  { key: "rates", label: "Rates" },
];

/**
 * The Time area: the shown day and the report range live here, shared by the
 * tabs. Today is the service's today in this computer's zone; until the user
 * picks a day or a range they follow it, so a first reading of the service's
 * clock that moves today moves them too.
 */
export default function TimeArea({ ctx }: ListViewProps) {
  const today = localDay(new Date(Date.now() + useServiceOffset()));
  const [tab, setTab] = useState("day");
  const [chosenDay, setDay] = useState<string | null>(null);
  const [chosenRange, setRange] = useState<DayRange | null>(null);
  const day = chosenDay ?? today;
  const range = chosenRange ?? { from: shiftDay(today, -6), to: today };
  useTimerSync(ctx.matterId);
  const actions = useTimeActions(ctx.matterId);
  const tabs = { tabs: subTabs, active: tab, onChange: setTab };
  const timer = ctx.can("time.record") && !ctx.readOnly ? <TimerControl matterId={ctx.matterId} actions={actions} /> : null;
  const props = { ctx, actions, tabs, timer };

  if (tab === "expenses") return <TimeExpenses {...props} range={range} onRange={setRange} />;
  if (tab === "report") return <TimeReport {...props} range={range} onRange={setRange} />;
  if (tab === "rates") return <TimeRates {...props} />;
  return <TimeDay {...props} day={day} today={today} onDay={setDay} />;
}
