// The error reply of the web service and its codes, in the contract's order.

import { CodeRef } from "./common";
import { enumeration, extend, nullable, object, text, type Infer, type Issue } from "./schema";

export const ErrorCode = enumeration(
  [
    "bad_request",
    "invalid_grant",
    "unauthenticated",
    "forbidden",
    "mfa_required",
    "operator_account",
    "not_a_desktop_role",
    "not_found",
    "gone",
    "unsupported",
    "range_not_satisfiable",
    "matter_closed",
    "rate_limited",
    "internal",
    "upstream",
    "conflict",
    "duplicate",
    "payload_too_large",
    "fingerprint_mismatch",
    "unknown_evidence",
    "stale",
    "locked",
    "invalid_client",
    "app_not_permitted",
  ],
  { fallback: "internal" },
);
export type ErrorCode = Infer<typeof ErrorCode>;

/** `{error: {code, message}}`: every failed call answers with it. */
export const ErrorBody = object({ error: object({ code: ErrorCode, message: text() }) });
export type ErrorBody = Infer<typeof ErrorBody>;

/**
 * A refusal of content already in evidence. `duplicateOf` names the existing
 * item, or is null when the user may not see it; either way it is a duplicate.
 */
export const DuplicateErrorBody = extend(ErrorBody, { duplicateOf: nullable(CodeRef) });
export type DuplicateErrorBody = Infer<typeof DuplicateErrorBody>;

export function errorBody(code: ErrorCode, message: string): ErrorBody {
  return { error: { code, message } };
}

/** The error body of a request whose body broke the rules: the first issue's message. */
export function issuesErrorBody(issues: readonly Issue[]): ErrorBody {
  return errorBody("bad_request", issues[0]?.message ?? "The request was refused.");
}
