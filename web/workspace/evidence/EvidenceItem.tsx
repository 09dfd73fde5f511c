// One evidence item on its own: a tab of the case window, an item window, or
// the quick look. The toolbar moves through pages and zooms; the body holds
// the page thumbnails, the preview and the details.

import { ChevronLeft, ChevronRight, FileText, ZoomIn, ZoomOut } from "lucide-react";
import { useState } from "react";
import type { EvidenceDetail } from "../../model/evidence";
import { NewWindowButton, type AreaContext, type ItemMode } from "../../shell";
import { Inspector, ItemReading, QueryNotice, viewState } from "../../shell/kit";
import { EvidenceDetails } from "./details";
import { EvidencePreview } from "./EvidencePreview";
import { evidenceTitle } from "./menu";
import { useEvidenceItem } from "./queries";

export const zoomRange = { least: 50, most: 200, step: 10 } as const;

/** A page sketch's grey lines, in percent of its width. */
const sketchLines = [60, 45, 100, 80, 100, 55];

export function stepZoom(zoom: number, direction: 1 | -1): number {
  return Math.min(zoomRange.most, Math.max(zoomRange.least, zoom + direction * zoomRange.step));
}

export function EvidenceItem({ ctx, id, mode }: { ctx: AreaContext; id: string; mode: ItemMode }) {
  const query = useEvidenceItem(ctx.matterId, id);
  if (!query.data || query.data.id !== id) {
    return <ItemReading state={viewState({ data: undefined, error: query.error, isFetching: query.isFetching })} onRetry={() => void query.refetch()} failure="Can’t open this item" icon={<FileText className="i" aria-hidden />} className="evidence-message" />;
  }
  return (
    <>
      <QueryNotice query={query} />
      <EvidenceView ctx={ctx} d={query.data} mode={mode} />
    </>
  );
}

function EvidenceView({ ctx, d, mode }: { ctx: AreaContext; d: EvidenceDetail; mode: ItemMode }) {
  const [zoom, setZoom] = useState(100);
  const [page, setPage] = useState(1);
  const pages = d.pageCount ?? 1;
  const paged = pages > 1;
  const shownPage = Math.min(page, pages);
  return (
    <div className="evidence-item" data-mode={mode}>
      <div className="evidence-item-bar" role="toolbar" aria-label={d.code}>
        <div className="evidence-item-name">
          <span className="mono">{d.code}</span> {d.title}
        </div>
        {paged ? (
          <div className="evidence-item-group">
            <button type="button" className="icon-btn" aria-label="Previous page" disabled={shownPage <= 1} onClick={() => setPage(Math.max(1, shownPage - 1))}>
              <ChevronLeft className="i" aria-hidden />
            </button>
            <span className="evidence-item-figure">
              {shownPage} of {pages}
            </span>
            <button type="button" className="icon-btn" aria-label="Next page" disabled={shownPage >= pages} onClick={() => setPage(Math.min(pages, shownPage + 1))}>
              <ChevronRight className="i" aria-hidden />
            </button>
          </div>
        ) : null}
        <div className="evidence-item-group">
          <button type="button" className="icon-btn" aria-label="Zoom out" disabled={zoom <= zoomRange.least} onClick={() => setZoom((z) => stepZoom(z, -1))}>
            <ZoomOut className="i" aria-hidden />
          </button>
          <span className="evidence-item-figure">{zoom}%</span>
          <button type="button" className="icon-btn" aria-label="Zoom in" disabled={zoom >= zoomRange.most} onClick={() => setZoom((z) => stepZoom(z, 1))}>
            <ZoomIn className="i" aria-hidden />
          </button>
        </div>
        {mode !== "window" ? <NewWindowButton ctx={ctx} kind="evidence" id={d.id} title={evidenceTitle(d)} /> : null}
      </div>
      <div className="evidence-item-body">
        {mode !== "compact" && paged ? (
          <div className="thumbs evidence-thumbs">
            {Array.from({ length: pages }, (_, index) => index + 1).map((n) => (
              <button
                key={n}
                type="button"
                className={n === shownPage ? "th evidence-th on" : "th evidence-th"}
                aria-label={`Page ${n}`}
                aria-current={n === shownPage ? "page" : undefined}
                onClick={() => setPage(n)}
              >
                {sketchLines.map((width, line) => (
                  <span key={line} style={{ width: `${width}%` }} />
                ))}
              </button>
            ))}
          </div>
        ) : null}
        <div className="desk evidence-desk">
          <EvidencePreview d={d} matterId={ctx.matterId} zoom={zoom} page={shownPage} />
        </div>
        {mode !== "compact" ? (
          <Inspector label="Details">
            <EvidenceDetails d={d} ctx={ctx} />
          </Inspector>
        ) : null}
      </div>
    </div>
  );
}
