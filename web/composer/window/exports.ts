// The export menu of the editor window and what each entry does: service
// documents are exported by the web service straight into the file the user
// picks; a firm-drive document's Word file is made on this computer. Every
// export saves first; every failure, the filing package's too, is toasted.

import { errorMessage, saveBytesFile, saveServerFile } from "../../bridge";
import { showToast } from "../../shell";
import { composerExportPath, exportFileName, filingPackagePath, type DocumentMeta } from "../calls";

export type ExportKind = "docx" | "docx-final" | "pdf" | "filing-package";

export interface ExportEntry {
  kind: ExportKind;
  label: string;
  /** A separator stands before it. */
  separated?: boolean;
}

export const exportFailed = "The export failed.";

/** The menu's entries; a firm-drive document's Word entry needs the local writer. */
export function exportEntries(meta: Pick<DocumentMeta, "location" | "status">, localDocx: boolean): ExportEntry[] {
  if (meta.location === "FIRM_DRIVE") return localDocx ? [{ kind: "docx", label: "Word (.docx)" }] : [];
  const entries: ExportEntry[] = [
    { kind: "docx", label: "Word (.docx)" },
    { kind: "docx-final", label: "Word, Changes Accepted" },
    { kind: "pdf", label: "PDF" },
  ];
  if (meta.status === "READY_FOR_FILING" || meta.status === "FILED") entries.push({ kind: "filing-package", label: "Filing Package (.zip)", separated: true });
  return entries;
}

export interface ExportRun {
  matterId: string;
  documentId: string;
  meta: Pick<DocumentMeta, "location" | "title">;
  kind: ExportKind;
  /** Sends what is unsaved first. */
  flush: () => Promise<void>;
  /** Makes the firm-drive Word file. */
  makeDocx?: () => Promise<Uint8Array>;
  /** Invalidates the versions and list queries. */
  refresh: () => void;
}

/** Runs one export; true when a file was saved. */
export async function runExport({ matterId, documentId, meta, kind, flush, makeDocx, refresh }: ExportRun): Promise<boolean> {
  try {
    await flush();
    if (meta.location === "FIRM_DRIVE") {
      if (!makeDocx) return false;
      const bytes = await makeDocx();
      const saved = await saveBytesFile(bytes, exportFileName(meta.title, "docx"), "docx");
      if (saved === null) return false;
      refresh();
      showToast("Exported Word");
      return true;
    }
    if (kind === "filing-package") {
      const saved = await saveServerFile(filingPackagePath(matterId, documentId), exportFileName(meta.title, "zip"));
      if (saved !== null) showToast("Saved filing package");
      return saved !== null;
    }
    const format = kind === "pdf" ? "pdf" : "docx";
    try {
      const saved = await saveServerFile(composerExportPath(matterId, documentId, format, kind === "docx-final"), exportFileName(meta.title, format));
      if (saved !== null) showToast(kind === "pdf" ? "Exported PDF" : "Exported Word");
      return saved !== null;
    } finally {
      refresh();
    }
  } catch (failure) {
    showToast(errorMessage(failure, exportFailed), { tone: "error" });
    return false;
  }
}
