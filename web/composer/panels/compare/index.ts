// CONTEXT: web/composer/panels/compare is the editor window's Compare panel:
// two versions, or a version and the working draft, compared by the service
// (`useVersionCompare` of ../../calls, which reads the reply's shape). It
// saves pending edits before each comparison and draws the reply's labels,
// counts and redline pieces as text, never as markup.
// Imports: ../../calls, ../shared, ../../window (the host), web/bridge, the kit.
// Tests: compare.test.tsx beside these modules.

export { ComparePanel, comparisonFailed, currentDraft, versionChoiceLabel } from "./ComparePanel";
