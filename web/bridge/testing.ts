// The shell, stood in for tests of any web module: the program's own
// page-side script (src/platform/gtk/bridge.js) runs over a stand-in of the
// shell's end of the bridge (web/tests/pages/standInShell.js, shared with the
// page tests in Chromium), which records every call, answers commands and
// operations from fixtures, and lets a test send shell events. Messages and
// events cross as JSON, as in the program. Never imported by the application.
//
//   const shell = installFakeBridge({
//     commands: { api_request: ({ path }) => fixtures[path as string] },
//     ops: { "app.version": "0.1.33" },
//   });
//   ...
//   shell.fire("menu", "edit.find");
//   expect(shell.invocations("api_request")).toHaveLength(1);
//   shell.uninstall();

import { readFileSync } from "node:fs";
import { resetConnectionForTest } from "./connection";
import type { QjBridge } from "./qj";

const source = (relative: string) => readFileSync(new URL(relative, import.meta.url), "utf8");
const bridgeSource = source("../../src/platform/gtk/bridge.js");
const standInShellSource = source("../tests/pages/standInShell.js");

type Args = Record<string, unknown>;

/**
 * A fixed answer, or a function of the arguments (a promise is awaited); a
 * thrown value becomes the rejection, an Error its message text.
 */
export type FakeAnswer = ((args: Args) => unknown) | string | number | boolean | null | object;

export interface RecordedCall {
  kind: "invoke" | "op" | "emit";
  /** The command, "module.operation", or the event name. */
  name: string;
  args: Args;
}

export interface FakeBridgeOptions {
  commands?: Record<string, FakeAnswer>;
  /** Keyed "module.operation", such as "dialog.open". */
  ops?: Record<string, FakeAnswer>;
}

export interface FakeBridge {
  readonly qj: QjBridge;
  readonly calls: RecordedCall[];
  /** The arguments of every invocation of a command, in order. */
  invocations(command: string): Args[];
  /** The arguments of every call of an operation ("dialog.open"), in order. */
  operations(name: string): Args[];
  answer(command: string, answer: FakeAnswer): void;
  answerOp(name: string, answer: FakeAnswer): void;
  /** Delivers an event to the page's listeners, as the shell would. */
  fire(event: string, payload?: unknown): void;
  listenerCount(event: string): number;
  uninstall(): void;
}

/** An answer that rejects with exactly this value (an error value, or a plain text). */
export function rejectWith(value: unknown): object {
  return { $reject: value };
}

type StandInScope = {
  __QJ_FIXTURES__: { key: string; label: string; commands: Record<string, FakeAnswer>; ops: Record<string, FakeAnswer> };
  __QJ_CALLS__?: RecordedCall[];
  __QJ_FIRE__?: (event: string, payload?: unknown) => void;
  __QJ__?: QjBridge & { __receive(event: string, payload: unknown): void };
};

const runKeyPlaceholder = "__QJ_RUN_KEY__";

/**
 * Runs the program's page-side script over the stand-in end of the shell, in a
 * scope of their own: the script defines its object for good, and tests need
 * a fresh one each time.
 */
function startStandIn(scope: StandInScope): void {
  const run = (source: string) => new Function("window", source)(scope);
  run(standInShellSource);
  run(bridgeSource.replace(runKeyPlaceholder, scope.__QJ_FIXTURES__.key));
}

export function installFakeBridge(options: FakeBridgeOptions = {}): FakeBridge {
  const commands: Record<string, FakeAnswer> = { ...options.commands };
  const ops: Record<string, FakeAnswer> = { ...options.ops };
  const scope: StandInScope = { __QJ_FIXTURES__: { key: `test-${Math.random().toString(36).slice(2)}`, label: "main", commands, ops } };
  startStandIn(scope);
  const real = scope.__QJ__;
  const calls = scope.__QJ_CALLS__;
  const fire = scope.__QJ_FIRE__;
  if (!real || !calls || !fire) throw new Error("the bridge script defined no page-side object");

  // The program's object, counting its listeners for the tests.
  const listeners = new Map<string, number>();
  const qj: QjBridge = {
    invoke: real.invoke,
    op: real.op,
    emit: real.emit,
    assetUrl: real.assetUrl,
    listen(event, handler) {
      const stop = real.listen(event, handler);
      listeners.set(event, (listeners.get(event) ?? 0) + 1);
      let live = true;
      return () => {
        if (live) listeners.set(event, (listeners.get(event) ?? 1) - 1);
        live = false;
        stop();
      };
    },
  };

  const previous = window.__QJ__;
  window.__QJ__ = qj;
  // A new window starts online, whatever an earlier test's requests found.
  resetConnectionForTest();

  return {
    qj,
    calls,
    invocations: (command) => calls.filter((call) => call.kind === "invoke" && call.name === command).map((call) => call.args),
    operations: (name) => calls.filter((call) => call.kind === "op" && call.name === name).map((call) => call.args),
    answer: (command, answer) => void (commands[command] = answer),
    answerOp: (name, answer) => void (ops[name] = answer),
    fire: (event, payload) => fire(event, payload),
    listenerCount: (event) => listeners.get(event) ?? 0,
    uninstall() {
      if (previous === undefined) delete window.__QJ__;
      else window.__QJ__ = previous;
    },
  };
}
