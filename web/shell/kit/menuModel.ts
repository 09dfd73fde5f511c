// The context menu's pure model: its items, where it opens and how the
// arrow keys walk it.

export interface MenuAction {
  label: string;
  /** Shown at the right, such as "↵" or "Space". */
  shortcut?: string;
  disabled?: boolean;
  danger?: boolean;
  onSelect: () => void;
}

/** A context-menu item: an action, or the separator "sep". */
export type MenuItem = MenuAction | "sep";

export function isEnabledAction(item: MenuItem | undefined): item is MenuAction {
  return item !== undefined && item !== "sep" && !item.disabled;
}

/** The menu keeps this far inside the window. */
const EDGE_PX = 6;

export interface MenuPlacementInput {
  x: number;
  y: number;
  width: number;
  height: number;
  viewportWidth: number;
  viewportHeight: number;
}

export function placeMenu({ x, y, width, height, viewportWidth, viewportHeight }: MenuPlacementInput): {
  left: number;
  top: number;
} {
  const left = Math.min(x, viewportWidth - width - EDGE_PX);
  const top = y + height <= viewportHeight - EDGE_PX ? y : Math.max(EDGE_PX, y - height);
  return { left, top };
}

/**
 * The item that ArrowDown (step 1) or ArrowUp (step -1) makes active,
 * skipping separators and disabled items and wrapping around; null when no
 * item is enabled. With nothing active, down starts at the first enabled
 * item and up at the last.
 */
export function stepActive(items: readonly MenuItem[], active: number | null, step: 1 | -1): number | null {
  const count = items.length;
  if (!items.some(isEnabledAction)) return null;
  let index = active === null ? (step === 1 ? -1 : count) : active;
  for (let tries = 0; tries < count; tries++) {
    index = (index + step + count) % count;
    if (isEnabledAction(items[index])) return index;
  }
  return null;
}
