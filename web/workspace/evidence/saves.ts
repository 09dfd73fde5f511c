// The save of one evidence item: the field edit and the significance flag,
// through one version reference that the run and the undo of an action share.

import { apiSend, isAppError, matterPath, type AppError } from "../../bridge";
import { queryClient } from "../../shell";

export interface VersionRef {
  v: string | null;
}

export interface EvidenceChanges {
  title?: string;
  custodian?: string | null;
  dateCreated?: string | null;
  description?: string | null;
  authenticationNote?: string | null;
  privilege?: string;
  significance?: string | null;
  significanceNote?: string | null;
}

const patchFields = ["title", "custodian", "dateCreated", "description", "authenticationNote", "privilege"] as const;

export const conflictMessage =
  "Someone else changed this document while you had it open. Their version is showing now; make your change again.";

/** Marks every evidence query of the matter stale: the list and each detail. */
export function refreshEvidence(matterId: string): Promise<void> {
  return Promise.all([
    queryClient.invalidateQueries({ queryKey: ["evidence", matterId] }),
    queryClient.invalidateQueries({ queryKey: ["evidence-item", matterId] }),
  ]).then(() => undefined);
}

/**
 * After a privilege call: the evidence queries and the production sets, whose documents carry
 * the privilege and whose final acts (numbering, producing) depend on it.
 */
export function refreshAfterPrivilege(matterId: string): Promise<void> {
  return Promise.all([
    refreshEvidence(matterId),
    // The discovery area's keys, named here so that this area need not import it.
    queryClient.invalidateQueries({ queryKey: ["discovery", "production"] }),
    queryClient.invalidateQueries({ queryKey: ["discovery", "productions"] }),
  ]).then(() => undefined);
}

function versionOf(reply: unknown): string | null {
  const version = (reply as { version?: unknown } | null)?.version;
  return typeof version === "string" ? version : null;
}

export async function patchEvidenceLive(matterId: string, evidenceId: string, versionRef: VersionRef | null, changes: EvidenceChanges): Promise<void> {
  const base = matterPath(matterId, `/evidence/${encodeURIComponent(evidenceId)}`);
  const body: Record<string, unknown> = {};
  for (const field of patchFields) {
    if (!(field in changes)) continue;
    const value = changes[field];
    body[field] = field === "dateCreated" ? (typeof value === "string" && value !== "" ? value.slice(0, 10) : null) : (value ?? null);
  }
  try {
    if (Object.keys(body).length > 0) {
      if (versionRef?.v) body.ifVersion = versionRef.v;
      const reply = await apiSend("PATCH", base, body);
      if (versionRef) versionRef.v = versionOf(reply) ?? versionRef.v;
    }
    if ("significance" in changes || "significanceNote" in changes) {
      const reply = changes.significance
        ? await apiSend("POST", `${base}/flag`, { significance: changes.significance, note: changes.significanceNote?.trim() || null })
        : await apiSend("DELETE", `${base}/flag`, {});
      if (versionRef) versionRef.v = versionOf(reply) ?? versionRef.v;
    }
  } catch (failure) {
    if (isAppError(failure) && failure.status === 409) {
      await refreshEvidence(matterId);
      throw { status: 409, code: "conflict", message: conflictMessage } satisfies AppError;
    }
    throw failure;
  }
}
