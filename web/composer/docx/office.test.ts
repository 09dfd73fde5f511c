// The exported files read back by LibreOffice: what it keeps of revisions,
// footnotes and bookmarks (as flat ODT), and how the pages fall (as PDF).
// tools/machine.sh installs libreoffice-writer-nogui; without soffice the
// suite is skipped and says why.

import { execFile, execFileSync } from "node:child_process";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DocNode } from "../document";
import { composerToDocx } from "./composerToDocx";
import { doc, exportTime, paragraph, text } from "./testing";

const run = promisify(execFile);

function onPath(command: string): boolean {
  try {
    execFileSync("sh", ["-c", `command -v ${command}`], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

const soffice = onPath("soffice") && onPath("pdfinfo") && onPath("pdftotext");
const title = soffice
  ? "read back by LibreOffice"
  : "read back by LibreOffice (skipped: soffice, pdfinfo or pdftotext is not installed; tools/machine.sh installs libreoffice-writer-nogui and poppler-utils)";

const pleading = { pleadingPaper: { linesPerPage: 28 }, lineNumbers: false };
const smith = {
  title: "Smith v. Jones",
  courtCitation: "10th Cir.",
  decidedAt: "1997-05-02",
  citations: [{ volume: "123", reporter: "F.3d", page: "456", type: 1 }],
};

const brief = doc(
  { type: "caption", attrs: { blockId: "b0" } },
  { type: "tableOfContents", attrs: { blockId: "b1" } },
  { type: "tableOfAuthorities", attrs: { blockId: "b2" } },
  { type: "heading", attrs: { blockId: "b3", level: 1 }, content: [text("Argument")] },
  paragraph(
    [
      text("The stay "),
      text("never issued", { type: "deletion", attrs: { author: "Ann Keefe", at: "2026-02-01T09:30:00Z" } }),
      text("was denied", { type: "insertion", attrs: {} }),
      { type: "footnote", attrs: { id: "f1", text: "Order of March 3." } },
      text(". "),
      { type: "authorityCite", attrs: { id: "c1", authorityId: "a1", snapshot: smith } },
      { type: "footnote", attrs: { id: "f1", text: "Docket entry 12." } },
    ],
    { numbered: true },
  ),
);

// One line per paragraph: 27 fit an 11-inch page with one-inch margins.
const lines = (count: number) => doc(...Array.from({ length: count }, (_, index): DocNode => paragraph(`Line ${index + 1}.`)));

let folder = "";

async function convert(format: string, files: string[]): Promise<void> {
  await run("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", format, "--outdir", folder, ...files], {
    timeout: 240_000,
  });
}

async function pages(name: string): Promise<number> {
  const { stdout } = await run("pdfinfo", [path.join(folder, `${name}.pdf`)]);
  return Number(/^Pages:\s+(\d+)/m.exec(stdout)?.[1]);
}

describe.skipIf(!soffice)(title, () => {
  beforeAll(async () => {
    folder = await mkdtemp(path.join(tmpdir(), "qj-docx-"));
    const files: [string, Parameters<typeof composerToDocx>][] = [
      ["brief", [brief, { format: {}, caseData: { plaintiffs: ["Ann Keefe"], defendants: ["Harlan Freight LLC"] }, title: "Motion to Compel", now: exportTime }]],
      ["lines54", [lines(54), { format: pleading, caseData: {}, title: "54" }]],
      ["lines55", [lines(55), { format: pleading, caseData: {}, title: "55" }]],
    ];
    for (const [name, args] of files) await writeFile(path.join(folder, `${name}.docx`), await composerToDocx(...args));
    // One start of the office program for each target format.
    await convert("pdf", files.map(([name]) => path.join(folder, `${name}.docx`)));
    await convert("fodt", [path.join(folder, "brief.docx")]);
  }, 600_000);
  afterAll(async () => {
    if (folder !== "") await rm(folder, { recursive: true, force: true });
  });

  it("keeps the tracked changes with their authors", async () => {
    const flat = await readFile(path.join(folder, "brief.fodt"), "utf8");
    const changes = [...flat.matchAll(/<text:(insertion|deletion)>\s*<office:change-info>\s*<dc:creator>([^<]*)<\/dc:creator>/g)].map((match) => [match[1], match[2]]);
    expect(changes).toEqual([
      ["deletion", "Ann Keefe"],
      ["insertion", "Quorva Jyx"],
    ]);
  });

  it("keeps two footnotes that shared an id as two notes, in order", async () => {
    const flat = await readFile(path.join(folder, "brief.fodt"), "utf8");
    const notes = [...flat.matchAll(/<text:note [^>]*text:note-class="footnote">[\s\S]*?<\/text:note>/g)].map((match) =>
      match[0].replace(/<text:note-citation>[^<]*<\/text:note-citation>/, "").replace(/<[^>]+>/g, "").trim(),
    );
    expect(notes).toEqual(["Order of March 3.", "Docket entry 12."]);
  });

  it("keeps the bookmarks the tables' page references point to", async () => {
    const flat = await readFile(path.join(folder, "brief.fodt"), "utf8");
    const bookmarks = [...flat.matchAll(/<text:bookmark-start text:name="([^"]+)"/g)].map((match) => match[1]).sort();
    const references = [...flat.matchAll(/<text:bookmark-ref text:reference-format="page" text:ref-name="([^"]+)"/g)].map((match) => match[1]).sort();
    expect(bookmarks).toEqual(["ac1", "hb3"]);
    expect(references).toEqual(["ac1", "hb3"]);
  });

  it("lays the front matter and the body on their own pages, numbered i and 1", async () => {
    // The caption, the two tables, then the body.
    expect(await pages("brief")).toBe(4);
    const { stdout } = await run("pdftotext", ["-layout", path.join(folder, "brief.pdf"), "-"]);
    const sheets = stdout.split("\f");
    const footer = (sheet: string) => sheet.trim().split("\n").at(-1)?.trim();
    expect(sheets[0]).toContain("IN THE [COURT]");
    expect(sheets.slice(0, 4).map(footer)).toEqual(["i", "ii", "iii", "1"]);
    expect(sheets[3]).toContain("Argument");
  });

  it("fits 27 pleading lines on an 11-inch page with one-inch margins", async () => {
    expect(await pages("lines54")).toBe(2);
    expect(await pages("lines55")).toBe(3);
  });
});
