// The request bodies and query strings this service accepts, by name, as the shared data model
// (web/model) describes them. Routes call `validate` only; a body that breaks the contract is
// refused here with the model's own rule message.

import { AskRequest } from "../../../web/model/assistant";
import { maxUploadBytes } from "../../../web/model/common";
import { DownloadQuery, EvidenceListQuery } from "../../../web/model/evidence";
import { Platform, RefreshRequest, RevokeRequest, TokenRequest } from "../../../web/model/meta";
import { ReportQuery } from "../../../web/model/reports";
import { validate as check, type AnySchema } from "../../../web/model/schema";
import { DriveRegisterRequest, UploadFields, UploadStartRequest } from "../../../web/model/uploads";

export { maxUploadBytes };
export const platforms = Platform.values;

const schemas = {
  TokenRequest,
  RefreshRequest,
  RevokeRequest,
  UploadStartRequest,
  UploadFields,
  DriveRegisterRequest,
  AskRequest,
  EvidenceListQuery,
  ReportQuery,
  DownloadQuery,
} satisfies Record<string, AnySchema>;

export type SchemaName = keyof typeof schemas;

export type Checked = { ok: true; value: Record<string, unknown> } | { ok: false; message: string };

// Checks a value against any schema of the model's kit; the first broken rule is reported.
export function checkWith(schema: AnySchema, value: unknown): Checked {
  const result = check(schema, value);
  if (!result.ok) return { ok: false, message: result.issues[0]?.message ?? "The body isn't valid." };
  return { ok: true, value: result.value as Record<string, unknown> };
}

// The one place a request's input meets the contract.
export function validate(name: SchemaName, value: unknown): Checked {
  return checkWith(schemas[name], value);
}
