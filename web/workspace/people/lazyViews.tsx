// The module's views, loaded as one chunk the first time any of them shows;
// a list's read starts with its press, beside the chunk rather than after it.

import type { ComponentType } from "react";
import { deferredView, type ItemViewProps, type ListViewProps, type ReadAheadOptions } from "../../shell";
import { Opening } from "./parts";
import { affidavitsQuery, peopleQuery, witnessesQuery } from "./queries";

type Views = typeof import("./views");

const load = () => import("./views");

function lazyView<P extends object>(pick: (views: Views) => ComponentType<P>, readAhead?: (props: P) => ReadAheadOptions | null): ComponentType<P> {
  return deferredView(async () => pick(await load()), { fallback: <Opening />, readAhead });
}

export const WitnessesArea = lazyView<ListViewProps>((views) => views.WitnessesArea, ({ ctx }) => witnessesQuery(ctx.matterId));
export const WitnessItem = lazyView<ItemViewProps>((views) => views.WitnessItem);
export const PeopleArea = lazyView<ListViewProps>((views) => views.PeopleArea, ({ ctx }) => peopleQuery(ctx.matterId));
export const PersonItem = lazyView<ItemViewProps>((views) => views.PersonItem);
export const AffidavitsArea = lazyView<ListViewProps>((views) => views.AffidavitsArea, ({ ctx }) => affidavitsQuery(ctx.matterId));
export const AffidavitItem = lazyView<ItemViewProps>((views) => views.AffidavitItem);
