// CONTEXT: web/setup/newCase opens new cases and reads pleadings into cases:
// the calls to the web service (calls.ts) and the new-case window's views.
// Imports: web/bridge, web/model, web/shell and its kit, and the evidence
// area's public index for file drops. Other modules use only what this file
// exports. Tests: *.test.ts(x) beside each module, on the stand-in bridge of
// web/bridge/testing.ts.

export * from "./calls";
export * from "./model";
export { HandEntryForm } from "./HandEntryForm";
export { NewCaseWindow } from "./NewCaseWindow";
export * from "./reading";
export { useReading, type Reading } from "./useReading";
export { ReadingView } from "./ReadingView";
export { CaseReveal } from "./CaseReveal";
export { ReadInDialog, readInFileTypes, reviewDelayMs } from "./ReadInDialog";
export { PleadingPicker } from "./PleadingPicker";
export { ProposalReview, type ProposalReviewProps } from "./ProposalReview";
export * from "./review";
