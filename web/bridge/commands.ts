// Wrappers of the shell's window, file and dialog commands. The window commands
// reject with a plain text, the data commands with the error value; nothing here
// catches anything. A cancelled dialog is not a failure: the save functions
// resolve with null and `chooseFiles` with an empty list.

import { loadDialog } from "./extensions";
import type { DialogFilter } from "./ext/dialog";
import { assetUrl, invoke } from "./qj";

export type { DialogFilter };

/** Opens or brings forward the case's window; the shell then hides the main window. */
export function openCase(matter: { id: string; name: string }): Promise<void> {
  return invoke<void>("open_case", { matterId: matter.id, title: matter.name });
}

/** Opens or brings forward the item's own window. */
export function openItem(matterId: string, kind: string, id: string, title: string): Promise<void> {
  return invoke<void>("open_item", { matterId, kind, id, title });
}

/** Opens the new-case window, or brings an open one forward. */
export function openNewCaseWindow(): Promise<void> {
  return invoke<void>("open_new_case", {});
}

/** Shows the main window with the list of cases. */
export function showCases(): Promise<void> {
  return invoke<void>("show_cases", {});
}

/** Opens the preferences window, or builds an open one again, on that pane and case. */
export function openPreferences(pane?: string | null, matterId?: string | null): Promise<void> {
  return invoke<void>("open_prefs", { pane: pane ?? null, matterId: matterId ?? null });
}

/** Opens a page of the web service's own site ("/security") in the browser. */
export function openWebPage(path: string): Promise<void> {
  return invoke<void>("open_web", { path });
}

/** Prints this window's page through the system print dialog. */
export function printWindow(): Promise<void> {
  return invoke<void>("print_window", {});
}

/** Downloads an API path into the temp folder and gives a URL the web view may load. */
export async function fetchFileUrl(path: string): Promise<string> {
  const localPath = await invoke<string>("api_fetch_file", { path });
  return assetUrl(localPath);
}

/** The save dialog; the chosen path, or null when the user cancelled. */
export async function chooseSavePath(defaultPath: string, filters?: DialogFilter[]): Promise<string | null> {
  const dialog = await loadDialog();
  const chosen = await dialog.save(filters ? { defaultPath, filters } : { defaultPath });
  return typeof chosen === "string" && chosen !== "" ? chosen : null;
}

function extensionFilter(extension: string): DialogFilter[] {
  return [{ name: extension.toUpperCase(), extensions: [extension] }];
}

/**
 * Downloads an API path straight into a file the user chooses; null when
 * cancelled. `onSaving` is told once the file is chosen and the download starts.
 */
export async function saveServerFile(path: string, fileName: string, onSaving?: (dest: string) => void): Promise<string | null> {
  const dest = await chooseSavePath(fileName);
  if (dest === null) return null;
  onSaving?.(dest);
  await invoke<void>("api_save_file", { path, dest });
  return dest;
}

/** Saves text the page made (a CSV list) where the user chooses; null when cancelled. */
export async function saveTextFile(text: string, fileName: string, extension: string): Promise<string | null> {
  const dest = await chooseSavePath(fileName, extensionFilter(extension));
  if (dest === null) return null;
  await invoke<void>("save_text_file", { dest, text });
  return dest;
}

/** Saves bytes the page made (a DOCX file) where the user chooses; null when cancelled. */
export async function saveBytesFile(
  bytes: Uint8Array | ArrayLike<number>,
  fileName: string,
  extension: string,
): Promise<string | null> {
  const dest = await chooseSavePath(fileName, extensionFilter(extension));
  if (dest === null) return null;
  await invoke<void>("save_bytes_file", { dest, bytes: Array.from(bytes) });
  return dest;
}

/** The folder dialog for one folder; the chosen path (it and what lies under it count as chosen), or null. */
export async function chooseFolder(): Promise<string | null> {
  const dialog = await loadDialog();
  const chosen = await dialog.open({ multiple: false, directory: true });
  const path = Array.isArray(chosen) ? chosen[0] : chosen;
  return typeof path === "string" && path !== "" ? path : null;
}

/** The open dialog for several files; the chosen paths, or an empty list when cancelled. */
export async function chooseFiles(): Promise<string[]> {
  const dialog = await loadDialog();
  const chosen = await dialog.open({ multiple: true, directory: false });
  if (chosen === null || chosen === undefined) return [];
  return typeof chosen === "string" ? [chosen] : [...chosen];
}
