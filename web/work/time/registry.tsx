// The area's entry in the case window's table. Its views load as a chunk of
// their own the first time the Time tab or an entry opens.

import { lazy, Suspense } from "react";
import type { AreaEntry, ItemViewProps, ListViewProps } from "../../shell";

const LazyTimeArea = lazy(() => import("./TimeArea"));
const LazyTimeEntryItem = lazy(() => import("./TimeEntryItem"));

const opening = <div className="empty">Opening…</div>;

export function TimeArea(props: ListViewProps) {
  return (
    <Suspense fallback={opening}>
      <LazyTimeArea {...props} />
    </Suspense>
  );
}

export function TimeEntryItem(props: ItemViewProps) {
  return (
    <Suspense fallback={opening}>
      <LazyTimeEntryItem {...props} />
    </Suspense>
  );
}

export const timeRegistry: Readonly<Record<string, AreaEntry>> = {
  time: { List: TimeArea, items: { timeEntry: TimeEntryItem } },
};
