// The composer's entry in the case window's area table. The list is loaded as
// its own chunk the first time it is shown; the editor adds the item kind
// "document".

import { lazy, Suspense } from "react";
import type { AreaEntry, ListViewProps } from "../shell";

const List = lazy(() => import("./ComposerList"));

function ComposerListView(props: ListViewProps) {
  return (
    <Suspense fallback={<div className="empty">Opening…</div>}>
      <List {...props} />
    </Suspense>
  );
}

export const composerRegistry: Readonly<Record<string, AreaEntry>> = {
  composer: { List: ComposerListView },
};
