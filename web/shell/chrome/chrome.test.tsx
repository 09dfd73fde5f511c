import { act, cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { WindowPartsProvider } from "../areas/parts";
import { mergeAreaRegistries, type AreaContext, type ItemViewProps } from "../areas/registry";
import { dismissToast, showToast, toastStore } from "../toasts";
import { GlobalSearch } from "./GlobalSearch";
import { Notices } from "../kit/Notices";
import { QuickLook } from "./QuickLook";

afterEach(() => {
  cleanup();
  for (const toast of toastStore.get()) dismissToast(toast.id);
});

function context(): AreaContext {
  return {
    matterId: "m1",
    openArea: vi.fn(),
    openItem: vi.fn(),
    openWindow: vi.fn(),
    quickLook: vi.fn(),
    inspector: true,
    toggleInspector: vi.fn(),
    setStatus: vi.fn(),
    can: () => false,
    readOnly: false,
    askAi: vi.fn(),
  };
}

function NoteView({ id, mode }: ItemViewProps) {
  return <textarea aria-label={`note ${id} ${mode}`} />;
}

describe("QuickLook", () => {
  const parts = { areas: mergeAreaRegistries({ notes: { items: { note: NoteView } } }), caseWindow: {} };

  it("lets Space type into a field of the view, and closes on Space elsewhere and on Escape", async () => {
    const onClose = vi.fn();
    const ctx = context();
    render(
      <WindowPartsProvider parts={parts}>
        <QuickLook target={{ kind: "note", id: "n1", title: "Note 1" }} ctx={ctx} onClose={onClose} />
      </WindowPartsProvider>,
    );
    const field = screen.getByRole("textbox", { name: "note n1 compact" });
    await userEvent.type(field, "a b");
    expect(field).toHaveValue("a b");
    expect(onClose).not.toHaveBeenCalled();
    field.blur();
    await userEvent.keyboard(" ");
    expect(onClose).toHaveBeenCalledTimes(1);
    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(2);
    await userEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(ctx.openItem).toHaveBeenCalledWith("note", "n1", "Note 1");
  });

  it("shows “No preview” for a kind no area knows", () => {
    render(<QuickLook target={{ kind: "memo", id: "x", title: "Memo" }} ctx={context()} onClose={() => {}} />);
    expect(screen.getByRole("dialog", { name: "Memo" })).toHaveTextContent("No preview");
  });
});

describe("GlobalSearch", () => {
  it("highlights the first row after each change, moves with the arrows and the mouse, and picks", async () => {
    const onGo = vi.fn();
    const onClose = vi.fn();
    render(
      <GlobalSearch evidence={[]} matters={[]} currentMatterId="m1" can={() => false} onClose={onClose} onGo={onGo} onEvidence={vi.fn()} onCase={vi.fn()} />,
    );
    const options = () => screen.getAllByRole("option");
    expect(options()).toHaveLength(8);
    expect(options()[0]).toHaveAttribute("aria-selected", "true");
    await userEvent.keyboard("{ArrowUp}{ArrowDown}{ArrowDown}");
    expect(options()[2]).toHaveAttribute("aria-selected", "true");
    await userEvent.type(screen.getByRole("textbox"), "i");
    expect(options()[0]).toHaveAttribute("aria-selected", "true");
    await userEvent.hover(options()[1]);
    expect(options()[1]).toHaveAttribute("aria-selected", "true");
    await userEvent.keyboard("{Enter}");
    expect(onClose).toHaveBeenCalled();
    expect(onGo).toHaveBeenCalledWith(expect.objectContaining({ id: "issues" }));
    await userEvent.type(screen.getByRole("textbox"), "zzz");
    expect(screen.getByRole("listbox")).toHaveTextContent("No matches");
  });
});

describe("Notices", () => {
  it("shows the toasts with their actions, which dismiss before they run", async () => {
    const run = vi.fn(() => expect(toastStore.get().map((toast) => toast.text)).toEqual(["Saved"]));
    render(<Notices />);
    act(() => {
      showToast("Saved");
      showToast("That didn’t save.", { tone: "error", action: { label: "Retry", run } });
    });
    const region = screen.getByRole("status");
    expect(within(region).getByText("That didn’t save.").parentElement).toHaveClass("notice", "error");
    await userEvent.click(within(region).getByRole("button", { name: "Retry" }));
    expect(run).toHaveBeenCalledTimes(1);
    await userEvent.click(within(region).getByRole("button", { name: "Dismiss" }));
    expect(region).toBeEmptyDOMElement();
  });
});
