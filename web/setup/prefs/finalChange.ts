// A change of the panes that can't be undone, sent once at a time: the sign-outs,
// deactivating a person, lifting a wall. The key is held until the lists it
// changed are read again, so the control that sent it is never offered for
// the same change twice (a device already signed out, a wall already lifted).

import { performOnce, runOnce } from "../../shell/kit";

/** Answers false when refused or failed (the toast says why) and when another change of the key ran. */
export function performOnceAtATime(key: string, label: string, change: () => Promise<unknown>, reread: () => Promise<unknown>): Promise<boolean> {
  return runOnce(key, async () => {
    const done = await performOnce(label, change);
    // Saved either way: a list that can't be read again says so itself.
    if (done) await reread().catch(() => undefined);
    return done;
  });
}
