// CONTEXT: web/composer/cite prints every citation the composer writes and
// fills the caption and signature block, as pure functions of a snapshot,
// the case data or the document JSON: the record (Bates labels, short and
// long record citations, exhibits, drift since citing), the law (authority
// snapshots, pins, reporters, full/short/"Id." forms, signals, italics), the
// caption and signature values, and the tables of contents and authorities
// with the citations typed as plain text. The readers in read.ts turn the
// document's any-JSON parts (case data, present records, snapshots) into
// records whose absent fields are empty. The node views, the filing checks,
// the panels and the DOCX writer all print through here, so screen and file
// read the same. Only the two inserts (insert.ts) act on an editor: they put
// a new record or case citation at its caret.
// Imports: web/model (schemas and row types), ../document, the toolkit's
// editor type.
// Tests: *.test.ts beside the modules (`npx vitest run composer/cite`).

export * from "./read";
export * from "./record";
export * from "./law";
export * from "./caption";
export * from "./tables";
export * from "./insert";
