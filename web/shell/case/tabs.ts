// The case window's tabs: the ordered list and the active key. Pure.

import { navigationArea } from "../navigation";

export type Tab =
  | { key: string; kind: "area"; area: string; title: string }
  | { key: string; kind: "item"; itemKind: string; id: string; title: string };

export interface TabsState {
  tabs: readonly Tab[];
  active: string | null;
}

export function areaTab(area: string): Tab {
  return { key: area, kind: "area", area, title: navigationArea(area)?.label ?? area };
}

export function itemTab(kind: string, id: string, title: string): Tab {
  return { key: `${kind}:${id}`, kind: "item", itemKind: kind, id, title };
}

export const initialTabs: TabsState = { tabs: [areaTab("overview"), areaTab("evidence")], active: "overview" };

/** Appends the tab unless one has its key (which keeps its place and title); either way it becomes active. */
export function openTab(state: TabsState, tab: Tab): TabsState {
  const exists = state.tabs.some((open) => open.key === tab.key);
  return { tabs: exists ? state.tabs : [...state.tabs, tab], active: tab.key };
}

/** The tab now at the closed one's place becomes active, or the last one, or none. */
export function closeTab(state: TabsState, key: string): TabsState {
  const index = state.tabs.findIndex((tab) => tab.key === key);
  if (index < 0) return state;
  const tabs = state.tabs.filter((tab) => tab.key !== key);
  if (state.active !== key) return { tabs, active: state.active };
  const next = tabs[Math.min(index, tabs.length - 1)];
  return { tabs, active: next ? next.key : null };
}

/** The next (1) or previous (-1) tab, wrapping around; nothing without tabs. */
export function cycleTab(state: TabsState, step: 1 | -1): TabsState {
  const count = state.tabs.length;
  if (count === 0) return state;
  const index = state.tabs.findIndex((tab) => tab.key === state.active);
  const from = index < 0 ? (step === 1 ? -1 : 0) : index;
  return { tabs: state.tabs, active: state.tabs[(from + step + count) % count].key };
}

export function activeTab(state: TabsState): Tab | null {
  return state.tabs.find((tab) => tab.key === state.active) ?? null;
}
