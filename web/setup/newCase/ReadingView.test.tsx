import { cleanup, render } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { ReadingMachine } from "./reading";
import { ReadingView } from "./ReadingView";
import type { Reading } from "./useReading";

afterEach(cleanup);

it("scrolls the board to the party or person found last", () => {
  const scrolled: string[] = [];
  vi.spyOn(HTMLElement.prototype, "scrollIntoView").mockImplementation(function (this: HTMLElement) {
    scrolled.push(this.textContent ?? "");
  });
  const machine = new ReadingMachine(0);
  let now = 0;
  const shown = () => ({ ...machine.outcome, done: false, reset() {}, push() {}, status() {}, fail() {}, ended() {} }) as Reading;
  const { rerender } = render(<ReadingView reading={shown()} fields={null} title={null} />);
  for (const part of [
    { type: "party", name: "Brennick Mills, Inc.", role: "DEFENDANT" },
    { type: "person", fullName: "Dana  Okafor", role: "Witness" },
  ]) {
    const before = machine.outcome.view.latest;
    machine.push("part", part);
    while (machine.outcome.view.latest === before) machine.tick((now += 60));
    rerender(<ReadingView reading={shown()} fields={null} title={null} />);
  }
  expect(scrolled).toEqual(["Brennick Mills, Inc.Defendant", "Dana  OkaforWitness"]);
});

it("keeps a date's row when an earlier date is sorted in before it", () => {
  const machine = new ReadingMachine(0);
  let now = 0;
  const shown = () => ({ ...machine.outcome, done: false, reset() {}, push() {}, status() {}, fail() {}, ended() {} }) as Reading;
  const { container, rerender } = render(<ReadingView reading={shown()} fields={null} title={null} />);
  const rowOf = (title: string) => container.querySelector(`[data-key="d:${title}"]`);
  const add = (title: string, iso: string | null) => {
    machine.push("part", { type: "date", title, iso, display: title, paragraphs: [] });
    const count = machine.outcome.view.dates.length;
    while (machine.outcome.view.dates.length === count) machine.tick((now += 60));
    rerender(<ReadingView reading={shown()} fields={null} title={null} />);
  };
  add("Notice", "2023-05-01");
  add("Undated", null);
  const [notice, undated] = [rowOf("Notice"), rowOf("Undated")];
  add("Contract", "2023-01-10");
  expect([...container.querySelectorAll("[data-key^='d:']")].map((row) => row.getAttribute("data-key"))).toEqual(["d:Contract", "d:Notice", "d:Undated"]);
  expect(rowOf("Notice")).toBe(notice);
  expect(rowOf("Undated")).toBe(undated);
});
