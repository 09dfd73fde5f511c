import { Funnel, PanelRight } from "lucide-react";
import type { ReactNode } from "react";
import { formatNumber } from "../format";

export interface AreaToolbarProps {
  title: string;
  /** A number is written with the locale's grouping; text as it is. */
  count?: number | string;
  /** The area's buttons. */
  children?: ReactNode;
  filter?: string;
  onFilter?: (text: string) => void;
  inspector?: boolean;
  onToggleInspector?: () => void;
}

/** The list toolbar: title, count, the area's buttons, the inspector switch and the filter field. */
export function AreaToolbar({ title, count, children, filter, onFilter, inspector, onToggleInspector }: AreaToolbarProps) {
  return (
    <div className="toolbar" role="toolbar" aria-label={title}>
      <h2 className="h">{title}</h2>
      {count !== undefined ? <span className="n">{typeof count === "number" ? formatNumber(count) : count}</span> : null}
      {children}
      <div className="grow" />
      {onToggleInspector ? (
        <button
          type="button"
          className={inspector ? "icon-btn on" : "icon-btn"}
          aria-label="Show or hide inspector"
          aria-pressed={inspector ? true : false}
          title="Inspector"
          onClick={onToggleInspector}
        >
          <PanelRight className="i" aria-hidden />
        </button>
      ) : null}
      {onFilter ? (
        <label className="field" style={{ width: 220 }}>
          <Funnel className="i" aria-hidden />
          <input
            type="text"
            placeholder="Filter"
            aria-label="Filter"
            spellCheck={false}
            value={filter ?? ""}
            onChange={(event) => onFilter(event.target.value)}
          />
        </label>
      ) : null}
    </div>
  );
}

export interface SubTab {
  key: string;
  label: string;
  count?: number;
}

export interface SubTabsProps {
  tabs: readonly SubTab[];
  active: string;
  onChange: (key: string) => void;
}

export function SubTabs({ tabs, active, onChange }: SubTabsProps) {
  return (
    <div className="subtabs" role="tablist">
      {tabs.map((tab) => (
        <button
          key={tab.key}
          type="button"
          role="tab"
          aria-selected={tab.key === active}
          className={tab.key === active ? "on" : undefined}
          onClick={() => onChange(tab.key)}
        >
          {tab.label}
          {tab.count !== undefined && tab.count > 0 ? <span className="c">{formatNumber(tab.count)}</span> : null}
        </button>
      ))}
    </div>
  );
}
