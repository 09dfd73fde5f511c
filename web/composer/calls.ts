// Every exchange of the composer with the web service: paths, cache keys,
// the readers that turn replies into the client's records, the queries and
// one function per write. Documents kept on the firm drive also read and
// write their draft files here, and send a fingerprint instead of the text.

import { queryOptions, useQuery } from "@tanstack/react-query";
import { apiGet, apiSend, apiSendUnseen, matterPath, type AppError } from "../bridge";
import { composer as model, read } from "../model";
import { readReply } from "../shell";
import { getFilesSettings } from "../workspace/caseFolder";
import { readStoredDocument, wordCount, type ComposerDoc } from "./document";
import {
  draftPath,
  draftVersionPath,
  hasCaseFolder,
  readDraftFile,
  rememberDraftPath,
  rememberedDraftPath,
  writeDraftFile,
} from "./drafts";
import { readCourtFormat, type CourtFormatRecord } from "./formats";

const enc = encodeURIComponent;

export function composerPath(matterId: string, suffix: string = ""): string {
  return matterPath(matterId, "/composer" + suffix);
}

export function documentPath(matterId: string, documentId: string, suffix: string = ""): string {
  return composerPath(matterId, "/" + enc(documentId) + suffix);
}

export const composerKeys = {
  all: (m: string) => ["composer", m] as const,
  list: (m: string) => ["composer", m, "documents"] as const,
  doc: (m: string, d: string) => ["composer", m, "document", d] as const,
  versions: (m: string, d: string) => ["composer", m, "versions", d] as const,
  formats: (m: string) => ["composer", m, "formats"] as const,
};

export const composerPanelKeys = {
  comments: (m: string, d: string) => ["composer", m, "panels", "comments", d] as const,
  exhibits: (m: string, d: string) => ["composer", m, "panels", "exhibits", d] as const,
  evidence: (m: string, d: string, text: string, query: string | null) => ["composer", m, "panels", "evidence", d, text, query] as const,
  compare: (m: string, d: string, from: string | null, to: string | null, refresh: number) =>
    ["composer", m, "panels", "compare", d, from ?? "", to ?? "", refresh] as const,
};

// ---------------------------------------------------------------------------
// Records

export type StorageLocation = "TAMBERON" | "FIRM_DRIVE";

export interface EditLock {
  userId: string;
  name: string;
  until: string;
  mine: boolean;
}

export interface DocumentMeta {
  id: string;
  title: string;
  docType: string;
  status: model.DocumentStatus;
  formatKey: string;
  updatedAt: string;
  updatedBy: string | null;
  lock: EditLock | null;
  /** The service's revision as decimal text: the base of the next save. */
  currentVersionId: string;
  words: number;
  location: StorageLocation;
  path: string | null;
}

export interface ExhibitRef {
  evidenceId: string;
  label: string;
}

export interface ComposerDocumentRecord {
  meta: DocumentMeta;
  /** The document, or null when the service holds none (a firm-drive document's text is on the drive). */
  content: ComposerDoc | null;
  caseData: unknown;
  format: CourtFormatRecord;
  trackChanges: boolean;
  exhibits: ExhibitRef[];
  evidenceNow: Record<string, unknown>;
  restricted: boolean;
}

export interface VersionRecord {
  id: string;
  label: string | null;
  createdAt: string;
  createdBy: string;
}

export interface Person {
  id: string;
  name: string;
}

export interface CommentReplyRecord {
  id: string;
  body: string;
  author: Person;
  createdAt: string;
}

export interface CommentThreadRecord {
  id: string;
  blockId: string | null;
  quote: string | null;
  body: string;
  author: Person;
  createdAt: string;
  resolvedAt: string | null;
  resolvedBy: string | null;
  replies: CommentReplyRecord[];
}

export interface ExhibitRecord {
  evidenceId: string;
  label: string;
  description: string | null;
  snapshot: unknown;
}

export interface ExhibitListRecord {
  style: model.ExhibitStyle;
  items: ExhibitRecord[];
}

/** The service's comparison of two versions, block by block. */
export type ComparisonRecord = model.CompareResult;
export type ComparisonBlock = model.CompareBlock;

