// A stand-in for the shell's page-side object, for tests of any web module. It
// records every call, answers commands and operations from fixtures, and lets a
// test send shell events. Never imported by the application itself.
//
//   const shell = installFakeBridge({
//     commands: { api_request: ({ path }) => fixtures[path as string] },
//     ops: { "app.version": "0.1.33" },
//   });
//   ...
//   shell.fire("menu", "edit.find");
//   expect(shell.invocations("api_request")).toHaveLength(1);
//   shell.uninstall();

import type { QjBridge, ShellEnvelope } from "./qj";

type Args = Record<string, unknown>;

/** A fixed answer, or a function of the arguments; a thrown value becomes the rejection. */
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

const rejection = Symbol("rejection");

/** An answer that rejects with exactly this value (an error value, or a plain text). */
export function rejectWith(value: unknown): object {
  return { [rejection]: value };
}

function settle(answer: FakeAnswer, args: Args): Promise<unknown> {
  try {
    if (typeof answer === "object" && answer !== null && rejection in answer) {
      return Promise.reject((answer as { [rejection]: unknown })[rejection]);
    }
    return Promise.resolve(typeof answer === "function" ? (answer as (args: Args) => unknown)(args) : answer);
  } catch (thrown) {
    return Promise.reject(thrown);
  }
}

export function installFakeBridge(options: FakeBridgeOptions = {}): FakeBridge {
  const commands = new Map(Object.entries(options.commands ?? {}));
  const ops = new Map(Object.entries(options.ops ?? {}));
  const listeners = new Map<string, Set<(envelope: ShellEnvelope) => void>>();
  const calls: RecordedCall[] = [];

  const qj: QjBridge = {
    invoke(command, args) {
      calls.push({ kind: "invoke", name: command, args });
      // The framework's own text for a command the router does not know.
      if (!commands.has(command)) return Promise.reject(`command ${command} not found`);
      return settle(commands.get(command) ?? null, args);
    },
    op(module, operation, args = {}) {
      const name = `${module}.${operation}`;
      calls.push({ kind: "op", name, args });
      if (!ops.has(name)) return Promise.reject(`${name} not allowed`);
      return settle(ops.get(name) ?? null, args);
    },
    listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      // Each registration is its own, even for the same function.
      const entry = (envelope: ShellEnvelope) => handler(envelope);
      set.add(entry);
      return () => set.delete(entry);
    },
    emit(event, payload, targetLabel) {
      calls.push({ kind: "emit", name: event, args: { payload, targetLabel: targetLabel ?? null } });
      return Promise.resolve();
    },
    assetUrl(path) {
      return `asset://localhost/${encodeURIComponent(path)}`;
    },
  };

  const previous = window.__QJ__;
  window.__QJ__ = qj;

  return {
    qj,
    calls,
    invocations: (command) => calls.filter((call) => call.kind === "invoke" && call.name === command).map((call) => call.args),
    operations: (name) => calls.filter((call) => call.kind === "op" && call.name === name).map((call) => call.args),
    answer: (command, answer) => void commands.set(command, answer),
    answerOp: (name, answer) => void ops.set(name, answer),
    fire(event, payload) {
      // The shell's envelope, as src/platform/gtk/bridge.js hands it.
      for (const handler of [...(listeners.get(event) ?? [])]) handler({ event, payload, id: 0 });
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    uninstall() {
      if (previous === undefined) delete window.__QJ__;
      else window.__QJ__ = previous;
    },
  };
}
