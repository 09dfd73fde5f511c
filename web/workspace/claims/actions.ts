// Every change to the claims as an action of the window's undo history: each
// answers true when done, false when it failed (the kit has already shown
// why), and refreshes every claims query of the matter afterwards.

import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { errorMessage, isAppError } from "../../bridge";
import { showToast } from "../../shell";
import { onceEach, performOnce, performUndoable, type Guarded, type PerformOptions } from "../../shell/kit";
import {
  claimsMutate,
  type EvidenceLinkFields,
  type FactChanges,
  type Listed,
  type NewFactFields,
  type NewIssueFields,
  type WitnessLinkFields,
} from "./api";
import { factTitle, issueCaption } from "./labels";
import type {
  ContradictionRow,
  CountView,
  ElementRow,
  FactEvidenceLinkView,
  FactView,
  FactWitnessRef,
  IssueRow,
  IssueView,
} from "./mappers";
import { claimsKeys, isClaimsKeyOf } from "./queries";

type Fields = Readonly<Record<string, unknown>>;

/** The fields of `after` that are defined and differ from `before`, as [new values, old values]; null when none. */
export function changedFields<T extends Fields>(before: Fields, after: T): [Partial<T>, Partial<T>] | null {
  const next: Record<string, unknown> = {};
  const previous: Record<string, unknown> = {};
  let changed = false;
  for (const [key, value] of Object.entries(after)) {
    if (value === undefined || value === before[key]) continue;
    next[key] = value;
    previous[key] = before[key];
    changed = true;
  }
  return changed ? [next as Partial<T>, previous as Partial<T>] : null;
}

export function conflictMessage(what: string): string {
  return `Someone else changed ${what} while you had it open. Their version is now on screen; make your change again if it is still needed.`;
}

/** A 409 first refreshes what is on screen, then fails with a message that says what happened. */
export async function withClaimsConflictMessage<T>(pending: Promise<T>, refresh: () => unknown, what: string): Promise<T> {
  try {
    return await pending;
  } catch (failure) {
    if (isAppError(failure) && (failure as { status?: unknown }).status === 409) {
      await refresh();
      throw { ...(failure as object), message: conflictMessage(what) };
    }
    throw failure;
  }
}

/**
 * Creates an item as an undoable action. The first run is the creation itself;
 * a redo creates the item again, and an undo removes the one last created.
 */
export async function performCreate<T>(
  create: () => Promise<T>,
  labelOf: (created: T) => string,
  remove: (created: T) => Promise<unknown>,
  refresh: () => unknown,
  options?: PerformOptions,
): Promise<T | null> {
  let created: T;
  try {
    created = await create();
  } catch (failure) {
    if (!options?.shownElsewhere?.(failure)) showToast(errorMessage(failure), { tone: "error" });
    return null;
  }
  let current = created;
  let first = true;
  const recorded = await performUndoable({
    label: labelOf(created),
    run: async () => {
      if (first) {
        first = false;
        return;
      }
      current = await create();
    },
    undo: () => remove(current),
    refresh,
  });
  return recorded ? created : null;
}

type FactRef = { id: string; number: number };
type FactVersioned = FactRef & { version: string };

function issueVerb(status: string): string {
  if (status === "OPEN") return "Reopened";
  if (status === "WONT_FIX") return "Closed";
  if (status === "IN_PROGRESS") return "Started";
  return "Resolved";
}

const contradictionVerbs: Readonly<Record<string, string>> = {
  OPEN: "Reopened",
  EXPLAINED: "Marked explained",
  CONFIRMED: "Confirmed",
  DISMISSED: "Dismissed",
};

/** Ids of the facts or issues the window holds now, or null when it holds no list of them. */
export type HeldIds = (list: "facts" | "issues") => string[] | null;

