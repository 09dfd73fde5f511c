import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import type { AreaContext } from "../../shell";
import { toastStore } from "../../shell";
import { giveElementsAViewport } from "../../shell/testing/layout";
import { localDay } from "./rules";
import { matterId, timeService, wireEntry, type Request } from "./testing";
import TimeArea from "./TimeArea";

let shell: FakeBridge | null = null;

afterEach(() => {
  cleanup();
  shell?.uninstall();
  shell = null;
  toastStore.set([]);
});

function context(capabilities: string[]): AreaContext {
  return {
    matterId,
    openArea: vi.fn(),
    openItem: vi.fn(),
    openWindow: vi.fn(),
    quickLook: vi.fn(),
    inspector: false,
    toggleInspector: vi.fn(),
    setStatus: vi.fn(),
    can: (capability) => capabilities.includes(capability),
    readOnly: false,
    askAi: vi.fn(),
  };
}

const me = { id: "u1", email: "d@x.example", name: "Dana Okafor", mfaEnabled: false, device: { id: "d", deviceName: "desk", platform: "linux" } };
const dana = { id: "u1", name: "Dana Okafor", role: "LEAD_ATTORNEY" };
const lee = { id: "u2", name: "Jordan Lee", role: "ATTORNEY" };

function renderArea(routes: Record<string, unknown>, capabilities: string[], extra: Record<string, unknown> = {}) {
  const service = timeService({
    "GET /api/v1/me": me,
    [`GET /api/v1/matters/${matterId}`]: { id: matterId, name: "Harrow v. Calder", caseNumber: "1:24-cv-1", capabilities },
    "GET /time/timer": { entry: null, matterName: null },
    "GET /time/expenses": { items: [], total: 0 },
    ...routes,
  });
  shell = service.shell;
  for (const [name, answer] of Object.entries(extra)) shell.answerOp(name, answer as never);
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <TimeArea ctx={context(capabilities)} />
    </QueryClientProvider>,
  );
  return service;
}

const today = localDay();
const at = (hour: number) => new Date(`${today}T${String(hour).padStart(2, "0")}:00:00`).toISOString().replace(".000Z", "Z");

describe("the Day tab", () => {
  it("with one person shows neither the person select nor the Person column, and approves only what the user may", async () => {
    renderArea(
      {
        "GET /time/people": { items: [dana], total: 1 },
        "GET /time/entries": {
          items: [
            wireEntry({ id: "a", day: today, startedAt: at(9), endedAt: at(10), minutes: 60 }),
            wireEntry({ id: "b", day: today, startedAt: at(11), endedAt: at(12), minutes: 60, status: "APPROVED" }),
          ],
          total: 2,
        },
      },
      ["time.record"],
    );
    await screen.findByText("Approve day (1)");
    expect(screen.queryByLabelText("Person")).toBeNull();
    expect(screen.queryByRole("columnheader", { name: "Person" })).toBeNull();
  });

  it("with several people offers the select, and a manager may approve others' entries", async () => {
    renderArea(
      {
        "GET /time/people": { items: [dana, lee], total: 2 },
        "GET /time/entries": {
          items: [wireEntry({ id: "a", day: today, startedAt: at(9), endedAt: at(10) }), wireEntry({ id: "c", userId: "u2", userName: "Jordan Lee", day: today, startedAt: at(13), endedAt: at(14) })],
          total: 2,
        },
      },
      ["time.record", "time.manage"],
    );
    await screen.findByText("Approve day (2)");
    expect(screen.getByLabelText("Person")).toBeInTheDocument();
    expect(screen.getByRole("columnheader", { name: "Person" })).toBeInTheDocument();
  });

  it("keeps Approve day disabled when nothing may be approved", async () => {
    renderArea(
      {
        "GET /time/people": { items: [dana, lee], total: 2 },
        "GET /time/entries": { items: [wireEntry({ id: "c", userId: "u2", userName: "Jordan Lee", day: today, startedAt: at(13), endedAt: at(14) })], total: 1 },
      },
      ["time.record"],
    );
    const button = await screen.findByRole("button", { name: "Approve day" });
    await screen.findByText("$675.00");
    expect(button).toBeDisabled();
  });
});

