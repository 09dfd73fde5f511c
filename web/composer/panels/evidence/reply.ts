// The evidence aid's reply, read from what the service sent: the items linked
// to the facts a paragraph states, the items that share its words (or match
// the search) and the terms searched. A hit without an id or snapshot is left
// out; an unknown reason reads as a word match.

import { enumeration, list, nullable, object, read, text, anyJson } from "../../../model";
import { readEvidenceSnapshot, type EvidenceSnapshot } from "../../cite";

export const hitReasonKinds = ["supports", "contradicts", "context", "words"] as const;
export type HitReasonKind = (typeof hitReasonKinds)[number];

export interface EvidenceHit {
  /** The evidence id. */
  id: string;
  code: string;
  title: string;
  snapshot: EvidenceSnapshot;
  reason: { kind: HitReasonKind; factCode: string | null; fact: string | null };
  snippet: string;
}

export interface EvidenceReply {
  related: EvidenceHit[];
  potential: EvidenceHit[];
  terms: string[];
}

const optionalText = nullable(text());

const HitSchema = object({
  id: text(),
  code: text(),
  title: text(),
  snapshot: anyJson(),
  reason: object({ kind: enumeration(hitReasonKinds, { fallback: "words" }), factCode: optionalText, fact: optionalText }),
  snippet: optionalText,
});

const ReplySchema = object({ related: list(anyJson()), potential: list(anyJson()), terms: list(anyJson()) });

function present(value: string | null): string | null {
  return value !== null && value.trim() !== "" ? value : null;
}

function readHits(values: unknown[]): EvidenceHit[] {
  const hits: EvidenceHit[] = [];
  for (const value of values) {
    const hit = read(HitSchema, value);
    const snapshot = readEvidenceSnapshot(hit.snapshot);
    if (hit.id === "" || snapshot === null) continue;
    hits.push({
      id: hit.id,
      code: hit.code || snapshot.code,
      title: hit.title || snapshot.title,
      snapshot,
      reason: { kind: hit.reason.kind, factCode: present(hit.reason.factCode), fact: present(hit.reason.fact) },
      snippet: hit.snippet ?? "",
    });
  }
  return hits;
}

export function readEvidenceReply(value: unknown): EvidenceReply {
  const reply = read(ReplySchema, value);
  return {
    related: readHits(reply.related),
    potential: readHits(reply.potential),
    terms: reply.terms.filter((term): term is string => typeof term === "string"),
  };
}
