import { act, screen } from "@testing-library/react";
import { QueryClient } from "@tanstack/react-query";
import type { Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../bridge/testing";
import { allowsNativeContextMenu, installContextMenuGuard } from "./contextMenu";
import { noWindowParts, type WindowParts } from "./areas/parts";
import { createQueryClient, queryStaleMs } from "./queryClient";
import { renderRoot, startPage, viewFailedSentence } from "./start";
import * as views from "./views";

let root: Root | undefined;
let container: HTMLElement;
beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
});
afterEach(() => {
  act(() => root?.unmount());
  root = undefined;
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

function show(search: string) {
  act(() => {
    root = renderRoot(container, search, new QueryClient());
  });
}

describe("the root view", () => {
  it.each([
    ["", "launcher"],
    ["?view=case&matter=m1", "case-window"],
    ["?view=item&matter=m1&kind=fact&id=f1", "item-window"],
    ["?view=Case&matter=m1", "launcher"],
  ])("%j shows the window %s", (search, testId) => {
    show(search);
    expect(screen.getByTestId(testId)).toBeInTheDocument();
  });

  it.each([
    ["?view=prefs&pane=files", "Preferences window"],
    ["?view=newcase", "New case window"],
  ])("%j shows the %s", (search, name) => {
    show(search);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent(name);
  });

  it("shows a window even without the shell, and with it", () => {
    show("?view=case&matter=m1");
    expect(screen.getByTestId("case-window")).toBeInTheDocument();
    const shell = installFakeBridge();
    act(() => root?.unmount());
    show("?view=case&matter=m1");
    expect(screen.getByTestId("case-window")).toBeInTheDocument();
    shell.uninstall();
  });

  it("a view that fails shows a sentence and its reason instead of a blank window", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(views, "RootViewElement").mockImplementation(() => {
      throw { status: 0, code: "bad_response", message: "The server’s answer couldn’t be read." };
    });
    show("");
    expect(screen.getByRole("alert")).toHaveTextContent(viewFailedSentence);
    expect(screen.getByRole("alert")).toHaveTextContent("The server’s answer couldn’t be read.");
    expect(screen.getByRole("button", { name: "Reload" })).toBeInTheDocument();
  });
});

describe("a page whose window parts load on demand", () => {
  afterEach(() => window.history.replaceState(null, "", "/"));

  async function start(search: string, load: () => Promise<WindowParts>) {
    window.history.replaceState(null, "", `/index.html${search}`);
    await act(async () => {
      root = startPage(load, container);
    });
  }

  it("paints the launcher without loading them", async () => {
    const load = vi.fn(() => Promise.reject(new Error("not needed")));
    await start("", load);
    expect(screen.getByTestId("launcher")).toBeInTheDocument();
    expect(load).not.toHaveBeenCalled();
  });

  it("starts the parts once, before the window that shows them draws", async () => {
    const order: string[] = [];
    function Prefs() {
      order.push("drawn");
      return <p>Files pane</p>;
    }
    const parts: WindowParts = { ...noWindowParts, PreferencesWindow: Prefs, start: () => order.push("started") };
    const load = vi.fn(async () => parts);
    await start("?view=prefs", load);
    expect(screen.getByText("Files pane")).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(1);
    expect(order[0]).toBe("started");
    expect(order.filter((step) => step === "started")).toHaveLength(1);
  });

  it("shows a failure to load them as a failed view", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await start("?view=case&matter=m1", () => Promise.reject(new Error("Importing a module script failed.")));
    expect(screen.getByRole("alert")).toHaveTextContent(viewFailedSentence);
    expect(screen.getByRole("alert")).toHaveTextContent("Importing a module script failed.");
  });
});

describe("the context-menu guard", () => {
  it.each([
    ["<input id='t'>", true],
    ["<textarea id='t'></textarea>", true],
    ["<div class='selectable'><p><b id='t'>said</b></p></div>", true],
    ["<div><span id='t'>label</span></div>", false],
    ["<button id='t'>Open</button>", false],
  ])("%s keeps the native menu: %s", (html, allowed) => {
    document.body.innerHTML = html;
    expect(allowsNativeContextMenu(document.getElementById("t"))).toBe(allowed);
    const stop = installContextMenuGuard(window);
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    document.getElementById("t")!.dispatchEvent(event);
    stop();
    expect(event.defaultPrevented).toBe(!allowed);
  });

  it("treats a text node by its element", () => {
    document.body.innerHTML = "<div class='selectable'>quoted text</div>";
    expect(allowsNativeContextMenu(document.querySelector(".selectable")!.firstChild)).toBe(true);
    expect(allowsNativeContextMenu(null)).toBe(false);
  });
});

describe("the query client", () => {
  afterEach(() => vi.useRealTimers());

  it("tries a failed read a second time before the view sees the failure", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    const read = vi.fn().mockRejectedValueOnce({ code: "network", message: "Can’t reach Quorva Jyx: refused" }).mockResolvedValue(["m1"]);
    const result = client.fetchQuery({ queryKey: ["matters"], queryFn: read });
    await vi.runAllTimersAsync();
    await expect(result).resolves.toEqual(["m1"]);
    expect(read).toHaveBeenCalledTimes(2);
  });

  it("serves a read within 15 seconds from the cache, then asks again", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    const read = vi.fn().mockResolvedValue("me");
    await client.fetchQuery({ queryKey: ["me"], queryFn: read });
    vi.advanceTimersByTime(queryStaleMs - 1);
    await client.fetchQuery({ queryKey: ["me"], queryFn: read });
    expect(read).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    await client.fetchQuery({ queryKey: ["me"], queryFn: read });
    expect(read).toHaveBeenCalledTimes(2);
  });

  it("sends reads and writes while the browser believes it is offline", async () => {
    const client = createQueryClient();
    const { onlineManager } = await import("@tanstack/react-query");
    onlineManager.setOnline(false);
    try {
      await expect(client.fetchQuery({ queryKey: ["x"], queryFn: () => "read" })).resolves.toBe("read");
      const write = client.getMutationCache().build(client, { mutationFn: async () => "written" });
      await expect(write.execute(undefined)).resolves.toBe("written");
    } finally {
      onlineManager.setOnline(true);
    }
  });
});
