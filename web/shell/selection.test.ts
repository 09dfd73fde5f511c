import { act, renderHook } from "@testing-library/react";
import { expect, it } from "vitest";
import { useKeptSelection } from "./selection";

it("drops the ids whose rows vanish and keeps the rest, the same list while none vanished", () => {
  const rows = (...ids: string[]) => ids.map((id) => ({ id }));
  const { result, rerender } = renderHook(({ list }) => useKeptSelection(list), { initialProps: { list: rows("a", "b", "c") as { id: string }[] | undefined } });
  act(() => result.current[1](["a", "c"]));
  const chosen = result.current[0];

  rerender({ list: rows("a", "b", "c", "d") });
  expect(result.current[0]).toBe(chosen);
  // Rows not read (a list between reads) leave the selection alone.
  rerender({ list: undefined });
  expect(result.current[0]).toEqual(["a", "c"]);
  rerender({ list: rows("c", "d") });
  expect(result.current[0]).toEqual(["c"]);
  rerender({ list: [] });
  expect(result.current[0]).toEqual([]);
});
