// What the page knows about where it runs: its own address and the keyboard's
// modifier naming.

/** The parameters of the page's own query string. */
export function queryParams(): URLSearchParams {
  return new URLSearchParams(window.location.search);
}

/**
 * The server named for this run (the program's QUORVA_JYX_SERVER setting),
 * which the shell puts in the main window's address; null when none was named.
 */
export function serverSetting(): string | null {
  const server = queryParams().get("server");
  return server === null || server === "" ? null : server;
}

function platformText(): string {
  if (typeof navigator === "undefined") return "";
  return navigator.platform || navigator.userAgent || "";
}

export const isMac: boolean = platformText().includes("Mac");

/** The name of the system this program runs on, as people call it: "Linux", "Windows", "Mac", else "Desktop". */
export function systemName(text: string = platformText()): string {
  if (text.includes("Mac")) return "Mac";
  if (text.includes("Win")) return "Windows";
  if (text.includes("Linux") || text.includes("X11")) return "Linux";
  return "Desktop";
}

/** What shortcut letters are prefixed with in the interface ("Ctrl+K", "⌘K"). */
export const modKeyLabel: string = isMac ? "⌘" : "Ctrl+";
