// The error value the shell rejects with, and the one rule that turns any
// failure into a sentence for the user.

/**
 * The shell's error value: `{status, code, message, duplicateOf?}`. Failures the
 * pages make themselves use the same shape, status 0 when no server answered.
 */
export interface AppError {
  status?: number;
  code: string;
  message: string;
  duplicateOf?: unknown;
}

/** True for a non-null object carrying both `code` and `message` (status is not needed). */
export function isAppError(value: unknown): value is AppError {
  return typeof value === "object" && value !== null && "code" in value && "message" in value;
}

/** Thrown by a data layer that knows, without asking the service, that an item cannot exist. */
export const notFoundError: Readonly<AppError> = Object.freeze({ status: 404, code: "not_found", message: "Not found." });

export const defaultFailureSentence = "That didn’t save.";

/**
 * The sentence for a failure: its own message when it carries one; for a text
 * rejection (the window commands answer plain text) the fallback followed by
 * that text; otherwise the fallback. A blank message counts as none, so a toast
 * is never empty.
 */
export function errorMessage(failure: unknown, fallback: string = defaultFailureSentence): string {
  if (typeof failure === "object" && failure !== null && "message" in failure) {
    const message = (failure as { message: unknown }).message;
    if (typeof message === "string" && message.trim() !== "") return message;
  }
  if (typeof failure === "string" && failure.trim() !== "") return `${fallback} ${failure.trim()}`;
  return fallback;
}
