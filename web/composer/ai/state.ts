// The Ask AI panel's state per document, kept in the page so that switching
// panels keeps a proposal, and the reasons given for flagged passages, kept
// until their suggestion is decided. Both go with the page.

import type { AiCommandKey } from "./commands";
import type { AiTarget } from "./context";
import type { AiReply, DeepSearchReply } from "./reply";

export interface AiPanelState {
  mode: AiCommandKey;
  input: string;
  reply: AiReply | null;
  target: AiTarget | null;
  found: DeepSearchReply | null;
  reason: string;
}

export const aiPanelStates = new Map<string, AiPanelState>();

/** Action id → the reason given to insert its flagged passages. */
export const aiOverrideReasons = new Map<string, string>();

export function emptyAiPanelState(): AiPanelState {
  return { mode: "rewrite", input: "", reply: null, target: null, found: null, reason: "" };
}

export function aiPanelState(documentId: string): AiPanelState {
  let state = aiPanelStates.get(documentId);
  if (!state) {
    state = emptyAiPanelState();
    aiPanelStates.set(documentId, state);
  }
  return state;
}
