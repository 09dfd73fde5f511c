// The module's views, loaded as one chunk the first time any of them shows.

import { lazy, Suspense, type ComponentType } from "react";
import type { ItemViewProps, ListViewProps } from "../../shell";
import { Opening } from "./parts";

type Views = typeof import("./views");

const load = () => import("./views");

function lazyView<P extends object>(pick: (views: Views) => ComponentType<P>): ComponentType<P> {
  const Lazy = lazy(() => load().then((views) => ({ default: pick(views) })));
  return function LazyView(props: P) {
    return (
      <Suspense fallback={<Opening />}>
        <Lazy {...props} />
      </Suspense>
    );
  };
}

export const WitnessesArea = lazyView<ListViewProps>((views) => views.WitnessesArea);
export const WitnessItem = lazyView<ItemViewProps>((views) => views.WitnessItem);
export const PeopleArea = lazyView<ListViewProps>((views) => views.PeopleArea);
export const PersonItem = lazyView<ItemViewProps>((views) => views.PersonItem);
export const AffidavitsArea = lazyView<ListViewProps>((views) => views.AffidavitsArea);
export const AffidavitItem = lazyView<ItemViewProps>((views) => views.AffidavitItem);
