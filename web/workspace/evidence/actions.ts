// The evidence changes a user can take back: field edits, privilege calls,
// flags and notes. Each goes on the window's undo history; a run and its undo
// share one version record, so an undo after a save is not refused as stale.

import { useMemo } from "react";
import { apiGet, apiSend, matterPath } from "../../bridge";
import { read } from "../../model";
import { AnnotationCreated, EvidenceDetail } from "../../model/evidence";
import { privilegeLabels } from "../../shell";
import { createWithReadBack, onceEach, performUndoable } from "../../shell/kit";
import { patchEvidenceLive, refreshAfterPrivilege, refreshEvidence, type EvidenceChanges, type VersionRef } from "./saves";

export const editableFields = [
  "title",
  "custodian",
  "dateCreated",
  "description",
  "authenticationNote",
  "privilege",
  "significance",
  "significanceNote",
] as const satisfies readonly (keyof EvidenceChanges)[];

type EditableField = (typeof editableFields)[number];

/** What an edit compares against: the item's values of the editable fields as last read. */
export type EditableEvidence = { id: string; code: string; version?: string | null } & { [F in EditableField]?: string | null };

function comparable(field: EditableField, value: string | null | undefined): string | null {
  if (value === undefined || value === null || value === "") return null;
  return field === "dateCreated" ? value.slice(0, 10) : value;
}

/**
 * The new and the old values of the fields that really change. A date counts
 * by its day; the significance and its note always travel together.
 */
export function evidenceEdit(row: EditableEvidence, changes: EvidenceChanges): { next: EvidenceChanges; previous: EvidenceChanges } | null {
  const changed = editableFields.filter((field) => field in changes && comparable(field, changes[field]) !== comparable(field, row[field]));
  if (changed.length === 0) return null;
  const fields = new Set<EditableField>(changed);
  if (fields.has("significance") || fields.has("significanceNote")) {
    fields.add("significance");
    fields.add("significanceNote");
  }
  const next: Record<string, string | null | undefined> = {};
  const previous: Record<string, string | null | undefined> = {};
  for (const field of fields) {
    next[field] = field in changes ? changes[field] : row[field];
    previous[field] = row[field] ?? null;
  }
  return { next: next as EvidenceChanges, previous: previous as EvidenceChanges };
}

export interface EvidenceRowRef {
  id: string;
  code: string;
  /** The notes the window shows, when it shows them. */
  annotations?: readonly { id: string }[];
}

export interface EvidenceActions {
  update(row: EditableEvidence, changes: EvidenceChanges, label?: string): Promise<boolean>;
  setPrivilege(rows: readonly (EvidenceRowRef & { privilege: string })[], privilege: string): Promise<boolean>;
  flag(row: EvidenceRowRef, on: boolean): Promise<boolean>;
  addNote(row: EvidenceRowRef, text: string, page: number | null): Promise<boolean>;
}

/** The key under which the matter's evidence writes run once at a time. */
export function evidenceWriteKey(matterId: string): string {
  return `evidence:${matterId}`;
}

export function evidenceActions(matterId: string): EvidenceActions {
  const refresh = () => refreshEvidence(matterId);
  const itemPath = (id: string, suffix = "") => matterPath(matterId, `/evidence/${encodeURIComponent(id)}${suffix}`);

  const actions: EvidenceActions = {
    update(row, changes, label = `Updated ${row.code}`) {
      const edit = evidenceEdit(row, changes);
      if (edit === null) return Promise.resolve(true);
      const version: VersionRef = { v: row.version ?? null };
      return performUndoable({
        label,
        run: () => patchEvidenceLive(matterId, row.id, version, edit.next),
        undo: () => patchEvidenceLive(matterId, row.id, version, edit.previous),
        refresh: "privilege" in edit.next ? () => refreshAfterPrivilege(matterId) : refresh,
      });
    },

    setPrivilege(rows, privilege) {
      const called = (privilegeLabels[privilege] ?? privilege).toLowerCase();
      const label = rows.length === 1 ? `Marked ${rows[0].code} ${called}` : `Marked ${rows.length} items ${called}`;
      const before = rows.map((row) => ({ id: row.id, privilege: row.privilege }));
      return performUndoable({
        label,
        run: () => Promise.all(before.map((row) => patchEvidenceLive(matterId, row.id, null, { privilege }))),
        undo: () => Promise.all(before.map((row) => patchEvidenceLive(matterId, row.id, null, { privilege: row.privilege }))),
        refresh: () => refreshAfterPrivilege(matterId),
      });
    },

    flag(row, on) {
      let kept: { significance: string | null; significanceNote: string | null } | null = null;
      const keep = async () => {
        if (kept === null) {
          const detail = read(EvidenceDetail, await apiGet(itemPath(row.id)));
          kept = { significance: detail.significance, significanceNote: detail.significanceNote };
        }
        return kept;
      };
      return performUndoable({
        label: on ? `Flagged ${row.code}` : `Unflagged ${row.code}`,
        run: async () => {
          const before = await keep();
          const changes = on
            ? { significance: before.significance ?? "IMPORTANT", significanceNote: before.significanceNote }
            : { significance: null, significanceNote: null };
          await patchEvidenceLive(matterId, row.id, null, changes);
        },
        undo: async () => patchEvidenceLive(matterId, row.id, null, kept ?? { significance: null, significanceNote: null }),
        refresh,
      });
    },

    addNote(row, text, page) {
      let annotationId: string | null = null;
      return performUndoable({
        label: `Added a note to ${row.code}`,
        run: async () => {
          const post = async () => read(AnnotationCreated, await apiSend("POST", itemPath(row.id, "/annotations"), { text, page })).id;
          annotationId = await createWithReadBack(post, {
            key: `annotations:${matterId}:${row.id}`,
            sent: { text, page },
            known: row.annotations?.map((note) => note.id) ?? null,
            list: async () => read(EvidenceDetail, await apiGet(itemPath(row.id))).annotations,
            idOf: (note) => note.id,
            fieldsOf: (note) => ({ text: note.text, page: note.page }),
            found: (note) => note.id,
            what: "the note",
          });
        },
        undo: async () => {
          if (annotationId) await apiSend("DELETE", itemPath(row.id, `/annotations/${encodeURIComponent(annotationId)}`), {});
        },
        refresh,
      });
    },
  };
  // One evidence write at a time: a second press while one runs does nothing.
  return onceEach(evidenceWriteKey(matterId), actions);
}

export function useEvidenceActions(matterId: string): EvidenceActions {
  return useMemo(() => evidenceActions(matterId), [matterId]);
}
