// The main part of a Word file (`word/document.xml`) written from the packer's
// own components, as the packer would write it, byte for byte. A long paper's
// body is most of the file: the packer's writer goes through every element of
// it generically, and then over the whole text again to number bookmarks and
// fill in list and image keys the paper never has. Here the body's components
// are prepared by the packer as usual (prepForXml: relationships, sections,
// merged cells all as it does them) and the result is written with the
// writer's rules, where the properties a paragraph or run shares with
// thousands of others are written once. The rest of the package (styles,
// footnotes, footers, settings, relationships) stays the packer's. After
// writing a part the packer also fills in `{key}` text naming one of its
// lists or images; the writer makes neither, so text in braces is kept as
// written here, where the packer alone would change `{default-bullet-numbering-0}`.

import { BaseXmlComponent, type Document, type ParagraphChild } from "docx";

/**
 * The XML an object the packer writes as it stands is written as, when it is
 * known before it is written. It holds no bookmark: those are numbered as the
 * part is written.
 */
export const writtenXml = Symbol("writtenXml");

/** An element in the form the packer writes (`{ "w:b": {} }`), with its XML when that is known. */
export interface Prepared {
  [element: string]: unknown;
  [writtenXml]?: string;
}

/** `prepared`, whose XML (as the packer writes it) is worked out once and kept with it. */
export function withXml<T extends Prepared>(prepared: T): T {
  prepared[writtenXml] = xmlOf(prepared);
  return prepared;
}

