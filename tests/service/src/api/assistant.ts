// The assistant: a question about a matter answered as a server-sent event stream of progress
// blocks and one answer, built from the case's own evidence and facts.

import { setTimeout as sleep } from "node:timers/promises";
import type { FactRecord } from "../records.ts";
import type { Reply } from "../http.ts";
import { jsonBody, jsonBodyLimit, type Context, type Route } from "../route.ts";
import type { EvidenceRecord, World } from "../state.ts";
import { requireCapability, requireMatter, visibleEvidence } from "./matters.ts";

const stopWords = new Set(["what", "which", "when", "where", "with", "that", "this", "there", "their", "about", "does", "from", "have", "were", "your", "into", "they", "them", "then", "than", "case", "show"]);

function words(text: string): string[] {
  return (text.toLowerCase().match(/[a-z0-9][a-z0-9-]{3,}/g) ?? []).filter((w) => !stopWords.has(w));
}

function score(haystack: string, wanted: string[]): number {
  const text = haystack.toLowerCase();
  return wanted.reduce((sum, word) => sum + (text.includes(word) ? 1 : 0), 0);
}

function pick<T>(items: T[], textOf: (item: T) => string, wanted: string[], count: number, fallback: (item: T) => boolean): T[] {
  const ranked = items
    .map((item) => ({ item, score: score(textOf(item), wanted) }))
    .filter((r) => r.score > 0)
    .sort((a, b) => b.score - a.score)
    .map((r) => r.item);
  return (ranked.length > 0 ? ranked : items.filter(fallback)).slice(0, count);
}

// Record ids carry underscores, which citation tokens cannot; a record's token is its kind
// letter and its id without them ("E:evhfs0016"), offered as the handle of its source.
const tokenOf = (letter: string, id: string) => `${letter}:${id.replace(/[^a-z0-9]/g, "")}`;
const evidenceCite = (e: EvidenceRecord) => ({ kind: "EVIDENCE", id: e.id, label: `${e.code} ${e.title}` });
const factCite = (f: FactRecord) => ({ kind: "FACT", id: f.id, label: f.code });

export function buildAnswer(world: World, matterId: string, body: Record<string, unknown>) {
  const question = body.question as string;
  const wanted = words(question);
  const evidence = visibleEvidence(world, matterId);
  const focus = body.focus as { kind: string; id: string } | null | undefined;
  const focused = focus?.kind === "evidence" ? evidence.find((e) => e.id === focus.id) : undefined;
  const found = pick(evidence, (e) => `${e.title} ${e.description ?? ""} ${e.custodian ?? ""}`, wanted, 3, (e) => e.significance === "CRITICAL");
  const cited = focused ? [focused, ...found.filter((e) => e !== focused)].slice(0, 3) : found;
  const facts = pick(world.caseData(matterId).facts, (f) => f.statement, wanted, 2, (f) => f.status === "CORROBORATED");
  const contested = facts.filter((f) => f.status === "DISPUTED" || f.status === "ALLEGED");
  const local = Array.isArray(body.localContext) ? body.localContext.length : 0;

  // The answer cites its first item in text, the others in a bracket group; the supporting
  // segment cites each fact bare after its statement and one record the service cannot name.
  const [first, ...others] = cited;
  const answerText = !first
    ? "The record holds nothing that answers this directly."
    : `The record speaks to this in ${first.code} ${tokenOf("E", first.id)}${others.length > 0 ? ` and in ${others.map((e) => e.code).join(", ")} (${others.map((e) => tokenOf("E", e.id)).join("; ")})` : ""}. ` +
      cited.map((e) => e.description ?? e.title).join(" ") +
      (local > 0 ? ` I also read ${local} file${local === 1 ? "" : "s"} from the case folder.` : "");
  const segments: Record<string, unknown>[] = [
    {
      role: "answer",
      text: answerText,
      citations: cited.map(evidenceCite),
      trust: first ? { status: "VERIFIED", derived: [], failures: [], notes: [] } : null,
    },
  ];
  if (facts.length > 0) {
    segments.push({
      role: "supporting",
      text: `${facts.map((f) => `${f.statement} ${tokenOf("F", f.id)}`).join(" ")} An earlier draft of the chronology says the same [E:draftchron01].`,
      citations: facts.map(factCite),
      trust: { status: "PARTIAL", derived: [], failures: [], notes: ["The chronology draft could not be found in the record."] },
    });
  }
  if (contested.length > 0) {
    segments.push({
      role: "contradicting",
      text: `Calder disputes this: ${contested.map((f) => f.statement).join(" ")}`,
      citations: contested.map(factCite),
      trust: { status: "FAILED", derived: [], failures: [{ message: "Calder's position is not in any document of the record." }], notes: [] },
      inference: true,
    });
  }
  return {
    segments,
    sources: [
      ...cited.map((e) => ({ handle: tokenOf("E", e.id), id: e.id, kind: "EVIDENCE", label: `${e.code} ${e.title}` })),
      ...facts.map((f) => ({ handle: tokenOf("F", f.id), id: f.id, kind: "FACT", label: f.code })),
    ],
    missing: cited.length === 0 ? "No document of the case mentions this." : null,
    actions: [
      { type: "run_specialist", agent: "CONTRADICTION", task: "Contradiction agent on the case" },
      { type: "review", agent: null, task: null, instruction: "Check the supporting facts against the documents before relying on them." },
    ],
    followUps: ["What did Calder know about the hardness deviation, and when?", "Which documents show Harrow followed the lubrication schedule?"],
    conversationId: (body.conversationId as string | null | undefined) ?? world.nextId("conv"),
  };
}

