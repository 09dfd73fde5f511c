// Which root a window shows, read once from its address. The shell opens every
// window on the same page and names the view in the query string.

export type RootView =
  | { view: "case"; matterId: string }
  | { view: "item"; matterId: string; kind: string; id: string }
  | { view: "prefs" }
  | { view: "newcase" }
  | { view: "kitgallery" }
  | { view: "launcher" };

/** Test builds show the kit gallery at "?view=kitgallery"; release builds never do. */
export const testHooks: boolean = import.meta.env.VITE_QJ_TEST_HOOKS === "1";

function present(params: URLSearchParams, name: string): string | null {
  const value = params.get(name);
  return value === null || value === "" ? null : value;
}

/** The view values are compared exactly; anything unknown or incomplete is the launcher. */
export function rootView(search: string, withTestHooks: boolean = testHooks): RootView {
  const params = new URLSearchParams(search);
  const view = params.get("view");
  const matterId = present(params, "matter");
  if (view === "case" && matterId !== null) return { view: "case", matterId };
  if (view === "item" && matterId !== null) {
    const kind = present(params, "kind");
    const id = present(params, "id");
    if (kind !== null && id !== null) return { view: "item", matterId, kind, id };
  }
  if (view === "prefs") return { view: "prefs" };
  if (view === "newcase") return { view: "newcase" };
  if (view === "kitgallery" && withTestHooks) return { view: "kitgallery" };
  return { view: "launcher" };
}
