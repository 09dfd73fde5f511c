// Resumable evidence uploads and the registration of files kept on the firm's drive.
//
// An upload is opened with the file's name, size and SHA-256; its bytes arrive in chunks, each
// sent at the offset the service last confirmed; completing it checks the stored bytes against
// the announced hash and turns them into an evidence item, once: a completed upload refuses a
// second completion (409) and its status names the stored item, which is how a client whose
// completion reply was lost learns the outcome. Opening the same file again while an upload of it
// is unfinished answers that upload, so a client resumes where the bytes stopped.
// The file of a record kept on the firm drive, uploaded later, goes into that record: it keeps
// its code and becomes kept by the service.

import { createHash } from "node:crypto";
import { createReadStream, closeSync, openSync, rmSync, writeFileSync, writeSync } from "node:fs";
import { join } from "node:path";
import type { DemoMatter } from "../demo.ts";
import { ApiError, json, type Reply } from "../http.ts";
import { jsonBody, type Context, type Route } from "../route.ts";
import { isoAt, type EvidenceRecord, type Upload, type World } from "../state.ts";
import { bump } from "./common.ts";
import { evidenceDetailOf, requireCapability, requireMatter, requireOpen } from "./matters.ts";

// The desktop sends 4 MiB pieces; allow some room for other clients.
export const chunkLimit = 8 * 1024 * 1024;

function status(upload: Upload) {
  return { uploadId: upload.id, received: upload.received, size: upload.size, result: upload.result };
}

function writableMatter(ctx: Context): DemoMatter {
  const matter = requireMatter(ctx);
  requireCapability(ctx, matter, "evidence.upload");
  requireOpen(matter);
  return matter;
}

// A record kept on the firm drive whose file this is: an upload of the same content brings the
// file into the service for that very record instead of making a second one.
function firmDriveRecord(world: World, matterId: string, sha256: string): EvidenceRecord | undefined {
  return world.evidence.find((e) => e.matterId === matterId && e.sha256 === sha256.toLowerCase() && e.location === "FIRM_DRIVE" && !e.screened);
}

// Content already in the matter's evidence is refused (for an upload, unless it is the file of a
// firm-drive record, which the upload takes in); an item the user may not see is reported
// without naming it.
function refuseDuplicate(world: World, matterId: string, sha256: string, takesFirmDrive: boolean): void {
  const existing = world.evidence.find((e) => e.matterId === matterId && e.sha256 === sha256.toLowerCase());
  if (!existing || (takesFirmDrive && existing === firmDriveRecord(world, matterId, sha256))) return;
  if (existing.screened) throw new ApiError(409, "duplicate", "This file is already in evidence.", { duplicateOf: null });
  throw new ApiError(409, "duplicate", `This file is already in evidence as ${existing.code}.`, {
    duplicateOf: { id: existing.id, code: existing.code },
  });
}

function open(ctx: Context): Reply {
  const matter = writableMatter(ctx);
  const body = jsonBody(ctx, "UploadStartRequest");
  const world = ctx.world;
  const sha256 = body.sha256 as string;
  const size = body.size as number;
  refuseDuplicate(world, matter.id, sha256, true);
  for (const upload of world.uploads.values()) {
    const same = upload.matterId === matter.id && upload.userId === ctx.session.userId && upload.sha256 === sha256 && upload.size === size;
    if (same && upload.result === null) return json(200, status(upload));
  }
  const id = world.nextId("upl");
  const upload: Upload = {
    id,
    matterId: matter.id,
    userId: ctx.session.userId,
    filename: body.filename as string,
    size,
    sha256,
    mimeType: body.mimeType as string,
    lastModified: (body.lastModified as string | undefined) ?? null,
    received: 0,
    file: join(world.dataDir, `${id}.part`),
    result: null,
  };
  writeFileSync(upload.file, Buffer.alloc(0));
  world.uploads.set(id, upload);
  return json(201, status(upload));
}

function requireUpload(ctx: Context): Upload {
  const matter = requireMatter(ctx);
  const upload = ctx.world.uploads.get(ctx.params.uploadId);
  if (!upload || upload.matterId !== matter.id || upload.userId !== ctx.session.userId) {
    throw new ApiError(404, "not_found", "That upload wasn't found.");
  }
  return upload;
}

const outOfStep = (upload: Upload, message: string) => new ApiError(409, "conflict", message, { current: status(upload) });

function chunk(ctx: Context): Reply {
  writableMatter(ctx);
  const upload = requireUpload(ctx);
  const type = (ctx.headers["content-type"] ?? "").split(";")[0].trim().toLowerCase();
  if (type !== "application/octet-stream") throw new ApiError(415, "unsupported", "Send chunks as application/octet-stream.");
  const offsetText = ctx.query.get("offset") ?? "";
  if (!/^\d{1,16}$/.test(offsetText)) throw new ApiError(400, "bad_request", "offset must be a whole number of bytes.");
  const offset = Number(offsetText);
  ctx.note({ offset, length: ctx.body.length });
  if (upload.result !== null) throw outOfStep(upload, "This upload is already complete.");
  if (offset !== upload.received) throw outOfStep(upload, `The upload holds ${upload.received} bytes; send from there.`);
  if (ctx.body.length === 0) throw new ApiError(400, "bad_request", "The chunk is empty.");
  if (offset + ctx.body.length > upload.size) throw new ApiError(400, "bad_request", "The chunk runs past the file's announced size.");
  // Written synchronously, so that no second chunk can slip in between the offset check and the write.
  const fd = openSync(upload.file, "r+");
  try {
    writeSync(fd, ctx.body, 0, ctx.body.length, offset);
  } finally {
    closeSync(fd);
  }
  upload.received += ctx.body.length;
  return json(200, status(upload));
}