export interface Listing<T> {
  items: T[];
  nextCursor: null;
  /** The number of items received. */
  total: number;
}

function listing<T>(items: T[]): Listing<T> {
  return { items, nextCursor: null, total: items.length };
}

function metaRecord(meta: model.DocumentMeta): DocumentMeta {
  return {
    id: meta.id,
    title: meta.title,
    docType: meta.docType,
    status: meta.status,
    formatKey: meta.formatKey,
    updatedAt: meta.updatedAt,
    updatedBy: meta.updatedBy,
    lock: meta.lock ? { ...meta.lock } : null,
    currentVersionId: String(meta.revision),
    words: meta.words,
    location: meta.location,
    path: meta.path,
  };
}

function threadRecord(thread: model.CommentThread): CommentThreadRecord {
  return {
    id: thread.id,
    blockId: thread.blockId,
    quote: thread.quote,
    body: thread.body,
    author: { id: thread.author.id, name: thread.author.name },
    createdAt: thread.createdAt,
    resolvedAt: thread.resolvedAt,
    resolvedBy: thread.resolvedBy,
    replies: thread.replies.map((reply) => ({ id: reply.id, body: reply.body, author: { id: reply.author.id, name: reply.author.name }, createdAt: reply.createdAt })),
  };
}

function storedContent(content: unknown): ComposerDoc | null {
  return content === null || content === undefined ? null : readStoredDocument(content);
}

export const composerDecoders = {
  documentMeta: (reply: unknown): DocumentMeta => metaRecord(read(model.DocumentMeta, reply)),
  document: (reply: unknown): ComposerDocumentRecord => {
    const document = read(model.ComposerDocument, reply);
    return {
      meta: metaRecord(document.meta),
      content: storedContent(document.content),
      caseData: document.caseData,
      format: readCourtFormat(document.format),
      trackChanges: document.trackChanges,
      exhibits: document.exhibits.map((exhibit) => ({ evidenceId: exhibit.evidenceId, label: exhibit.label })),
      evidenceNow: { ...document.evidenceNow },
      restricted: document.restricted,
    };
  },
  version: (reply: unknown): VersionRecord => {
    const version = read(model.Version, reply);
    return { id: version.id, label: version.label, createdAt: version.createdAt, createdBy: version.createdBy ?? "—" };
  },
  comment: (reply: unknown): CommentThreadRecord => threadRecord(read(model.CommentThread, reply)),
  exhibit: (reply: unknown): ExhibitRecord => {
    const exhibit = read(model.Exhibit, reply);
    return { evidenceId: exhibit.evidenceId, label: exhibit.label, description: exhibit.description, snapshot: exhibit.snapshot };
  },
  exhibitList: (reply: unknown): ExhibitListRecord => {
    const list = readReply(model.ExhibitList, reply);
    return { style: list.style, items: list.items.map((item) => ({ ...item })) };
  },
  documentList: (reply: unknown): Listing<DocumentMeta> => listing(readReply(model.DocumentList, reply).items.map(metaRecord)),
  versionList: (reply: unknown): Listing<VersionRecord> =>
    listing(readReply(model.VersionList, reply).items.map((version) => ({ id: version.id, label: version.label, createdAt: version.createdAt, createdBy: version.createdBy ?? "—" }))),
  formatList: (reply: unknown): Listing<CourtFormatRecord> => {
    const items = typeof reply === "object" && reply !== null && Array.isArray((reply as { items?: unknown }).items) ? (reply as { items: unknown[] }).items : [];
    return listing(items.map(readCourtFormat));
  },
  commentList: (reply: unknown): Listing<CommentThreadRecord> => listing(read(model.DocumentReview, reply).comments.map(threadRecord)),
  comparison: (reply: unknown): ComparisonRecord => read(model.CompareResult, reply),
};

// ---------------------------------------------------------------------------
// Client-made failures

export const driveUnreachable = "This draft is on the firm drive, which this computer can’t reach.";
export const draftMissing = "This draft isn’t in the case folder on this computer.";
export const noFolderForCreate = "Choose this case’s folder on the firm drive first.";
export const versionTextMissing = "That version’s text isn’t in the case folder.";