const escapes: Record<string, string> = { "&": "&amp;", '"': "&quot;", "'": "&apos;", "<": "&lt;", ">": "&gt;" };
const mayEscape = /[&"'<>\u0000-\u0008\u000B\u000C\u000E-\u001F]/;
const toEscape = /[&"'<>\u0000-\u0008\u000B\u000C\u000E-\u001F]/g;

/** A text or attribute value as the packer writes it: markup characters as entities, control characters dropped. */
export function escapeXml(value: string): string {
  return mayEscape.test(value) ? value.replace(toEscape, (char) => escapes[char] ?? "") : value;
}

function escapedValue(value: unknown): string {
  return typeof value === "string" ? escapeXml(value) : String(value);
}

function attributes(values: Record<string, unknown>, bookmarks: Bookmarks | null, name: string | undefined): string {
  let written = "";
  // The own keys in the order Object.keys gives them (the packer's), without a list of them made.
  for (const key in values) {
    const value = key === "w:id" && bookmarks !== null && (name === "w:bookmarkStart" || name === "w:bookmarkEnd") ? bookmarks.number(name, values[key]) : values[key];
    written += ` ${key}="${escapedValue(value)}"`;
  }
  return written;
}

/**
 * Numbers a part's bookmarks from 1 in the order they start, an end taking the
 * id of the last start with its id still open (an end with none gets an id of
 * its own), as the packer numbers them when it packs a part: the ids they are
 * made with come from one counter for the whole process.
 */
class Bookmarks {
  private last = 0;
  private readonly open = new Map<number, number[]>();

  number(name: string, value: unknown): unknown {
    if (!/^-?\d+$/.test(String(value))) return value;
    const id = Number(value);
    const started = this.open.get(id) ?? [];
    if (name === "w:bookmarkEnd" && started.length > 0) {
      this.open.set(id, started.slice(0, -1));
      return started[started.length - 1];
    }
    this.last += 1;
    if (name === "w:bookmarkStart") this.open.set(id, [...started, this.last]);
    return this.last;
  }
}

function firstKey(data: object): string | undefined {
  for (const key in data) return key;
  return undefined;
}

// The packer's writer, quirks and all (a text child takes the place of the
// element before it; an element given as a list is never self-closing), on
// one line, as the packer writes every part.
function write(data: Prepared, out: string[], bookmarks: Bookmarks | null): void {
  const known = data[writtenXml];
  if (typeof known === "string") {
    out.push(known);
    return;
  }
  const name = firstKey(data);
  const values = name === undefined ? undefined : data[name];
  const start = out.length;
  out.push("");
  let attrs = "";
  let length = 0;
  if (typeof values === "object") {
    if (values !== null) {
      const { _attr: attr, _cdata: cdata } = values as { _attr?: Record<string, unknown>; _cdata?: string };
      if (attr) attrs += attributes(attr, bookmarks, name);
      if (cdata) {
        out.push(`<![CDATA[${cdata.replace(/\]\]>/g, "]]]]><![CDATA[>")}]]>`);
        length++;
      }
      if (Array.isArray(values)) {
        let isStringContent = false;
        let lastStart = out.length;
        length++;
        for (const value of values) {
          if (typeof value === "object") {
            if (firstKey(value) === "_attr") attrs += attributes((value as { _attr: Record<string, unknown> })._attr, bookmarks, name);
            else {
              lastStart = out.length;
              length++;
              write(value as Prepared, out, bookmarks);
            }
          } else {
            out.length = lastStart;
            isStringContent = true;
            out.push(value === undefined ? "" : escapedValue(value));
          }
        }
        if (!isStringContent) length++;
      }
    }
  } else {
    out.push(values === undefined ? "" : escapedValue(values));
    length++;
  }
  const open = (name ? `<${name}` : "") + attrs + (length > 0 ? (name ? ">" : "") : "/>");
  out[start] = open;
  if (length > 0) out.push(name ? `</${name}>` : "");
}

/**
 * An object from the packer's prepForXml (or one in the same form) as the
 * packer writes it; with `bookmarks`, its bookmarks numbered as the packer
 * numbers those of a part.
 */
export function xmlOf(data: Prepared, bookmarks: Bookmarks | null = null): string {
  const out: string[] = [];
  write(data, out, bookmarks);
  return out.join("");
}

/** The UTF-8 bytes of `pieces` one after another, without joining them into one string first. */
function utf8(pieces: readonly string[]): Uint8Array {
  let units = 0;
  for (const piece of pieces) units += piece.length;
  // Nearly all of a paper's text is one byte a character: room for a little
  // more, made larger (a UTF-16 unit is at most three bytes) when it runs out.
  let bytes = new Uint8Array(units + (units >> 3) + 64);
  const encoder = new TextEncoder();
  let at = 0;
  for (const piece of pieces) {
    let { read, written } = encoder.encodeInto(piece, bytes.subarray(at));
    if (read < piece.length) {
      const larger = new Uint8Array(Math.max(bytes.length * 2, at + piece.length * 3));
      larger.set(bytes.subarray(0, at));
      bytes = larger;
      ({ read, written } = encoder.encodeInto(piece, bytes.subarray(at)));
    }
    at += written;
  }
  return bytes.subarray(0, at);
}

/** Set in the context documentXml prepares the body with: the components are written by this writer. */
const thisWriter = Symbol("thisWriter");

/**
 * A body paragraph whose children are all in the form the packer writes, each
 * with its XML (its shared properties first, then its runs): written by this
 * writer as its children's XML, and prepared for the packer as the packer
 * prepares a paragraph of those children (which has no properties of its
 * own). It is not the packer's Paragraph, which takes four times as long to
 * make: so it must not end a section or a table cell, which the packer
 * changes only a Paragraph for.
 */
export class PreparedParagraph extends BaseXmlComponent {
  constructor(private readonly parts: readonly Prepared[]) {
    super("w:p");
  }

  /** The paragraph of `children`, or null when one of them has no XML of its own yet. */
  static of(children: readonly ParagraphChild[]): PreparedParagraph | null {
    const parts = children as unknown as readonly Prepared[];
    for (const part of parts) if (typeof part[writtenXml] !== "string") return null;
    return new PreparedParagraph(parts);
  }

  prepForXml(context: object): Prepared {
    if ((context as { [thisWriter]?: boolean })[thisWriter] === true) {
      let xml = "";
      for (const part of this.parts) xml += part[writtenXml];
      return { [writtenXml]: xml === "" ? "<w:p/>" : `<w:p>${xml}</w:p>` };
    }
    return { "w:p": this.parts.length > 0 ? [...this.parts] : {} };
  }
}

const declaration = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>';

/**
 * `word/document.xml` of `full` as UTF-8, written for the package of
 * `packed`: a file made with the same options and sections but no body. The
 * body is prepared as the packed file's, so what preparing it adds to the
 * file (a link's relationship, a list, an image) goes to the file packed.
 */
export function documentXml(full: Document, packed: Document): Uint8Array {
  const context = { file: packed, viewWrapper: packed.Document, stack: [], [thisWriter]: true };
  const view = full.Document.View as unknown as { prepForXml(context: unknown): Prepared };
  const out = [declaration];
  write(view.prepForXml(context), out, new Bookmarks());
  return utf8(out);
}
