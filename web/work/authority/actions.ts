// Every write of the authority area. `authorityMutations` are the raw calls,
// each routing the ids of folders, folder items, propositions and links (and
// only those: a name, note or pin cite is sent as typed) through the id
// redirects; `authorityActions` makes them undoable actions of the window's
// history, recording a redirect whenever an undo or redo re-creates something.
// After every action, and after a write that failed part-way, every
// ["authority", …] query is read again.

import { useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { apiGet, apiSend } from "../../bridge";
import { read, validate } from "../../model";
import { IdReply } from "../../model/common";
import * as model from "../../model/authority";
import { showToast } from "../../shell";
import { createWithReadBack, onceEach, performOnce, performUndoable } from "../../shell/kit";
import { authorityDecoders, authorityKeys, authorityPaths, type AuthorityRelation, type FolderItem, type FolderSummary, type FolderVisibility, type PropositionLink } from "./data";
import { quoted, relationLabel, visibilityLabel } from "./labels";
import { recordRedirect, resolveId } from "./redirects";

export type FolderItemBody = model.FolderItemCreate;
export type VisibilityChoice = model.FolderVisibilityChoice;

export interface AddedItem {
  id: string;
  /** The service said the folder already held it. */
  existing: boolean;
}

function idOf(reply: unknown): string {
  return read(IdReply, reply).id;
}

/** The given fields that differ from the record's, and the record's values of them. */
function changedFields<T extends object>(record: T, changes: Partial<T>): { changed: Partial<T>; before: Partial<T> } {
  const changed: Partial<T> = {};
  const before: Partial<T> = {};
  for (const key of Object.keys(changes) as (keyof T)[]) {
    if (changes[key] !== undefined && changes[key] !== record[key]) {
      changed[key] = changes[key];
      before[key] = record[key];
    }
  }
  return { changed, before };
}

/** What tells a folder item from others, as the service keeps it (an absent field is kept empty). */
function folderItemFields(item: Partial<Record<"authorityId" | "paragraph" | "page" | "text" | "note" | "query", unknown>>): Record<string, unknown> {
  return {
    authorityId: item.authorityId ?? null,
    paragraph: item.paragraph ?? null,
    page: item.page ?? null,
    text: item.text ?? null,
    note: item.note ?? null,
    query: item.query ?? null,
  };
}

/** Ids of the folders or propositions the window lists now, or null when it lists none. */
export type HeldIds = (list: "folders" | "propositions") => string[] | null;

/**
 * The raw writes; each resolves with what the service answered. A folder or
 * proposition whose create lost its reply is looked for among those not in
 * `held` before it is reported failed.
 */
export function authorityMutations(matterId: string, held: HeldIds = () => null) {
  const paths = authorityPaths;
  const send = (method: string, path: string, body: unknown) => apiSend(method, path, body);
  return {
    createFolder: async (name: string, visibility: VisibilityChoice): Promise<{ id: string }> => {
      const kept = validate(model.FolderCreate, { name, visibility });
      return createWithReadBack(async () => ({ id: idOf(await send("POST", paths.folders(matterId), { name, visibility })) }), {
        key: `authority-folders:${matterId}`,
        sent: kept.ok ? { name: kept.value.name } : null,
        known: held("folders"),
        list: async () => authorityDecoders.folders(await apiGet(paths.folders(matterId))).items,
        idOf: (folder) => folder.id,
        fieldsOf: (folder) => ({ name: folder.name }),
        found: (folder) => ({ id: folder.id }),
        what: "the folder",
      });
    },
    patchFolder: (id: string, changes: model.FolderPatch) => send("PATCH", paths.folder(matterId, resolveId(id)), changes),
    deleteFolder: (id: string) => send("DELETE", paths.folder(matterId, resolveId(id)), {}),
    addItem: async (folderId: string, body: FolderItemBody): Promise<AddedItem> => {
      const id = resolveId(folderId);
      const kept = validate(model.FolderItemCreate, body);
      const post = async (): Promise<AddedItem> => {
        const reply = await send("POST", paths.folderItems(matterId, id), body);
        // The contract answers {id}; a service that also says `existing: true` is believed.
        const existing = typeof reply === "object" && reply !== null && (reply as { existing?: unknown }).existing === true;
        return { id: idOf(reply), existing };
      };
      return createWithReadBack(post, {
        key: `authority-folder-items:${matterId}:${id}`,
        // An item on an opinion is kept under its authority, so its fields can't be told from the body.
        sent: kept.ok && !kept.value.opinionId ? folderItemFields(kept.value) : null,
        // The folder's items are read before the send.
        known: null,
        list: async () => read(model.FolderDetail, await apiGet(paths.folder(matterId, id))).items,
        idOf: (item) => item.id,
        fieldsOf: folderItemFields,
        found: (item) => ({ id: item.id, existing: false }),
        what: "the item",
      });
    },
    removeItem: (folderId: string, itemId: string) => send("DELETE", paths.folderItem(matterId, resolveId(folderId), resolveId(itemId)), {}),
    createProposition: async (body: { text: string; issue: string | null }): Promise<{ id: string }> => {
      const kept = validate(model.PropositionCreate, body);
      return createWithReadBack(async () => ({ id: idOf(await send("POST", paths.propositions(matterId), body)) }), {
        key: `authority-propositions:${matterId}`,
        sent: kept.ok ? { text: kept.value.text, issue: kept.value.issue || null } : null,
        known: held("propositions"),
        list: async () => authorityDecoders.propositions(await apiGet(paths.propositions(matterId))).items,
        idOf: (proposition) => proposition.id,
        fieldsOf: (proposition) => ({ text: proposition.text, issue: proposition.issue || null }),
        found: (proposition) => ({ id: proposition.id }),
        what: "the proposition",
      });
    },
    patchProposition: (id: string, changes: { text?: string; issue?: string | null }) => send("PATCH", paths.proposition(matterId, resolveId(id)), changes),
    deleteProposition: (id: string) => send("DELETE", paths.proposition(matterId, resolveId(id)), {}),
    link: async (propositionId: string, body: { authorityId: string; relation: AuthorityRelation; pinCite: string | null }): Promise<{ id: string }> => {
      const id = resolveId(propositionId);
      const kept = validate(model.PropositionLinkCreate, body);
      return createWithReadBack(async () => ({ id: idOf(await send("POST", paths.links(matterId, id), body)) }), {
        key: `authority-links:${matterId}:${id}`,
        sent: kept.ok ? { authorityId: kept.value.authorityId, relation: kept.value.relation, pinCite: kept.value.pinCite ?? null } : null,
        // The service lists a proposition's links only with every proposition; those are read before the send.
        known: null,
        list: async () => authorityDecoders.propositions(await apiGet(paths.propositions(matterId))).items.find((proposition) => proposition.id === id)?.links ?? [],
        idOf: (link) => link.id,
        fieldsOf: (link) => ({ authorityId: link.authorityId, relation: link.relation, pinCite: link.pinCite }),
        found: (link) => ({ id: link.id }),
        what: "the link",
      });
    },
    patchLink: (propositionId: string, linkId: string, changes: { relation?: AuthorityRelation; pinCite?: string | null }) =>
      send("PATCH", paths.link(matterId, resolveId(propositionId), resolveId(linkId)), changes),
    unlink: (propositionId: string, linkId: string) => send("DELETE", paths.link(matterId, resolveId(propositionId), resolveId(linkId)), {}),
  };
}

export type AuthorityMutations = ReturnType<typeof authorityMutations>;

/** The body that saves a removed item again, keeping everything it held. */
export function readdBody(item: FolderItem): FolderItemBody {
  switch (item.kind) {
    case "QUERY":
      return {
        kind: "QUERY",
        text: item.text,
        ...(item.query ? { query: item.query } : {}),
        ...(item.note ? { note: item.note } : {}),
      };
    case "NOTE":
      return { note: item.note };
    case "AUTHORITY":
      return { authorityId: item.authorityId, note: item.note };
    case "PASSAGE":
      return { authorityId: item.authorityId, paragraph: item.paragraph, page: item.page, text: item.text, note: item.note };
  }
}

/** Where to save: a folder that exists, or one to make first. */
export type SaveTarget = { folderId: string; folderName: string } | { newFolder: string; visibility: VisibilityChoice };

export interface FolderChanges {
  name?: string;
  visibility?: VisibilityChoice;
}

export interface AuthorityActionDeps {
  matterId: string;
  /** Reads every ["authority", …] query again. */
  refresh: () => unknown;
  held?: HeldIds;
}

/** The actions without React, for the hook and for tests. */
export function authorityActions({ matterId, refresh, held }: AuthorityActionDeps) {
  const m = authorityMutations(matterId, held);

  /** Runs writes side by side; when any fails the rest still settle, the views are refreshed, and the first failure is thrown. */
  async function all<T>(writes: readonly (() => Promise<T>)[]): Promise<T[]> {
    const settled = await Promise.allSettled(writes.map((write) => write()));
    const failed = settled.find((result) => result.status === "rejected");
    if (failed) {
      refresh();
      throw (failed as PromiseRejectedResult).reason;
    }
    return settled.map((result) => (result as PromiseFulfilledResult<T>).value);
  }

  function createFolder(name: string, visibility: VisibilityChoice): Promise<boolean> {
    let id: string | null = null;
    return performUndoable({
      label: `Created folder ${quoted(name)}`,
      run: async () => {
        id = recordRedirect(id, (await m.createFolder(name, visibility)).id);
      },
      undo: () => m.deleteFolder(id ?? ""),
      refresh,
    });
  }

  function editFolder(folder: Pick<FolderSummary, "id" | "name" | "visibility">, changes: FolderChanges): Promise<boolean> {
    // A folder shared with the client keeps its visibility: that is set on the web.
    const wanted = folder.visibility === "CLIENT_SHARED" ? { name: changes.name } : changes;
    const { changed, before } = changedFields<FolderChanges>(folder as FolderChanges, wanted);
    if (Object.keys(changed).length === 0) return Promise.resolve(true);
    const label =
      changed.name !== undefined
        ? `Renamed folder to ${quoted(changed.name)}`
        : `Made ${quoted(folder.name)} visible to ${visibilityLabel(changed.visibility ?? "").toLowerCase()}`;
    return performUndoable({
      label,
      run: () => m.patchFolder(folder.id, changed),
      undo: () => m.patchFolder(folder.id, before),
      refresh,
    });
  }

  function deleteFolder(folder: Pick<FolderSummary, "id" | "name">): Promise<boolean> {
    return performOnce(`Deleted folder ${quoted(folder.name)}`, () => m.deleteFolder(folder.id), refresh);
  }

  // New folders made by a save whose item then failed, by name: saving again to a new folder of
  // that name fills the one already made instead of making a second.
  const stranded = new Map<string, string>();

  async function save(target: SaveTarget, body: FolderItemBody, what: string): Promise<boolean> {
    const isNew = "newFolder" in target;
    const folderName = isNew ? target.newFolder : target.folderName;
    let folderId: string | null = isNew ? (stranded.get(target.newFolder) ?? null) : target.folderId;
    let made = folderId !== null;
    let itemId: string | null = null;
    let existing = false;
    const done = await performUndoable({
      label: `Saved ${what} to ${quoted(folderName)}`,
      run: async () => {
        if (isNew && !made) folderId = recordRedirect(folderId, (await m.createFolder(target.newFolder, target.visibility)).id);
        // A redo makes the folder again.
        made = false;
        let added: AddedItem;
        try {
          added = await m.addItem(folderId ?? "", body);
        } catch (failure) {
          // The new folder was made: show it, and fill it on the next try.
          if (isNew) {
            stranded.set(target.newFolder, folderId ?? "");
            refresh();
          }
          throw failure;
        }
        if (isNew) stranded.delete(target.newFolder);
        itemId = recordRedirect(itemId, added.id);
        existing = added.existing;
      },
      undo: async () => {
        if (isNew) await m.deleteFolder(folderId ?? "");
        else if (!existing) await m.removeItem(folderId ?? "", itemId ?? "");
      },
      refresh,
    });
    if (done && existing) showToast(`Already in ${quoted(folderName)}`);
    return done;
  }

  function addNote(folder: Pick<FolderSummary, "id" | "name">, note: string): Promise<boolean> {
    let itemId: string | null = null;
    return performUndoable({
      label: `Added a note to ${quoted(folder.name)}`,
      run: async () => {
        itemId = recordRedirect(itemId, (await m.addItem(folder.id, { note })).id);
      },
      undo: () => m.removeItem(folder.id, itemId ?? ""),
      refresh,
    });
  }

  function removeItems(folder: Pick<FolderSummary, "id" | "name">, items: readonly FolderItem[]): Promise<boolean> {
    const current = items.map((item) => item.id);
    return performUndoable({
      label: items.length === 1 ? `Removed an item from ${quoted(folder.name)}` : `Removed ${items.length} items from ${quoted(folder.name)}`,
      run: () => all(current.map((id) => () => m.removeItem(folder.id, id))),
      undo: () =>
        all(
          items.map((item, index) => async () => {
            current[index] = recordRedirect(current[index], (await m.addItem(folder.id, readdBody(item))).id);
          }),
        ),
      refresh,
    });
  }

  function createProposition(text: string, issue: string | null): Promise<boolean> {
    let id: string | null = null;
    return performUndoable({
      label: "Added a proposition",
      run: async () => {
        id = recordRedirect(id, (await m.createProposition({ text, issue })).id);
      },
      undo: () => m.deleteProposition(id ?? ""),
      refresh,
    });
  }

  function editProposition(proposition: { id: string; text: string; issue: string | null }, changes: { text: string; issue: string | null }): Promise<boolean> {
    const { changed, before } = changedFields(proposition, changes);
    if (Object.keys(changed).length === 0) return Promise.resolve(true);
    return performUndoable({
      label: "Edited a proposition",
      run: () => m.patchProposition(proposition.id, changed),
      undo: () => m.patchProposition(proposition.id, before),
      refresh,
    });
  }

  function deleteProposition(proposition: { id: string }): Promise<boolean> {
    return performOnce("Removed a proposition", () => m.deleteProposition(proposition.id), refresh);
  }

  function link(propositionId: string, authority: { id: string; title: string }, relation: AuthorityRelation, pinCite: string | null): Promise<boolean> {
    let linkId: string | null = null;
    return performUndoable({
      label: `Linked ${quoted(authority.title, 32)} as ${relationLabel(relation).label.toLowerCase()}`,
      run: async () => {
        linkId = recordRedirect(linkId, (await m.link(propositionId, { authorityId: authority.id, relation, pinCite })).id);
      },
      undo: () => m.unlink(propositionId, linkId ?? ""),
      refresh,
    });
  }

  function editLink(propositionId: string, link: PropositionLink, changes: { relation: AuthorityRelation; pinCite: string | null }): Promise<boolean> {
    const { changed, before } = changedFields<{ relation: AuthorityRelation; pinCite: string | null }>(link, changes);
    if (Object.keys(changed).length === 0) return Promise.resolve(true);
    return performUndoable({
      label: `Changed ${quoted(link.title, 32)} to ${relationLabel(changes.relation).label.toLowerCase()}`,
      run: () => m.patchLink(propositionId, link.id, changed),
      undo: () => m.patchLink(propositionId, link.id, before),
      refresh,
    });
  }

  function unlink(propositionId: string, link: PropositionLink): Promise<boolean> {
    let linkId = link.id;
    return performUndoable({
      label: `Unlinked ${quoted(link.title, 32)}`,
      run: () => m.unlink(propositionId, linkId),
      undo: async () => {
        const again = await m.link(propositionId, { authorityId: link.authorityId, relation: link.relation, pinCite: link.pinCite });
        linkId = recordRedirect(linkId, again.id);
      },
      refresh,
    });
  }

  // One authority write at a time: a second press while one runs does nothing.
  return onceEach(`authority:${matterId}`, {
    createFolder,
    editFolder,
    deleteFolder,
    save,
    addNote,
    removeItems,
    createProposition,
    editProposition,
    deleteProposition,
    link,
    editLink,
    unlink,
  });
}

export type AuthorityActions = ReturnType<typeof authorityActions>;

export function useAuthorityActions(matterId: string): AuthorityActions {
  const client = useQueryClient();
  return useMemo(() => {
    const held: HeldIds = (list) =>
      client.getQueryData<{ items: { id: string }[] }>(list === "folders" ? authorityKeys.folders(matterId) : authorityKeys.propositions(matterId))?.items.map((row) => row.id) ??
      null;
    return authorityActions({ matterId, refresh: () => client.invalidateQueries({ queryKey: authorityKeys.all }), held });
  }, [matterId, client]);
}

export type { FolderVisibility };
