// The launcher's screens and what moves it between them, as a pure reducer.
// The component runs the calls and feeds their outcomes in as events.

import { isAppError } from "../../bridge";
import { idleMinutes } from "../idle/idleModel";

// "connecting": the server is being checked before the browser opens.
export type LauncherScreen = "checking" | "update" | "signin" | "connecting" | "waiting" | "cases";

export interface LauncherState {
  screen: LauncherScreen;
  /** Shown on the sign-in screen. */
  error: string | null;
}

export type LauncherEvent =
  | { type: "check" }
  | { type: "not-signed-in" }
  | { type: "server-refused"; failure: unknown; server: string }
  | { type: "update-required" }
  | { type: "restored"; signedIn: boolean }
  | { type: "restore-failed"; failure: unknown }
  | { type: "sign-in" }
  | { type: "server-reached" }
  | { type: "cancel" }
  | { type: "signed-in" }
  | { type: "sign-in-failed"; failure: unknown }
  | { type: "signed-out" }
  | { type: "idle-signed-out" };

export const unreachableSentence = "Can’t reach Quorva Jyx.";
export const signInFailedSentence = "Sign-in failed.";
export const idleSignedOutSentence = `Signed out after ${idleMinutes} minutes without activity. Sign in again to carry on.`;

export const initialLauncherState: LauncherState = { screen: "checking", error: null };

function messageOf(failure: unknown, fallback: string): string {
  return isAppError(failure) && typeof failure.message === "string" ? failure.message : fallback;
}

/**
 * Whether checking the server failed before any answer came back (an address
 * the shell refuses, a server it cannot reach): signing in there cannot work.
 * A server that answers, even with an error, is left to the sign-in itself.
 */
export function serverUnreached(failure: unknown): boolean {
  return isAppError(failure) && failure.status === 0;
}

/** The shell's reason, and for an address written without a scheme, how to write it. */
export function serverFailureText(failure: unknown, server: string): string {
  const message = messageOf(failure, unreachableSentence);
  const text = server.trim();
  if (!isAppError(failure) || failure.code !== "bad_server" || text === "" || /^[a-z][a-z0-9+.-]*:\/\//i.test(text)) return message;
  const scheme = /^(localhost|127\.0\.0\.1)(?![^:/])/i.test(text) ? "http" : "https";
  return `${message} Write it with its scheme, as in ${scheme}://${text}`;
}

export function launcherReducer(state: LauncherState, event: LauncherEvent): LauncherState {
  switch (event.type) {
    case "check":
      return { screen: "checking", error: null };
    case "not-signed-in":
      return { screen: "signin", error: state.error };
    case "server-refused":
      // A check abandoned with Cancel, or overtaken by a sign-in, says nothing.
      return state.screen === "signin" || state.screen === "connecting"
        ? { screen: "signin", error: serverFailureText(event.failure, event.server) }
        : state;
    case "update-required":
      return { screen: "update", error: state.error };
    case "restored":
      return { screen: event.signedIn ? "cases" : "signin", error: state.error };
    case "restore-failed":
      return { screen: "signin", error: messageOf(event.failure, unreachableSentence) };
    case "sign-in":
      return { screen: "connecting", error: null };
    case "server-reached":
      return state.screen === "connecting" ? { screen: "waiting", error: null } : state;
    case "cancel":
      return state.screen === "waiting" || state.screen === "connecting" ? { screen: "signin", error: state.error } : state;
    case "signed-in":
      // A browser sign-in still completes after Cancel; only the update screen stays.
      return state.screen === "update" ? state : { screen: "cases", error: null };
    case "sign-in-failed":
      // A sign-in abandoned with Cancel may fail much later; it must not throw a
      // signed-in user out of the cases list.
      if (state.screen !== "waiting" && state.screen !== "signin") return state;
      return { screen: "signin", error: messageOf(event.failure, signInFailedSentence) };
    case "signed-out":
      return { screen: "signin", error: null };
    case "idle-signed-out":
      return { screen: "signin", error: idleSignedOutSentence };
  }
}
