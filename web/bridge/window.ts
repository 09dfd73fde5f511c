// The current window and the program, through the framework's own operations.

import { op } from "./qj";

/** The program's version, as the built-in configuration carries it. */
export function appVersion(): Promise<string> {
  return op("app", "version");
}

export function windowTitle(): Promise<string> {
  return op("window", "title");
}

export function setWindowTitle(title: string): Promise<void> {
  return op("window", "set_title", { title });
}

/** Asks the window to close; the shell's close handling still runs. */
export function closeWindow(): Promise<void> {
  return op("window", "close");
}

/** Closes the window without asking again. */
export function destroyWindow(): Promise<void> {
  return op("window", "destroy");
}

/** Shows the count on the window's badge when above 0, removes the badge otherwise; never fails. */
export async function setBadgeCount(count: number): Promise<void> {
  try {
    await op("window", "set_badge_count", { count: count > 0 ? Math.floor(count) : null });
  } catch {
    // A badge is a hint; a platform without one changes nothing for the user.
  }
}

// Elements marked with this attribute move the window when dragged with the
// primary button; a double click toggles maximize. Controls inside them keep
// their own clicks.
export const dragRegionAttribute = "data-drag-region";
const interactive = "button, input, textarea, select, a[href], [contenteditable=''], [contenteditable='true'], [role='button']";

function dragRegionOf(target: EventTarget | null): Element | null {
  const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
  if (!element || element.closest(interactive)) return null;
  return element.closest(`[${dragRegionAttribute}]`);
}

/** Makes the drag regions of this document work; returns the function that stops it. */
export function installDragRegions(doc: Document = document): () => void {
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || event.detail > 1 || !dragRegionOf(event.target)) return;
    void op("window", "start_dragging").catch(() => {});
  };
  const onDoubleClick = (event: MouseEvent) => {
    if (event.button !== 0 || !dragRegionOf(event.target)) return;
    void op("window", "toggle_maximize").catch(() => {});
  };
  doc.addEventListener("mousedown", onMouseDown);
  doc.addEventListener("dblclick", onDoubleClick);
  return () => {
    doc.removeEventListener("mousedown", onMouseDown);
    doc.removeEventListener("dblclick", onDoubleClick);
  };
}
