import { describe, expect, it } from "vitest";
import { pdfFragmentUrl, previewElement, previewKind } from "./preview";

const asset = (path: string) => `asset://localhost/${encodeURIComponent(path)}`;

describe("what a file may be shown in", () => {
  it.each([
    ["application/pdf", false, "pdf"],
    ["image/svg+xml", false, "image"],
    ["audio/wav", false, "audio"],
    ["video/mp4", false, "video"],
    ["application/vnd.openxmlformats-officedocument.wordprocessingml.document", true, "office"],
    ["text/html", false, "other"],
  ])("reads %s (previewable %s) as %s", (type, previewable, kind) => expect(previewKind(type, previewable)).toBe(kind));

  it.each([
    ["a fetched PDF", "pdf", asset("/tmp/qj-1/abc.pdf"), "frame"],
    ["a PDF of upper-case name on the firm drive", "pdf", asset("/srv/case/Evidence/Scan.PDF"), "frame"],
    ["a firm-drive record claiming PDF at x.html", "pdf", asset("/srv/case/x.html"), "none"],
    ["a name that only contains .pdf", "pdf", asset("/srv/case/a.pdf.html"), "none"],
    ["an office rendition fetched without .pdf", "office", asset("/tmp/qj-1/abc.bin"), "none"],
    ["an SVG picture", "image", asset("/tmp/qj-1/abc.svg"), "image"],
    ["a sound", "audio", asset("/tmp/qj-1/abc.wav"), "audio"],
    ["anything else", "other", asset("/tmp/qj-1/abc.pdf"), "none"],
    ["an unreadable address", "pdf", "not a url", "none"],
  ] as const)("shows %s in: %s", (_, kind, url, element) => expect(previewElement(kind, url)).toBe(element));

  it("puts page and zoom in the fragment, replacing any", () => {
    expect(pdfFragmentUrl("asset://localhost/a.pdf#page=9", 3, 150)).toBe("asset://localhost/a.pdf#page=3&zoom=150");
  });
});
