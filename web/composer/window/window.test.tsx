import type { Editor } from "@tiptap/core";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toastStore, type ItemMode } from "../../shell";
import { testAreaContext } from "../../shell/testing/areaContext";
import { harrow } from "../../shell/testing/windowFixtures";
import { composerDocumentQuery } from "../calls";
import { documentReply, installComposerShell, type ComposerShell, type ServiceCall } from "../testing";
import ComposerDocumentItem, { noComposerAccess } from "./ComposerDocumentItem";
import { conflictBanner } from "./autosave";

const m = harrow.id;
const docPath = `/api/v1/matters/${m}/composer/d1`;
const all = ["composer.read", "composer.edit", "composer.export"];
const pageText = 9 * 96;

const paragraphDoc = (text: string) => ({ type: "doc", content: [{ type: "paragraph", attrs: { blockId: "b00000000000001" }, content: [{ type: "text", text }] }] });

let shell: ComposerShell;
let reply: () => unknown;
let lockMine: boolean;
let onSave: (call: ServiceCall) => unknown;
let revision: number;

function respond(call: ServiceCall): unknown {
  if (call.path === `/api/v1/matters/${m}`) return harrow;
  if (call.path === "/api/v1/me") return { id: "u1", email: "dana@example.com", name: "Dana Okafor", mfaEnabled: false, device: { id: "dv", deviceName: "pc", platform: "linux" } };
  if (call.path === `${docPath}/lock`) {
    if (call.method === "DELETE") return { ok: true };
    return { lock: { userId: lockMine ? "u1" : "u2", name: lockMine ? "Dana Okafor" : "Jordan Lee", until: "2026-03-02T10:30:00Z", mine: lockMine } };
  }
  if (call.path === docPath && call.method === "GET") return reply();
  if (call.path === docPath && call.method === "PUT") return onSave(call);
  if (call.path === `${docPath}/exhibits`) return { style: "number", items: [] };
  if (call.path === `${docPath}/versions`) return { items: [], nextCursor: null, total: 0 };
  if (call.path.startsWith(`/api/v1/matters/${m}/composer`) && call.method === "GET") return { items: [], nextCursor: null, total: 0 };
  throw { status: 404, code: "not_found", message: "Not found." };
}

const tick = (ms = 0) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

function mount(capabilities: readonly string[] = all, mode: ItemMode = "window") {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const ctx = testAreaContext({ matterId: m, capabilities });
  const view = render(
    <QueryClientProvider client={client}>
      <ComposerDocumentItem ctx={ctx} id="d1" mode={mode} />
    </QueryClientProvider>,
  );
  return { ctx, view, client };
}

function editorOf(): Editor {
  const dom = document.querySelector(".composer-doc") as (HTMLElement & { editor?: Editor }) | null;
  if (!dom?.editor) throw new Error("no editor on the page");
  return dom.editor;
}

const puts = () => shell.requests.filter((call) => call.method === "PUT");
const sentText = (index: number) => {
  const body = puts()[index]!.body as { content: { content: { content: { text: string }[] }[] } };
  return body.content.content.map((block) => block.content.map((run) => run.text).join("")).join("\n");
};
const saveState = () => screen.getByTestId("composer-save-state").textContent;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  vi.setSystemTime(new Date("2026-03-02T10:00:00Z"));
  lockMine = true;
  revision = 4;
  reply = () => documentReply({ revision }, { content: paragraphDoc("From the service") });
  onSave = (call) => {
    revision += 1;
    return { versionId: String(revision), savedAt: "2026-03-02T10:05:00Z", words: 3, base: (call.body as { baseVersionId: string }).baseVersionId };
  };
  shell = installComposerShell(respond, { matterId: m, folder: false });
});

afterEach(() => {
  cleanup();
  shell.shell.uninstall();
  toastStore.set([]);
  vi.useRealTimers();
});