function failure(status: number, code: string, message: string): AppError {
  return { status, code, message };
}

// ---------------------------------------------------------------------------
// Reads

export async function fetchComposerDocuments(matterId: string): Promise<Listing<DocumentMeta>> {
  return composerDecoders.documentList(await apiGet(composerPath(matterId)));
}

/** The document; a firm-drive document's text comes from its draft, which beats the service's. */
export async function openComposerDocument(matterId: string, documentId: string): Promise<ComposerDocumentRecord> {
  const document = composerDecoders.document(await apiGet(documentPath(matterId, documentId)));
  if (document.meta.location !== "FIRM_DRIVE") return document;
  const path = document.meta.path ?? draftPath(documentId);
  if (!hasCaseFolder(matterId)) throw failure(0, "drive", driveUnreachable);
  rememberDraftPath(documentId, path);
  const draft = await readDraftFile(matterId, path);
  if (draft !== null) return { ...document, content: readStoredDocument(draft) };
  if (document.content === null) throw failure(404, "not_found", draftMissing);
  await writeDraftFile(matterId, path, document.content);
  return document;
}

export function composerDocumentsQuery(matterId: string) {
  return queryOptions({ queryKey: composerKeys.list(matterId), queryFn: () => fetchComposerDocuments(matterId) });
}

export function composerDocumentQuery(matterId: string, documentId: string) {
  return queryOptions({
    queryKey: composerKeys.doc(matterId, documentId),
    queryFn: () => openComposerDocument(matterId, documentId),
    staleTime: Infinity,
    refetchOnWindowFocus: false,
  });
}

export function composerVersionsQuery(matterId: string, documentId: string) {
  return queryOptions({
    queryKey: composerKeys.versions(matterId, documentId),
    queryFn: async () => composerDecoders.versionList(await apiGet(documentPath(matterId, documentId, "/versions"))),
  });
}

export function courtFormatsQuery(matterId: string) {
  return queryOptions({
    queryKey: composerKeys.formats(matterId),
    queryFn: async () => composerDecoders.formatList(await apiGet(composerPath(matterId, "/formats"))),
    staleTime: Infinity,
  });
}

export function useComposerDocuments(matterId: string) {
  return useQuery(composerDocumentsQuery(matterId));
}

export function useComposerDocument(matterId: string, documentId: string) {
  return useQuery(composerDocumentQuery(matterId, documentId));
}

export function useComposerVersions(matterId: string, documentId: string) {
  return useQuery(composerVersionsQuery(matterId, documentId));
}

export function useCourtFormats(matterId: string) {
  return useQuery(courtFormatsQuery(matterId));
}

export function useComposerComments(matterId: string, documentId: string) {
  return useQuery({
    queryKey: composerPanelKeys.comments(matterId, documentId),
    queryFn: async () => composerDecoders.commentList(await apiGet(documentPath(matterId, documentId, "/comments"))),
  });
}

export function useComposerExhibits(matterId: string, documentId: string) {
  return useQuery({
    queryKey: composerPanelKeys.exhibits(matterId, documentId),
    queryFn: async () => composerDecoders.exhibitList(await apiGet(documentPath(matterId, documentId, "/exhibits"))),
  });
}

export function versionComparePath(matterId: string, documentId: string, from: string, to: string | null): string {
  return documentPath(matterId, documentId, `/compare?from=${enc(from)}&to=${enc(to ?? "")}`);
}

/** Runs only once `from` is given; the service makes the comparison. */
export function useVersionCompare(matterId: string, documentId: string, from: string | null, to: string | null, refresh: number) {
  return useQuery({
    queryKey: composerPanelKeys.compare(matterId, documentId, from, to, refresh),
    queryFn: async () => composerDecoders.comparison(await apiGet(versionComparePath(matterId, documentId, from ?? "", to))),
    enabled: from !== null && from !== "",
  });
}

// ---------------------------------------------------------------------------
// Writes

export interface CreateFields {
  templateKey: string;
  title: string;
  formatKey: string;
  location?: StorageLocation;
}

