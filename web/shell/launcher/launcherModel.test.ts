import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import {
  idleSignedOutSentence,
  initialLauncherState,
  launcherReducer,
  serverFailureText,
  serverUnreached,
  signInFailedSentence,
  unreachableSentence,
  type LauncherEvent,
  type LauncherScreen,
  type LauncherState,
} from "./launcherModel";
import { updateRequired, versionLower } from "./versions";

describe("versionLower", () => {
  it.each([
    ["0.1.33", "0.1.34", true],
    ["0.1.33", "0.1", false],
    ["0.1.33", "0.1.33", false],
    ["0.1.33", "0.1.33.9", false],
    ["0.1.33.1", "0.1.34", true],
    ["0.1.33", "0.1.34-beta", false],
    ["0.1.33", "0.2.0-beta", true],
    ["0.1.33", "1", true],
    ["1.0.0", "0.9.99", false],
    ["0.10.0", "0.9.0", false],
  ])("%s below %s: %s", (own, minimum, lower) => {
    expect(versionLower(own, minimum)).toBe(lower);
  });
});

describe("updateRequired", () => {
  let shell: FakeBridge | undefined;
  afterEach(() => shell?.uninstall());

  it.each([
    ["a higher minimum", { apiVersion: 1, minDesktopVersion: "0.1.34" }, true],
    ["a lower minimum", { apiVersion: 1, minDesktopVersion: "0.1" }, false],
    ["no minimum in the reply", { apiVersion: 1 }, false],
    ["an unreachable service", rejectWith({ status: 0, code: "network", message: "Can’t reach Quorva Jyx: refused" }), false],
  ])("%s", async (_, meta, required) => {
    shell = installFakeBridge({ commands: { api_meta: meta }, ops: { "app.version": "0.1.33" } });
    expect(await updateRequired()).toBe(required);
  });

  it("asks the saved server", async () => {
    localStorage.setItem("tb.server", "http://127.0.0.1:4000");
    shell = installFakeBridge({ commands: { api_meta: { minDesktopVersion: "0.0.1" } }, ops: { "app.version": "0.1.33" } });
    await updateRequired();
    expect(shell.invocations("api_meta")).toEqual([{ server: "http://127.0.0.1:4000" }]);
    localStorage.clear();
  });
});

describe("the launcher's screens", () => {
  const at = (screen: LauncherScreen, error: string | null = null): LauncherState => ({ screen, error });
  const appError = { status: 0, code: "network", message: "Can’t reach Quorva Jyx: timed out" };
  const cancelled = { status: 0, code: "cancelled", message: "Sign-in was cancelled." };

  it.each<[string, LauncherState, LauncherEvent, LauncherState]>([
    ["a check clears the error", at("signin", "old"), { type: "check" }, at("checking")],
    ["nobody signed in", at("checking"), { type: "not-signed-in" }, at("signin")],
    ["a required update", at("checking"), { type: "update-required" }, at("update")],
    ["a restored sign-in", at("checking"), { type: "restored", signedIn: true }, at("cases")],
    ["no stored sign-in", at("checking"), { type: "restored", signedIn: false }, at("signin")],
    ["a restore failing with the error value", at("checking"), { type: "restore-failed", failure: appError }, at("signin", appError.message)],
    ["a restore failing with a text", at("checking"), { type: "restore-failed", failure: "boom" }, at("signin", unreachableSentence)],
    ["the sign-in button", at("signin", "old"), { type: "sign-in" }, at("connecting")],
    ["the server answering", at("connecting"), { type: "server-reached" }, at("waiting")],
    ["the server answering after Cancel", at("signin"), { type: "server-reached" }, at("signin")],
    ["the server refused", at("connecting"), { type: "server-refused", failure: appError, server: "https://a.example" }, at("signin", appError.message)],
    ["the server refused after Cancel", at("signin"), { type: "server-refused", failure: appError, server: "https://a.example" }, at("signin", appError.message)],
    ["the server refused once signed in", at("cases"), { type: "server-refused", failure: appError, server: "https://a.example" }, at("cases")],
    ["Cancel while the server is checked", at("connecting"), { type: "cancel" }, at("signin")],
    ["Cancel while waiting", at("waiting"), { type: "cancel" }, at("signin")],
    ["a browser sign-in finishing", at("waiting"), { type: "signed-in" }, at("cases")],
    ["a browser sign-in finishing after Cancel", at("signin"), { type: "signed-in" }, at("cases")],
    ["a sign-in failing with the error value", at("waiting"), { type: "sign-in-failed", failure: cancelled }, at("signin", cancelled.message)],
    ["a sign-in failing otherwise", at("waiting"), { type: "sign-in-failed", failure: null }, at("signin", signInFailedSentence)],
    ["an abandoned sign-in failing once signed in", at("cases"), { type: "sign-in-failed", failure: cancelled }, at("cases")],
    ["sign-out", at("cases"), { type: "signed-out" }, at("signin")],
    ["the idle lock", at("cases"), { type: "idle-signed-out" }, at("signin", idleSignedOutSentence)],
  ])("%s", (_, before, event, after) => {
    expect(launcherReducer(before, event)).toEqual(after);
  });

  it("starts by checking and names the idle limit in its message", () => {
    expect(initialLauncherState).toEqual(at("checking"));
    expect(idleSignedOutSentence).toBe("Signed out after 15 minutes without activity. Sign in again to carry on.");
  });
});

describe("a server that can't be signed in to", () => {
  const invalid = { status: 0, code: "bad_server", message: "That server address isn't valid." };
  const https = { status: 0, code: "bad_server", message: "The server must use https." };

  it.each([
    ["no scheme, local", invalid, "127.0.0.1:8435", `${invalid.message} Write it with its scheme, as in http://127.0.0.1:8435`],
    ["a host read as the scheme", https, " localhost:8080 ", `${https.message} Write it with its scheme, as in http://localhost:8080`],
    ["no scheme, a firm's host", invalid, "firm.example/app", `${invalid.message} Write it with its scheme, as in https://firm.example/app`],
    ["a look-alike of a local host", invalid, "localhost.firm.example", `${invalid.message} Write it with its scheme, as in https://localhost.firm.example`],
    ["a scheme the shell refuses", https, "http://firm.example", https.message],
    ["blank", invalid, "  ", invalid.message],
    ["unreachable", { status: 0, code: "network", message: "Can’t reach Quorva Jyx: refused" }, "firm.example", "Can’t reach Quorva Jyx: refused"],
  ])("%s", (_, failure, server, text) => {
    expect(serverFailureText(failure, server)).toBe(text);
  });

  it.each([
    [{ status: 0, code: "network", message: "refused" }, true],
    [{ status: 0, code: "bad_server", message: "x" }, true],
    [{ status: 404, code: "http", message: "The server answered 404." }, false],
    ["the shell's text", false],
  ])("%j stops the sign-in: %s", (failure, stops) => {
    expect(serverUnreached(failure)).toBe(stops);
  });
});
