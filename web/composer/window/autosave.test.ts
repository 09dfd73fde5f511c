import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SaveReply } from "../calls";
import type { ComposerDoc } from "../document";
import {
  Autosave,
  composerSaveDelay,
  conflictBanner,
  recoveryCopyDelay,
  recoveryCopyHoldCheck,
  retryingBanner,
  saveRetryDelay,
  type AutosaveOptions,
  type SaveStatus,
} from "./autosave";

const docOf = (text: string): ComposerDoc => ({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });

interface Pending {
  base: string;
  text: string;
  resolve: (reply: SaveReply) => void;
  reject: (failure: unknown) => void;
}

type Confirm = NonNullable<AutosaveOptions["confirm"]>;

function harness(over: { versionId?: string; confirm?: Confirm; keep?: (content: ComposerDoc) => Promise<unknown>; holdCopy?: () => boolean } = {}) {
  let text = "one";
  const sent: Pending[] = [];
  const events: string[] = [];
  const statuses: SaveStatus[] = [];
  const saver = new Autosave({
    versionId: over.versionId ?? "4",
    savedAt: "2026-03-02T10:00:00Z",
    content: () => docOf(text),
    send: (base, content) =>
      new Promise<SaveReply>((resolve, reject) => {
        const first = content.content?.[0]?.content?.[0]?.text ?? "";
        sent.push({ base, text: first, resolve, reject });
      }),
    onStatus: (status) => statuses.push(status),
    onSaved: () => events.push("saved"),
    onConflict: () => events.push("conflict"),
    onLocked: () => events.push("locked"),
    onAllSaved: () => events.push("all saved"),
    confirm: over.confirm,
    keep: over.keep,
    holdCopy: over.holdCopy,
    now: () => new Date("2026-03-02T12:00:00Z"),
  });
  const type = (next: string) => {
    text = next;
    saver.changed();
  };
  const settle = async () => {
    for (let i = 0; i < 10; i += 1) await Promise.resolve();
  };
  return { saver, sent, events, statuses, type, settle };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("autosave", () => {
  it("saves 1.2 s after the last change, not while typing, and bases the next save on the answered version", async () => {
    const { saver, sent, type, settle, events, statuses } = harness();
    type("o");
    vi.advanceTimersByTime(1000);
    type("on");
    vi.advanceTimersByTime(1000);
    type("one more");
    vi.advanceTimersByTime(composerSaveDelay - 1);
    expect(sent).toHaveLength(0);
    expect(saver.current.state).toBe("dirty");
    // Three keystrokes, one report of the change.
    expect(statuses.map((status) => status.state)).toEqual(["dirty"]);
    vi.advanceTimersByTime(1);
    expect(sent.map((s) => [s.base, s.text])).toEqual([["4", "one more"]]);
    expect(saver.current.state).toBe("saving");
    sent[0]!.resolve({ versionId: "5", savedAt: "2026-03-02T10:05:00Z", words: 2 });
    await settle();
    expect(saver.current).toMatchObject({ state: "saved", versionId: "5", savedAt: "2026-03-02T10:05:00Z", dirty: false });
    expect(events).toEqual(["saved", "all saved"]);
    type("again");
    vi.advanceTimersByTime(composerSaveDelay);
    expect(sent[1]!.base).toBe("5");
  });

  it("sends changes made while a save is in flight with the next save, after the first answered", async () => {
    const { saver, sent, type, settle } = harness();
    type("first");
    vi.advanceTimersByTime(composerSaveDelay);
    type("second");
    expect(saver.current.state).toBe("dirty");
    vi.advanceTimersByTime(composerSaveDelay);
    // The timer's flush waits for the save in flight instead of sending beside it.
    expect(sent).toHaveLength(1);
    sent[0]!.resolve({ versionId: "5", savedAt: "2026-03-02T10:05:00Z", words: 1 });
    await settle();
    expect(sent.map((s) => [s.base, s.text])).toEqual([["4", "first"], ["5", "second"]]);
    sent[1]!.resolve({ versionId: "6", savedAt: "2026-03-02T10:06:00Z", words: 1 });
    await settle();
    expect(saver.current).toMatchObject({ state: "saved", versionId: "6", dirty: false });
  });

  it("hands back the save in flight when nothing else is unsaved, and does nothing when all is saved", async () => {
    const { saver, sent, type, settle } = harness();
    await saver.flush();
    expect(sent).toHaveLength(0);
    type("x");
    void saver.flush();
    let settled = false;
    void saver.flush().then(() => (settled = true));
    await settle();
    expect(sent).toHaveLength(1);
    expect(settled).toBe(false);
    sent[0]!.resolve({ versionId: "5", savedAt: "s", words: 1 });
    await settle();
    expect(settled).toBe(true);
  });

  it.each([
    [
      "409: conflict, no further saves until a reload",
      { status: 409, code: "stale", message: "Someone saved this document after you opened it." },
      { state: "conflict", banner: conflictBanner },
      ["conflict"],
    ],
    [
      "423: the holder's message, the lock lost, no timed retry",
      { status: 423, code: "locked", message: "Jordan Lee is editing this document until 10:30 UTC." },
      { state: "error", banner: "Jordan Lee is editing this document until 10:30 UTC." },
      ["locked"],
    ],
  ])("a save refused with %s", async (_name, failure, expected, events) => {
    const h = harness();
    h.type("mine");
    vi.advanceTimersByTime(composerSaveDelay);
    h.sent[0]!.reject(failure);
    await h.settle();
    expect(h.saver.current).toMatchObject({ ...expected, dirty: true, versionId: "4" });
    expect(h.events).toEqual(events);
    vi.advanceTimersByTime(saveRetryDelay * 2);
    expect(h.sent).toHaveLength(1);
    void h.saver.flush();
    await h.settle();
    // After a 423 a flush tries again; after a 409 nothing is sent on stale text.
    expect(h.sent).toHaveLength(failure.status === 423 ? 2 : 1);
  });

  it("retries any other failure after 5 s with its message, else the retrying text", async () => {
    const { saver, sent, type, settle } = harness();
    type("x");
    vi.advanceTimersByTime(composerSaveDelay);
    sent[0]!.reject({ status: 0, code: "network", message: "The service can’t be reached." });
    await settle();
    expect(saver.current).toMatchObject({ state: "error", banner: "The service can’t be reached.", dirty: true });
    vi.advanceTimersByTime(saveRetryDelay - 1);
    expect(sent).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(sent).toHaveLength(2);
    sent[1]!.reject(new Error(""));
    await settle();
    expect(saver.current.banner).toBe(retryingBanner);
    vi.advanceTimersByTime(saveRetryDelay);
    sent[2]!.resolve({ versionId: "5", savedAt: "s", words: 1 });
    await settle();
    expect(saver.current).toMatchObject({ state: "saved", banner: null, versionId: "5" });
  });

  it("takes a replaced text as saved; once stopped, only a last flush sends", async () => {
    const { saver, sent, type } = harness();
    type("x");
    saver.replaced("9");
    vi.advanceTimersByTime(composerSaveDelay);
    expect(sent).toHaveLength(0);
    expect(saver.current).toMatchObject({ state: "saved", versionId: "9", dirty: false, savedAt: "2026-03-02T12:00:00.000Z" });
    type("y");
    saver.stop();
    vi.advanceTimersByTime(composerSaveDelay);
    expect(sent).toHaveLength(0);
    void saver.flush();
    expect(sent.map((s) => s.text)).toEqual(["y"]);
  });

  describe("a save whose reply was lost", () => {
    const lostThenStale = async (confirm: Confirm, typedMeanwhile: string | null) => {
      const h = harness({ confirm });
      h.type("lost");
      vi.advanceTimersByTime(composerSaveDelay);
      h.sent[0]!.reject({ status: 0, code: "network", message: "The connection was cut." });
      await h.settle();
      if (typedMeanwhile !== null) h.type(typedMeanwhile);
      vi.advanceTimersByTime(saveRetryDelay);
      h.sent[1]!.reject({ status: 409, code: "stale", message: "Someone saved this document after you opened it." });
      await h.settle();
      return h;
    };

    it("is adopted when the service holds it: no conflict, and nothing more to send", async () => {
      const confirm = vi.fn<Confirm>(async (_base, sent) => ({ reply: { versionId: "5", savedAt: "2026-03-02T10:05:00Z", words: 1 }, content: sent[0]! }));
      const h = await lostThenStale(confirm, null);
      expect(confirm.mock.calls[0]![0]).toBe("4");
      expect(h.saver.current).toMatchObject({ state: "saved", versionId: "5", dirty: false, banner: null });
      expect(h.events).not.toContain("conflict");
      expect(h.events).toContain("all saved");
      vi.advanceTimersByTime(saveRetryDelay * 2);
      expect(h.sent).toHaveLength(2);
    });

    it("is adopted, and what was typed after it goes out on the revision it made", async () => {
      const h = await lostThenStale(async (_base, sent) => ({ reply: { versionId: "5", savedAt: "s", words: 1 }, content: sent[0]! }), "lost and more");
      vi.advanceTimersByTime(0);
      expect(h.sent.map((s) => [s.base, s.text])).toEqual([
        ["4", "lost"],
        ["4", "lost and more"],
        ["5", "lost and more"],
      ]);
    });

    it("is a conflict when another copy's text is what the service holds", async () => {
      const h = await lostThenStale(async () => null, null);
      expect(h.saver.current).toMatchObject({ state: "conflict", banner: conflictBanner, dirty: true });
      expect(h.events).toContain("conflict");
    });

    it("stays unknown and retries when the service's copy can't be read", async () => {
      const h = await lostThenStale(async () => {
        throw { status: 503, code: "unavailable", message: "The service is busy." };
      }, null);
      expect(h.saver.current).toMatchObject({ state: "error", banner: "The service is busy.", dirty: true });
      vi.advanceTimersByTime(saveRetryDelay);
      expect(h.sent).toHaveLength(3);
    });
  });

  describe("the copy kept on this computer", () => {
    const textOf = (content: ComposerDoc) => content.content?.[0]?.content?.[0]?.text ?? "";

    it("follows the text within a second while a save is held, and goes only once that very text is saved", async () => {
      const kept: string[] = [];
      const h = harness({ keep: async (content) => kept.push(textOf(content)) });
      h.type("first");
      vi.advanceTimersByTime(composerSaveDelay);
      await h.settle();
      expect(h.sent.map((s) => s.text)).toEqual(["first"]);
      expect(kept.at(-1)).toBe("first");
      // The service holds the save; typing goes on, and the copy keeps up even while typing continues.
      for (const text of ["first a", "first an", "first and", "first and more"]) {
        h.type(text);
        vi.advanceTimersByTime(400);
        await h.settle();
      }
      // A second after the first of these changes, typing still going on.
      expect(kept).toContain("first and");
      vi.advanceTimersByTime(recoveryCopyDelay);
      await h.settle();
      expect(kept.at(-1)).toBe("first and more");
      vi.advanceTimersByTime(8_000);
      await h.settle();
      expect(kept.at(-1)).toBe("first and more");

      // The held save lands: the later text is not on the service, so its copy stays.
      h.sent[0]!.resolve({ versionId: "5", savedAt: "s", words: 1 });
      await h.settle();
      expect(h.events).not.toContain("all saved");
      expect(h.sent.map((s) => s.text)).toEqual(["first", "first and more"]);
      h.sent[1]!.resolve({ versionId: "6", savedAt: "s", words: 3 });
      await h.settle();
      expect(h.events.filter((event) => event === "all saved")).toHaveLength(1);
      expect(kept.at(-1)).toBe("first and more");
    });

    it("waits while held, as for a paste going in in parts, and keeps the text once let go or at a stop", async () => {
      const kept: string[] = [];
      let held = true;
      const h = harness({ keep: async (content) => kept.push(textOf(content)), holdCopy: () => held });
      // Each part of the paste is a change, which also keeps the save waiting.
      h.type("pasting");
      vi.advanceTimersByTime(recoveryCopyDelay);
      h.type("pasting more");
      vi.advanceTimersByTime(2 * recoveryCopyHoldCheck);
      await h.settle();
      expect(kept).toEqual([]);
      expect(h.statuses.at(-1)?.unkept).toBe(false);
      held = false;
      vi.advanceTimersByTime(recoveryCopyHoldCheck);
      await h.settle();
      expect(kept).toEqual(["pasting more"]);
      expect(h.sent).toEqual([]);

      held = true;
      h.type("pasting again");
      h.saver.stop();
      await h.settle();
      expect(kept).toEqual(["pasting more", "pasting again"]);
    });

    it("keeps the text across failed saves and a stop, and a last flush answers whether all reached the service", async () => {
      const kept: string[] = [];
      const h = harness({ keep: async (content) => kept.push(textOf(content)) });
      h.type("first");
      vi.advanceTimersByTime(composerSaveDelay);
      await h.settle();
      h.sent[0]!.reject({ status: 503, code: "unavailable", message: "Down." });
      await h.settle();
      h.type("second");
      h.saver.stop();
      await h.settle();
      expect(kept.at(-1)).toBe("second");
      const flushed = h.saver.flush();
      await h.settle();
      h.sent[1]!.reject({ status: 0, code: "network", message: "Can't reach Quorva Jyx: error sending request" });
      expect(await flushed).toBe(false);
      expect(h.events).not.toContain("all saved");
      const again = h.saver.flush();
      await h.settle();
      h.sent[2]!.resolve({ versionId: "5", savedAt: "s", words: 1 });
      expect(await again).toBe(true);
      await h.settle();
      expect(h.events).toContain("all saved");
    });

    it.each([
      ["refused", () => Promise.resolve(false)],
      ["failing", () => Promise.reject(new Error("QuotaExceededError"))],
    ])("shows a copy this computer %s to keep in the status until one is kept", async (_name, failing) => {
      let keep: () => Promise<unknown> = failing;
      const h = harness({ keep: () => keep() });
      h.type("first");
      vi.advanceTimersByTime(recoveryCopyDelay);
      await h.settle();
      expect(h.saver.current.unkept).toBe(true);
      // Reported once it fails (the window shows it from the report), not again while typing on.
      const reported = h.statuses.filter((status) => status.unkept).length;
      expect(h.statuses.at(-1)?.unkept).toBe(true);
      h.type("first and more");
      expect(h.statuses.filter((status) => status.unkept)).toHaveLength(reported);
      keep = () => Promise.resolve(true);
      h.type("second");
      vi.advanceTimersByTime(recoveryCopyDelay);
      await h.settle();
      expect(h.saver.current.unkept).toBe(false);
    });
  });
});
