// A write whose reply was lost (no reply once the request went out, or a
// gateway's 502, 503 or 504) may or may not have been carried out by the
// service. Before anything is reported, what the service holds is read back:
// a write it holds is done, and only one it does not hold is a failure, so a
// retry sends only what is left. A read-back that fails too leaves the first
// failure as the answer: nothing is reported done that was not seen done.

import { isLostReply } from "../../bridge";

/** What the service holds after a lost reply: the write done (with what it would have answered), or not. */
export type ReadBack<T> = { done: true; value: T } | { done: false };

export async function sendWithReadBack<T>(send: () => Promise<T>, readBack: () => Promise<ReadBack<T>>): Promise<T> {
  try {
    return await send();
  } catch (failure) {
    if (!isLostReply(failure)) throw failure;
    let held: ReadBack<T>;
    try {
      held = await readBack();
    } catch {
      throw failure;
    }
    if (held.done) return held.value;
    throw failure;
  }
}