describe("opening a document", () => {
  it.each([
    ["no composer.read", [] as string[], () => documentReply(), noComposerAccess],
    ["a missing document", all, () => { throw { status: 404, code: "not_found", message: "No such document." }; }, "Not found"],
    ["a failed read", all, () => { throw { status: 500, code: "http", message: "The server answered 500." }; }, "Can’t open this document"],
    ["a stored document with an unknown node", all, () => documentReply({}, { content: { type: "doc", content: [{ type: "widget" }] } }), "Can’t open this document"],
  ])("shows why it can't open: %s", async (_name, capabilities, answer, text) => {
    reply = answer;
    mount(capabilities);
    await tick(10);
    expect(screen.getByRole("alert").textContent).toContain(text);
    await tick(5000);
    expect(puts()).toHaveLength(0);
  });
});

describe("a failed refresh of an open document", () => {
  it("keeps the paper and the user's typing with a quiet notice, and Try Again reads once more", async () => {
    const { client } = mount();
    await tick(10);
    act(() => void editorOf().commands.insertContent("typed "));
    reply = () => {
      throw { status: 500, code: "http", message: "The server answered 500." };
    };
    await act(() => client.refetchQueries({ queryKey: composerDocumentQuery(m, "d1").queryKey, exact: true }));
    await tick(10);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(editorOf().getText()).toBe("typed From the service");
    const notice = document.querySelector(".refresh-notice")!;
    expect(notice.textContent).toContain("Couldn’t refresh: The server answered 500.");
    reply = () => documentReply({ revision }, { content: paragraphDoc("From the service") });
    fireEvent.click(within(notice as HTMLElement).getByRole("button", { name: "Try Again" }));
    await tick(10);
    expect(document.querySelector(".refresh-notice")).toBeNull();
    expect(editorOf().getText()).toBe("typed From the service");
  });
});

describe("the stored text on opening", () => {
  it("keeps only web and mail links, the linked text staying", async () => {
    const link = (text: string, href: string) => ({ type: "text", text, marks: [{ type: "link", attrs: { href } }] });
    const content = {
      type: "doc",
      content: [{ type: "paragraph", attrs: { blockId: "b00000000000001" }, content: [link("run", "javascript:alert(1)"), link(" site", "https://example.com/"), link(" file", "file:///etc/passwd"), link(" mail", "mailto:dana@example.com")] }],
    };
    reply = () => documentReply({ revision }, { content });
    mount();
    await tick(10);
    const runs = editorOf().getJSON().content![0]!.content! as { text?: string; marks?: { attrs?: { href?: string } }[] }[];
    expect(runs.map((run) => [run.text, run.marks?.[0]?.attrs?.href ?? null])).toEqual([
      ["run", null],
      [" site", "https://example.com/"],
      [" file", null],
      [" mail", "mailto:dana@example.com"],
    ]);
    expect(document.querySelector('.composer-doc a[href^="javascript"], .composer-doc a[href^="file"]')).toBeNull();
  });
});