async function settledLocation(matterId: string): Promise<StorageLocation> {
  try {
    const settings = await getFilesSettings(matterId);
    return settings.allowFirmDrive && settings.composerDraftLocation === "FIRM_DRIVE" && hasCaseFolder(matterId) ? "FIRM_DRIVE" : "TAMBERON";
  } catch {
    return "TAMBERON";
  }
}

export async function createComposerDocument(matterId: string, fields: CreateFields): Promise<DocumentMeta> {
  const location = fields.location ?? (await settledLocation(matterId));
  if (location === "FIRM_DRIVE" && !hasCaseFolder(matterId)) throw failure(0, "drive", noFolderForCreate);
  const body: Record<string, unknown> = { templateKey: fields.templateKey, title: fields.title.trim(), formatKey: fields.formatKey };
  if (location === "FIRM_DRIVE") body.location = "FIRM_DRIVE";
  const meta = composerDecoders.documentMeta(await apiSend("POST", composerPath(matterId), body));
  if (meta.location === "FIRM_DRIVE") {
    const path = meta.path ?? draftPath(meta.id);
    const created = composerDecoders.document(await apiGet(documentPath(matterId, meta.id)));
    if (created.content !== null) await writeDraftFile(matterId, path, created.content);
    rememberDraftPath(meta.id, path);
  }
  return meta;
}

export async function duplicateComposerDocument(matterId: string, documentId: string): Promise<DocumentMeta> {
  return composerDecoders.documentMeta(await apiSend("POST", documentPath(matterId, documentId, "/duplicate"), {}));
}

export interface DocumentChanges {
  title?: string;
  status?: model.DocumentStatus;
  formatKey?: string;
  trackChanges?: boolean;
}

export async function updateComposerDocument(matterId: string, documentId: string, changes: DocumentChanges): Promise<DocumentMeta> {
  const body: Record<string, unknown> = {};
  for (const key of ["title", "status", "formatKey", "trackChanges"] as const) if (changes[key] !== undefined) body[key] = changes[key];
  return composerDecoders.documentMeta(await apiSend("PATCH", documentPath(matterId, documentId), body));
}

export async function deleteComposerDocument(matterId: string, documentId: string): Promise<void> {
  await apiSend("DELETE", documentPath(matterId, documentId), {});
}

export interface SaveReply {
  versionId: string;
  savedAt: string;
  words: number;
}

/**
 * Saves the document. A firm-drive document's text goes to its draft first
 * and the service is then sent that text's fingerprint and word count: the
 * draft always holds the latest text, whatever the service answers, and the
 * service never records the fingerprint of text that was not written.
 */
export async function saveComposerDocument(matterId: string, documentId: string, baseVersionId: string, content: ComposerDoc): Promise<SaveReply> {
  const path = rememberedDraftPath(documentId);
  let reply: unknown;
  // The autosave runs a second after each pause in typing: it does not make the
  // case's every view read again, in every window; the paper's list is
  // refreshed by the editor after each save.
  if (path === null) {
    reply = await apiSendUnseen("PUT", documentPath(matterId, documentId), { baseVersionId, content });
  } else {
    const contentSha256 = await writeDraftFile(matterId, path, content);
    reply = await apiSendUnseen("PUT", documentPath(matterId, documentId), { baseVersionId, location: "FIRM_DRIVE", contentSha256, words: wordCount(content) });
  }
  const saved = read(model.SaveResult, reply);
  return { versionId: saved.versionId, savedAt: saved.savedAt, words: saved.words };
}

/**
 * After saves on `baseVersionId` whose replies never came: the one the
 * service took, when one of `sent` is what it now holds one revision on, with
 * its reply; null when the revision is another's. The service's own text is
 * compared for its documents; for a firm-drive document, whose text the
 * service never sees, the revision must follow the base, the lock be ours
 * and the word count be the one sent.
 */
export async function confirmLostSave(
  matterId: string,
  documentId: string,
  baseVersionId: string,
  sent: readonly ComposerDoc[],
): Promise<{ reply: SaveReply; content: ComposerDoc } | null> {
  const current = composerDecoders.document(await apiGet(documentPath(matterId, documentId)));
  const { meta } = current;
  if (Number(meta.currentVersionId) !== Number(baseVersionId) + 1) return null;
  const reply = { versionId: meta.currentVersionId, savedAt: meta.updatedAt, words: meta.words };
  const drive = rememberedDraftPath(documentId) !== null;
  for (const content of [...sent].reverse()) {
    const ours = drive ? meta.lock?.mine === true && wordCount(content) === meta.words : current.content !== null && sameJson(current.content, content);
    if (ours) return { reply, content };
  }
  return null;
}

