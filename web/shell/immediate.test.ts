import { Window } from "happy-dom";
import { describe, expect, it } from "vitest";
import { installImmediate } from "./immediate";

type WithImmediate = Window & { setImmediate: (work: () => void) => void };

// A window of its own, without the test runner's setImmediate.
function freshWindow(): WithImmediate {
  const page = new Window() as unknown as WithImmediate;
  delete (page as { setImmediate?: unknown }).setImmediate;
  installImmediate(page as unknown as globalThis.Window);
  return page;
}

const settle = (page: Window) => new Promise((done) => page.setTimeout(done, 20));

describe("the next task for React's scheduler", () => {
  it("runs each piece of work later, in order, and leaves other messages to their listeners", async () => {
    const page = freshWindow();
    const ran: string[] = [];
    const others: unknown[] = [];
    page.addEventListener("message", (event) => others.push((event as unknown as MessageEvent).data));
    page.setImmediate(() => ran.push("first"));
    page.setImmediate(() => {
      ran.push("second");
      page.setImmediate(() => ran.push("third"));
    });
    page.postMessage("someone else's", "*");
    // The same words from a frame run nothing.
    page.dispatchEvent(new page.MessageEvent("message", { data: "qj:next-task", source: new Window() as never }));
    expect(ran).toEqual([]);
    await settle(page);
    expect(ran).toEqual(["first", "second", "third"]);
    expect(others.sort()).toEqual(["qj:next-task", "someone else's"]);
  });

  it("keeps a setImmediate the page already has", () => {
    const page = new Window() as unknown as WithImmediate;
    const own = () => {};
    page.setImmediate = own;
    installImmediate(page as unknown as globalThis.Window);
    expect(page.setImmediate).toBe(own);
  });
});
