// The discovery group's entries in the case window's area table. Each view
// is loaded as its own chunk the first time it is shown.

import { lazy, Suspense, type ComponentType } from "react";
import type { AreaEntry, ItemViewProps, ListViewProps } from "../../shell";

function loaded<P extends object>(load: () => Promise<{ default: ComponentType<P> }>): ComponentType<P> {
  const View = lazy(load);
  return function Loaded(props: P) {
    return (
      <Suspense fallback={<div className="empty discovery-fill">Opening…</div>}>
        <View {...props} />
      </Suspense>
    );
  };
}

export const discoveryRegistry: Readonly<Record<string, AreaEntry>> = {
  gaps: { List: loaded<ListViewProps>(() => import("./GapsArea")) },
  requests: {
    List: loaded<ListViewProps>(() => import("./RequestsArea")),
    items: { request: loaded<ItemViewProps>(() => import("./RequestSetItem")) },
  },
  disclosures: {
    List: loaded<ListViewProps>(() => import("./DisclosuresArea")),
    items: { disclosure: loaded<ItemViewProps>(() => import("./DisclosureItem")) },
  },
  productions: {
    List: loaded<ListViewProps>(() => import("./ProductionsArea")),
    items: { production: loaded<ItemViewProps>(() => import("./ProductionItem")) },
  },
  pleadings: {
    List: loaded<ListViewProps>(() => import("./PleadingsArea")),
    items: { pleading: loaded<ItemViewProps>(() => import("./PleadingItem")) },
  },
};
