import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ContextMenu } from "./ContextMenu";
import type { MenuItem } from "./menuModel";

afterEach(cleanup);

function items(onSelect = vi.fn()): MenuItem[] {
  return [
    { label: "Rename…", shortcut: "F2", onSelect: () => onSelect("rename") },
    "sep",
    { label: "Move", disabled: true, onSelect: () => onSelect("move") },
    { label: "Delete", danger: true, onSelect: () => onSelect("delete") },
  ];
}

describe("ContextMenu", () => {
  it("moves left and up to stay 6 px inside the window", () => {
    const rect = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, 220, 100));
    window.innerWidth = 800;
    window.innerHeight = 600;
    render(<ContextMenu x={790} y={550} items={items()} onClose={() => {}} />);
    const menu = screen.getByRole("menu");
    expect(menu.style.left).toBe("574px");
    expect(menu.style.top).toBe("450px");
    expect(menu.style.visibility).toBe("");
    rect.mockRestore();
  });

  it("selects by click and by keys, skipping separators and disabled items", async () => {
    const user = userEvent.setup();
    const onSelect = vi.fn();
    const onClose = vi.fn();
    render(<ContextMenu x={10} y={10} items={items(onSelect)} onClose={onClose} />);
    await user.click(screen.getByText("Move"));
    expect(onSelect).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    await user.keyboard("{ArrowUp}");
    expect(screen.getByText("Delete").parentElement).toHaveClass("mi", "on", "danger");
    await user.keyboard("{ArrowDown}");
    expect(screen.getByText("Rename…").parentElement).toHaveClass("on");
    await user.keyboard("{Enter}");
    expect(onClose).toHaveBeenCalledOnce();
    expect(onSelect).toHaveBeenCalledWith("rename");
    await user.click(screen.getByText("Delete"));
    expect(onSelect).toHaveBeenLastCalledWith("delete");
  });

  it("marks items for assistive technology and shows shortcuts", () => {
    render(<ContextMenu x={10} y={10} items={items()} onClose={() => {}} />);
    expect(screen.getAllByRole("menuitem")).toHaveLength(3);
    expect(screen.getByText("Move").parentElement).toHaveAttribute("aria-disabled", "true");
    expect(screen.getByText("Move").parentElement).toHaveClass("off");
    expect(screen.getByText("F2")).toHaveClass("sc");
  });

  it("highlights on hover and clears when the pointer leaves", async () => {
    const user = userEvent.setup();
    render(<ContextMenu x={10} y={10} items={items()} onClose={() => {}} />);
    await user.hover(screen.getByText("Delete"));
    expect(screen.getByText("Delete").parentElement).toHaveClass("on");
    await user.unhover(screen.getByText("Delete"));
    expect(screen.getByText("Delete").parentElement).not.toHaveClass("on");
  });

  it("ignores arrows and Enter when nothing is enabled", async () => {
    const user = userEvent.setup();
    const onClose = vi.fn();
    render(<ContextMenu x={10} y={10} items={[{ label: "Nope", disabled: true, onSelect: () => {} }, "sep"]} onClose={onClose} />);
    await user.keyboard("{ArrowDown}{ArrowUp}{Enter}");
    expect(screen.getByText("Nope").parentElement).not.toHaveClass("on");
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    ["a press outside", () => fireEvent.mouseDown(document.body)],
    ["Escape", () => fireEvent.keyDown(document.body, { key: "Escape" })],
    ["the window losing focus", () => fireEvent.blur(window)],
    ["a resize", () => fireEvent(window, new Event("resize"))],
  ])("closes on %s", (_name, happen) => {
    const onClose = vi.fn();
    render(<ContextMenu x={10} y={10} items={items()} onClose={onClose} />);
    fireEvent.mouseDown(screen.getByText("Rename…"));
    expect(onClose).not.toHaveBeenCalled();
    happen();
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("keeps the keys it takes from the page and lets others through", () => {
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    render(<ContextMenu x={10} y={10} items={items()} onClose={() => {}} />);
    fireEvent.keyDown(document.body, { key: "ArrowDown" });
    fireEvent.keyDown(document.body, { key: "x" });
    window.removeEventListener("keydown", pageKeys);
    expect(pageKeys.mock.calls.map(([event]) => (event as KeyboardEvent).key)).toEqual(["x"]);
  });
});