describe("editing and saving", () => {
  it("takes the lock, becomes editable, saves once 1.2 s after the last change and bases the next save on its answer", async () => {
    const { ctx } = mount();
    await tick(10);
    const editor = editorOf();
    expect(editor.isEditable).toBe(true);
    expect(screen.getByTestId("composer-status").textContent).toContain("Editing — others read only");
    act(() => void editor.commands.insertContent(" and more"));
    await tick(1000);
    act(() => void editor.commands.insertContent(" words"));
    await tick(1199);
    expect(puts()).toHaveLength(0);
    expect(saveState()).toBe("Unsaved changes");
    await tick(1);
    expect(puts()).toHaveLength(1);
    expect(puts()[0]!.body).toMatchObject({ baseVersionId: "4" });
    // The caret starts at the first text position.
    expect(sentText(0)).toBe(" and more wordsFrom the service");
    await tick(10);
    expect(saveState()).toMatch(/^Saved /);
    act(() => void editor.commands.insertContent("!"));
    await tick(1200);
    expect(puts()[1]!.body).toMatchObject({ baseVersionId: "5" });
    expect(ctx.setStatus).not.toHaveBeenCalled();
  });

  it("shows a 409 under its banner, read-only, and Reload mounts a new editor on the service's text", async () => {
    onSave = () => {
      throw { status: 409, code: "stale", message: "Someone saved this document after you opened it." };
    };
    mount();
    await tick(10);
    act(() => void editorOf().commands.insertContent("mine "));
    await tick(1210);
    expect(screen.getByRole("status").textContent).toContain(conflictBanner);
    expect(editorOf().isEditable).toBe(false);
    expect(editorOf().getText()).toContain("mine ");
    expect(screen.getByTestId("composer-read-only")).toBeTruthy();
    expect(saveState()).toBe("Changed elsewhere");
    reply = () => documentReply({ revision: 6 }, { content: paragraphDoc("The other copy") });
    fireEvent.click(screen.getByRole("button", { name: "Reload" }));
    await tick(10);
    expect(editorOf().getText()).toBe("The other copy");
    expect(editorOf().isEditable).toBe(true);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("after a 423 shows the holder's message and stays read-only until the lock comes back", async () => {
    onSave = () => {
      throw { status: 423, code: "locked", message: "Jordan Lee is editing this document until 10:30 UTC." };
    };
    mount();
    await tick(10);
    act(() => void editorOf().commands.insertContent("x"));
    await tick(1210);
    expect(screen.getByRole("status").textContent).toContain("Jordan Lee is editing this document");
    expect(editorOf().isEditable).toBe(false);
    await tick(10_000);
    expect(puts()).toHaveLength(1);
  });

  it("opens another user's lock read-only with the holder's name, and a FILED document read-only without a lock", async () => {
    lockMine = false;
    mount();
    await tick(10);
    expect(editorOf().isEditable).toBe(false);
    expect(screen.getByTestId("composer-status").textContent).toContain("Jordan Lee is editing");
    cleanup();
    // A paper that ends in an atom gets the toolkit's trailing paragraph: no change of the user's, never saved.
    reply = () => documentReply({ status: "FILED" }, { content: { type: "doc", content: [...paragraphDoc("Filed text").content, { type: "pageBreak", attrs: { blockId: "b00000000000002" } }] } });
    shell.requests.length = 0;
    mount();
    await tick(10);
    expect(screen.getByTestId("composer-status").textContent).toContain("Filed · read only");
    expect(shell.requests.some((call) => call.method === "POST" && call.path.endsWith("/lock"))).toBe(false);
    await tick(6000);
    expect(puts()).toHaveLength(0);
    expect(saveState()).toMatch(/^Saved /);
  });

  it("closing right after typing sends the save before letting the lock go", async () => {
    const { view } = mount();
    await tick(10);
    act(() => void editorOf().commands.insertContent("last words "));
    view.unmount();
    await tick(10);
    const tail = shell.log.filter((line) => line.startsWith("PUT") || line.startsWith("DELETE"));
    expect(tail).toEqual([`PUT ${docPath}`, `DELETE ${docPath}/lock`]);
    expect(sentText(0)).toBe("last words From the service");
  });

  it("Ctrl+S with nothing to save toasts Saved at once; the tab mode puts the word count in the status line", async () => {
    const { ctx } = mount(all, "tab");
    await tick(10);
    fireEvent.keyDown(window, { key: "s", ctrlKey: true });
    await tick(0);
    expect(toastStore.get().map((toast) => toast.text)).toEqual(["Saved"]);
    expect(puts()).toHaveLength(0);
    expect(ctx.setStatus).toHaveBeenLastCalledWith("3 words");
    act(() => void editorOf().commands.insertContent("x"));
    fireEvent.click(screen.getByRole("button", { name: "Open in New Window" }));
    await tick(10);
    // The window opens on the saved text.
    expect(puts()).toHaveLength(1);
    expect(ctx.openWindow).toHaveBeenCalledWith("document", "d1", "Motion to compel");
  });

  it("shows only the paper in the quick look, read-only and without a lock", async () => {
    mount(all, "compact");
    await tick(10);
    expect(editorOf().isEditable).toBe(false);
    expect(screen.queryByTestId("composer-status")).toBeNull();
    expect(screen.queryByRole("button", { name: /Export/ })).toBeNull();
    expect(shell.requests.some((call) => call.path.endsWith("/lock"))).toBe(false);
  });
});

describe("the paper", () => {
  it("counts pages from the text's height with a mark numbered for each page that follows", async () => {
    const real = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight");
    Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
      configurable: true,
      get(this: HTMLElement) {
        return this.classList.contains("composer-doc") ? 2.4 * pageText : 0;
      },
    });
    try {
      mount();
      await tick(10);
      act(() => void editorOf().commands.insertContent("x"));
      await tick(10);
      expect(screen.getByTestId("composer-status").textContent).toContain("Page 1 of 3");
      const marks = [...document.querySelectorAll(".composer-pagebreak")];
      expect(marks.map((mark) => [mark.textContent, (mark as HTMLElement).style.top])).toEqual([
        ["2", `${96 + pageText}px`],
        ["3", `${96 + 2 * pageText}px`],
      ]);
      expect(marks.every((mark) => mark.getAttribute("aria-hidden") === "true")).toBe(true);
    } finally {
      if (real) Object.defineProperty(HTMLElement.prototype, "offsetHeight", real);
    }
  });
});

