// CONTEXT: web/composer/panels/evidence is the editor window's Evidence panel:
// record support for the paragraph at the cursor (the service's evidence aid,
// asked 350 ms after the paragraph or the search text last changed), each hit
// cited, footnoted, made an exhibit or opened in Quick Look, and last the
// document's exhibits with their label style, order and descriptions, every
// change undoable. reply.ts reads the aid's reply (also used by the stand-in's
// tests).
// Imports: ../shared, ../../calls, ../../cite, ../../window (slots), the kit.
// Tests: evidence.test.tsx (`npx vitest run composer/panels/evidence`).

export { EvidenceHitCard, EvidencePanel, evidenceSearchRuns, hitReasonLabels, type EvidenceHitCardProps } from "./EvidencePanel";
export { ExhibitsPanel, movedOrder, privilegeText } from "./ExhibitsPanel";
export { readEvidenceReply, type EvidenceHit, type EvidenceReply, type HitReasonKind } from "./reply";
