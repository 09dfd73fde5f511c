// The editor window's side of the copies kept on this computer: the text is
// kept as it is typed and dropped once the service has it all; on
// opening, text that a window could not send is offered back with its time,
// to restore or discard. While the offer is open nothing is kept over it.

import type { Editor } from "@tiptap/core";
import { useCallback, useEffect, useRef, useState } from "react";
import { readSetting, storageKeys } from "../../bridge";
import { formatDateTime } from "../../shell";
import { sameJson } from "../calls";
import type { ComposerDoc } from "../document";
import { skipTracking } from "../editor";
import { dropRecoveryCopy, keepRecoveryCopy, readRecoveryCopy, type RecoveredText, type RecoveryOwner } from "../recovery";

export interface RecoveryOptions {
  matterId: string;
  documentId: string;
  /** The signed-in user's id, "" until known. */
  userId: string;
  /** The text the paper opened with. */
  opened: ComposerDoc | null;
  /** The editor may save at all. */
  mayEdit: boolean;
}

export interface Recovery {
  /** False when this computer would not keep the text. */
  keep: (content: ComposerDoc) => Promise<boolean>;
  allSaved: () => void;
  /** The kept text offered back, or a refusal to show; null when there is nothing. */
  offer: { copy: RecoveredText } | { refused: string } | null;
  restore: (editor: Editor) => void;
  discard: () => void;
}

export const recoveryNotice = (keptAt: string) => `Text typed here on ${formatDateTime(keptAt)} never reached the service. It was kept on this computer.`;

export function useRecovery({ matterId, documentId, userId, opened, mayEdit }: RecoveryOptions): Recovery {
  const owner = useRef<RecoveryOwner>({ server: "", userId: "", matterId, documentId });
  owner.current = { server: readSetting(storageKeys.server) ?? "", userId, matterId, documentId };
  const [offer, setOffer] = useState<Recovery["offer"]>(null);
  // Until the user has chosen, the offered copy is not written over; nor is
  // it before it has been read.
  const offerOpen = useRef(false);
  const reading = useRef<Promise<void> | null>(null);

  useEffect(() => {
    if (!mayEdit || userId === "") return;
    let live = true;
    reading.current = readRecoveryCopy(owner.current).then((found) => {
      if (!live) return;
      if (found.kind === "refused") setOffer({ refused: found.message });
      else if (found.kind === "kept") {
        if (opened !== null && sameJson(found.copy.content, opened)) dropRecoveryCopy(owner.current);
        else {
          offerOpen.current = true;
          setOffer({ copy: found.copy });
        }
      }
    });
    return () => {
      live = false;
    };
    // Once per editor, when the user is known.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [mayEdit, userId]);

  const keep = useCallback(async (content: ComposerDoc) => {
    await reading.current;
    // The offered copy is what is kept until the user chooses.
    if (offerOpen.current) return true;
    return keepRecoveryCopy(owner.current, content);
  }, []);
  const allSaved = useCallback(() => {
    void Promise.resolve(reading.current).then(() => {
      if (!offerOpen.current) dropRecoveryCopy(owner.current);
    });
  }, []);
  const close = () => {
    offerOpen.current = false;
    setOffer(null);
  };
  const restore = (editor: Editor) => {
    if (offer === null || !("copy" in offer)) return;
    close();
    // A change like any other, so it is saved (and kept until it is); its
    // own tracked changes came with it, so it is not tracked again.
    const doc = editor.schema.nodeFromJSON(offer.copy.content);
    editor.view.dispatch(editor.state.tr.replaceWith(0, editor.state.doc.content.size, doc.content).setMeta(skipTracking, true));
  };
  const discard = () => {
    if (offer !== null && "copy" in offer) dropRecoveryCopy(owner.current);
    close();
  };
  return { keep, allSaved, offer, restore, discard };
}
