// The composer's entry in the case window's area table. The list and the
// editor window are each loaded as their own chunk the first time they are
// shown; the editor answers for the item kind "document".

import { lazy, Suspense } from "react";
import type { AreaEntry, ItemViewProps, ListViewProps } from "../shell";
import { exportDocxLocally } from "./docx";
import { fillComposerWindowSlots } from "./window/slots";

const List = lazy(() => import("./ComposerList"));
const DocumentItem = lazy(() => import("./window/ComposerDocumentItem"));

// A firm-drive paper's "Word (.docx)" is made on this computer; the writer
// itself is loaded on the first export.
fillComposerWindowSlots({ exportDocxLocally: ({ content, ...options }) => exportDocxLocally(content, options) });

const opening = <div className="empty">Opening…</div>;

function ComposerListView(props: ListViewProps) {
  return (
    <Suspense fallback={opening}>
      <List {...props} />
    </Suspense>
  );
}

export function ComposerDocumentItem(props: ItemViewProps) {
  return (
    <Suspense fallback={opening}>
      <DocumentItem {...props} />
    </Suspense>
  );
}

export const composerRegistry: Readonly<Record<string, AreaEntry>> = {
  composer: { List: ComposerListView, items: { document: ComposerDocumentItem } },
};
