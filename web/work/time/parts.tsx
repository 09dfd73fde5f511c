// Small pieces the time tabs share: the day and range fields, the footer bar,
// the status pill and the code chip.

import { ChevronLeft, ChevronRight } from "lucide-react";
import type { ReactNode } from "react";
import { activityCodeLabel } from "./labels";
import { timeStatusPill } from "./labels";
import { isCalendarDay, shiftDay } from "./rules";

export interface DayRange {
  from: string;
  to: string;
}

/** A day field that ignores being cleared or half typed: the shown day changes only to a real day. */
export function DayField({ value, onChange, label }: { value: string; onChange: (day: string) => void; label: string }) {
  return (
    <input
      className="input time-day-input"
      type="date"
      aria-label={label}
      value={value}
      onChange={(event) => {
        if (isCalendarDay(event.target.value)) onChange(event.target.value);
      }}
    />
  );
}

export function RangeFields({ range, onRange }: { range: DayRange; onRange: (range: DayRange) => void }) {
  return (
    <span className="time-range">
      <DayField label="From" value={range.from} onChange={(from) => onRange({ ...range, from })} />
      <span className="muted">to</span>
      <DayField label="To" value={range.to} onChange={(to) => onRange({ ...range, to })} />
    </span>
  );
}

export function DayNavigation({ day, today, onDay }: { day: string; today: string; onDay: (day: string) => void }) {
  return (
    <span className="time-range">
      <button type="button" className="icon-btn" aria-label="Previous day" title="Previous day" onClick={() => onDay(shiftDay(day, -1))}>
        <ChevronLeft className="i" aria-hidden />
      </button>
      <DayField label="Day" value={day} onChange={onDay} />
      <button type="button" className="icon-btn" aria-label="Next day" title="Next day" onClick={() => onDay(shiftDay(day, 1))}>
        <ChevronRight className="i" aria-hidden />
      </button>
      {day !== today ? (
        <button type="button" className="btn secondary" onClick={() => onDay(today)}>
          Today
        </button>
      ) : null}
    </span>
  );
}

export function StatusPill({ status }: { status: string }) {
  const pill = timeStatusPill(status);
  return <span className={`pill ${pill.tone}`}>{pill.label}</span>;
}

export function CodeChip({ code, label }: { code: string; label?: string }) {
  return (
    <span className="time-code" title={label ?? activityCodeLabel(code)}>
      {code}
    </span>
  );
}

export function FooterBar({ children }: { children: ReactNode }) {
  return <div className="time-footer">{children}</div>;
}

/** "Dana O." of "Dana Okafor"; a one-word name as it is. */
export function shortName(name: string): string {
  const words = name.trim().split(/\s+/);
  return words.length > 1 && words[1] ? `${words[0]} ${words[1].charAt(0)}.` : words[0] ?? "";
}
