// CONTEXT: web/composer/panels/authority is the editor window's Authority
// panel: a case-law search beside the matter's own research (the authority
// area's queries, read through its index only), one case with its opinions
// to cite or quote a paragraph from at the caret, and the table of
// authorities of the paper as it stands. Citations are printed and inserted
// by ../../cite. Service text (titles, reasons, opinion paragraphs) is drawn
// as text, never as markup.
// Imports: web/work/authority (index), ../../cite, ../shared, web/bridge.
// Tests: authority.test.tsx beside these modules.

export { AuthorityPanel } from "./AuthorityPanel";
export { AuthorityCasePanel, opinionButtonLabel, type AuthorityCasePanelProps } from "./AuthorityCasePanel";
export { AuthorityHitCard, MatterResearchList, type AuthorityHitCardProps, type MatterResearchListProps } from "./MatterResearchList";
export { TableOfAuthoritiesPanel, tableOfAuthoritiesHint } from "./TableOfAuthoritiesPanel";
export { composerWeightTones, standingTone, type StandingTone } from "./tones";
