import { act, render, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../bridge/testing";
import { readInRequest } from "../../shell";
import { FileDrop, useFileDrop } from "./fileDrop";
import { chooseReadIn, isPleadingFileType, requestReadIn } from "./readIn";

let shell: FakeBridge;
beforeEach(() => (shell = installFakeBridge()));
afterEach(() => shell.uninstall());

describe("the file drop", () => {
  it("hovers while files are over the window and hands on the paths of a drop", () => {
    const onDrop = vi.fn();
    const { result } = renderHook(() => useFileDrop(onDrop, true));
    act(() => shell.fire("drag-drop", { type: "enter", paths: ["/a.pdf"], position: { x: 1, y: 2 } }));
    expect(result.current).toBe(true);
    act(() => shell.fire("drag-drop", { type: "leave" }));
    expect(result.current).toBe(false);
    act(() => shell.fire("drag-drop", { type: "over", position: { x: 3, y: 4 } }));
    act(() => shell.fire("drag-drop", { type: "drop", paths: ["/a.pdf", "/b.png"], position: { x: 3, y: 4 } }));
    expect(result.current).toBe(false);
    expect(onDrop).toHaveBeenCalledWith(["/a.pdf", "/b.png"]);
  });

  it("does nothing for a drop without paths, and nothing at all while disabled", () => {
    const onDrop = vi.fn();
    const { result, rerender } = renderHook(({ on }) => useFileDrop(onDrop, on), { initialProps: { on: true } });
    act(() => shell.fire("drag-drop", { type: "drop", paths: [] }));
    rerender({ on: false });
    expect(shell.listenerCount("drag-drop")).toBe(0);
    act(() => shell.fire("drag-drop", { type: "enter", paths: ["/a.pdf"] }));
    act(() => shell.fire("drag-drop", { type: "drop", paths: ["/a.pdf"] }));
    expect(result.current).toBe(false);
    expect(onDrop).not.toHaveBeenCalled();
  });

  it("shows the overlay only while files hover", () => {
    const { container, unmount } = render(<FileDrop enabled onDrop={() => {}} />);
    expect(container.textContent).toBe("");
    act(() => shell.fire("drag-drop", { type: "enter", paths: ["/a.pdf"] }));
    expect(container.textContent).toBe("Add to evidence");
    unmount();
    expect(shell.listenerCount("drag-drop")).toBe(0);
  });
});

describe("the read-in hand-off", () => {
  it("asks for an item or for a choice through the window's store", () => {
    requestReadIn("ev-1", "HAR-0001 · Complaint");
    expect(readInRequest.get()).toEqual({ evidenceId: "ev-1", title: "HAR-0001 · Complaint" });
    chooseReadIn();
    expect(readInRequest.get()).toBe("choose");
    readInRequest.set(null);
  });

  it.each([
    ["application/pdf", true],
    ["application/msword", true],
    ["application/vnd.openxmlformats-officedocument.wordprocessingml.document", true],
    ["image/png", false],
    [null, false],
  ])("takes %s as a pleading: %s", (type, expected) => expect(isPleadingFileType(type)).toBe(expected));
});
