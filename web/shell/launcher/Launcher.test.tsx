import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { rejectWith, type FakeBridge } from "../../bridge/testing";
import { closedMatter, deferred, demoRoutes, harrow, installDemoShell, renderWindow, summary } from "../testing/windowFixtures";
import { Launcher } from "./Launcher";
import { idleSignedOutSentence } from "./launcherModel";

let shell: FakeBridge;
let focused = true;

function start(commands: Record<string, unknown> = {}, routes = demoRoutes()) {
  shell = installDemoShell(routes, {
    commands: { api_meta: { apiVersion: 1, minDesktopVersion: "0.1.0" }, auth_restore: true, auth_sign_in: null, auth_sign_out: null, open_case: null, open_new_case: null, ...commands },
    ops: { "app.version": "0.1.33", "updater.check": null },
  });
  return renderWindow(<Launcher />);
}

const screenOf = () => screen.getByTestId("launcher").getAttribute("data-state");
const rows = () => screen.queryAllByTestId("case-row").map((row) => row.getAttribute("data-matter-id"));

beforeEach(() => {
  focused = true;
  vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
});
afterEach(() => {
  cleanup();
  shell.uninstall();
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("the start check", () => {
  it("shows the sign-in screen at once on the very first start, without asking the service", async () => {
    start();
    await waitFor(() => expect(screenOf()).toBe("signin"));
    expect(screen.getByRole("heading", { name: "Sign in" })).toBeInTheDocument();
    expect(shell.invocations("api_meta")).toHaveLength(0);
    expect(shell.invocations("auth_restore")).toHaveLength(0);
    expect(screen.queryByRole("textbox", { name: "Server" })).toBeNull();
  });

  it("checks the minimum version, then restores the sign-in and lists the cases", async () => {
    localStorage.setItem("tb.backend", "live");
    start();
    await waitFor(() => expect(rows()).toEqual([harrow.id, closedMatter.id]));
    const names = shell.calls.filter((call) => call.kind === "invoke").map((call) => call.name);
    expect(names.indexOf("api_meta")).toBeLessThan(names.indexOf("auth_restore"));
    expect(screen.getByRole("grid", { name: "Cases" })).toBeInTheDocument();
  });

  it.each([
    ["a required update", { api_meta: { minDesktopVersion: "0.1.34" } }, "update"],
    ["no stored sign-in", { auth_restore: false }, "signin"],
  ])("%s", async (_, commands, state) => {
    localStorage.setItem("tb.backend", "live");
    start(commands);
    await waitFor(() => expect(screenOf()).toBe(state));
    if (state === "update") {
      expect(screen.getByRole("heading", { name: "Update required" })).toBeInTheDocument();
      expect(screen.getByRole("button", { name: "Restart to Update" })).toBeInTheDocument();
      expect(shell.invocations("auth_restore")).toHaveLength(0);
    }
  });

  it("puts a failed restore's sentence on the sign-in screen and keeps the marker", async () => {
    localStorage.setItem("tb.backend", "live");
    start({ auth_restore: rejectWith({ status: 0, code: "network", message: "Can't reach Quorva Jyx: refused" }) });
    expect(await screen.findByRole("alert")).toHaveTextContent("Can't reach Quorva Jyx: refused");
    expect(localStorage.getItem("tb.backend")).toBe("live");
  });
});

describe("signing in and out", () => {
  it("waits for the browser, then lists the cases and marks the sign-in", async () => {
    const browser = deferred();
    start({ auth_sign_in: () => browser.promise });
    await userEvent.click(await screen.findByRole("button", { name: "Sign in with your browser" }));
    expect(screen.getByText("Finish signing in in your browser.")).toBeInTheDocument();
    await act(async () => browser.resolve(null));
    await waitFor(() => expect(rows()).toHaveLength(2));
    expect(localStorage.getItem("tb.backend")).toBe("live");
  });

  it("still signs in when the browser finishes after Cancel", async () => {
    const browser = deferred();
    start({ auth_sign_in: () => browser.promise });
    await userEvent.click(await screen.findByRole("button", { name: "Sign in with your browser" }));
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screenOf()).toBe("signin");
    await act(async () => browser.resolve(null));
    await waitFor(() => expect(screenOf()).toBe("cases"));
  });

  it.each([
    [{ status: 0, code: "timeout", message: "Sign-in timed out. Try again." }, "Sign-in timed out. Try again."],
    ["closed", "Sign-in failed."],
  ])("shows why a sign-in failed and stores nothing", async (failure, sentence) => {
    start({ auth_sign_in: rejectWith(failure) });
    await userEvent.click(await screen.findByRole("button", { name: "Sign in with your browser" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(sentence);
    expect(localStorage.getItem("tb.backend")).toBeNull();
  });

  it("signs in to a server the user typed", async () => {
    start();
    await userEvent.click(await screen.findByRole("button", { name: "Use a different server" }));
    const field = screen.getByRole("textbox", { name: "Server" });
    await userEvent.clear(field);
    await userEvent.type(field, " http://127.0.0.1:41234 ");
    await userEvent.click(screen.getByRole("button", { name: "Sign in with your browser" }));
    expect(shell.invocations("auth_sign_in")).toEqual([{ server: "http://127.0.0.1:41234" }]);
    expect(localStorage.getItem("tb.server")).toBe("http://127.0.0.1:41234");
  });

  it("signs out with the button: the shell first, then the marker and the cache", async () => {
    localStorage.setItem("tb.backend", "live");
    const { client } = start();
    await waitFor(() => expect(rows()).toHaveLength(2));
    await userEvent.click(screen.getByRole("button", { name: "Sign out" }));
    await waitFor(() => expect(screenOf()).toBe("signin"));
    expect(shell.invocations("auth_sign_out")).toEqual([{}]);
    expect(localStorage.getItem("tb.backend")).toBeNull();
    expect(client.getQueryData(["matters"])).toBeUndefined();
  });

  it("signs out from the menu only while the window has the focus, and ignores a failing shell", async () => {
    localStorage.setItem("tb.backend", "live");
    start({ auth_sign_out: rejectWith({ status: 0, code: "network", message: "offline" }) });
    await waitFor(() => expect(screenOf()).toBe("cases"));
    focused = false;
    act(() => shell.fire("menu", "file.sign_out"));
    expect(screenOf()).toBe("cases");
    focused = true;
    act(() => shell.fire("menu", "file.sign_out"));
    await waitFor(() => expect(screenOf()).toBe("signin"));
    expect(localStorage.getItem("tb.backend")).toBeNull();
  });

  it("returns to sign-in with the idle message after the idle lock", async () => {
    localStorage.setItem("tb.backend", "live");
    const { client } = start();
    await waitFor(() => expect(rows()).toHaveLength(2));
    act(() => shell.fire("signed-out-idle", null));
    expect(await screen.findByRole("alert")).toHaveTextContent(idleSignedOutSentence);
    expect(localStorage.getItem("tb.backend")).toBeNull();
    expect(client.getQueryCache().getAll()).toHaveLength(0);
  });

  it("follows a sign-out made in a case window, clearing its cache first", async () => {
    localStorage.setItem("tb.backend", "live");
    const { client } = start();
    await waitFor(() => expect(rows()).toHaveLength(2));
    localStorage.removeItem("tb.backend");
    act(() => void window.dispatchEvent(new StorageEvent("storage", { key: "tb.backend", newValue: null })));
    await waitFor(() => expect(screenOf()).toBe("signin"));
    expect(client.getQueryData(["matters"])).toBeUndefined();
    expect(shell.invocations("auth_sign_out")).toHaveLength(0);
  });
});

describe("the server", () => {
  const notAnAddress = { status: 0, code: "bad_server", message: "That server address isn't valid." };
  const refused = { status: 0, code: "network", message: "Can't reach Quorva Jyx: Couldn't connect to server" };
  // The shell's check of an address, as far as these tests need it.
  const metaOf = ({ server }: Record<string, unknown>) => {
    if (!/^https?:\/\//.test(String(server))) throw notAnAddress;
    return { apiVersion: 1 };
  };
  afterEach(() => window.history.replaceState(null, "", "/"));

  it("is asked before the browser opens, and named while the sign-in waits", async () => {
    const meta = deferred();
    const browser = deferred();
    start({ api_meta: () => meta.promise, auth_sign_in: () => browser.promise });
    await userEvent.click(await screen.findByRole("button", { name: "Sign in with your browser" }));
    expect(screen.getByRole("status")).toHaveTextContent("Contacting https://app.quorvajyx.com…");
    expect(shell.invocations("auth_sign_in")).toHaveLength(0);
    await act(async () => meta.resolve({ apiVersion: 1 }));
    expect(screen.getByText("Finish signing in in your browser.")).toBeInTheDocument();
    expect(screen.getByRole("status")).toHaveTextContent("Signing in to https://app.quorvajyx.com");
    expect(shell.invocations("auth_sign_in")).toEqual([{ server: "https://app.quorvajyx.com" }]);
  });

  it("that can't be reached says so at once and opens no browser", async () => {
    start({ api_meta: rejectWith(refused) });
    await userEvent.click(await screen.findByRole("button", { name: "Sign in with your browser" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(refused.message);
    expect(screenOf()).toBe("signin");
    expect(shell.invocations("auth_sign_in")).toHaveLength(0);
  });

  it("answering with an error of its own still gets the sign-in", async () => {
    start({ api_meta: rejectWith({ status: 404, code: "http", message: "The server answered 404." }) });
    await userEvent.click(await screen.findByRole("button", { name: "Sign in with your browser" }));
    await waitFor(() => expect(screenOf()).toBe("cases"));
  });

  it("is not asked any further after Cancel, and no browser opens", async () => {
    const meta = deferred();
    start({ api_meta: () => meta.promise });
    await userEvent.click(await screen.findByRole("button", { name: "Sign in with your browser" }));
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await act(async () => meta.resolve({ apiVersion: 1 }));
    expect(screenOf()).toBe("signin");
    expect(shell.invocations("auth_sign_in")).toHaveLength(0);
  });

  it("typed without a scheme is sent with Enter and told how to write it", async () => {
    start({ api_meta: metaOf });
    await userEvent.click(await screen.findByRole("button", { name: "Use a different server" }));
    const field = screen.getByRole("textbox", { name: "Server" });
    await userEvent.clear(field);
    await userEvent.type(field, "127.0.0.1:8435{Enter}");
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "That server address isn't valid. Write it with its scheme, as in http://127.0.0.1:8435",
    );
    expect(shell.invocations("api_meta")).toEqual([{ server: "127.0.0.1:8435" }]);
    await userEvent.type(field, "{Home}http://{Enter}");
    await waitFor(() => expect(screenOf()).toBe("cases"));
    expect(shell.invocations("auth_sign_in")).toEqual([{ server: "http://127.0.0.1:8435" }]);
  });

  it("named for the run is stored as typed, and one press signs in there", async () => {
    window.history.replaceState(null, "", "/?server=http%3A%2F%2F127.0.0.1%3A8435");
    localStorage.setItem("tb.server", "https://old.example");
    start({ api_meta: metaOf });
    expect(await screen.findByRole("textbox", { name: "Server" })).toHaveValue("http://127.0.0.1:8435");
    expect(localStorage.getItem("tb.server")).toBe("http://127.0.0.1:8435");
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(screenOf()).toBe("cases"));
    expect(shell.invocations("auth_sign_in")).toEqual([{ server: "http://127.0.0.1:8435" }]);
  });

  it("named for the run that is not an address shows at start, as a typed one would", async () => {
    window.history.replaceState(null, "", "/?server=localhost%3A8435");
    start({ api_meta: metaOf });
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "That server address isn't valid. Write it with its scheme, as in http://localhost:8435",
    );
    expect(screen.getByRole("textbox", { name: "Server" })).toHaveValue("localhost:8435");
    expect(shell.invocations("auth_restore")).toHaveLength(0);
  });
});

describe("the cases list", () => {
  async function listed(routes = demoRoutes()) {
    localStorage.setItem("tb.backend", "live");
    start({}, routes);
    await waitFor(() => expect(screenOf()).toBe("cases"));
  }

  it("opens cases by keyboard from the filter field, and only visible ones", async () => {
    await listed();
    await waitFor(() => expect(rows()).toHaveLength(2));
    const filter = screen.getByRole("textbox", { name: "Filter" });
    expect(filter).toHaveFocus();
    await userEvent.keyboard("{ArrowDown}{Enter}");
    expect(shell.invocations("open_case")).toEqual([{ matterId: closedMatter.id, title: closedMatter.name }]);
    await userEvent.keyboard("{ArrowUp}");
    await userEvent.type(filter, "ostrander");
    expect(rows()).toEqual([closedMatter.id]);
    await userEvent.keyboard("{Enter}");
    expect(shell.invocations("open_case")).toHaveLength(1);
    await userEvent.keyboard("{ArrowDown}{Enter}");
    expect(shell.invocations("open_case")).toHaveLength(2);
  });

  it("opens a double-clicked row and shows the row's details", async () => {
    await listed();
    const row = (await screen.findAllByTestId("case-row"))[1];
    expect(within(row).getByText("Closed")).toHaveClass("pill", "amber");
    expect(row).toHaveTextContent("—");
    expect(row).toHaveTextContent("Attorney");
    fireEvent.doubleClick(row);
    expect(shell.invocations("open_case")).toEqual([{ matterId: closedMatter.id, title: closedMatter.name }]);
    expect(screen.getByRole("columnheader", { name: "Court" })).toBeInTheDocument();
  });

  it.each([
    ["no matters", { "GET /api/v1/matters": { matters: [] } }, "No cases yet"],
    ["a failed list", { "GET /api/v1/matters": () => { throw { status: 500, code: "http", message: "The server answered 500." }; } }, "Can’t load your cases"],
  ])("says so for %s", async (_, extra, text) => {
    await listed(demoRoutes(extra));
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it("offers a new case only when a firm allows it", async () => {
    await listed(demoRoutes({ "GET /api/v1/matters": { matters: [] } }));
    await userEvent.click(await screen.findByRole("button", { name: "Open Your First Case" }));
    expect(shell.invocations("open_new_case")).toEqual([{}]);
    expect(screen.getByRole("button", { name: "New Case" })).toBeInTheDocument();
    shell.uninstall();
    localStorage.clear();
  });

  it("hides New Case without a firm that allows it, and names the firms", async () => {
    const other = { ...summary(harrow), id: "m2", name: "Other", firm: { id: "f2", name: "Calder & Co" } };
    await listed(demoRoutes({ "GET /api/v1/firms": { items: [], total: 0 }, "GET /api/v1/matters": { matters: [summary(harrow), other] } }));
    await waitFor(() => expect(rows()).toHaveLength(2));
    expect(screen.queryByRole("button", { name: "New Case" })).toBeNull();
    expect(screen.getByText("Wexley & Rook LLP, Calder & Co")).toBeInTheDocument();
    expect(screen.getByRole("columnheader", { name: "Firm" })).toBeInTheDocument();
  });

  it("reads the list again when a case was created", async () => {
    await listed();
    await waitFor(() => expect(rows()).toHaveLength(2));
    const reads = () => shell.invocations("api_request").filter((args) => args.path === "/api/v1/matters").length;
    const before = reads();
    act(() => shell.fire("matters-changed", null));
    await waitFor(() => expect(reads()).toBe(before + 1));
  });
});