describe("the Report", () => {
  giveElementsAViewport();

  it("sums the range's entries into the figures and the totals by person and by activity, leaving running time out", async () => {
    const entry = (id: string, user: typeof dana, fields: Record<string, unknown>) =>
      wireEntry({ id, userId: user.id, userName: user.name, userRole: user.role, day: today, startedAt: at(9), ...fields });
    renderArea(
      {
        "GET /time/people": { items: [dana, lee], total: 2 },
        "GET /time/entries": {
          items: [
            entry("a", dana, { minutes: 90, activityCode: "A104" }),
            entry("b", dana, { minutes: 30, activityCode: null, billable: false }),
            entry("c", lee, { minutes: 60, activityCode: "A104", rateCents: 30_000, status: "APPROVED" }),
            entry("d", lee, { minutes: 21, activityCode: "", status: "APPROVED" }),
            entry("e", lee, { minutes: 45, activityCode: "A101", status: "RUNNING", endedAt: null }),
          ],
          total: 5,
        },
        "GET /time/expenses": {
          items: [
            { id: "x1", matterId, userId: "u1", userName: "Dana Okafor", day: today, amountCents: 1_200, description: "Copies", code: null, billable: true, status: "APPROVED" },
            { id: "x2", matterId, userId: "u1", userName: "Dana Okafor", day: today, amountCents: 500, description: "Lunch", code: null, billable: false, status: "APPROVED" },
          ],
          total: 2,
        },
      },
      ["time.record"],
    );
    fireEvent.click(await screen.findByRole("tab", { name: "Report" }));
    const figures = await screen.findByTestId("time-figures");
    await waitFor(() => expect(figures.textContent).toBe("Hours3.4Billable hours2.9Fees$1,132.50Expenses$12.00Awaiting approval2"));
    const rows = (label: string) =>
      within(screen.getByRole("grid", { name: label }))
        .getAllByRole("row")
        .slice(1)
        .map((row) => within(row).getAllByRole("gridcell").map((cell) => cell.textContent));
    expect(rows("Totals by person")).toEqual([
      ["Dana Okafor", "Lead attorney", "2.0", "1.5", "$675.00"],
      ["Jordan Lee", "Attorney", "1.4", "1.4", "$457.50"],
    ]);
    expect(rows("Totals by activity")).toEqual([
      ["A104 Review/analyze", "2.5", "2.5", "$975.00"],
      ["No activity code", "0.9", "0.4", "$157.50"],
    ]);
  });
});

describe("the Report's exports", () => {
  it("are disabled while a new range loads and show a failed save as an error toast", async () => {
    let release: (() => void) | null = null;
    const service = renderArea(
      {
        "GET /time/people": { items: [dana], total: 1 },
        "GET /time/entries": (request: Request) =>
          request.path.includes("from=2020-01-01")
            ? new Promise((resolve) => {
                release = () => resolve({ items: [], total: 0 });
              })
            : { items: [wireEntry({ day: today })], total: 1 },
      },
      ["time.record", "time.manage"],
      { "dialog.save": "/tmp/out.csv" },
    );
    fireEvent.click(await screen.findByRole("tab", { name: "Report" }));
    const csv = await screen.findByRole("button", { name: /Export CSV/ });
    await waitFor(() => expect(csv).toBeEnabled());

    fireEvent.change(screen.getByLabelText("From"), { target: { value: "2020-01-01" } });
    await waitFor(() => expect(csv).toBeDisabled());
    expect(screen.getByRole("button", { name: /Export LEDES/ })).toBeDisabled();
    await act(async () => release?.());
    await waitFor(() => expect(csv).toBeEnabled());

    shell!.answer("save_text_file", () => {
      throw { status: 0, code: "drive", message: "The disk is full." };
    });
    fireEvent.click(csv);
    await waitFor(() => expect(toastStore.get().at(-1)).toMatchObject({ text: "The disk is full.", tone: "error" }));
    expect(service.requests.some((request) => request.path.includes("/time/ledes"))).toBe(false);
  });
});

