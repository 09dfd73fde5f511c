// The discovery group's entries in the case window's area table. Each view
// is loaded as its own chunk the first time it is shown; a large view's read
// starts beside its chunk rather than after it.

import type { ComponentType } from "react";
import { deferredView, type AreaEntry, type ItemViewProps, type ListViewProps, type ReadAheadOptions } from "../../shell";
import { productionQuery, productionsQuery } from "./hooks";

function loaded<P extends object>(load: () => Promise<{ default: ComponentType<P> }>, readAhead?: (props: P) => ReadAheadOptions | null): ComponentType<P> {
  return deferredView(async () => (await load()).default, { fallback: <div className="empty discovery-fill">Opening…</div>, readAhead });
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
    List: loaded<ListViewProps>(() => import("./ProductionsArea"), ({ ctx }) => productionsQuery(ctx.matterId)),
    items: { production: loaded<ItemViewProps>(() => import("./ProductionItem"), ({ ctx, id }) => (id !== "" ? productionQuery(ctx.matterId, id) : null)) },
  },
  pleadings: {
    List: loaded<ListViewProps>(() => import("./PleadingsArea")),
    items: { pleading: loaded<ItemViewProps>(() => import("./PleadingItem")) },
  },
};
