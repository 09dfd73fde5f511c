// Small display pieces of the discovery areas: the pill, the status line,
// the item views' toolbar and their waiting and failure states.

import { ExternalLink } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { countText, formatNumber, type AreaContext, type ItemMode, type Tone } from "../../shell";
import { ItemReading, useRecordState, type RetryableReading } from "../../shell/kit";

export function DiscoveryPill({ label, tone }: { label?: string | null; tone?: Tone | null }) {
  if (!label || !tone) return null;
  return <span className={`pill ${tone}`}>{label}</span>;
}

/** "<n> selected" while something is selected, else "<total> <noun>" ("1 item", "2 items"); cleared on unmount. */
export function useAreaStatus(ctx: Pick<AreaContext, "setStatus">, selected: number, total: number | null | undefined, one = "item", many = `${one}s`) {
  const { setStatus } = ctx;
  useEffect(() => {
    if (selected > 0) setStatus(`${formatNumber(selected)} selected`);
    else if (typeof total === "number") setStatus(countText(total, one, many));
    else setStatus("");
  }, [setStatus, selected, total, one, many]);
  useEffect(() => () => setStatus(""), [setStatus]);
}

export interface ItemToolbarProps {
  ctx: AreaContext;
  mode: ItemMode;
  kind: string;
  id: string;
  title: string;
  code?: string | null;
  children?: ReactNode;
}

export function ItemToolbar({ ctx, mode, kind, id, title, code, children }: ItemToolbarProps) {
  return (
    <div className="toolbar discovery-item-toolbar" role="toolbar" aria-label={title}>
      <h2 className="h ellipsis">
        {code ? <span className="mono discovery-code">{code}</span> : null}
        {title}
      </h2>
      <div className="grow" />
      {children}
      {mode === "tab" ? (
        <button type="button" className="icon-btn" aria-label="Open in new window" title="Open in New Window" onClick={() => ctx.openWindow(kind, id, title)}>
          <ExternalLink className="i" aria-hidden />
        </button>
      ) : null}
    </div>
  );
}

/** The item toolbar's filter field. */
export function ItemFilter({ value, onChange }: { value: string; onChange: (text: string) => void }) {
  return (
    <label className="field" style={{ width: 220 }}>
      <input type="text" placeholder="Filter" aria-label="Filter" spellCheck={false} value={value} onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}

/** What an item view shows before its own data is there: "Opening…", or "Not found" or its failure text with Try Again. */
export function ItemState({ query, icon, failure }: { query: Omit<RetryableReading<unknown>, "data">; icon: ReactNode; failure: string }) {
  const { state, retry } = useRecordState(query, null);
  return <ItemReading state={state} onRetry={retry} failure={failure} icon={icon} className="discovery-fill" />;
}

/** A trimmed entry, null when nothing is left. */
export function orNull(text: string): string | null {
  const trimmed = text.trim();
  return trimmed === "" ? null : trimmed;
}

/** A dialog's save: busy while it runs, closed only when it succeeded, so a failure keeps the entries. */
export function useBusy() {
  const [busy, setBusy] = useState(false);
  const run = async (work: () => Promise<boolean>, onDone: () => void) => {
    setBusy(true);
    try {
      if (await work()) onDone();
    } finally {
      setBusy(false);
    }
  };
  return { busy, run };
}
