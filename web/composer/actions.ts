// The list's four changes of a case's documents, each through the window's
// undo history and each followed by a refresh of every composer query of the
// matter.

import { useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import type { DocumentStatus } from "../model/composer";
import { performOnce, performUndoable } from "../shell/kit";
import { apiGet } from "../bridge";
import {
  composerDecoders,
  composerKeys,
  createComposerDocument,
  deleteComposerDocument,
  documentPath,
  duplicateComposerDocument,
  updateComposerDocument,
  type CreateFields,
  type DocumentMeta,
} from "./calls";
import { statusChangeLabel } from "./formats";

export const createdLabel = "Created a document";
export const duplicatedLabel = (title: string) => "Duplicated " + title;
export const deletedLabel = (title: string) => "Deleted " + title;

export const editedSinceMade = (title: string) => `“${title}” was changed after it was made, so undoing won’t delete it. Delete it from the list if it should go.`;

/**
 * Undoing a create or a duplicate deletes the paper only while it is as it
 * was made: once anyone saved into it (its revision moved), the undo refuses.
 */
async function deleteUnlessEdited(matterId: string, made: DocumentMeta): Promise<void> {
  const current = composerDecoders.documentMeta(await apiGet(documentPath(matterId, made.id)).then((reply) => (reply as { meta?: unknown }).meta));
  if (current.currentVersionId !== made.currentVersionId) throw { status: 409, code: "edited", message: editedSinceMade(current.title) };
  await deleteComposerDocument(matterId, made.id);
}

export interface ComposerActions {
  /** The new document's metadata, or null when the create failed (already toasted). */
  create(fields: CreateFields): Promise<DocumentMeta | null>;
  duplicate(document: DocumentMeta): Promise<boolean>;
  status(document: DocumentMeta, status: DocumentStatus): Promise<boolean>;
  remove(document: DocumentMeta): Promise<boolean>;
}

export function makeComposerActions(matterId: string, refresh: () => unknown): ComposerActions {
  return {
    async create(fields) {
      let created: DocumentMeta | null = null;
      const ok = await performUndoable({
        label: createdLabel,
        run: async () => {
          created = await createComposerDocument(matterId, fields);
        },
        undo: async () => {
          if (created) await deleteUnlessEdited(matterId, created);
        },
        refresh,
      });
      return ok ? created : null;
    },
    duplicate(document) {
      let copy: DocumentMeta | null = null;
      return performUndoable({
        label: duplicatedLabel(document.title),
        run: async () => {
          copy = await duplicateComposerDocument(matterId, document.id);
        },
        undo: async () => {
          if (copy) await deleteUnlessEdited(matterId, copy);
        },
        refresh,
      });
    },
    status(document, status) {
      const former = document.status;
      return performUndoable({
        label: statusChangeLabel(status),
        run: () => updateComposerDocument(matterId, document.id, { status }),
        undo: () => updateComposerDocument(matterId, document.id, { status: former }),
        refresh,
      });
    },
    remove(document) {
      return performOnce(deletedLabel(document.title), () => deleteComposerDocument(matterId, document.id), refresh);
    },
  };
}

export function useComposerActions(matterId: string): ComposerActions {
  const client = useQueryClient();
  return useMemo(() => makeComposerActions(matterId, () => client.invalidateQueries({ queryKey: composerKeys.all(matterId) })), [client, matterId]);
}
