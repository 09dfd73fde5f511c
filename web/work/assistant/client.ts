// The assistant's client: one question streamed back through the shell's
// event relay, and the agents that run as jobs on the web service.

import { apiGet, apiSend, invoke, listen, matterPath, type StreamEvent } from "../../bridge";
import { read } from "../../model";
import { AgentJob } from "../../model/assistant";

/** What the case window says a question is about. */
export interface FocusInput {
  label?: string;
  personId?: string;
  countId?: string;
  evidenceId?: string;
  factId?: string;
  documentId?: string;
}

export type FocusKind = "witness" | "count" | "evidence" | "fact" | "composer";
export interface AskFocus {
  kind: FocusKind;
  id: string;
}

/** The service's focus of a question: the first record named, in this order. */
export function assistantFocus(focus: FocusInput | null | undefined): AskFocus | null {
  if (!focus) return null;
  if (focus.personId) return { kind: "witness", id: focus.personId };
  if (focus.countId) return { kind: "count", id: focus.countId };
  if (focus.evidenceId) return { kind: "evidence", id: focus.evidenceId };
  if (focus.factId) return { kind: "fact", id: focus.factId };
  if (focus.documentId) return { kind: "composer", id: focus.documentId };
  return null;
}

export interface LocalContext {
  evidenceId: string;
  sha256: string;
  text: string;
}

export const localContextLimit = 10;
export const localTextLimit = 200_000;

/** The first `limit` characters as the contract counts them: code points, never half a pair. */
export function firstCharacters(text: string, limit: number): string {
  let units = 0;
  for (let count = 0; count < limit && units < text.length; count++) {
    const unit = text.charCodeAt(units);
    units += unit >= 0xd800 && unit <= 0xdbff && units + 1 < text.length ? 2 : 1;
  }
  return text.slice(0, units);
}

let questionCounter = 0;

/** What "status" and "draft" events carry, as the service sends them. */
export type AskProgress = unknown;

/**
 * Asks one question and follows its stream: resolves with the "answer" event's
 * data as sent; rejects with {message} for an "error" or a stream cut short, or
 * with the shell's own failure when the relay did not start.
 */
export function askAssistant(
  matterId: string,
  question: string,
  focus: FocusInput | null,
  conversationId: string | null,
  onProgress: (progress: AskProgress) => void,
  localContext: readonly LocalContext[] = [],
): Promise<unknown> {
  const id = `ask-${Date.now()}-${questionCounter++}`;
  return new Promise((resolve, reject) => {
    let settled = false;
    const settle = (done: () => void) => {
      if (settled) return;
      settled = true;
      done();
    };
    const stop = listen("stream", (payload) => {
      const event = payload as StreamEvent | null;
      if (!event || typeof event !== "object" || event.id !== id) return;
      switch (event.event) {
        case "status":
        case "draft":
          if (!settled) onProgress(event.data);
          break;
        case "answer":
          settle(() => resolve(event.data));
          break;
        case "error": {
          const data = event.data as { error?: unknown } | null;
          const message = data && typeof data.error === "string" && data.error.trim() !== "" ? data.error : "The assistant could not answer.";
          settle(() => reject({ message }));
          break;
        }
        case "end":
          stop();
          settle(() => reject({ message: "The answer was cut off." }));
          break;
      }
    });
    const body: Record<string, unknown> = { question, conversationId: conversationId ?? null, focus: assistantFocus(focus) };
    if (localContext.length > 0) {
      body.localContext = localContext.slice(0, localContextLimit).map((entry) => ({
        evidenceId: entry.evidenceId,
        sha256: entry.sha256,
        text: firstCharacters(entry.text, localTextLimit),
      }));
    }
    invoke("api_stream", { id, path: matterPath(matterId, "/assistant"), body }).catch((failure: unknown) => {
      stop();
      settle(() => reject(failure));
    });
  });
}

export interface AgentEntry {
  key: string;
  label: string;
  needsPerson?: boolean;
  needsCount?: boolean;
}

export const agentCatalogue: readonly AgentEntry[] = [
  { key: "TIMELINE", label: "Timeline agent" },
  { key: "CONTRADICTION", label: "Contradiction agent" },
  { key: "DAMAGES", label: "Damages agent" },
  { key: "DISCOVERY", label: "Discovery agent" },
  { key: "GAP", label: "Unsupported-allegations agent" },
  { key: "TRANSACTION", label: "Transaction agent" },
  { key: "WITNESS", label: "Witness agent", needsPerson: true },
  { key: "INTERVIEW", label: "Interview-questions agent", needsPerson: true },
  { key: "TESTIMONY", label: "Expected-testimony agent", needsPerson: true },
  { key: "ELEMENTS", label: "Elements agent", needsCount: true },
];

export function agentEntry(key: string): AgentEntry | undefined {
  return agentCatalogue.find((entry) => entry.key === key);
}

export interface Job {
  id: string;
  agent: string;
  status: "QUEUED" | "RUNNING" | "DONE" | "FAILED";
  found: number;
}

function toJob(reply: unknown): Job {
  const job = read(AgentJob, reply);
  return { ...job, found: job.found ?? 0 };
}

/**
 * Starts an agent. The service names a count by its number as text, which is
 * what the window's focus holds for a count tab, so countId goes as given.
 */
export async function runAgent(
  matterId: string,
  agent: string,
  task: string,
  { personId, countId }: { personId?: string; countId?: string } = {},
): Promise<Job> {
  const body: Record<string, unknown> = { agent, task };
  if (personId) body.personId = personId;
  if (countId) body.countId = countId;
  return toJob(await apiSend("POST", matterPath(matterId, "/agents/run"), body));
}

export async function pollAgentJob(matterId: string, job: { id: string }): Promise<Job> {
  return toJob(await apiGet(matterPath(matterId, `/agents/jobs/${encodeURIComponent(job.id)}`)));
}
