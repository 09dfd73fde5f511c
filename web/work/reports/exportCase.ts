// The case export: every original the service holds, saved part after part
// into the folder the user chose.

import { invoke, matterPath } from "../../bridge";
import type { ExportPart } from "../../model/reports";

export function exportPartPath(matterId: string, part: number): string {
  return matterPath(matterId, `/export/parts/${part}`);
}

/**
 * "Acme/Beta: Trial" gives "Acme_Beta_ Trial - part 1 of 3.zip". Nothing but
 * letters, digits, "_", blanks, "." and "-" survives, so the name stays in
 * the folder, and the suffix keeps it from being "." or "..".
 */
export function exportPartName(matterName: string, part: number, total: number): string {
  return `${matterName.replace(/[^A-Za-z0-9_ .-]+/g, "_").slice(0, 80)} - part ${part} of ${total}.zip`;
}

export function joinPath(folder: string, name: string): string {
  const separator = folder.includes("\\") && !folder.includes("/") ? "\\" : "/";
  return folder.endsWith(separator) ? `${folder}${name}` : `${folder}${separator}${name}`;
}

export type SavePart = (path: string, dest: string, run: string) => Promise<void>;

// The shell saves the parts of one run; cancelling the run stops the part on
// its way and removes the parts already saved.
export const savePartFile: SavePart = (path, dest, run) => invoke<void>("api_save_file", { path, dest, run });

/** Stops the export run: the folder is left as it was before the export. */
export function cancelExportRun(run: string): Promise<void> {
  return invoke<void>("api_save_file", { run, cancel: true });
}

let runCounter = 0;

export function newExportRun(matterId: string): string {
  runCounter += 1;
  return `export-${matterId}-${Date.now()}-${runCounter}`;
}

/** What a part's save fails with once its run was cancelled. */
export function isCancelled(failure: unknown): boolean {
  return typeof failure === "object" && failure !== null && (failure as { code?: unknown }).code === "cancelled";
}

/** Saves the parts strictly one after another; the first failure stops the rest and is thrown. */
export async function exportParts(
  matterId: string,
  matterName: string,
  folder: string,
  parts: readonly Pick<ExportPart, "part">[],
  onPart: (part: number, total: number) => void,
  run: string,
  save: SavePart = savePartFile,
): Promise<number> {
  const total = parts.length;
  for (const { part } of parts) {
    onPart(part, total);
    await save(exportPartPath(matterId, part), joinPath(folder, exportPartName(matterName, part, total)), run);
  }
  return total;
}