export function claimsActions(m: string, refresh: () => Promise<unknown>, held: HeldIds = () => null) {
  const all = <T>(work: readonly T[], step: (item: T) => Promise<unknown>) => Promise.all(work.map(step));

  return {
    refresh,

    addFact: (fields: NewFactFields, options?: PerformOptions) =>
      performCreate(
        () => claimsMutate.createFact(m, fields, held("facts")),
        (fact) => `Added ${factTitle(fact.number)}`,
        (fact) => claimsMutate.deleteFact(m, fact.id),
        refresh,
        options,
      ),

    async updateFact(fact: FactVersioned, changes: FactChanges, options?: PerformOptions): Promise<boolean> {
      const diff = changedFields(fact as unknown as Fields, changes as Fields);
      if (!diff) return true;
      const [next, previous] = diff;
      const what = factTitle(fact.number);
      // One version for run, undo and redo: each stores what its reply gives,
      // so the next step is sent against the version it replaced.
      const held = { v: fact.version };
      const send = async (values: FactChanges) => {
        const saved = await withClaimsConflictMessage(claimsMutate.patchFact(m, fact.id, values, held.v), refresh, what);
        held.v = saved.version;
      };
      return performUndoable({ label: `Updated ${what}`, run: () => send(next), undo: () => send(previous), refresh }, options);
    },

    deleteFact: (fact: FactRef) =>
      performOnce(`Deleted ${factTitle(fact.number)}`, () => claimsMutate.deleteFact(m, fact.id), refresh),

    linkEvidence(fact: FactRef, link: EvidenceLinkFields & { date?: string | null }): Promise<boolean> {
      let linkId = "";
      return performUndoable({
        label: `Linked ${link.code} to ${factTitle(fact.number)}`,
        run: async () => {
          linkId = (await claimsMutate.linkFactEvidence(m, fact.id, link)).id ?? "";
        },
        undo: () => claimsMutate.unlinkFactEvidence(m, fact.id, linkId),
        refresh,
      });
    },

    unlinkEvidence(fact: FactRef, link: FactEvidenceLinkView): Promise<boolean> {
      let linkId = link.id ?? "";
      return performUndoable({
        label: `Unlinked ${link.code} from ${factTitle(fact.number)}`,
        run: () => claimsMutate.unlinkFactEvidence(m, fact.id, linkId),
        undo: async () => {
          const again = await claimsMutate.linkFactEvidence(m, fact.id, {
            evidenceId: link.evidenceId,
            code: link.code,
            title: link.title,
            relation: link.relation,
            pinCite: link.pinCite,
            note: link.note,
          });
          linkId = again.id ?? "";
        },
        refresh,
      });
    },

    linkWitness(fact: FactRef, link: WitnessLinkFields & { name: string }): Promise<boolean> {
      let linkId = "";
      return performUndoable({
        label: `Linked ${link.name} to ${factTitle(fact.number)}`,
        run: async () => {
          linkId = (await claimsMutate.linkFactWitness(m, fact.id, link)).id ?? "";
        },
        undo: () => claimsMutate.unlinkFactWitness(m, fact.id, linkId),
        refresh,
      });
    },

    unlinkWitness(fact: FactRef, witness: FactWitnessRef): Promise<boolean> {
      let linkId = witness.linkId ?? "";
      return performUndoable({
        label: `Unlinked ${witness.name} from ${factTitle(fact.number)}`,
        run: () => claimsMutate.unlinkFactWitness(m, fact.id, linkId),
        undo: async () => {
          const again = await claimsMutate.linkFactWitness(m, fact.id, {
            personId: witness.id,
            relation: witness.relation,
            basis: witness.basis,
          });
          linkId = again.id ?? "";
        },
        refresh,
      });
    },

    async updateCount(count: Pick<CountView, "number">, changes: Fields): Promise<boolean> {
      const diff = changedFields(count as unknown as Fields, changes);
      if (!diff) return true;
      const [next, previous] = diff;
      return performUndoable({
        label: `Updated Count ${count.number}`,
        run: () => claimsMutate.patchCount(m, count.number, next),
        undo: () => claimsMutate.patchCount(m, count.number, previous),
        refresh,
      });
    },

    async updateElement(element: Pick<ElementRow, "id">, changes: Fields, label: string): Promise<boolean> {
      const diff = changedFields(element as unknown as Fields, changes);
      if (!diff) return true;
      const [next, previous] = diff;
      return performUndoable({
        label,
        run: () => claimsMutate.patchElement(m, element.id, next),
        undo: () => claimsMutate.patchElement(m, element.id, previous),
        refresh,
      });
    },

    setGapStatus(gaps: readonly { id: string; status: string }[], status: string, label: string): Promise<boolean> {
      const before = gaps.map((gap) => ({ id: gap.id, status: gap.status }));
      return performUndoable({
        label,
        run: () => all(before, (gap) => claimsMutate.patchGapStatus(m, gap.id, status)),
        undo: () => all(before, (gap) => claimsMutate.patchGapStatus(m, gap.id, gap.status)),
        refresh,
      });
    },

    addIssue: (fields: NewIssueFields) =>
      performCreate(
        () => claimsMutate.createIssue(m, fields, held("issues")),
        (issue) => `Raised ${issueCaption(issue)}`,
        (issue) => claimsMutate.deleteIssue(m, issue.id),
        refresh,
      ),

    setIssueStatus(
      issues: readonly Pick<IssueRow, "id" | "code" | "title" | "status">[],
      change: { status: string; resolution: string | null },
      previousResolutions: Readonly<Record<string, string | null>> = {},
    ): Promise<boolean> {
      const verb = issueVerb(change.status);
      const label = issues.length === 1 ? `${verb} ${issueCaption(issues[0])}` : `${verb} ${issues.length} issues`;
      const before = issues.map((issue) => ({ id: issue.id, status: issue.status, resolution: previousResolutions[issue.id] ?? null }));
      return performUndoable({
        label,
        run: () => all(before, (issue) => claimsMutate.patchIssue(m, issue.id, change)),
        undo: () => all(before, (issue) => claimsMutate.patchIssue(m, issue.id, { status: issue.status, resolution: issue.resolution })),
        refresh,
      });
    },

    setContradiction(
      c: Pick<ContradictionRow, "id" | "code" | "status"> & { attorneyNote?: string | null },
      change: { status: string; attorneyNote: string | null },
    ): Promise<boolean> {
      const before = { status: c.status, attorneyNote: c.attorneyNote ?? null };
      return performUndoable({
        label: `${contradictionVerbs[change.status] ?? "Decided"} ${c.code}`,
        run: () => claimsMutate.patchContradiction(m, c.id, change),
        undo: () => claimsMutate.patchContradiction(m, c.id, before),
        refresh,
      });
    },
  };
}

export type ClaimsActions = ReturnType<typeof claimsActions>;
/** The actions as views get them: each write runs once at a time. */
export type GuardedClaimsActions = { refresh: ClaimsActions["refresh"] } & Guarded<Omit<ClaimsActions, "refresh">>;

/** Marks every claims query of the matter stale, the sidebar's counts too, and refetches those in use. */
export function refreshClaims(client: QueryClient, m: string): Promise<void> {
  return client.invalidateQueries({ predicate: (query) => isClaimsKeyOf(m, query.queryKey) });
}

export function useClaimsActions(m: string): GuardedClaimsActions {
  const client = useQueryClient();
  return useMemo(() => {
    // One claims write at a time: a second press while one runs does nothing.
    const held: HeldIds = (list) => client.getQueryData<Listed<{ id: string }>>(list === "facts" ? claimsKeys.facts(m) : claimsKeys.issues(m))?.items.map((row) => row.id) ?? null;
    const { refresh, ...writes } = claimsActions(m, () => refreshClaims(client, m), held);
    return { refresh, ...onceEach(`claims:${m}`, writes) };
  }, [client, m]);
}

export type { FactView, IssueView };
