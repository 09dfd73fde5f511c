// The evidence views' half of the pleading read-in hand-off: they ask, the
// case window takes the request from the store and opens the read-in.

import { readInRequest } from "../../shell";

const pleadingTypes = new Set([
  "application/pdf",
  "application/msword",
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
]);

/** A file the read-in can take as a pleading. */
export function isPleadingFileType(mimeType: string | null | undefined): boolean {
  return mimeType != null && pleadingTypes.has(mimeType);
}

/** Asks the case window to read this evidence item in as a pleading. */
export function requestReadIn(evidenceId: string, title: string): void {
  readInRequest.set({ evidenceId, title });
}

/** Asks the case window to open the read-in with the pleading still to choose. */
export function chooseReadIn(): void {
  readInRequest.set("choose");
}
