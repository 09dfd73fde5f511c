import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { demoRoutes, installDemoShell, me, renderWindow } from "../../shell/testing/windowFixtures";
import { Notices, toastStore } from "../../shell";
import { redoStack, undoLast, undoStack } from "../../shell/kit";
import { AccountPane } from "./AccountPane";
import { DevicesPane } from "./DevicesPane";
import { SecurityPane } from "./SecurityPane";
import { accountKey } from "./calls";

let shell: FakeBridge;
let stored: { barNumber: string | null; phone: string | null };

const account = () => ({
  id: "u1",
  name: "Dana Okafor",
  email: "dana@wexley.example",
  ...stored,
  mfaEnabled: false,
  recoveryCodesLeft: 0,
  firm: { id: "f1", name: "Wexley & Rook LLP", address: "12 Front Street\nWilmington, DE 19801", phone: null },
});

const devices = [
  { id: "d-old", deviceName: "Old tower", platform: "windows", createdAt: "2025-01-02T09:00:00Z", lastUsedAt: "2025-06-01T09:00:00Z", ip: "10.0.0.7", current: false },
  { id: "d1", deviceName: "desk", platform: "windows", createdAt: "2026-01-02T09:00:00Z", lastUsedAt: "2026-01-02T09:00:00Z", ip: null, current: true },
  { id: "d/phone", deviceName: "Dana’s phone", platform: "ios", createdAt: "2026-02-02T09:00:00Z", lastUsedAt: "2026-03-01T09:00:00Z", ip: null, current: false },
];

function install(extra: Record<string, unknown> = {}) {
  shell = installDemoShell(
    demoRoutes({
      "GET /api/v1/account": () => account(),
      "PATCH /api/v1/account": ({ body }: Record<string, unknown>) => {
        stored = { ...stored, ...(body as typeof stored) };
        return account();
      },
      "GET /api/v1/devices": { devices },
      "DELETE /api/v1/devices": { revoked: 2 },
      "DELETE /api/v1/devices/d%2Fphone": { revoked: 1 },
      ...extra,
    }),
    { commands: { open_web: null } },
  );
}

const requests = (method: string) => shell.invocations("api_request").filter((call) => call.method === method);
const field = (name: string) => within(screen.getByRole("group", { name })).getByRole("textbox") as HTMLInputElement;
const toastTexts = () => toastStore.get().map((toast) => `${toast.tone}:${toast.text}`);

beforeEach(() => {
  stored = { barNumber: "54210", phone: null };
  install();
});
afterEach(() => {
  cleanup();
  shell.uninstall();
  toastStore.set([]);
  undoStack.set([]);
  redoStack.set([]);
});

