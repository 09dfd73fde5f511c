// The cases beside the search field: the search's results while a search
// text is typed, else the matter's own research with the first proposition
// each case is linked to as its reason.

import { useMemo } from "react";
import { errorMessage } from "../../../bridge";
import { useAuthorities, useAuthorityPropositions, useAuthoritySearch, type AuthoritySummary } from "../../../work/authority";
import { PanelEmpty, PanelSection } from "../shared";
import { standingTone } from "./tones";

export interface AuthorityHitCardProps {
  authority: Pick<AuthoritySummary, "id" | "title" | "citation" | "court" | "standing">;
  reasons: readonly string[];
  onOpen: (authorityId: string) => void;
}

export function AuthorityHitCard({ authority, reasons, onOpen }: AuthorityHitCardProps) {
  const line = [authority.citation, authority.court].filter((part) => part !== null && part !== "").join(" · ");
  return (
    <button type="button" className="composer-pn-card composer-pn-authority-hit" onClick={() => onOpen(authority.id)}>
      <span className="composer-pn-authority-title">
        <i>{authority.title}</i>
      </span>
      {line !== "" ? <span className="composer-pn-meta">{line}</span> : null}
      <span className={"pill " + standingTone(authority.standing.weight)}>{authority.standing.label}</span>
      {reasons.map((reason, index) => (
        <span key={index} className="composer-pn-authority-reason">
          {reason}
        </span>
      ))}
    </button>
  );
}

export interface MatterResearchListProps {
  matterId: string;
  search: string;
  onOpen: (authorityId: string) => void;
}

export function MatterResearchList({ matterId, search, onOpen }: MatterResearchListProps) {
  return search.trim() !== "" ? <SearchResults matterId={matterId} search={search} onOpen={onOpen} /> : <MatterResearch matterId={matterId} onOpen={onOpen} />;
}

function SearchResults({ matterId, search, onOpen }: MatterResearchListProps) {
  const found = useAuthoritySearch(matterId, search);
  const hits = found.data?.items;
  return (
    <PanelSection title="Results" count={found.data?.total}>
      {hits === undefined ? (
        <PanelEmpty>{found.isError ? errorMessage(found.error) : "Searching…"}</PanelEmpty>
      ) : hits.length === 0 ? (
        <PanelEmpty>No cases found</PanelEmpty>
      ) : (
        hits.map((hit) => <AuthorityHitCard key={hit.id} authority={hit} reasons={hit.reasons} onOpen={onOpen} />)
      )}
    </PanelSection>
  );
}

function MatterResearch({ matterId, onOpen }: Omit<MatterResearchListProps, "search">) {
  const list = useAuthorities(matterId);
  const propositions = useAuthorityPropositions(matterId).data;
  const reasonOf = useMemo(() => {
    const first = new Map<string, string>();
    for (const proposition of propositions?.items ?? []) {
      for (const link of proposition.links) if (!first.has(link.authorityId)) first.set(link.authorityId, proposition.text);
    }
    return first;
  }, [propositions]);
  const rows = list.data?.items;
  return (
    <PanelSection title="Matter Research" count={list.data?.total} hint="Cases saved, linked or cited in this matter">
      {rows === undefined ? (
        <PanelEmpty>{list.isError ? errorMessage(list.error) : "Loading…"}</PanelEmpty>
      ) : rows.length === 0 ? (
        <PanelEmpty>None</PanelEmpty>
      ) : (
        rows.map((row) => {
          const reason = reasonOf.get(row.id);
          return <AuthorityHitCard key={row.id} authority={row} reasons={reason === undefined ? [] : [reason]} onOpen={onOpen} />;
        })
      )}
    </PanelSection>
  );
}
