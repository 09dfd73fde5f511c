// The case window's rules that need no rendering: the read-only rule, the
// derived flags, the window title, the assistant's focus and the sentences of
// a case that cannot be shown.

import { isAppError } from "../../bridge";
import type { AssistantFocus } from "../areas/registry";
import type { Tab } from "./tabs";

export const readOnlyText = "Case closed · read-only";

/** The banner's text for a closed case, else none. */
export function readOnlyBanner(standing: { closed?: boolean } | null | undefined): string | null {
  return standing?.closed === true ? readOnlyText : null;
}

export interface CaseMatter {
  name: string;
  role: string;
  practiceArea: string;
  capabilities: readonly string[];
  standing: { closed: boolean };
  badges: Readonly<Record<string, number>>;
}

export interface CaseFlags {
  readOnly: boolean;
  can: (capability: string) => boolean;
  canUpload: boolean;
  readInOk: boolean;
}

/** Read-only only once the matter is loaded; until then nothing is held either. */
export function caseFlags(matter: CaseMatter | undefined): CaseFlags {
  const capabilities = new Set(matter?.capabilities ?? []);
  const can = (capability: string) => capabilities.has(capability);
  const readOnly = matter !== undefined && readOnlyBanner(matter.standing) !== null;
  return {
    readOnly,
    can,
    canUpload: can("evidence.upload") && !readOnly,
    readInOk: matter?.practiceArea === "LITIGATION" && can("count.edit") && !readOnly,
  };
}

/** "<matter> — <tab>", or the matter alone with no active tab. */
export function caseWindowTitle(matterName: string, tab: Tab | null): string {
  return tab ? `${matterName} — ${tab.title}` : matterName;
}

const focusKeys: Readonly<Record<string, keyof Omit<AssistantFocus, "label">>> = {
  witness: "personId",
  person: "personId",
  count: "countId",
  evidence: "evidenceId",
  fact: "factId",
};

/** The explicit focus when set; else what the active item tab is about; else the whole case (null). */
export function assistantFocus(explicit: AssistantFocus | null, tab: Tab | null): AssistantFocus | null {
  if (explicit) return explicit;
  if (!tab || tab.kind !== "item" || !Object.hasOwn(focusKeys, tab.itemKind)) return null;
  return { [focusKeys[tab.itemKind]]: tab.id, label: tab.title } as AssistantFocus;
}

/** What a case window says when its matter cannot be read: a line, and the service's reason when it gave one. */
export function caseFailure(failure: unknown): { title: string; detail: string | null } {
  if (isAppError(failure) && failure.status === 401) return { title: "Signed out", detail: null };
  if (isAppError(failure) && failure.status === 404) return { title: "You’re not on this case", detail: null };
  const detail = isAppError(failure) && typeof failure.message === "string" && failure.message.trim() !== "" ? failure.message : null;
  return { title: "Can’t open this case", detail };
}

/** A failure that ends the window's use even while older data is on screen. */
export function failureEndsCase(failure: unknown): boolean {
  return isAppError(failure) && (failure.status === 401 || failure.status === 404);
}

/** The menu items that open an area's tab. */
export const menuAreaIds: Readonly<Record<string, string>> = {
  "case.overview": "overview",
  "case.counts": "counts",
  "case.facts": "facts",
  "case.evidence": "evidence",
  "case.witnesses": "witnesses",
  "case.timeline": "timeline",
};
