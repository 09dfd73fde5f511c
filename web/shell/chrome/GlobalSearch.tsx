// The case search: a palette over the areas, the case's evidence and the
// user's other cases.

import { Briefcase, FileText, Search } from "lucide-react";
import { Fragment, useMemo, useState, type KeyboardEvent } from "react";
import { useCloseOnEscape } from "../kit/useCloseOnEscape";
import type { NavigationArea } from "../navigation";
import { searchGroups, type SearchEvidence, type SearchResult, type SwitcherMatter } from "./searchModel";
import { allowedAreas } from "./sidebarModel";
import { useHighlight } from "./useHighlight";

export interface GlobalSearchProps<E extends SearchEvidence, M extends SwitcherMatter> {
  evidence: readonly E[];
  matters: readonly M[];
  currentMatterId: string;
  can: (capability: string) => boolean;
  onClose: () => void;
  onGo: (area: NavigationArea) => void;
  onEvidence: (row: E) => void;
  onCase: (matter: M) => void;
}

export function GlobalSearch<E extends SearchEvidence, M extends SwitcherMatter>({
  evidence,
  matters,
  currentMatterId,
  can,
  onClose,
  onGo,
  onEvidence,
  onCase,
}: GlobalSearchProps<E, M>) {
  const [query, setQuery] = useState("");
  const groups = useMemo(
    () => searchGroups(query, { areas: allowedAreas(can), evidence, matters, currentMatterId }),
    [query, can, evidence, matters, currentMatterId],
  );
  const flat = useMemo(() => groups.flatMap((group) => group.results), [groups]);
  const highlight = useHighlight(flat.length, query);
  useCloseOnEscape(onClose);

  const pick = (result: SearchResult<E, M> | undefined) => {
    if (!result) return;
    onClose();
    if (result.kind === "area") onGo(result.area);
    else if (result.kind === "evidence") onEvidence(result.evidence);
    else onCase(result.matter);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      highlight.step(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Enter") {
      event.preventDefault();
      pick(flat[highlight.index]);
    }
  };

  let index = -1;
  return (
    <div
      className="scrim"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="palette" role="dialog" aria-modal="true" aria-label="Search this case" onKeyDown={onKeyDown}>
        <div className="input">
          <Search className="i" aria-hidden />
          <input
            autoFocus
            value={query}
            spellCheck={false}
            placeholder="Go to, evidence code or title, another case"
            aria-label="Search this case"
            onChange={(event) => setQuery(event.target.value)}
          />
        </div>
        <div className="results" role="listbox" aria-label="Results">
          {flat.length === 0 ? <div className="empty-row">No matches</div> : null}
          {groups.map((group) => (
            <Fragment key={group.title}>
              <div className="grp" role="presentation">
                {group.title}
              </div>
              {group.results.map((result) => {
                index += 1;
                const at = index;
                return (
                  <div
                    key={result.key}
                    ref={highlight.rowRef(at)}
                    role="option"
                    aria-selected={at === highlight.index}
                    className={at === highlight.index ? "row on" : "row"}
                    onMouseEnter={() => highlight.setIndex(at)}
                    onClick={() => pick(result)}
                  >
                    <ResultRow result={result} />
                  </div>
                );
              })}
            </Fragment>
          ))}
        </div>
      </div>
    </div>
  );
}

function ResultRow({ result }: { result: SearchResult<SearchEvidence, SwitcherMatter> }) {
  if (result.kind === "area") {
    const Icon = result.area.icon;
    return (
      <>
        <Icon className="i" aria-hidden />
        <span>{result.area.label}</span>
      </>
    );
  }
  if (result.kind === "evidence") {
    return (
      <>
        <FileText className="i" aria-hidden />
        <span className="mono">{result.evidence.code}</span>
        <span className="ellipsis">{result.evidence.title}</span>
      </>
    );
  }
  return (
    <>
      <Briefcase className="i" aria-hidden />
      <span className="ellipsis">{result.matter.name}</span>
      {result.matter.caseNumber ? <span className="hint">{result.matter.caseNumber}</span> : null}
    </>
  );
}
