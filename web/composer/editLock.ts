// The edit lock an open editor holds while it may edit: posted at once and
// every 30 seconds; only one user edits a document at a time, and a copy that
// saw another holder reloads fresh text when the lock comes to it.
//
// When the editor goes, its last save is sent before the lock is let go. A
// last save that failed keeps the lock (it runs out on the service, so no one
// edits over the text in the meantime) and its text stays kept on this
// computer, which the user is told.

import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { showToast } from "../shell";
import { acquireEditLock, composerKeys, releaseEditLock } from "./calls";
import { registerFlush } from "./closeGuard";
import { composerTiming } from "./testHooks";

export const lockRecheckInterval = 30_000;

export interface EditLockState {
  mine: boolean;
  /** The other holder's name, or null. */
  holder: string | null;
  /** The first answer has come (at once when the editor cannot edit at all). */
  checked: boolean;
}

export interface EditLockOptions {
  matterId: string;
  documentId: string;
  /** Not a quick look, "composer.edit" granted, not read-only, not filed, not restricted. */
  mayEdit: boolean;
  /** Sends the editor's pending changes; false when some of them did not reach the service. */
  flush: () => Promise<unknown>;
  /** The lock came to this editor after another held it: mount a fresh copy. */
  onReload: () => void;
}

export interface EditLock {
  state: EditLockState;
  /** A save was refused because another user holds the lock. */
  markLost: () => void;
}

export const lastSaveFailedText =
  "Your last changes to this paper didn’t reach the service. They’re kept on this computer and will be offered when you open the paper again.";

function releaseQuietly(matterId: string, documentId: string): Promise<boolean> {
  return releaseEditLock(matterId, documentId).then(
    () => true,
    () => false,
  );
}

/** The editor's last save, then the lock let go; a failed save keeps the lock and says so. Answers whether the lock went. */
export async function saveThenRelease(flush: () => Promise<unknown>, matterId: string, documentId: string): Promise<boolean> {
  let saved: unknown;
  try {
    saved = await flush();
  } catch {
    saved = false;
  }
  if (saved === false) {
    showToast(lastSaveFailedText, { tone: "error" });
    return false;
  }
  return releaseQuietly(matterId, documentId);
}

export function useEditLock({ matterId, documentId, mayEdit, flush, onReload }: EditLockOptions): EditLock {
  const client = useQueryClient();
  const [state, setState] = useState<EditLockState>({ mine: false, holder: null, checked: !mayEdit });
  const latest = useRef({ flush, onReload, mayEdit });
  latest.current = { flush, onReload, mayEdit };
  const sawOther = useRef(false);

  useEffect(() => {
    if (!mayEdit) {
      setState((current) => (current.checked ? current : { ...current, checked: true }));
      return;
    }
    let live = true;
    const post = async () => {
      try {
        const { lock } = await acquireEditLock(matterId, documentId);
        if (!live) return;
        if (lock.mine) {
          if (sawOther.current) {
            live = false;
            latest.current.onReload();
            return;
          }
          setState({ mine: true, holder: null, checked: true });
        } else {
          sawOther.current = true;
          setState({ mine: false, holder: lock.name, checked: true });
        }
      } catch {
        if (live) setState((current) => ({ ...current, checked: true }));
      }
    };
    void post();
    const timer = setInterval(() => void post(), composerTiming(lockRecheckInterval));
    const flushThenRelease = () => saveThenRelease(() => latest.current.flush(), matterId, documentId);
    const unregister = registerFlush(flushThenRelease);
    const onPageHide = () => void flushThenRelease();
    window.addEventListener("pagehide", onPageHide);
    return () => {
      live = false;
      clearInterval(timer);
      unregister();
      window.removeEventListener("pagehide", onPageHide);
    };
  }, [matterId, documentId, mayEdit]);

  // On removal (a closed tab or window, or a reload into a new editor) the
  // editor sends what is pending and lets the lock go. When it merely stops
  // being able to edit, the loop above ends and the lock runs out on the service.
  useEffect(
    () => () => {
      if (!latest.current.mayEdit) return;
      void saveThenRelease(() => latest.current.flush(), matterId, documentId).then((released) => {
        if (released) void client.invalidateQueries({ queryKey: composerKeys.list(matterId) });
      });
    },
    [client, matterId, documentId],
  );

  const markLost = useCallback(() => setState((current) => ({ ...current, mine: false })), []);
  return { state, markLost };
}
