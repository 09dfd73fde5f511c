// Page-side interface of path operations. Loaded on first use, so it is a chunk
// of its own.

import { op } from "../qj";

/** The parts joined with the platform's separator. */
export function join(...paths: string[]): Promise<string> {
  return op("path", "join", { paths });
}

export function dirname(path: string): Promise<string> {
  return op("path", "dirname", { path });
}

export function basename(path: string): Promise<string> {
  return op("path", "basename", { path });
}
