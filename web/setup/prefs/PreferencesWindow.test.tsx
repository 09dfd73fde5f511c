import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { rejectWith, type FakeBridge } from "../../bridge/testing";
import { installDemoShell, renderWindow } from "../../shell/testing/windowFixtures";
import { toastStore } from "../../shell";
import { performUndoable, redoStack, undoStack } from "../../shell/kit";
import { paneFromAddress } from "./panes";
import { PreferencesWindow } from "./PreferencesWindow";
import { appVersionFallback } from "./GeneralPane";

let shell: FakeBridge;

function openAt(search: string) {
  window.history.replaceState(null, "", `/index.html${search}`);
  return renderWindow(<PreferencesWindow />);
}

const toastTexts = () => toastStore.get().map((toast) => `${toast.tone}:${toast.text}`);
const radio = (name: string) => screen.getByRole("radio", { name }) as HTMLInputElement;

beforeEach(() => {
  vi.spyOn(document, "hasFocus").mockReturnValue(true);
  shell = installDemoShell(undefined, { ops: { "app.version": "0.2.7", "updater.check": null } });
});
afterEach(() => {
  cleanup();
  shell.uninstall();
  vi.restoreAllMocks();
  localStorage.clear();
  document.documentElement.removeAttribute("data-theme");
  toastStore.set([]);
  undoStack.set([]);
  redoStack.set([]);
});

describe("the pane of the address", () => {
  it.each([
    ["?view=prefs", "general", null],
    ["?view=prefs&pane=", "general", null],
    ["?view=prefs&pane=files&matter=m-harrow", "files", "m-harrow"],
    ["?view=prefs&pane=billing&matter=", "general", null],
    ["?view=prefs&pane=Files", "general", null],
  ])("%s opens %s for the case %s", (search, pane, focusMatter) => {
    expect(paneFromAddress(new URLSearchParams(search))).toEqual({ pane, focusMatter });
  });
});

describe("the window", () => {
  it("opens on the address's pane and follows a chosen pane in its titles, keeping the address", async () => {
    openAt("?view=prefs&pane=files&matter=m-harrow");
    expect(screen.getByTestId("prefs-window").dataset.pane).toBe("files");
    await waitFor(() => expect(shell.operations("window.set_title").at(-1)).toEqual({ title: "Files" }));

    fireEvent.click(screen.getByRole("button", { name: "Devices" }));
    expect(screen.getByRole("button", { name: "Devices" }).className).toBe("prefs-tool on");
    expect(document.title).toBe("Devices");
    await waitFor(() => expect(shell.operations("window.set_title").at(-1)).toEqual({ title: "Devices" }));
    expect(window.location.search).toBe("?view=prefs&pane=files&matter=m-harrow");
  });

  it("answers the close, theme and undo commands of its menu and nothing else", async () => {
    openAt("?view=prefs");
    expect(radio("System").checked).toBe(true);

    act(() => shell.fire("menu", "view.theme.dark"));
    expect(radio("Dark").checked).toBe(true);
    expect(document.documentElement.dataset.theme).toBe("dark");
    act(() => shell.fire("menu", "view.theme.system"));
    expect(radio("System").checked).toBe(true);
    expect(localStorage.getItem("tb.theme")).toBeNull();

    const undo = vi.fn(async () => {});
    await act(async () => {
      await performUndoable({ label: "Saved signature details", run: async () => {}, undo });
    });
    act(() => shell.fire("menu", "edit.undo"));
    await waitFor(() => expect(undo).toHaveBeenCalledTimes(1));

    act(() => shell.fire("menu", "edit.find"));
    act(() => shell.fire("menu", "file.close_window"));
    await waitFor(() => expect(shell.operations("window.close")).toHaveLength(1));
  });
});

describe("the General pane", () => {
  it("moves its radio when another window changes the theme", () => {
    openAt("?view=prefs");
    localStorage.setItem("tb.theme", "light");
    act(() => void window.dispatchEvent(new StorageEvent("storage", { key: "tb.theme", newValue: "light" })));
    expect(radio("Light").checked).toBe(true);
    fireEvent.click(radio("Dark"));
    expect(localStorage.getItem("tb.theme")).toBe("dark");
    expect(document.documentElement.dataset.theme).toBe("dark");
  });

  it("shows and stores the startup choice and the notification switches", () => {
    localStorage.setItem("tb.notify.uploads", "off");
    openAt("?view=prefs");
    const uploads = screen.getByRole("switch", { name: "Uploads finished" });
    const ai = screen.getByRole("switch", { name: "AI runs finished" });
    expect([uploads.getAttribute("aria-checked"), ai.getAttribute("aria-checked")]).toEqual(["false", "true"]);

    fireEvent.click(uploads);
    expect(localStorage.getItem("tb.notify.uploads")).toBeNull();
    expect(uploads.getAttribute("aria-checked")).toBe("true");
    fireEvent.click(ai);
    expect(localStorage.getItem("tb.notify.ai")).toBe("off");
    expect(ai.className).toBe("switch");

    fireEvent.click(radio("Reopen the last cases"));
    expect(localStorage.getItem("tb.openAtLaunch")).toBe("last");
    fireEvent.click(radio("Show the Cases window"));
    expect(localStorage.getItem("tb.openAtLaunch")).toBeNull();
    expect(radio("Show the Cases window").checked).toBe(true);
  });

  it("shows the defaults when storage throws, and still answers a change", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    openAt("?view=prefs");
    expect(radio("System").checked).toBe(true);
    expect(radio("Show the Cases window").checked).toBe(true);
    const ai = screen.getByRole("switch", { name: "AI runs finished" });
    fireEvent.click(ai);
    expect(ai.getAttribute("aria-checked")).toBe("false");
  });

  it("shows the fallback version until the shell tells it, and keeps it when the shell fails", async () => {
    openAt("?view=prefs");
    expect(screen.getByTestId("app-version").textContent).toBe(appVersionFallback);
    await waitFor(() => expect(screen.getByTestId("app-version").textContent).toBe("0.2.7"));
  });

  it("keeps the fallback version when the shell can't tell it", async () => {
    shell.answerOp("app.version", rejectWith("no such operation"));
    openAt("?view=prefs");
    await waitFor(() => expect(shell.operations("app.version")).toHaveLength(1));
    await act(async () => {});
    expect(screen.getByTestId("app-version").textContent).toBe(appVersionFallback);
  });

  it.each([
    ["no update", null, ["info:Quorva Jyx is up to date"]],
    ["an update", { version: "0.2.9", notes: null }, ["info:Quorva Jyx 0.2.9 is ready"]],
    ["a failure with a sentence", rejectWith({ status: 0, code: "network", message: "The feed can’t be reached." }), ["error:The feed can’t be reached."]],
    ["a failure without one", rejectWith(""), ["error:Couldn’t check for updates."]],
  ])("Check for Updates with %s", async (_, answer, toasts) => {
    shell.answerOp("updater.check", answer);
    openAt("?view=prefs");
    fireEvent.click(screen.getByRole("button", { name: "Check for Updates" }));
    await waitFor(() => expect(toastTexts()).toEqual(toasts));
  });
});
