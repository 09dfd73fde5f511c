// Reading a pleading's caption from a one-shot multipart post, to fill the new-case form.

import { createHash } from "node:crypto";
import { ApiError, json, type Reply } from "../http.ts";
import type { Context, Route } from "../route.ts";
import { maxUploadBytes } from "../schemas.ts";
import { firmToOpenIn } from "./account.ts";

export interface FormPart {
  name: string;
  filename: string | null;
  contentType: string | null;
  data: Buffer;
}

function headerParams(value: string): Record<string, string> {
  const params: Record<string, string> = {};
  for (const found of value.matchAll(/;\s*([A-Za-z0-9_*-]+)=("((?:[^"\\]|\\.)*)"|[^;]*)/g)) {
    params[found[1].toLowerCase()] = found[3] !== undefined ? found[3].replace(/\\(.)/g, "$1") : found[2].trim();
  }
  return params;
}

// Splits a multipart/form-data body into its parts; answers undefined when it is not well formed.
export function parseMultipart(body: Buffer, boundary: string): FormPart[] | undefined {
  const opening = Buffer.from(`--${boundary}`);
  const delimiter = Buffer.from(`\r\n--${boundary}`);
  if (!body.subarray(0, opening.length).equals(opening)) return undefined;
  const parts: FormPart[] = [];
  let at = opening.length;
  for (;;) {
    // After a delimiter comes "--" (the end) or a line break and the next part.
    if (body.subarray(at, at + 2).toString("latin1") === "--") return parts;
    if (body.subarray(at, at + 2).toString("latin1") !== "\r\n") return undefined;
    const headerEnd = body.indexOf("\r\n\r\n", at + 2, "latin1");
    if (headerEnd < 0) return undefined;
    const next = body.indexOf(delimiter, headerEnd + 4);
    if (next < 0) return undefined;
    const headers: Record<string, string> = {};
    for (const line of body.subarray(at + 2, headerEnd).toString("utf8").split("\r\n")) {
      const colon = line.indexOf(":");
      if (colon > 0) headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
    }
    const disposition = headers["content-disposition"] ?? "";
    if (!/^form-data\s*(;|$)/i.test(disposition)) return undefined;
    const params = headerParams(disposition);
    parts.push({
      name: params.name ?? "",
      filename: params.filename ?? null,
      contentType: headers["content-type"] ?? null,
      data: body.subarray(headerEnd + 4, next),
    });
    at = next + delimiter.length;
  }
}

// Image files (PNG, JPEG, TIFF, HEIC) hold no text to read: they are scans.
export function isImage(data: Buffer): boolean {
  const head = data.subarray(0, 12);
  return (
    head.subarray(0, 4).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47])) ||
    head.subarray(0, 3).equals(Buffer.from([0xff, 0xd8, 0xff])) ||
    head.subarray(0, 4).toString("latin1") === "II*\0" ||
    head.subarray(0, 4).toString("latin1") === "MM\0*" ||
    head.subarray(4, 8).toString("latin1") === "ftyp"
  );
}

// Text of the file as far as a caption needs it: plain text as it is, and for a PDF the strings
// of its text operators.
export function readableText(data: Buffer): string {
  if (isImage(data)) return "";
  const head = data.subarray(0, 5).toString("latin1");
  if (head === "%PDF-") {
    return [...data.toString("latin1").matchAll(/\(((?:[^()\\]|\\.)*)\)\s*(?:'|Tj)/g)].map((m) => m[1].replace(/\\(.)/g, "$1")).join("\n");
  }
  return data.toString("utf8");
}

export function readCaption(text: string) {
  const lines = text.split(/\r?\n/).map((l) => l.trim()).filter(Boolean);
  const parties = /^(.+?),?\s+Plaintiffs?,?\s+v\.?\s+(.+?),?\s+Defendants?\.?$/i;
  const partyLine = lines.map((l) => parties.exec(l)).find((m) => m !== null);
  const caseNumber = /Case No\.?\s*:?\s*([\w:.-]+)/i.exec(text)?.[1] ?? "";
  const court = lines.find((l) => /\bCOURT\b/i.test(l)) ?? "";
  const judge = /(?:Judge|Hon\.)\s+([A-Z][\w.]*(?:\s+[A-Z][\w.]*){0,3})/.exec(text)?.[1] ?? "";
  const title = lines.find((l) => /^(COMPLAINT|AMENDED COMPLAINT|PETITION|COUNTERCLAIM)\b/i.test(l)) ?? null;
  const plaintiffs = partyLine?.[1] ?? "";
  const defendants = partyLine?.[2] ?? "";
  const shortName = (party: string) => party.split(/[,\s]+/)[0] ?? "";
  return {
    fields: {
      name: plaintiffs && defendants ? `${shortName(plaintiffs)} v. ${shortName(defendants)}` : "",
      court,
      caseNumber,
      judge,
      plaintiffs,
      defendants,
      juryDemand: /jury\s+(trial\s+)?demand/i.test(text),
    },
    kind: title ? title.toLowerCase().replace(/\s+/g, "_") : "pleading",
    title,
    scanned: lines.length === 0,
    paragraphs: lines.filter((l) => /^\d+\.\s/.test(l)).length,
    counts: lines.filter((l) => /^Count\s+[IVXLC\d]+\b/i.test(l)).length,
  };
}

function caption(ctx: Context): Reply {
  firmToOpenIn(ctx);
  const type = ctx.headers["content-type"] ?? "";
  const boundary = /^multipart\/form-data\s*;/i.test(type) ? headerParams(type.slice(type.indexOf(";"))).boundary : undefined;
  if (!boundary) throw new ApiError(415, "unsupported", "Send the pleading as multipart/form-data.");
  const parts = parseMultipart(ctx.body, boundary);
  if (!parts) throw new ApiError(400, "bad_request", "The multipart body isn't well formed.");
  ctx.note({
    boundary,
    parts: parts.map((p) => ({
      name: p.name,
      filename: p.filename,
      contentType: p.contentType,
      size: p.data.length,
      sha256: createHash("sha256").update(p.data).digest("hex"),
    })),
  });
  const pleading = parts.find((p) => p.name === "file" && p.filename !== null);
  if (!pleading) throw new ApiError(400, "bad_request", "Send the pleading as the file field.");
  if (pleading.data.length === 0) throw new ApiError(400, "bad_request", "The pleading is empty.");
  return json(200, readCaption(readableText(pleading.data)));
}

export const captionRoutes: Route[] = [
  // The whole file travels in one request: the upload limit plus room for the part headers.
  { method: "POST", pattern: "/api/v1/firms/:firmId/caption", auth: true, bodyLimit: maxUploadBytes + 64 * 1024, handle: caption },
];