/** Equal JSON values, whatever the order of their members. */
export function sameJson(left: unknown, right: unknown): boolean {
  if (left === right) return true;
  if (typeof left !== "object" || typeof right !== "object" || left === null || right === null) return false;
  if (Array.isArray(left) !== Array.isArray(right)) return false;
  const a = left as Record<string, unknown>;
  const b = right as Record<string, unknown>;
  const keys = Object.keys(a).filter((key) => a[key] !== undefined);
  if (keys.length !== Object.keys(b).filter((key) => b[key] !== undefined).length) return false;
  return keys.every((key) => sameJson(a[key], b[key]));
}

export async function acquireEditLock(matterId: string, documentId: string): Promise<{ lock: EditLock }> {
  const reply = read(model.LockReply, await apiSend("POST", documentPath(matterId, documentId, "/lock"), {}));
  return { lock: { ...reply.lock } };
}

export async function releaseEditLock(matterId: string, documentId: string): Promise<void> {
  await apiSend("DELETE", documentPath(matterId, documentId, "/lock"), {});
}

export async function createVersion(matterId: string, documentId: string, label: string | null): Promise<VersionRecord> {
  const version = composerDecoders.version(await apiSend("POST", documentPath(matterId, documentId, "/versions"), { label }));
  const path = rememberedDraftPath(documentId);
  if (path !== null) {
    const current = await readDraftFile(matterId, path);
    if (current !== null) await writeDraftFile(matterId, draftVersionPath(documentId, version.id), current);
  }
  return version;
}

export async function deleteVersion(matterId: string, documentId: string, versionId: string): Promise<void> {
  await apiSend("DELETE", documentPath(matterId, documentId, "/versions/" + enc(versionId)), {});
}

export interface RestoreReply {
  versionId: string;
  content: ComposerDoc | null;
}

/** Restores a version; a firm-drive version's text comes from its file and goes to the draft before the service hears of it. */
export async function restoreVersion(matterId: string, documentId: string, versionId: string): Promise<RestoreReply> {
  const restorePath = documentPath(matterId, documentId, "/versions/" + enc(versionId) + "/restore");
  const path = rememberedDraftPath(documentId);
  if (path === null) {
    const reply = read(model.VersionContent, await apiSend("POST", restorePath, {}));
    return { versionId: reply.versionId, content: storedContent(reply.content) };
  }
  const stored = await readDraftFile(matterId, draftVersionPath(documentId, versionId));
  if (stored === null) throw failure(404, "not_found", versionTextMissing);
  const content = readStoredDocument(stored);
  const contentSha256 = await writeDraftFile(matterId, path, content);
  const reply = read(model.VersionContent, await apiSend("POST", restorePath, { location: "FIRM_DRIVE", contentSha256 }));
  return { versionId: reply.versionId, content };
}

export async function addExhibit(matterId: string, documentId: string, evidenceId: string): Promise<ExhibitRef> {
  const reply = read(model.ExhibitRef, await apiSend("POST", documentPath(matterId, documentId, "/exhibits"), { evidenceId }));
  return { evidenceId: reply.evidenceId, label: reply.label };
}

export async function removeExhibit(matterId: string, documentId: string, evidenceId: string): Promise<void> {
  await apiSend("DELETE", documentPath(matterId, documentId, "/exhibits/" + enc(evidenceId)), {});
}

export async function updateExhibits(
  matterId: string,
  documentId: string,
  changes: { order?: readonly string[]; style?: model.ExhibitStyle },
): Promise<ExhibitListRecord> {
  const body: Record<string, unknown> = {};
  if (changes.order !== undefined) body.order = [...changes.order];
  if (changes.style !== undefined) body.style = changes.style;
  return composerDecoders.exhibitList(await apiSend("PATCH", documentPath(matterId, documentId, "/exhibits"), body));
}

