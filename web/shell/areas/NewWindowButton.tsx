// The head button of an item opened as a tab: the same item in its own window.

import { ExternalLink } from "lucide-react";
import type { AreaContext } from "./registry";

export interface NewWindowButtonProps {
  ctx: AreaContext;
  kind: string;
  id: string;
  /** The window's title. */
  title: string;
}

export function NewWindowButton({ ctx, kind, id, title }: NewWindowButtonProps) {
  return (
    <button
      type="button"
      className="icon-btn"
      aria-label="Open in new window"
      title="Open in New Window"
      onClick={() => ctx.openWindow(kind, id, title)}
    >
      <ExternalLink className="i" aria-hidden />
    </button>
  );
}