function uploadStatus(ctx: Context): Reply {
  return json(200, status(requireUpload(ctx)));
}

function hashFile(path: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const hash = createHash("sha256");
    createReadStream(path)
      .on("data", (piece) => hash.update(piece))
      .on("error", reject)
      .on("end", () => resolve(hash.digest("hex")));
  });
}

function evidenceTypeFor(mimeType: string): string {
  if (mimeType === "message/rfc822" || mimeType === "application/vnd.ms-outlook") return "EMAIL";
  if (mimeType.startsWith("image/")) return "PHOTOGRAPH";
  if (mimeType.startsWith("audio/")) return "AUDIO";
  if (mimeType.startsWith("video/")) return "VIDEO";
  if (mimeType === "text/csv" || mimeType.includes("spreadsheet") || mimeType === "application/vnd.ms-excel") return "SPREADSHEET";
  return "OTHER";
}

function newEvidence(world: World, matter: DemoMatter, userId: string, fields: Partial<EvidenceRecord> & Pick<EvidenceRecord, "filename" | "mimeType" | "byteSize" | "sha256">): EvidenceRecord {
  const user = world.seed.users.find((u) => u.id === userId);
  const item: EvidenceRecord = {
    id: world.nextId("ev"),
    matterId: matter.id,
    code: world.nextEvidenceCode(matter),
    title: fields.filename.replace(/\.[^.]+$/, "") || fields.filename,
    evidenceType: evidenceTypeFor(fields.mimeType),
    custodian: null,
    privilege: "NON_PRIVILEGED",
    confidentiality: "CONFIDENTIAL",
    productionStatus: "INGESTED",
    significance: null,
    dateCreated: null,
    uploadedAt: isoAt(world.now()),
    batesBegin: null,
    batesEnd: null,
    description: null,
    source: null,
    pageCount: null,
    location: "TAMBERON",
    path: null,
    uploadedBy: user?.name ?? null,
    version: "1",
    dateReceived: null,
    dateNote: null,
    notes: null,
    significanceNote: null,
    flagged: null,
    authenticationNote: null,
    integrityOk: true,
    ...fields,
  };
  world.evidence.push(item);
  return item;
}

async function complete(ctx: Context): Promise<Reply> {
  const matter = writableMatter(ctx);
  const upload = requireUpload(ctx);
  const fields = jsonBody(ctx, "UploadFields", { nullIsEmpty: true });
  if (upload.result !== null) throw outOfStep(upload, "This upload is already complete.");
  if (upload.received < upload.size) {
    throw outOfStep(upload, `The upload isn't finished: ${upload.received} of ${upload.size} bytes arrived.`);
  }
  const world = ctx.world;
  const found = await hashFile(upload.file);
  if (found !== upload.sha256) {
    // Bytes that don't match can't be mended by resuming: the upload is dropped.
    world.uploads.delete(upload.id);
    rmSync(upload.file, { force: true });
    throw new ApiError(422, "fingerprint_mismatch", "The file that arrived doesn't match its fingerprint. Add it again.");
  }
  refuseDuplicate(world, matter.id, upload.sha256, true);
  const kept = firmDriveRecord(world, matter.id, upload.sha256);
  if (kept) {
    // The record keeps its code, fields and links; only where its file lives changes.
    Object.assign(kept, { location: "TAMBERON", path: null, file: upload.file, byteSize: upload.size, mimeType: upload.mimeType, integrityOk: true });
    bump(kept);
    upload.result = { id: kept.id, code: kept.code, title: kept.title, duplicateOf: null, reReadAs: null };
    return json(200, upload.result);
  }
  const item = newEvidence(world, matter, upload.userId, {
    filename: upload.filename,
    mimeType: upload.mimeType,
    byteSize: upload.size,
    sha256: upload.sha256,
    custodian: (fields.custodian as string | undefined) ?? null,
    source: (fields.source as string | undefined) ?? null,
    file: upload.file,
  });
  upload.result = { id: item.id, code: item.code, title: item.title, duplicateOf: null, reReadAs: null };
  return json(201, upload.result);
}

function register(ctx: Context): Reply {
  const matter = writableMatter(ctx);
  const body = jsonBody(ctx, "DriveRegisterRequest");
  const world = ctx.world;
  refuseDuplicate(world, matter.id, body.sha256 as string, false);
  const item = newEvidence(world, matter, ctx.session.userId, {
    filename: body.filename as string,
    mimeType: body.mimeType as string,
    byteSize: body.size as number,
    sha256: (body.sha256 as string).toLowerCase(),
    custodian: (body.custodian as string | undefined) ?? null,
    source: (body.source as string | undefined) ?? null,
    location: "FIRM_DRIVE",
    path: body.relativePath as string,
  });
  return json(201, evidenceDetailOf(world, item));
}

export const uploadRoutes: Route[] = [
  { method: "POST", pattern: "/api/v1/matters/:matterId/uploads", auth: true, handle: open },
  { method: "GET", pattern: "/api/v1/matters/:matterId/uploads/:uploadId", auth: true, handle: uploadStatus },
  { method: "PUT", pattern: "/api/v1/matters/:matterId/uploads/:uploadId", auth: true, bodyLimit: chunkLimit, handle: chunk },
  { method: "POST", pattern: "/api/v1/matters/:matterId/uploads/:uploadId/complete", auth: true, handle: complete },
  { method: "POST", pattern: "/api/v1/matters/:matterId/evidence/register", auth: true, handle: register },
];
