// CONTEXT: web/composer/ai is the model behind the editor's Ask AI panel:
// the command list, what a request is asked about (the paragraph at the
// cursor, the selection with its citations as numbered markers), the readers
// of the AI and deep-search replies as the service sends them, the checks on
// proposed passages and their trust badge texts, the per-document panel
// state and kept override reasons, entering a proposal as the assistant's
// tracked changes, and grouping those suggestions for deciding; and the
// panel itself (`ComposerAiPanel`, drawn in the editor window's panel host)
// with its trust badge. Everything but the panel is pure or acts on an
// editor only.
// Imports: the toolkit's editor types, ../document, ../cite, ../editor,
// ../calls, ../panels (the shared panel pieces), the shell's toasts.
// Tests: *.test.ts beside the modules (`npx vitest run composer/ai`).

export * from "./commands";
export * from "./reply";
export * from "./context";
export * from "./state";
export * from "./groups";
export * from "./apply";
export { ComposerAiPanel, ComposerTrustBadge, noAiAccessText } from "./ComposerAiPanel";
