import { afterEach, describe, expect, it } from "vitest";
import type { ComposerDoc, DocNode } from "./document";
import { sha256Hex } from "./drafts";
import { dropRecoveryCopy, keepRecoveryCopy, readRecoveryCopy, recoveryKey, recoveryRefused, type RecoveryOwner, type RecoveryStore } from "./recovery";

const owner: RecoveryOwner = { server: "https://firm.example", userId: "u1", matterId: "m1", documentId: "d1" };
const typed: ComposerDoc = { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "Typed while the service was down" }] }] };
const at = new Date("2026-03-02T10:05:00Z");
const later = new Date("2026-03-02T10:06:00Z");

afterEach(() => localStorage.clear());

const paragraph = (id: string, text: string): DocNode => ({ type: "paragraph", attrs: { blockId: id }, content: [{ type: "text", text }] });

/** A paper of `count` paragraphs, enough for many parts. */
function paper(count: number, text: (index: number) => string = (index) => `Paragraph ${index} of the brief.`): ComposerDoc {
  return { type: "doc", content: Array.from({ length: count }, (_, index) => paragraph(`b${index}`, text(index))) };
}

/** The paper with the blocks at `indexes` retyped, the others the same objects. */
function retyped(doc: ComposerDoc, indexes: number[], words: string): ComposerDoc {
  return { ...doc, content: doc.content.map((block, index) => (indexes.includes(index) ? paragraph(`b${index}`, words) : block)) };
}

/**
 * A storage of its own for one window's life: `restart` is the next window
 * on the same stored values. Counts what is written; can stop (a crash) or
 * refuse (storage full) at a given step.
 */
function fakeStore(values = new Map<string, string>()) {
  const log: string[] = [];
  let crashAt = Infinity;
  let fullAfter = Infinity;
  const step = (what: string) => {
    if (log.length + 1 >= crashAt) throw new Error("crash");
    log.push(what);
  };
  const store: RecoveryStore = {
    get: (key) => values.get(key) ?? null,
    set(key, value) {
      if (log.filter((entry) => entry.startsWith("set ")).length >= fullAfter) return false;
      step(`set ${key}`);
      values.set(key, value);
      return true;
    },
    remove(key) {
      step(`remove ${key}`);
      values.delete(key);
    },
    keys: (prefix) => [...values.keys()].filter((key) => key.startsWith(prefix)),
  };
  return {
    store,
    values,
    log,
    restart: () => fakeStore(values),
    crashAtStep: (n: number) => void (crashAt = log.length + n),
    fullAfterSets: (n: number) => void (fullAfter = log.filter((entry) => entry.startsWith("set ")).length + n),
    writes: () => log.filter((entry) => entry.startsWith("set ")),
  };
}

const headOf = (values: Map<string, string>) => JSON.parse(values.get(recoveryKey(owner))!) as { parts: string[] };
const partKeys = (values: Map<string, string>) => [...values.keys()].filter((key) => key.includes("#")).sort();

