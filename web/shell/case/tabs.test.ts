import { describe, expect, it } from "vitest";
import { activeTab, areaTab, closeTab, cycleTab, initialTabs, itemTab, openTab, type TabsState } from "./tabs";

const keys = (state: TabsState) => state.tabs.map((tab) => tab.key);
const abc = (active: string): TabsState => ({ tabs: [areaTab("facts"), areaTab("issues"), areaTab("gaps")], active });

describe("the case window's tabs", () => {
  it("starts with Overview and Evidence, Overview active", () => {
    expect(keys(initialTabs)).toEqual(["overview", "evidence"]);
    expect(activeTab(initialTabs)?.title).toBe("Overview");
  });

  it("appends a new tab and activates it; an open one keeps its place and title", () => {
    const withCount = openTab(initialTabs, itemTab("count", "3", "Count III · Breach"));
    expect(keys(withCount)).toEqual(["overview", "evidence", "count:3"]);
    expect(withCount.active).toBe("count:3");
    const again = openTab({ ...withCount, active: "overview" }, itemTab("count", "3", "Count 3"));
    expect(keys(again)).toEqual(keys(withCount));
    expect(activeTab(again)?.title).toBe("Count III · Breach");
    expect(openTab(initialTabs, areaTab("evidence"))).toEqual({ tabs: initialTabs.tabs, active: "evidence" });
  });

  it.each<[string, TabsState, string, string[], string | null]>([
    ["the active middle tab", abc("issues"), "issues", ["facts", "gaps"], "gaps"],
    ["the active last tab", abc("gaps"), "gaps", ["facts", "issues"], "issues"],
    ["an inactive tab", abc("facts"), "gaps", ["facts", "issues"], "facts"],
    ["the only tab", { tabs: [areaTab("facts")], active: "facts" }, "facts", [], null],
  ])("closing %s", (_, state, key, left, active) => {
    const next = closeTab(state, key);
    expect(keys(next)).toEqual(left);
    expect(next.active).toBe(active);
  });

  it("cycles with wrap-around, and does nothing without tabs", () => {
    expect(cycleTab(abc("gaps"), 1).active).toBe("facts");
    expect(cycleTab(abc("facts"), -1).active).toBe("gaps");
    expect(cycleTab(abc("facts"), 1).active).toBe("issues");
    const none = { tabs: [], active: null };
    expect(cycleTab(none, 1)).toBe(none);
  });
});
