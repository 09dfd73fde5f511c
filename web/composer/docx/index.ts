// CONTEXT: web/composer/docx makes the Word file of a paper on this computer,
// for documents kept on the firm drive, whose text the web service never
// holds. `exportDocxLocally` loads the writer (composerToDocx.ts, with the
// DOCX packer) on first use, in a chunk of its own; the writer is a pure
// function of the document JSON, the court format, the case data, the title
// and the exhibit labels, and prints every citation, caption and signature
// value through web/composer/cite. layout.ts holds its units, page set-up,
// spacing and the safe forms a file needs to open; documentXml.ts writes the
// file's main part as the packer would, which packs the rest. Nothing here writes to
// disk: the editor window saves the bytes with saveBytesFile once the user
// has chosen where.
// Tests: *.test.ts beside the modules (unzipped with fflate), every file
// checked part by part against the packer writing it alone (testing.ts);
// office.test.ts reads the files back with LibreOffice when it is installed.

import type { ComposerDoc } from "../document";
import type { DocxExportOptions } from "./composerToDocx";

export type { DocxExportOptions } from "./composerToDocx";

/** The paper as the bytes of a Word file; the writer is loaded on the first call. */
export async function exportDocxLocally(doc: ComposerDoc, options: DocxExportOptions): Promise<Uint8Array> {
  let writer: typeof import("./composerToDocx");
  try {
    writer = await import("./composerToDocx");
  } catch {
    throw new Error("The Word writer could not be loaded. Close the window and open the document again.");
  }
  return writer.composerToDocx(doc, options);
}
