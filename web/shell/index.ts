// CONTEXT: web/shell is the frame every window stands on: the entry steps and
// the choice of root view (start.tsx, routing.ts), the window's query cache,
// the navigation areas, label tables and formatters, the theme, and the
// smallest layer of the interface kit (stores and toasts). The rest of the kit
// (sheets, fields, grid, inspector, toast list) is in kit/; the windows
// (launcher, case, item) grow here beside it.
// Imports: web/bridge, React, TanStack Query, lucide-react. Never an area
// (workspace, work, composer, setup); areas import this folder.
// Tests: *.test.ts(x) beside each module; page tests in Chromium in tests/pages.

export * from "./format";
export * from "./labels";
export * from "./navigation";
export * from "./queryClient";
export * from "./routing";
export * from "./store";
export * from "./theme";
export * from "./toasts";
