// Adding evidence: the resumable upload's bodies and replies, and the
// registration of a file kept in the case folder on the firm's drive.

import { maxUploadBytes } from "./common";
import { ErrorBody } from "./errors";
import {
  extend,
  integer,
  isoDateTime,
  nullable,
  number,
  object,
  optional,
  queryInteger,
  strict,
  text,
  withDefault,
  type Infer,
  type Input,
} from "./schema";

export { maxUploadBytes };

export const UploadStartRequest = object({
  filename: text({ min: 1, max: 255 }),
  /** An empty file cannot be uploaded. */
  size: integer({ min: 1, max: maxUploadBytes }),
  sha256: text({ pattern: /^[0-9a-f]{64}$/, message: "sha256 must be 64 lowercase hex characters" }),
  mimeType: withDefault(text({ max: 200 }), "application/octet-stream"),
  /** The file's modification time. */
  lastModified: optional(isoDateTime()),
});
export type UploadStartRequest = Input<typeof UploadStartRequest>;

export const UploadResult = object({
  /** The new evidence item. */
  id: text(),
  code: text(),
  title: text(),
  /** Always null in a success. */
  duplicateOf: nullable(text()),
  reReadAs: nullable(text()),
});
export type UploadResult = Infer<typeof UploadResult>;

/**
 * The reply of the opening, of every chunk and of the status request; `received` is the next
 * chunk's offset. `result` is the stored item once the upload is complete (null while it is
 * open): after a completion whose reply was lost, it tells the client whether to complete again.
 */
export const UploadStatus = object({
  uploadId: text(),
  received: integer(),
  size: integer(),
  result: optional(nullable(UploadResult)),
});
export type UploadStatus = Infer<typeof UploadStatus>;

/** The refusal of a chunk sent at the wrong offset: where the upload stands. */
export const UploadOutOfStep = extend(ErrorBody, { current: object({ received: integer() }) });
export type UploadOutOfStep = Infer<typeof UploadOutOfStep>;

/** The query of a chunk: the offset the service confirmed. */
export const UploadChunkQuery = object({ offset: queryInteger({ min: 0 }) });
export type UploadChunkQuery = Input<typeof UploadChunkQuery>;

/** Capture details a capturing device attaches; the desktop sends none. */
export const CaptureInfo = strict({
  capturedAt: isoDateTime(),
  device: text({ max: 120 }),
  appVersion: text({ max: 40 }),
  location: optional(
    object({
      latitude: number({ min: -90, max: 90 }),
      longitude: number({ min: -180, max: 180 }),
      accuracyMeters: number({ min: 0, max: 100000 }),
    }),
  ),
  sessionId: optional(text({ max: 100 })),
});
export type CaptureInfo = Input<typeof CaptureInfo>;

/** The body of the completing request; unknown keys are dropped. */
export const UploadFields = object({
  custodian: optional(text({ max: 300 })),
  source: optional(text({ max: 300 })),
  capture: optional(CaptureInfo),
});
export type UploadFields = Input<typeof UploadFields>;


export const DriveRegisterRequest = strict({
  filename: text({ min: 1, max: 255 }),
  /** No upper limit: the file stays on the firm's drive. */
  size: integer({ min: 0 }),
  sha256: text({ pattern: /^[0-9a-fA-F]{64}$/, message: "sha256 must be 64 hex characters" }),
  mimeType: withDefault(text({ max: 200 }), "application/octet-stream"),
  /** The file's path inside the case folder, components joined by "/". */
  relativePath: text({ min: 1, max: 1000 }),
  custodian: optional(text({ max: 300 })),
  source: optional(text({ max: 300 })),
});
export type DriveRegisterRequest = Input<typeof DriveRegisterRequest>;
