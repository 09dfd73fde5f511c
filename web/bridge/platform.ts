// What the page knows about where it runs: its own address and the keyboard's
// modifier naming.

/** The parameters of the page's own query string. */
export function queryParams(): URLSearchParams {
  return new URLSearchParams(window.location.search);
}

function platformText(): string {
  if (typeof navigator === "undefined") return "";
  return navigator.platform || navigator.userAgent || "";
}

export const isMac: boolean = platformText().includes("Mac");

/** What shortcut letters are prefixed with in the interface ("Ctrl+K", "⌘K"). */
export const modKeyLabel: string = isMac ? "⌘" : "Ctrl+";
