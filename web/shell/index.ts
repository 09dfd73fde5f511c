// CONTEXT: web/shell is the frame every window stands on: the entry steps and
// the choice of root view (start.tsx, routing.ts), the window's query cache,
// the navigation areas, label tables and formatters, the theme, and the
// smallest layer of the interface kit (stores and toasts). The rest of the kit
// (sheets, fields, grid, inspector) is in kit/. The windows grow beside it:
// launcher/, case/ and item/ with the chrome they share (chrome/: title bar,
// sidebar, case switcher, case search, quick look, the toast list
// `Notices`), the idle lock (idle/) and the update checks (updates/). Areas
// plug their views in through the table and context of areas/ (put together
// in web/areas.ts) and read the windows' shared queries from queries.ts.
// Imports: web/bridge, React, TanStack Query, lucide-react. Never an area
// (workspace, work, composer, setup); areas import this folder.
// Tests: *.test.ts(x) beside each module; page tests in Chromium in tests/pages.

export { askToDiscardTypedText, closeForIdleLock, hasTypedText, registerTypedText } from "./closeGuard";
export * from "./format";
export * from "./figures";
export * from "./labels";
export * from "./navigation";
export * from "./queryClient";
export * from "./routing";
export * from "./store";
export * from "./theme";
export * from "./toasts";
export * from "./areas/registry";
export * from "./areas/parts";
export { itemTarget, openTarget, type ItemKindById, type ItemTarget } from "./areas/itemTarget";
export * from "./queries";
export { deferredView, type DeferredViewOptions } from "./deferredView";
export { useKeptSelection } from "./selection";
export { readPageHead, readReply, readReplyHead, type PageHead } from "./replies";
export { readInAllowed, readInRequest } from "./case/stores";
export { useNow } from "./case/useNow";
export { measureServiceClock, noteServiceDate, resetServiceClock, serviceNow, useServiceOffset } from "./serviceClock";
export { AreaPlaceholder } from "./chrome/AreaPlaceholder";
export { Notices } from "./kit/Notices";
export { countLinkLabel, countTitle, romanCount, romanNumeral } from "./chrome/numbers";
export { NewWindowButton, type NewWindowButtonProps } from "./areas/NewWindowButton";
export { ActivityRecorder, IdleLock } from "./idle/IdleLock";
export { idleMinutes } from "./idle/idleModel";
export { announceUpdate, autoCheckForUpdate, checkForUpdate, installUpdate, updateFailureText, type FoundUpdate } from "./updates/updates";