// The drafts of an answer's first segment as the model writes it: growing texts, the second
// ending in half a citation token.
export function draftsOf(text: string): string[] {
  const token = /[A-Z]{1,2}:[a-z0-9]{8,40}/.exec(text);
  const cutAt = token ? token.index + 4 : Math.ceil(text.length / 2);
  return [text.slice(0, Math.ceil(cutAt / 2)), text.slice(0, cutAt), text];
}

// When each block of a stream was handed to the connection, in ms since the epoch with the
// fraction kept, so a page's paint times can be set against them.
const epochNow = () => performance.timeOrigin + performance.now();

// Repeated passes record the first pass's writes and the last block's: enough
// to time a flood without keeping a record per block.
async function* streamBlocks(world: World, events: [string, unknown][], delayMs: number, repeat: number): AsyncIterable<string> {
  for (let pass = 0; pass < repeat; pass += 1) {
    for (let i = 0; i < events.length; i += 1) {
      if ((pass > 0 || i > 0) && delayMs > 0) await sleep(delayMs);
      const [name, data] = events[i];
      if (pass === 0 || (pass === repeat - 1 && i === events.length - 1)) world.streamWrites.push({ event: name, at: epochNow() });
      yield `event: ${name}\ndata: ${typeof data === "string" ? data : JSON.stringify(data)}\n\n`;
    }
  }
}

export function eventStream(world: World, events: [string, unknown][], delayMs = world.settings.streamDelayMs, repeat = 1): Reply {
  world.streamWrites = [];
  return {
    status: 200,
    headers: { "content-type": "text/event-stream; charset=utf-8", "cache-control": "no-store" },
    body: streamBlocks(world, events, delayMs, repeat),
  };
}

function ask(ctx: Context): Reply {
  const matter = requireMatter(ctx);
  requireCapability(ctx, matter, "assistant.panel");
  const body = jsonBody(ctx, "AskRequest");
  // A scripted stream answers the next question in place of the built one.
  const script = ctx.world.assistantScript;
  if (script) {
    ctx.world.assistantScript = null;
    return eventStream(ctx.world, script.events, script.intervalMs, script.repeat);
  }
  const answer = buildAnswer(ctx.world, matter.id, body);
  return eventStream(ctx.world, [
    ["status", { type: "status", stage: "searching" }],
    ["status", { type: "status", stage: "writing", sources: answer.sources.length }],
    ...draftsOf(answer.segments[0].text as string).map((text): [string, unknown] => ["draft", { type: "draft", texts: [text] }]),
    ["status", { type: "status", stage: "checking" }],
    ["answer", answer],
  ]);
}

export const assistantRoutes: Route[] = [
  { method: "POST", pattern: "/api/v1/matters/:matterId/assistant", auth: true, bodyLimit: jsonBodyLimit, handle: ask },
];
