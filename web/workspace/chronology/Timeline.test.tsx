import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { storageKeys } from "../../bridge";
import type { FakeBridge } from "../../bridge/testing";
import { testAreaContext } from "../../shell/testing/areaContext";
import { giveElementsAViewport } from "../../shell/testing/layout";
import { demoRoutes, harrow, installDemoShell, renderWindow } from "../../shell/testing/windowFixtures";
import { TimelineArea } from "./Timeline";

giveElementsAViewport();
let shell: FakeBridge;
afterEach(() => {
  cleanup();
  shell.uninstall();
  localStorage.clear();
});

const base = `/api/v1/matters/${harrow.id}`;
const event = (id: string, title: string, occurredAt: string | null, more: Record<string, unknown> = {}) => ({
  id,
  occurredAt,
  endAt: null,
  precision: occurredAt ? "DAY" : "UNKNOWN",
  displayDate: occurredAt ? "shown" : "Date unknown",
  title,
  description: null,
  sourceNote: null,
  aiGenerated: false,
  confirmed: true,
  dateConflicts: [],
  counts: [],
  facts: [],
  people: [],
  evidence: [],
  transactions: [],
  ...more,
});
const events = [
  event("t2", "Second in March", "2024-03-20T00:00:00Z"),
  event("t0", "Undated call", null),
  event("t1", "First in March", "2024-03-02T00:00:00Z", { confirmed: false, evidence: [{ id: "e1", label: "HFS-0001" }] }),
];

function routes(posted: unknown[]) {
  return demoRoutes({
    [`GET ${base}/timeline`]: { items: events, total: events.length },
    [`GET ${base}/people`]: { items: [], total: 0, parties: [] },
    [`POST ${base}/timeline`]: (args: Record<string, unknown>) => {
      posted.push(args.body);
      return event("new", "Board meeting", "2024-03-01T00:00:00Z", { precision: "MONTH" });
    },
  });
}

describe("the timeline", () => {
  it("lists events by month, walks them with the keys and keeps the chosen view", async () => {
    shell = installDemoShell(routes([]));
    const ctx = testAreaContext({ matterId: harrow.id, capabilities: ["timeline.edit"] });
    const view = renderWindow(<TimelineArea ctx={ctx} />);
    const list = await screen.findByRole("listbox", { name: "Timeline" });
    const options = within(list).getAllByRole("option");
    expect(options.map((o) => o.textContent)).toEqual([
      expect.stringContaining("First in March"),
      expect.stringContaining("Second in March"),
      expect.stringContaining("Undated call"),
    ]);
    expect([...list.querySelectorAll(".chronology-month-head")].map((head) => head.textContent)).toEqual(["March 2024 2", "Date unknown 1"]);
    await waitFor(() => expect(ctx.setStatus).toHaveBeenLastCalledWith("3 events"));

    fireEvent.keyDown(list, { key: "ArrowUp" });
    expect(options[0]).toHaveAttribute("aria-selected", "true");
    fireEvent.keyDown(list, { key: "End" });
    expect(within(list).getAllByRole("option")[2]).toHaveAttribute("aria-selected", "true");
    expect(ctx.setStatus).toHaveBeenLastCalledWith("1 selected");
    fireEvent.keyDown(list, { key: "Escape" });
    expect(ctx.setStatus).toHaveBeenLastCalledWith("3 events");

    // A chip opens its evidence and leaves the row alone.
    fireEvent.click(within(list).getByRole("button", { name: "HFS-0001" }));
    expect(ctx.openItem).toHaveBeenCalledWith("evidence", "e1", "HFS-0001");
    expect(within(list).getAllByRole("option")[0]).toHaveAttribute("aria-selected", "false");

    fireEvent.click(screen.getByRole("button", { name: "Table view" }));
    expect(localStorage.getItem(storageKeys.timelineMode)).toBe("table");
    expect(await screen.findByRole("grid", { name: "Timeline" })).toBeInTheDocument();
    view.unmount();
    renderWindow(<TimelineArea ctx={ctx} />);
    expect(await screen.findByRole("grid", { name: "Timeline" })).toBeInTheDocument();
  });

  it("adds a month-precision event", async () => {
    const posted: unknown[] = [];
    shell = installDemoShell(routes(posted));
    const ctx = testAreaContext({ matterId: harrow.id, capabilities: ["timeline.edit"] });
    renderWindow(<TimelineArea ctx={ctx} />);
    await screen.findByRole("listbox", { name: "Timeline" });
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Add Event" }));
    const sheet = screen.getByRole("dialog", { name: "Add Event" });
    await user.type(within(sheet).getByLabelText("Title"), "Board meeting");
    await user.selectOptions(within(sheet).getByLabelText("Date known to"), "MONTH");
    await user.selectOptions(within(sheet).getByRole("combobox", { name: "Month" }), "3");
    const add = within(sheet).getByRole("button", { name: "Add" });
    await user.type(within(sheet).getByPlaceholderText("Year"), "202");
    expect(add).toBeDisabled();
    await user.type(within(sheet).getByPlaceholderText("Year"), "4");
    await user.type(within(sheet).getByLabelText(/Sources/), "hfs-1; HFS-1, hfs-2");
    await user.click(add);
    await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
    expect(posted).toEqual([
      { occurredAt: "2024-03-01", precision: "MONTH", title: "Board meeting", description: null, sourceNote: null, confirmed: true, evidenceCodes: ["HFS-1", "HFS-2"], peopleIds: [] },
    ]);
  });

  it("draws only a window of a 10,000-event timeline and brings a row reached by the keys into it", async () => {
    const many = Array.from({ length: 10_000 }, (_, n) =>
      event(`v${n}`, `Event ${n}`, new Date(Date.UTC(2000, 0, 1) + n * 86_400_000).toISOString()),
    );
    shell = installDemoShell(demoRoutes({ [`GET ${base}/timeline`]: { items: many, total: many.length }, [`GET ${base}/people`]: { items: [], total: 0, parties: [] } }));
    const ctx = testAreaContext({ matterId: harrow.id, capabilities: ["timeline.edit"] });
    renderWindow(<TimelineArea ctx={ctx} />);
    const list = await screen.findByRole("listbox", { name: "Timeline" });
    const drawn = () => within(list).getAllByRole("option");
    expect(drawn().length).toBeGreaterThan(5);
    expect(drawn().length).toBeLessThan(100);
    expect(within(list).queryByText("Event 9999")).toBeNull();

    // happy-dom neither lays out nor reports scrolls: the list's scroll height is its drawn height, and its scroll is told.
    const sized = list.firstElementChild as HTMLElement;
    Object.defineProperty(list, "scrollHeight", { configurable: true, get: () => parseFloat(sized.style.height) });
    fireEvent.keyDown(list, { key: "End" });
    await waitFor(() => {
      fireEvent.scroll(list);
      expect(within(list).getByText("Event 9999").closest("[role=option]")).toHaveAttribute("aria-selected", "true");
    });
    expect(list.scrollTop).toBeGreaterThan(500_000);
    expect(drawn().length).toBeLessThan(100);
    expect(within(list).queryByText("Event 0")).toBeNull();
    // The month at the top stays named while its rows scroll by.
    expect(list.querySelector(".chronology-month-head")?.textContent).toMatch(/^May 2027 /);
  });
});
