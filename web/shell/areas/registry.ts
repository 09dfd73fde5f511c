// The plug-in point of the case and item windows: the table from area id to
// the area's list view and its item views by kind, and the context every such
// view receives from the window that shows it. The areas (workspace, work,
// composer) fill the table; the shell reads it and never imports an area, so
// the table is put together at the entry (web/areas.ts) and handed down.

import type { ComponentType } from "react";

/** Where an item view is drawn: a tab of the case window, an item window, or the quick look. */
export type ItemMode = "tab" | "window" | "compact";

/** What the assistant is asked about: a label and the one record it names. */
export interface AssistantFocus {
  label: string;
  personId?: string;
  countId?: string;
  evidenceId?: string;
  factId?: string;
  documentId?: string;
}

/** What every list view and item view of a case receives from its window. */
export interface AreaContext {
  matterId: string;
  /** Opens or activates the area's tab (nothing in an item window). */
  openArea(area: string): void;
  /** Opens or activates the item's tab; in an item window, the item's own window. */
  openItem(kind: string, id: string, title: string): void;
  /** The item in a window of its own. */
  openWindow(kind: string, id: string, title: string): void;
  /** Shows the item over the window in the quick look. */
  quickLook(kind: string, id: string, title: string): void;
  inspector: boolean;
  toggleInspector(): void;
  /** The status line of this view's slot. */
  setStatus(text: string): void;
  /** The user holds this capability on the matter. */
  can(capability: string): boolean;
  /** The case is closed: views offer no edit. */
  readOnly: boolean;
  askAi(question: string, focus?: AssistantFocus | null): void;
}

export interface ListViewProps {
  ctx: AreaContext;
}

export interface ItemViewProps {
  ctx: AreaContext;
  id: string;
  mode: ItemMode;
}

export interface AreaEntry {
  List?: ComponentType<ListViewProps>;
  /** Item kind to its view. */
  items?: Readonly<Record<string, ComponentType<ItemViewProps>>>;
}

/** Area id to entry, in merge order (which decides who answers for an item kind). */
export type AreaRegistry = ReadonlyMap<string, AreaEntry>;

export const emptyAreaRegistry: AreaRegistry = new Map();

/**
 * Merges the areas' entries in the given order. An id given twice keeps the
 * later list view and the item views of both.
 */
export function mergeAreaRegistries(...parts: ReadonlyArray<Readonly<Record<string, AreaEntry>>>): AreaRegistry {
  const merged = new Map<string, AreaEntry>();
  for (const part of parts) {
    for (const [id, entry] of Object.entries(part)) {
      const before = merged.get(id);
      merged.set(id, {
        List: entry.List ?? before?.List,
        items: before?.items || entry.items ? { ...before?.items, ...entry.items } : undefined,
      });
    }
  }
  return merged;
}

export function areaEntry(registry: AreaRegistry, area: string): AreaEntry | undefined {
  return registry.get(area);
}

/** The item view of the first entry that knows the kind; undefined when none does. */
export function itemComponent(registry: AreaRegistry, kind: string): ComponentType<ItemViewProps> | undefined {
  for (const entry of registry.values()) {
    // Own keys only: a kind comes from a window's address ("constructor" is no view).
    if (entry.items && Object.hasOwn(entry.items, kind)) return entry.items[kind];
  }
  return undefined;
}
