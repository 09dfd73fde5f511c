import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { gridReading, ItemReading, RefreshNotice } from "./ReadingStates";
import { viewState, type Reading } from "./viewState";

const rows = { items: [{ id: "w1" }] };
const none = { items: [] as { id: string }[] };
const refused = { status: 503, code: "unavailable", message: "The service is down for maintenance." };
const missing = { status: 404, code: "not_found", message: "Not found." };
const isEmpty = (data: { items: unknown[] }) => data.items.length === 0;

describe("viewState", () => {
  it.each<[string, Reading<{ items: { id: string }[] }>, unknown]>([
    ["first read on its way", { data: undefined, error: null, isFetching: true }, { kind: "loading" }],
    ["first read failed", { data: undefined, error: refused, isFetching: false }, { kind: "failed", message: refused.message, notFound: false }],
    ["retrying after a failure", { data: undefined, error: refused, isFetching: true }, { kind: "loading" }],
    ["record gone", { data: undefined, error: missing, isFetching: false }, { kind: "failed", message: "Not found.", notFound: true }],
    ["failure without a sentence", { data: undefined, error: "", isFetching: false }, { kind: "failed", message: "This couldn’t be read.", notFound: false }],
    ["rows read", { data: rows, error: null, isFetching: false }, { kind: "loaded", data: rows, notice: null }],
    ["nothing there", { data: none, error: null, isFetching: false }, { kind: "empty", data: none, notice: null }],
    ["refreshing", { data: rows, error: null, isFetching: true }, { kind: "loaded", data: rows, notice: null }],
    [
      "refresh failed",
      { data: rows, error: refused, isFetching: false },
      { kind: "loaded", data: rows, notice: "Couldn’t refresh: The service is down for maintenance. Showing what was read before." },
    ],
    [
      "refresh of an empty list failed",
      { data: none, error: refused, isFetching: false },
      { kind: "empty", data: none, notice: "Couldn’t refresh: The service is down for maintenance. Showing what was read before." },
    ],
  ])("%s", (_, reading, expected) => {
    expect(viewState(reading, isEmpty)).toEqual(expected);
  });

  it("counts every answer as loaded when the view has no empty test", () => {
    expect(viewState({ data: none, error: null, isFetching: false }).kind).toBe("loaded");
  });
});

describe("the state's parts", () => {
  afterEach(cleanup);

  it("shows a failed list's message in the grid with Try Again, not its empty text", () => {
    const retry = vi.fn();
    const failed = gridReading(viewState({ data: undefined, error: refused, isFetching: false }), "No witnesses yet", retry);
    expect(failed.loading).toBe(false);
    render(<>{failed.empty}</>);
    expect(screen.queryByText("No witnesses yet")).toBeNull();
    expect(screen.getByRole("alert").textContent).toContain(refused.message);
    fireEvent.click(screen.getByRole("button", { name: "Try Again" }));
    expect(retry).toHaveBeenCalledTimes(1);
    expect(gridReading({ kind: "loading" }, "No witnesses yet", retry)).toEqual({ loading: true, empty: "No witnesses yet" });
  });

  it("keeps the quiet notice to data a refresh could not update", () => {
    const retry = vi.fn();
    const { rerender, container } = render(<RefreshNotice state={viewState({ data: rows, error: null, isFetching: false })} onRetry={retry} />);
    expect(container.textContent).toBe("");
    rerender(<RefreshNotice state={viewState({ data: rows, error: refused, isFetching: false })} onRetry={retry} />);
    expect(screen.getByRole("status").textContent).toContain("Couldn’t refresh");
    fireEvent.click(screen.getByRole("button", { name: "Try Again" }));
    expect(retry).toHaveBeenCalledTimes(1);
  });

  it("opens an item, or names what went wrong", () => {
    const retry = vi.fn();
    const { rerender } = render(<ItemReading state={{ kind: "loading" }} onRetry={retry} failure="Can’t open this witness" />);
    expect(screen.getByText("Opening…")).toBeTruthy();
    rerender(<ItemReading state={viewState({ data: undefined, error: refused, isFetching: false })} onRetry={retry} failure="Can’t open this witness" />);
    expect(screen.getByRole("alert").textContent).toBe(`Can’t open this witness${refused.message}Try Again`);
    rerender(<ItemReading state={viewState({ data: undefined, error: missing, isFetching: false })} onRetry={retry} failure="Can’t open this witness" />);
    expect(screen.getByRole("alert").textContent).toBe("Not foundTry Again");
  });
});
