import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { TimeActions } from "./actions";
import { ExpenseDialog, TimeEntryDialog } from "./dialogs";

afterEach(cleanup);

function fakeActions() {
  return {
    ready: true,
    me: { id: "u1" },
    addEntry: vi.fn(async () => true),
    addExpense: vi.fn(async () => true),
  } as unknown as TimeActions & { addEntry: ReturnType<typeof vi.fn>; addExpense: ReturnType<typeof vi.fn> };
}

const field = (label: string) => screen.getByText(label, { selector: ".form-label" }).closest("label")!;
const type = (label: string, text: string) => fireEvent.change(within(field(label)).getByRole("textbox"), { target: { value: text } });
const add = () => screen.getByRole("button", { name: "Add" });

describe("the time sheets' figures", () => {
  it("say under Hours why Add is disabled, keep what was typed, and show the time read before it is added", () => {
    const actions = fakeActions();
    render(<TimeEntryDialog day="2026-03-02" people={[]} manage={false} actions={actions} onClose={vi.fn()} />);
    expect(add()).toBeDisabled();
    expect(field("Activity").textContent).toContain("Say what the time was for.");
    type("Activity", "Draft the reply");
    for (const [typed, message] of [
      ["abc", "Write hours as 1.5."],
      ["0", "Hours must be more than 0."],
      ["25", "An entry can be at most 16 hours."],
      ["1,5", "Write hours as 1.5."],
    ]) {
      type("Hours", typed);
      expect(within(field("Hours")).getByRole("alert").textContent).toBe(message);
      expect(within(field("Hours")).getByRole("textbox")).toHaveValue(typed);
      expect(add()).toBeDisabled();
    }
    type("Hours", "1.55");
    expect(within(field("Hours")).queryByRole("alert")).toBeNull();
    expect(field("Hours").textContent).toContain("Read as 1 h 36 min");
    fireEvent.click(add());
    expect(actions.addEntry).toHaveBeenCalledWith(expect.objectContaining({ minutes: 96, narrative: "Draft the reply" }));
  });

  it("refuse a decimal comma in an expense and read a thousands separator in its place", () => {
    const actions = fakeActions();
    render(<ExpenseDialog actions={actions} onClose={vi.fn()} />);
    type("Description", "Court reporter");
    type("Amount", "12,50");
    expect(within(field("Amount")).getByRole("alert").textContent).toBe("Write cents after a full stop, as 12.50.");
    expect(add()).toBeDisabled();
    type("Amount", "1,250.00");
    expect(field("Amount").textContent).toContain("Read as $1,250.00");
    fireEvent.click(add());
    expect(actions.addExpense).toHaveBeenCalledWith(expect.objectContaining({ amountCents: 125_000 }));
  });
});
