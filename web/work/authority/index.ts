// CONTEXT: web/work/authority is the legal-authority area of the case window:
// the label tables and short texts (labels.ts), the readers of the authority
// resources under ["authority", …] (data.ts), every write as an undoable
// action routed through the page's id redirects (actions.ts, redirects.ts),
// who may do what (permissions.ts), the reader's text rules (text.ts) and the
// citation map's drawing (mapLayout.ts); the views sit beside them. Imports:
// web/bridge, web/model, web/shell and its kit. Other modules use only what
// this file exports: the composer's Authority panel reads the four queries
// below. Tests: *.test.ts(x) beside each module, on the stand-in bridge of
// testing.ts.

export {
  authorityDecoders,
  decodeAuthorityDetail,
  decodeAuthoritySummary,
  useAuthorities,
  useAuthority,
  useAuthorityPropositions,
  useAuthoritySearch,
  useCitationMap,
  useResearchFolder,
  useResearchFolders,
} from "./data";
export type { AuthorityDetail, AuthorityHit, AuthoritySummary, Opinion, Paragraph, Proposition, PropositionLink } from "./data";
export { authorityRelations, authorityWeightTones, folderVisibilities, opinionKindLabels, propositionStandings, shortCitation, shortText } from "./labels";
export { authorityAccess, type AuthorityAccess } from "./permissions";
export { authorityMutations, readdBody, useAuthorityActions, type AuthorityActions } from "./actions";
export { idRedirects, recordRedirect } from "./redirects";
export { authorityRegistry, AuthorityBrowser, AuthorityReader, ResearchFolder } from "./registry";
