// The area's entry in the case window's table. Its views load as a chunk of
// their own the first time the Authority tab, a decision or a folder opens.

import { lazy, Suspense } from "react";
import type { AreaEntry, ItemViewProps, ListViewProps } from "../../shell";

const LazyBrowser = lazy(() => import("./AuthorityBrowser"));
const LazyReader = lazy(() => import("./AuthorityReader"));
const LazyFolder = lazy(() => import("./ResearchFolder"));

const opening = <div className="empty">Opening…</div>;

export function AuthorityBrowser(props: ListViewProps) {
  return (
    <Suspense fallback={opening}>
      <LazyBrowser {...props} />
    </Suspense>
  );
}

export function AuthorityReader(props: ItemViewProps) {
  return (
    <Suspense fallback={opening}>
      <LazyReader {...props} />
    </Suspense>
  );
}

export function ResearchFolder(props: ItemViewProps) {
  return (
    <Suspense fallback={opening}>
      <LazyFolder {...props} />
    </Suspense>
  );
}

export const authorityRegistry: Readonly<Record<string, AreaEntry>> = {
  authority: { List: AuthorityBrowser, items: { authority: AuthorityReader, folder: ResearchFolder } },
};
