// Page-side interface of process control. Loaded on first use, so it is a chunk
// of its own. The windows may only restart the program, never end it.

import { op } from "../qj";

export function relaunch(): Promise<void> {
  return op("process", "restart");
}
