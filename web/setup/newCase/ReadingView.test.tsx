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
