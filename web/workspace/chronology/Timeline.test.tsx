import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { storageKeys } from "../../bridge";
import type { FakeBridge } from "../../bridge/testing";
import { testAreaContext } from "../../shell/testing/areaContext";
import { demoRoutes, harrow, installDemoShell, renderWindow } from "../../shell/testing/windowFixtures";
import { TimelineArea } from "./Timeline";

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
    expect(within(list).getByRole("group", { name: "March 2024" })).toBeInTheDocument();
    expect(within(list).getByRole("group", { name: "Date unknown" })).toBeInTheDocument();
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
});
