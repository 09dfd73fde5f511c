// Every change a user makes to a person: add, edit, resolve (undoable) and
// merge (once). Each refreshes the people queries after it ran, and again
// after an undo or redo.

import { useMemo } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { apiSend } from "../../../bridge";
import { fillPath, people, routes } from "../../../model";
import { createWithReadBack, onceEach, performOnce, performUndoable } from "../../../shell/kit";
import { withPeopleConflictMessage } from "../conflict";
import type { PersonView } from "../mappers";
import { peopleKeys, refreshPeople } from "../queries";
import { fetchPeople } from "../readers";
import { changedFields, cleanText } from "../witnesses/witnessModel";

export interface PersonFields {
  fullName: string;
  role: string;
  organization: string;
  email: string;
  phone: string;
}

export interface PersonEdit extends PersonFields {
  /** The Aliases field as the user left it. */
  aliases: string;
  address: string;
  notes: string;
}

/** The aliases field's text for a list. */
export function aliasesText(aliases: readonly string[]): string {
  return aliases.join(", ");
}

/** Split at commas, trimmed, empty parts dropped. */
export function splitAliases(text: string): string[] {
  return text
    .split(",")
    .map((alias) => alias.trim())
    .filter((alias) => alias !== "");
}

function sameList(a: unknown, b: unknown): boolean {
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((value, index) => value === b[index]);
  return a === b;
}

/**
 * The PATCH values of an edit. Aliases go out only when their text was
 * changed and the list differs: an untouched field holding an alias with a
 * comma in it would otherwise be cut in two.
 */
export function personChanges(person: PersonView, fields: PersonEdit) {
  const next: Record<string, unknown> = {
    fullName: fields.fullName.trim(),
    role: cleanText(fields.role),
    organization: cleanText(fields.organization),
    email: cleanText(fields.email),
    phone: cleanText(fields.phone),
    address: cleanText(fields.address),
    notes: cleanText(fields.notes),
  };
  if (fields.aliases !== aliasesText(person.aliases)) next.aliases = splitAliases(fields.aliases);
  return changedFields<string>(person as unknown as Record<string, unknown>, next, sameList);
}

function versionOf(reply: unknown, fallback: string | null): string | null {
  const version = (reply as { version?: unknown } | null)?.version;
  return typeof version === "string" && version !== "" ? version : fallback;
}

/** `held` gives the ids of the people the window lists now, or null when it lists none. */
export function personActions(matterId: string, refresh: () => unknown, held: () => string[] | null = () => null) {
  const personPath = (personId: string) => fillPath(routes.personGet.path, { matterId, personId });

  async function create(fields: PersonFields): Promise<string | null> {
    const body: people.PersonCreate = {
      fullName: fields.fullName.trim(),
      role: cleanText(fields.role),
      organization: cleanText(fields.organization),
      email: cleanText(fields.email),
      phone: cleanText(fields.phone),
    };
    let id: string | null = null;
    const ok = await performUndoable({
      label: `Added ${body.fullName}`,
      run: async () => {
        const reply = await createWithReadBack(() => apiSend<{ id?: unknown } | null>("POST", fillPath(routes.people.path, { matterId }), body), {
          key: `people:${matterId}`,
          sent: { fullName: body.fullName, role: body.role ?? null, organization: body.organization ?? null },
          known: held(),
          list: async () => (await fetchPeople(matterId)).items,
          idOf: (row) => row.id,
          fieldsOf: (row) => ({ fullName: row.fullName, role: row.role, organization: row.organization }),
          found: (row) => ({ id: row.id }),
          what: "the person",
        });
        id = typeof reply?.id === "string" ? reply.id : null;
      },
      undo: async () => {
        if (id !== null) await apiSend("DELETE", personPath(id), {});
      },
      refresh,
    });
    return ok ? id : null;
  }

  async function update(person: PersonView, fields: PersonEdit): Promise<boolean> {
    const { changed, former } = personChanges(person, fields);
    if (Object.keys(changed).length === 0) return true;
    let version = person.version || null;
    const patch = (values: Record<string, unknown>) =>
      withPeopleConflictMessage(
        async () => {
          const body = { ...values, ...(version !== null ? { ifVersion: version } : {}) };
          version = versionOf(await apiSend("PATCH", personPath(person.id), body), version);
        },
        refresh,
        person.fullName,
      );
    return performUndoable({ label: `Updated ${fields.fullName.trim()}`, run: () => patch(changed), undo: () => patch(former), refresh });
  }

  function resolve(person: PersonView, name: string, verifiedBy: string): Promise<boolean> {
    const body: people.IdentityVerification = { fullName: name.trim(), verificationSource: verifiedBy.trim() };
    let version = person.version || null;
    return performUndoable({
      label: `Resolved ${body.fullName}`,
      run: async () => {
        version = versionOf(await apiSend("POST", `${personPath(person.id)}/resolve`, body), version);
      },
      undo: () =>
        withPeopleConflictMessage(
          async () => {
            const undoBody = {
              fullName: person.fullName,
              identityVerified: person.identity === "RESOLVED",
              verificationSource: person.verificationSource,
              ...(version !== null ? { ifVersion: version } : {}),
            };
            version = versionOf(await apiSend("PATCH", personPath(person.id), undoBody), version);
          },
          refresh,
          person.fullName,
        ),
      refresh,
    });
  }

  function merge(person: PersonView, into: PersonView): Promise<boolean> {
    const body: people.PersonMerge = { intoId: into.id };
    return performOnce(`Merged ${person.fullName} into ${into.fullName}`, () => apiSend("POST", `${personPath(person.id)}/merge`, body), refresh);
  }

  // One person write at a time: a second press while one runs does nothing.
  return onceEach(`people:${matterId}`, { create, update, resolve, merge });
}

export function usePersonActions(matterId: string) {
  const client = useQueryClient();
  return useMemo(
    () =>
      personActions(
        matterId,
        () => refreshPeople(client),
        () => client.getQueryData<{ items: { id: string }[] }>(peopleKeys.people(matterId))?.items.map((row) => row.id) ?? null,
      ),
    [matterId, client],
  );
}
