// The quick look: an item's compact view over the window, with the ways to
// open it for real.

import { ExternalLink, FileQuestionMark, X } from "lucide-react";
import { useEffect, useRef } from "react";
import { pushKeyLayer } from "../kit/keyLayers";
import { isTextFieldFocused } from "../kit/undo";
import { useWindowParts } from "../areas/parts";
import { itemComponent, type AreaContext } from "../areas/registry";

export interface QuickLookTarget {
  kind: string;
  id: string;
  title: string;
}

export function QuickLook({ target, ctx, onClose }: { target: QuickLookTarget; ctx: AreaContext; onClose: () => void }) {
  const { areas } = useWindowParts();
  const View = itemComponent(areas, target.kind);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(
    () =>
      pushKeyLayer((event) => {
        // Space types a space in a field of the previewed view.
        if (event.key === "Escape" || (event.key === " " && !isTextFieldFocused())) {
          closeRef.current();
          return true;
        }
        return false;
      }),
    [],
  );

  return (
    <div
      className="ql-scrim"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="ql" role="dialog" aria-modal="true" aria-label={target.title}>
        <div className="ql-bar">
          <span className="chrome-grow ellipsis">{target.title}</span>
          <button
            type="button"
            className="btn secondary"
            onClick={() => {
              onClose();
              ctx.openItem(target.kind, target.id, target.title);
            }}
          >
            Open
          </button>
          <button
            type="button"
            className="icon-btn"
            aria-label="Open in new window"
            title="Open in New Window"
            onClick={() => {
              onClose();
              ctx.openWindow(target.kind, target.id, target.title);
            }}
          >
            <ExternalLink className="i" aria-hidden />
          </button>
          <button type="button" className="icon-btn" aria-label="Close" onClick={onClose}>
            <X className="i" aria-hidden />
          </button>
        </div>
        <div className="ql-body">
          {View ? (
            <View ctx={ctx} id={target.id} mode="compact" />
          ) : (
            <div className="empty chrome-fill">
              <FileQuestionMark className="i" aria-hidden />
              <div className="t">No preview</div>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