describe("the Account pane", () => {
  it("saves only the changed field with Enter, and Undo sends the old value of that field alone", async () => {
    renderWindow(<AccountPane />);
    // The fields fill once the saved details arrive; until then there is nothing to compare.
    await waitFor(() => expect(field("Bar number")).toHaveValue("54210"));
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();
    fireEvent.change(field("Bar number"), { target: { value: " 54210  " } });
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();

    fireEvent.change(field("Telephone"), { target: { value: " 302-555-0199 " } });
    expect(screen.getByTestId("signature-preview").textContent).toContain("Telephone: 302-555-0199");
    fireEvent.submit(field("Telephone"));
    await waitFor(() => expect(toastTexts()).toEqual(["info:Saved signature details"]));
    expect(requests("PATCH").map((call) => call.body)).toEqual([{ phone: "302-555-0199" }]);
    await waitFor(() => expect(field("Telephone").value).toBe("302-555-0199"));

    await act(() => undoLast());
    expect(requests("PATCH").map((call) => call.body)).toEqual([{ phone: "302-555-0199" }, { phone: null }]);
    await waitFor(() => expect(field("Telephone").value).toBe(""));
  });

  it("keeps what is typed when a read brings the same values, and takes new values when they change", async () => {
    const { client } = renderWindow(<AccountPane />);
    await waitFor(() => expect(field("Bar number").value).toBe("54210"));
    fireEvent.change(field("Bar number"), { target: { value: "6" } });
    // The cache tells its observers on a timer of its own.
    const arrive = (changes: object) =>
      act(async () => {
        client.setQueryData(accountKey, { ...client.getQueryData(accountKey)!, ...changes });
        await new Promise((settle) => setTimeout(settle, 20));
      });
    await arrive({});
    expect(field("Bar number").value).toBe("6");
    await arrive({ barNumber: "77" });
    expect(field("Bar number").value).toBe("77");
  });

  it("shows the server's refusal and keeps the typed text", async () => {
    install({ "PATCH /api/v1/account": () => Promise.reject({ status: 422, code: "invalid", message: "The telephone is too long." }) });
    renderWindow(
      <>
        <AccountPane />
        <Notices />
      </>,
    );
    await waitFor(() => expect(field("Telephone")).toBeInTheDocument());
    fireEvent.change(field("Telephone"), { target: { value: "1".repeat(50) } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(toastTexts()).toEqual(["error:The telephone is too long."]));
    expect(field("Telephone").value).toBe("1".repeat(50));
  });

  it("shows no firm rows for an account without a firm, and its failure state", async () => {
    install({ "GET /api/v1/account": () => ({ ...account(), firm: null }) });
    renderWindow(<AccountPane />);
    await waitFor(() => expect(screen.getByText("Signature block")).toBeInTheDocument());
    expect(screen.queryByText("Firm address")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Open on the Web" }));
    expect(shell.invocations("open_web")).toEqual([{ path: "/admin" }]);
    cleanup();

    install({ "GET /api/v1/account": () => Promise.reject({ status: 500, code: "server", message: "Down." }) });
    renderWindow(<AccountPane />);
    expect(await screen.findByRole("alert")).toHaveTextContent("Couldn’t load your account");
  });
});

describe("the Security pane", () => {
  it.each([
    [false, "Off", ["Set Up Two-Step Sign-In", "Change Password"]],
    [true, "On", ["Manage Two-Step Sign-In", "Make New Recovery Codes", "Change Password"]],
  ])("with two-step sign-in %s shows %s and buttons to the site's Security page", async (mfaEnabled, pill, buttons) => {
    install({ "GET /api/v1/me": { ...me, mfaEnabled } });
    renderWindow(<SecurityPane />);
    expect(await screen.findByText(pill)).toHaveClass(mfaEnabled ? "pill green" : "pill amber");
    expect(screen.getAllByRole("button").map((button) => button.textContent)).toEqual(buttons);
    fireEvent.click(screen.getByRole("button", { name: "Change Password" }));
    expect(shell.invocations("open_web")).toEqual([{ path: "/security" }]);
  });
});

describe("the Devices pane", () => {
  it("lists this computer first, then the latest used, with labels, icons and no Sign Out for itself", async () => {
    renderWindow(<DevicesPane />);
    const cards = await screen.findAllByTestId("device");
    expect(cards.map((card) => card.dataset.deviceId)).toEqual(["d1", "d/phone", "d-old"]);
    expect(within(cards[0]).getByText("This computer")).toBeInTheDocument();
    expect(within(cards[0]).queryByRole("button", { name: "Sign Out" })).toBeNull();
    expect(cards[1]).toHaveTextContent("Desktop");
    expect(cards[1].dataset.icon).toBe("laptop");
    expect(cards[2]).toHaveTextContent("Windows · 10.0.0.7");
    expect(screen.getByText("3")).toHaveClass("muted");
  });

  it("asks before signing out one device or all others, and reads the list again", async () => {
    renderWindow(
      <>
        <DevicesPane />
        <Notices />
      </>,
    );
    const cards = await screen.findAllByTestId("device");
    fireEvent.click(within(cards[1]).getByRole("button", { name: "Sign Out" }));
    const sheet = screen.getByRole("dialog", { name: "Sign out Dana’s phone?" });
    fireEvent.click(within(sheet).getByRole("button", { name: "Sign Out" }));
    await waitFor(() => expect(toastTexts()).toEqual(["info:Signed out Dana’s phone"]));
    expect(requests("DELETE").map((call) => call.path)).toEqual(["/api/v1/devices/d%2Fphone"]);
    expect(screen.queryByRole("dialog")).toBeNull();
    await waitFor(() => expect(requests("GET").filter((call) => call.path === "/api/v1/devices")).toHaveLength(2));

    fireEvent.click(screen.getByRole("button", { name: "Sign Out All Other Devices" }));
    fireEvent.click(within(screen.getByRole("dialog", { name: "Sign out 2 other devices?" })).getByRole("button", { name: "Sign Out" }));
    await waitFor(() => expect(requests("DELETE").map((call) => call.path)).toEqual(["/api/v1/devices/d%2Fphone", "/api/v1/devices"]));
    expect(undoStack.get()).toEqual([]);
  });
});