describe("recovery copies", () => {
  it("offers the kept text with its time to its owner until it is dropped, with all its parts", async () => {
    expect(await keepRecoveryCopy(owner, typed, at)).toBe(true);
    expect(await readRecoveryCopy(owner)).toEqual({ kind: "kept", copy: { content: typed, keptAt: "2026-03-02T10:05:00.000Z" } });
    const long = paper(300);
    expect(await keepRecoveryCopy(owner, long, later)).toBe(true);
    expect(Object.keys(localStorage).length).toBeGreaterThan(3);
    expect(await readRecoveryCopy(owner)).toEqual({ kind: "kept", copy: { content: long, keptAt: "2026-03-02T10:06:00.000Z" } });
    dropRecoveryCopy(owner);
    expect(Object.keys(localStorage)).toEqual([]);
    expect(await readRecoveryCopy(owner)).toEqual({ kind: "none" });
  });

  it.each<[string, Partial<RecoveryOwner>]>([
    ["another user", { userId: "u2" }],
    ["another case", { matterId: "m2" }],
    ["another server", { server: "https://other.example" }],
    ["another paper", { documentId: "d2" }],
  ])("never offers a copy to %s", async (_, change) => {
    await keepRecoveryCopy(owner, typed, at);
    expect(await readRecoveryCopy({ ...owner, ...change })).toEqual({ kind: "none" });
  });

  it("never offers a copy filed under this user's key but written for someone else", async () => {
    const other = { ...owner, userId: "u2" };
    await keepRecoveryCopy(other, typed, at);
    localStorage.setItem(recoveryKey(owner), localStorage.getItem(recoveryKey(other))!);
    expect(await readRecoveryCopy(owner)).toEqual({ kind: "none" });
  });

  it.each<[string, (values: Map<string, string>) => void]>([
    ["whose text was changed after its digest", (values) => {
      const key = partKeys(values)[1]!;
      values.set(key, values.get(key)!.replace("Paragraph", "Paragraf"));
    }],
    ["with a part cut short", (values) => {
      const key = partKeys(values)[0]!;
      values.set(key, values.get(key)!.slice(0, -2));
    }],
    ["with a part missing", (values) => void values.delete(partKeys(values)[2]!)],
    ["with its parts out of order", (values) => {
      const key = recoveryKey(owner);
      const head = JSON.parse(values.get(key)!) as { parts: string[] };
      values.set(key, JSON.stringify({ ...head, parts: [head.parts[1], head.parts[0], ...head.parts.slice(2)] }));
    }],
    ["whose head is cut short", (values) => void values.set(recoveryKey(owner), values.get(recoveryKey(owner))!.slice(0, -3))],
    ["whose head names no parts", (values) => {
      const head = JSON.parse(values.get(recoveryKey(owner))!) as Record<string, unknown>;
      values.set(recoveryKey(owner), JSON.stringify({ ...head, parts: "all" }));
    }],
  ])("refuses a copy %s, with a message, and removes it with every part", async (_, damage) => {
    const { store, values, restart } = fakeStore();
    await keepRecoveryCopy(owner, paper(300), at, store);
    expect(headOf(values).parts.length).toBeGreaterThan(3);
    damage(values);
    expect(await readRecoveryCopy(owner, restart().store)).toEqual({ kind: "refused", message: recoveryRefused });
    expect([...values.keys()]).toEqual([]);
  });

  it("writes only the parts a change touched, then the head, then removes the parts it no longer names", async () => {
    const { store, values, writes, log } = fakeStore();
    const first = paper(400);
    await keepRecoveryCopy(owner, first, at, store);
    const parts = headOf(values).parts.length;
    expect(writes()).toHaveLength(parts + 1);

    log.length = 0;
    const second = retyped(first, [200], "Typed in the middle.");
    await keepRecoveryCopy(owner, second, later, store);
    // Its part, perhaps the next one as the run's end moved, and the head, last of the writes.
    expect(writes().length).toBeGreaterThanOrEqual(2);
    expect(writes().length).toBeLessThanOrEqual(3);
    expect(writes().at(-1)).toBe(`set ${recoveryKey(owner)}`);
    expect(log.indexOf(`set ${recoveryKey(owner)}`)).toBeLessThan(log.findIndex((entry) => entry.startsWith("remove ")));
    expect(partKeys(values)).toEqual(headOf(values).parts.map((digest) => `${recoveryKey(owner)}#${digest}`).sort());

    // The same text again writes the head alone.
    log.length = 0;
    await keepRecoveryCopy(owner, second, later, store);
    expect(log).toEqual([`set ${recoveryKey(owner)}`]);
    expect((await readRecoveryCopy(owner, store)).kind).toBe("kept");
  });

  it("offers the earlier copy or the later one whole wherever a keep is stopped, and the next keep clears what it left", async () => {
    const first = paper(300);
    // Blocks changed all through, one gone, one added: new parts, named parts let go.
    const changed = retyped(first, [3, 70, 150, 220, 299], "Changed.").content;
    const second: ComposerDoc = { type: "doc", content: [...changed.slice(0, 100), ...changed.slice(101), paragraph("b300", "Added.")] };
    const whole = fakeStore();
    await keepRecoveryCopy(owner, first, at, whole.store);
    whole.log.length = 0;
    await keepRecoveryCopy(owner, second, later, whole.store);
    const steps = whole.log.length;
    expect(steps).toBeGreaterThan(4);

    for (let stop = 1; stop <= steps; stop += 1) {
      const run = fakeStore();
      await keepRecoveryCopy(owner, first, at, run.store);
      run.log.length = 0;
      run.crashAtStep(stop);
      await expect(keepRecoveryCopy(owner, second, later, run.store)).rejects.toThrow("crash");
      const next = run.restart();
      const read = await readRecoveryCopy(owner, next.store);
      const headWritten = run.log.includes(`set ${recoveryKey(owner)}`);
      expect(read, `stopped at step ${stop}`).toEqual({ kind: "kept", copy: headWritten ? { content: second, keptAt: later.toISOString() } : { content: first, keptAt: at.toISOString() } });
      await keepRecoveryCopy(owner, retyped(second, [10], "After the crash."), later, next.store);
      expect(partKeys(run.values), `stopped at step ${stop}`).toEqual(headOf(run.values).parts.map((digest) => `${recoveryKey(owner)}#${digest}`).sort());
    }
  });

  it("leaves the earlier copy whole when the storage fills midway, and takes back what it wrote", async () => {
    const { store, values, restart, fullAfterSets } = fakeStore();
    const first = paper(300);
    await keepRecoveryCopy(owner, first, at, store);
    const before = new Map(values);
    for (const sets of [0, 1, 3]) {
      fullAfterSets(sets);
      expect(await keepRecoveryCopy(owner, paper(300, (index) => `Another text ${index}.`), later, store)).toBe(false);
      expect(values).toEqual(before);
      expect(await readRecoveryCopy(owner, restart().store)).toEqual({ kind: "kept", copy: { content: first, keptAt: at.toISOString() } });
    }
  });

  it("lets the page draw while it writes a long copy, and a drop meanwhile leaves nothing behind", async () => {
    const { store, values, restart } = fakeStore();
    // A storage slow enough that a keep yields after its first part.
    const slow: RecoveryStore = {
      ...store,
      set(key, value) {
        const until = performance.now() + 5;
        while (performance.now() < until);
        return store.set(key, value);
      },
    };
    const long = paper(300);
    let settled = false;
    const keeping = keepRecoveryCopy(owner, long, at, slow).then((kept) => (settled = kept));
    expect(settled).toBe(false);
    expect(values.size).toBe(1);
    expect(await keeping).toBe(true);
    expect(await readRecoveryCopy(owner, restart().store)).toEqual({ kind: "kept", copy: { content: long, keptAt: at.toISOString() } });

    dropRecoveryCopy(owner, slow);
    const again = keepRecoveryCopy(owner, long, later, slow);
    dropRecoveryCopy(owner, slow);
    expect(await again).toBe(true);
    expect([...values.keys()]).toEqual([]);
  });

  it("reports a copy the storage would not take", async () => {
    const { store, fullAfterSets } = fakeStore();
    fullAfterSets(0);
    expect(await keepRecoveryCopy(owner, typed, at, store)).toBe(false);
  });

  it("removes parts a drop left behind when the paper is next opened", async () => {
    const { store, values, restart } = fakeStore();
    await keepRecoveryCopy(owner, paper(100), at, store);
    values.delete(recoveryKey(owner));
    expect(await readRecoveryCopy(owner, restart().store)).toEqual({ kind: "none" });
    expect([...values.keys()]).toEqual([]);
  });

  it.each<[string, (text: string, sha256: string) => string]>([
    ["as one JSON text", (text, sha256) => JSON.stringify({ ...owner, keptAt: at.toISOString(), text, sha256 })],
    ["as a head line and the text", (text, sha256) => `${JSON.stringify({ ...owner, keptAt: at.toISOString(), sha256 })}\n${text}`],
  ])("offers a copy kept whole %s, as earlier versions kept them, and keeps it in parts next time", async (_, stored) => {
    const text = JSON.stringify(typed);
    localStorage.setItem(recoveryKey(owner), stored(text, await sha256Hex(text)));
    expect(await readRecoveryCopy(owner)).toEqual({ kind: "kept", copy: { content: typed, keptAt: "2026-03-02T10:05:00.000Z" } });
    const long = paper(100);
    await keepRecoveryCopy(owner, long, later);
    expect(localStorage.getItem(recoveryKey(owner))).not.toContain("sha256");
    expect(await readRecoveryCopy(owner)).toEqual({ kind: "kept", copy: { content: long, keptAt: later.toISOString() } });
  });

  it.each<[string, (stored: string) => string]>([
    ["whose text was changed after its digest", (stored) => stored.replace("down", "up")],
    ["whose owner line is not JSON", (stored) => stored.replace('{"server"', "{server")],
  ])("refuses a copy kept whole %s", async (_, damage) => {
    const text = JSON.stringify(typed);
    localStorage.setItem(recoveryKey(owner), damage(`${JSON.stringify({ ...owner, keptAt: at.toISOString(), sha256: await sha256Hex(text) })}\n${text}`));
    expect(await readRecoveryCopy(owner)).toEqual({ kind: "refused", message: recoveryRefused });
    expect(localStorage.getItem(recoveryKey(owner))).toBeNull();
  });

  it("keeps nothing without knowing whose paper it is", async () => {
    expect(await keepRecoveryCopy({ ...owner, userId: "" }, typed, at)).toBe(false);
    expect(localStorage.length).toBe(0);
  });
});