describe("text a save could not send", () => {
  // The copies' digests are worked out off the page's timers.
  const offered = async () => {
    for (let turn = 0; turn < 100 && screen.queryByTestId("composer-recovery") === null; turn += 1) {
      await act(() => new Promise((resolve) => setImmediate(resolve)));
      await tick(1);
    }
    return screen.getByTestId("composer-recovery");
  };
  const unavailable = () => {
    throw { status: 503, code: "http", message: "The server answered 503." };
  };
  beforeEach(() => localStorage.setItem("tb.server", "https://firm.example"));
  afterEach(() => localStorage.clear());

  it("is kept when the last save fails, offered back on the next opening, and its copy goes once Restore has saved it", async () => {
    onSave = unavailable;
    const first = mount();
    await tick(10);
    act(() => void editorOf().commands.insertContent("Typed while down. "));
    await tick(1210);
    expect(puts()).toHaveLength(1);
    expect(Object.keys(localStorage).filter((key) => key.startsWith("quorva.recovery.") && !key.includes("#"))).toHaveLength(1);
    first.view.unmount();
    // The closing editor's last flush fails too.
    for (let turn = 0; turn < 100 && puts().length < 2; turn += 1) {
      await act(() => new Promise((resolve) => setImmediate(resolve)));
      await tick(1);
    }
    expect(puts()).toHaveLength(2);
    onSave = (call) => {
      revision += 1;
      return { versionId: String(revision), savedAt: "2026-03-02T10:05:00Z", words: 3, base: (call.body as { baseVersionId: string }).baseVersionId };
    };
    const sent = puts().length;
    mount();
    await tick(10);
    const offer = await offered();
    expect(offer.textContent).toContain("never reached the service");
    expect(editorOf().getText()).toBe("From the service");
    // Typing before choosing saves, but never over the offered copy.
    act(() => void editorOf().commands.insertContent("x"));
    await tick(1210);
    expect(Object.keys(localStorage).filter((key) => key.startsWith("quorva.recovery.") && !key.includes("#"))).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Restore" }));
    expect(editorOf().getText()).toBe("Typed while down. From the service");
    await tick(1210);
    expect(sentText(puts().length - 1)).toBe("Typed while down. From the service");
    expect(puts().length).toBeGreaterThan(sent);
    expect(Object.keys(localStorage).filter((key) => key.startsWith("quorva.recovery."))).toEqual([]);
    expect(screen.queryByTestId("composer-recovery")).toBeNull();
  });

  it("is discarded on the user's word", async () => {
    onSave = unavailable;
    const first = mount();
    await tick(10);
    act(() => void editorOf().commands.insertContent("Unwanted. "));
    await tick(1210);
    first.view.unmount();
    await tick(10);
    mount();
    await tick(10);
    await offered();
    fireEvent.click(screen.getByRole("button", { name: "Discard" }));
    expect(screen.queryByTestId("composer-recovery")).toBeNull();
    expect(Object.keys(localStorage).filter((key) => key.startsWith("quorva.recovery."))).toEqual([]);
    expect(editorOf().getText()).toBe("From the service");
  });
});