export async function describeExhibit(matterId: string, documentId: string, evidenceId: string, description: string | null): Promise<ExhibitRecord> {
  const body = { description: description ? description.slice(0, 500) : null };
  return composerDecoders.exhibit(await apiSend("PATCH", documentPath(matterId, documentId, "/exhibits/" + enc(evidenceId)), body));
}

export interface CommentFields {
  body: string;
  blockId?: string | null;
  quote?: string | null;
  parentId?: string | null;
}

export async function addComment(matterId: string, documentId: string, fields: CommentFields): Promise<{ id: string }> {
  const body = {
    body: fields.body,
    blockId: fields.blockId ?? null,
    quote: fields.quote == null ? null : fields.quote.slice(0, 2000),
    parentId: fields.parentId ?? null,
  };
  const reply = await apiSend<{ id?: unknown } | null>("POST", documentPath(matterId, documentId, "/comments"), body);
  return { id: typeof reply?.id === "string" ? reply.id : "" };
}

export async function deleteComment(matterId: string, documentId: string, commentId: string): Promise<void> {
  await apiSend("DELETE", documentPath(matterId, documentId, "/comments/" + enc(commentId)), {});
}

export async function setCommentResolved(matterId: string, documentId: string, commentId: string, resolved: boolean): Promise<CommentThreadRecord> {
  return composerDecoders.comment(await apiSend("PATCH", documentPath(matterId, documentId, "/comments/" + enc(commentId)), { resolved }));
}

function cutOrNull(value: string | null | undefined, length: number): string | null {
  return value === null || value === undefined ? null : value.slice(0, length);
}

// The three replies below go back as the service sent them; the panels that
// show them read their own shapes.

export function findEvidenceForText(matterId: string, documentId: string, text: string, query: string | null): Promise<unknown> {
  return apiSendUnseen("POST", documentPath(matterId, documentId, "/evidence"), { text: text.slice(0, 4000), query: cutOrNull(query, 200) });
}

export interface AiCommandFields {
  command: model.AiCommand;
  instruction?: string | null;
  section?: string | null;
  paragraph?: string;
  selection?: string;
  blockId?: string | null;
}

export function runComposerAi(matterId: string, documentId: string, fields: AiCommandFields): Promise<unknown> {
  return apiSend("POST", documentPath(matterId, documentId, "/ai"), {
    command: fields.command,
    instruction: cutOrNull(fields.instruction, 2000),
    section: cutOrNull(fields.section, 300),
    paragraph: (fields.paragraph ?? "").slice(0, 8000),
    selection: (fields.selection ?? "").slice(0, 8000),
    blockId: cutOrNull(fields.blockId, 100),
  });
}

export async function decideComposerAi(
  matterId: string,
  documentId: string,
  actionId: string,
  decision: model.AcceptOrReject,
  override?: string,
): Promise<void> {
  const body: Record<string, unknown> = { decision };
  const kept = override === undefined ? "" : override.trim().slice(0, 1000);
  if (kept.length >= 10) body.override = kept;
  await apiSend("POST", documentPath(matterId, documentId, "/ai/" + enc(actionId)), body);
}

export function deepSearch(matterId: string, documentId: string, query: string): Promise<unknown> {
  return apiSendUnseen("POST", documentPath(matterId, documentId, "/deep-search"), { query: query.trim().slice(0, 500) });
}

// ---------------------------------------------------------------------------
// Exports

export function composerExportPath(matterId: string, documentId: string, format: model.DocumentExportFormat, final: boolean): string {
  return documentPath(matterId, documentId, "/export?as=" + format + (final ? "&final=1" : ""));
}

export function filingPackagePath(matterId: string, documentId: string): string {
  return documentPath(matterId, documentId, "/filing-package");
}

/** A file name from a title: ASCII letters, digits, "_", ".", "-" and single spaces, at most 80 characters. */
export function exportFileName(title: string, extension: string): string {
  const kept = title
    .replace(/[^A-Za-z0-9_\s.-]/g, "")
    .replace(/\s+/g, " ")
    .trim()
    .slice(0, 80);
  return (kept === "" ? "Document" : kept) + "." + extension;
}
