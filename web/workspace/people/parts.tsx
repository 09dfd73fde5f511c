// Small display parts shared by the witness, people and affidavit views.

import { Loader } from "lucide-react";
import type { MouseEvent, ReactNode } from "react";
import { countText, formatDate, formatNumber, type AreaContext, type Pill, type Tone } from "../../shell";
import { ItemReading, type ViewState } from "../../shell/kit";

export { countLinkLabel } from "../../shell";

/** A date as day, short month and year in UTC; "—" when empty. */
export const dayText = formatDate;

export const openingText = "Opening…";

/** The parts that are there, joined by " · ". */
export function joinDot(...parts: (string | null | undefined)[]): string {
  return parts.filter((part) => part !== null && part !== undefined && part !== "").join(" · ");
}

export function StatusPill({ pill }: { pill: Pill | null | undefined }) {
  if (!pill) return null;
  return <span className={`pill ${pill.tone}`}>{pill.label}</span>;
}

export type AvatarSize = "small" | "medium" | "large";

export function Avatar({ initials, tone, size = "medium" }: { initials: string; tone?: Tone | null; size?: AvatarSize }) {
  return (
    <span className={`people-avatar ${size} ${tone ?? "slate"}`} aria-hidden>
      {initials}
    </span>
  );
}

/** An evidence code that opens its item; the click does not reach the row beneath. */
export function CodeButton({ ctx, id, code, label }: { ctx: AreaContext; id: string; code: string; label?: string }) {
  const open = (event: MouseEvent) => {
    event.stopPropagation();
    ctx.openItem("evidence", id, code);
  };
  return (
    <button type="button" className="people-code" title={`Open ${code}`} onClick={open} onDoubleClick={(event) => event.stopPropagation()}>
      {label ?? code}
    </button>
  );
}

/** An item view until its record is there: "Opening…", or why it can't be opened, with Try Again. */
export function ItemPending({ state, onRetry }: { state: ViewState<unknown>; onRetry: () => void }) {
  return <ItemReading state={state} onRetry={onRetry} failure="Can’t open this item" loading={<Opening />} className="chrome-fill" />;
}

export function Opening() {
  return (
    <div className="empty chrome-fill" data-testid="people-opening">
      <Loader className="i" aria-hidden />
      {openingText}
    </div>
  );
}

export function EmptyState({ icon, text }: { icon: ReactNode; text: string }) {
  return (
    <div className="empty people-empty">
      {icon}
      <div>{text}</div>
    </div>
  );
}

/** Who may edit people: "person.edit" on an open case. */
export function canEditPeople(ctx: Pick<AreaContext, "can" | "readOnly">): boolean {
  return ctx.can("person.edit") && !ctx.readOnly;
}

/** Puts text on the clipboard; a refusal (no focus, no permission) passes silently. */
export function copyText(text: string): void {
  void navigator.clipboard?.writeText(text).catch(() => undefined);
}

/** "<n> selected" while rows are selected, else the total with its noun. */
export function listStatus(selected: number, total: number, one: string, many?: string): string {
  return selected > 0 ? `${formatNumber(selected)} selected` : countText(total, one, many);
}
