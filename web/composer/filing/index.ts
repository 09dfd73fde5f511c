// CONTEXT: web/composer/filing finds what is missing or unfinished in a
// paper before it is filed (`filingChecks`, the 17 checks, most serious
// first; `uncitedArgumentParagraphs`) and groups the issues into the "Ready
// to file" checklist (`readyToFileRows`). Pure functions of the document
// JSON and what the editor window knows; the panel that draws them is not
// here. What they read of each top-level block is kept per block object
// (blocks.ts), so a copy of the paper that keeps its unchanged blocks'
// objects is read again only where it changed, and a block they have read
// must not be changed in place afterwards. Nothing here blocks an export or
// a status change.
// Imports: ../cite, ../document.
// Tests: *.test.ts beside the modules (`npx vitest run composer/filing`).

export * from "./checks";
export * from "./rows";
