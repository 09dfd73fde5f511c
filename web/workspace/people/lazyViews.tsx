// The module's views, each area's list and each item view loaded as its own
// chunk the first time it shows; a list's read starts with its press, beside
// the chunk rather than after it.

import type { ComponentType } from "react";
import { deferredView, type ItemViewProps, type ListViewProps, type ReadAheadOptions } from "../../shell";
import { Opening } from "./parts";
import { affidavitsQuery, peopleQuery, witnessesQuery } from "./queries";

function lazyView<P extends object>(load: () => Promise<ComponentType<P>>, readAhead?: (props: P) => ReadAheadOptions | null): ComponentType<P> {
  return deferredView(load, { fallback: <Opening />, readAhead });
}

export const WitnessesArea = lazyView<ListViewProps>(async () => (await import("./witnesses/WitnessesArea")).WitnessesArea, ({ ctx }) => witnessesQuery(ctx.matterId));
export const WitnessItem = lazyView<ItemViewProps>(async () => (await import("./witnesses/WitnessItem")).WitnessItem);
export const PeopleArea = lazyView<ListViewProps>(async () => (await import("./people/PeopleArea")).PeopleArea, ({ ctx }) => peopleQuery(ctx.matterId));
export const PersonItem = lazyView<ItemViewProps>(async () => (await import("./people/PersonItem")).PersonItem);
export const AffidavitsArea = lazyView<ListViewProps>(async () => (await import("./affidavits/AffidavitsArea")).AffidavitsArea, ({ ctx }) => affidavitsQuery(ctx.matterId));
export const AffidavitItem = lazyView<ItemViewProps>(async () => (await import("./affidavits/AffidavitItem")).AffidavitItem);
