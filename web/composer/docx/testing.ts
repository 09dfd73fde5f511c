// Test helpers: build small papers, export them and read the parts of the
// Word file back as XML text.

import { Packer } from "docx";
import assert from "node:assert/strict";
import { strFromU8, unzipSync } from "fflate";
import type { ComposerDoc, DocNode, Mark } from "../document";
import { composerDocument, composerToDocx, type DocxExportOptions } from "./composerToDocx";

export const exportTime = new Date("2026-03-02T15:04:05Z");

export function text(value: string, ...marks: Mark[]): DocNode {
  return marks.length > 0 ? { type: "text", text: value, marks } : { type: "text", text: value };
}

export function paragraph(content: DocNode[] | string, attrs: Record<string, unknown> = {}): DocNode {
  return { type: "paragraph", attrs, content: typeof content === "string" ? [text(content)] : content };
}

export function doc(...content: DocNode[]): ComposerDoc {
  return { type: "doc", content };
}

export interface DocxParts {
  bytes: Uint8Array;
  names: string[];
  document: string;
  footnotes: string;
  settings: string;
  core: string;
  styles: string;
  rels: string;
  footers: string[];
}

export function readDocx(bytes: Uint8Array): DocxParts {
  const files = unzipSync(bytes);
  const part = (name: string) => (files[name] ? strFromU8(files[name]) : "");
  const names = Object.keys(files);
  return {
    bytes,
    names,
    document: part("word/document.xml"),
    footnotes: part("word/footnotes.xml"),
    settings: part("word/settings.xml"),
    core: part("docProps/core.xml"),
    styles: part("word/styles.xml"),
    rels: part("word/_rels/document.xml.rels"),
    footers: names.filter((name) => /^word\/footer\d+\.xml$/.test(name)).sort().map(part),
  };
}

// What may differ between two packings of the same file: the time it was
// packed, and the ids the packer draws at random for the links'
// relationships (each named the same in the part that uses it).
function comparable(parts: Record<string, Uint8Array>): Record<string, string> {
  const texts = Object.fromEntries(Object.entries(parts).map(([name, bytes]) => [name, strFromU8(bytes)]));
  const linkIds = [...(texts["word/_rels/document.xml.rels"] ?? "").matchAll(/Id="([^"]+)"[^>]*TargetMode="External"/g)].map((match) => match[1]);
  return Object.fromEntries(
    Object.entries(texts).map(([name, xml]) => [
      name,
      linkIds
        .reduce((written, id, index) => written.replaceAll(`"${id}"`, `"link${index}"`), xml)
        .replace(/(<dcterms:(?:created|modified)[^>]*>)[^<]*/g, "$1[packed]"),
    ]),
  );
}

/**
 * The bytes of the Word file of `paper`, checked against the packer writing
 * the same file by itself: every part, in the same order, the same byte for
 * byte (the packing time and random link ids aside).
 */
export async function exportChecked(paper: ComposerDoc, options: DocxExportOptions): Promise<Uint8Array> {
  const bytes = await composerToDocx(paper, options);
  const byPacker = new Uint8Array(await Packer.toArrayBuffer(composerDocument(paper, options)));
  const ours = unzipSync(bytes);
  const theirs = unzipSync(byPacker);
  assert.deepEqual(Object.keys(ours), Object.keys(theirs));
  const [oursText, theirsText] = [comparable(ours), comparable(theirs)];
  for (const name of Object.keys(theirs)) assert.equal(oursText[name], theirsText[name], name);
  return bytes;
}

export async function exportDocx(paper: ComposerDoc, options: Partial<DocxExportOptions> = {}): Promise<DocxParts> {
  return readDocx(await exportChecked(paper, { format: {}, caseData: {}, title: "Motion to Compel", now: exportTime, ...options }));
}

/** The document's body paragraphs (table cells' included), each as its XML. */
export function paragraphsOf(xml: string): string[] {
  return xml.match(/<w:p(?=[ >])[\s\S]*?<\/w:p>/g) ?? [];
}

const entities: Record<string, string> = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"', "&apos;": "'" };

/** The visible text of a piece of XML: its w:t and w:delText, a tab as "\t". */
export function textOf(xml: string): string {
  return [...xml.matchAll(/<w:(?:t|delText)(?: [^>]*)?>([^<]*)<\/w:(?:t|delText)>|<w:tab\/>/g)]
    .map((match) => (match[0] === "<w:tab/>" ? "\t" : match[1].replace(/&(?:amp|lt|gt|quot|apos);/g, (entity) => entities[entity])))
    .join("");
}

/** The paragraph whose text is exactly `wanted` (or starts with it, when `prefix`). */
export function paragraphWith(xml: string, wanted: string, prefix = false): string {
  const found = paragraphsOf(xml).find((each) => (prefix ? textOf(each).startsWith(wanted) : textOf(each) === wanted));
  if (found === undefined) throw new Error(`No paragraph reads ${JSON.stringify(wanted)}`);
  return found;
}

export function sectionsOf(xml: string): string[] {
  return xml.match(/<w:sectPr[\s\S]*?<\/w:sectPr>/g) ?? [];
}
