// How an evidence file may be shown. Evidence is hostile: a file the asset
// scheme serves as HTML would run its scripts in a frame, so only a local file
// whose name ends ".pdf" goes in a frame (the viewer then renders it); pictures,
// SVG included, go in an <img>, which runs no script; sound and video in their
// own elements; anything else is not shown at all.

export type PreviewKind = "pdf" | "image" | "audio" | "video" | "office" | "other";

export function previewKind(mimeType: string, previewable: boolean): PreviewKind {
  if (mimeType === "application/pdf") return "pdf";
  if (mimeType.startsWith("image/")) return "image";
  if (mimeType.startsWith("audio/")) return "audio";
  if (mimeType.startsWith("video/")) return "video";
  return previewable ? "office" : "other";
}

export type PreviewElement = "frame" | "image" | "audio" | "video" | "none";

/** The local file's name as the URL names it, decoded; "" when it cannot be read. */
function localFileName(url: string): string {
  try {
    const path = decodeURIComponent(new URL(url).pathname);
    return path.slice(path.lastIndexOf("/") + 1);
  } catch {
    return "";
  }
}

/** The element that may show a local file of this kind; "none" reads "Can’t show this file". */
export function previewElement(kind: PreviewKind, url: string): PreviewElement {
  switch (kind) {
    case "pdf":
    case "office":
      return localFileName(url).toLowerCase().endsWith(".pdf") ? "frame" : "none";
    case "image":
      return "image";
    case "audio":
      return "audio";
    case "video":
      return "video";
    case "other":
      return "none";
  }
}

/** The viewer's page and zoom, as the fragment the shell hands on to the PDF viewer. */
export function pdfFragmentUrl(url: string, page: number, zoom: number): string {
  return `${url.split("#")[0]}#page=${page}&zoom=${zoom}`;
}
