import { describe, expect, it } from "vitest";
import { rootView } from "./routing";

describe("rootView", () => {
  it.each([
    ["", { view: "launcher" }],
    ["?view=case&matter=m1", { view: "case", matterId: "m1" }],
    ["?view=case&matter=a+b%2Fc", { view: "case", matterId: "a b/c" }],
    ["?view=case", { view: "launcher" }],
    ["?view=case&matter=", { view: "launcher" }],
    ["?view=Case&matter=m1", { view: "launcher" }],
    ["?view=item&matter=m1&kind=fact&id=f1", { view: "item", matterId: "m1", kind: "fact", id: "f1" }],
    ["?view=item&matter=m1&kind=fact", { view: "launcher" }],
    ["?view=item&matter=m1&kind=fact&id=", { view: "launcher" }],
    ["?view=item&kind=fact&id=f1", { view: "launcher" }],
    ["?view=prefs", { view: "prefs" }],
    ["?view=prefs&pane=files&matter=m1", { view: "prefs" }],
    ["?view=newcase", { view: "newcase" }],
    ["?view=launcher", { view: "launcher" }],
    ["?view=case%20&matter=m1", { view: "launcher" }],
    ["?matter=m1", { view: "launcher" }],
  ])("%j", (search, expected) => {
    expect(rootView(search)).toEqual(expected);
  });
});

describe("the kit gallery", () => {
  it("shows only in a test build", () => {
    expect(rootView("?view=kitgallery", true)).toEqual({ view: "kitgallery" });
    expect(rootView("?view=kitgallery", false)).toEqual({ view: "launcher" });
  });
});
