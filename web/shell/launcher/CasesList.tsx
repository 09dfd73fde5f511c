// The list of the user's cases in the main window: filter, keyboard selection,
// opening a case window, the new-case window, and sign-out.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Search } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { dragRegionAttribute, errorMessage, isMac, listen, openCase, openNewCaseWindow } from "../../bridge";
import { emptyValue } from "../format";
import { roleLabels } from "../labels";
import { firmsQuery, mattersQuery } from "../queries";
import { showToast } from "../toasts";
import { effectiveSelection, firmNames, fourthColumn, openTarget, stepSelection, visibleCases, type CaseRow } from "./casesModel";

function reportWindowFailure(failure: unknown) {
  showToast(errorMessage(failure, "That window didn’t open."), { tone: "error" });
}

export function CasesList({ onSignOut }: { onSignOut: () => void }) {
  const queryClient = useQueryClient();
  const matters = useQuery(mattersQuery);
  const firms = useQuery(firmsQuery);
  const [filter, setFilter] = useState("");
  const [chosen, setChosen] = useState<string | null>(null);
  const rowRefs = useRef(new Map<string, HTMLElement>());

  useEffect(() => listen("matters-changed", () => void queryClient.invalidateQueries({ queryKey: ["matters"] })), [queryClient]);

  const rows: readonly CaseRow[] = matters.data ?? [];
  const visible = useMemo(() => visibleCases(rows, filter), [rows, filter]);
  const selected = effectiveSelection(visible, chosen);
  // The first row, once chosen for the user, stays chosen when a filter hides it.
  useEffect(() => {
    if (chosen === null && selected !== null) setChosen(selected);
  }, [chosen, selected]);
  useEffect(() => {
    if (selected !== null) rowRefs.current.get(selected)?.scrollIntoView?.({ block: "nearest" });
  }, [selected]);

  const canOpenCases = (firms.data ?? []).some((firm) => firm.canOpenCases);
  const fourth = fourthColumn(rows);

  const open = (row: CaseRow | null) => {
    if (row) openCase(row).catch(reportWindowFailure);
  };
  const newCase = () => void openNewCaseWindow().catch(reportWindowFailure);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setChosen(stepSelection(visible, selected, event.key === "ArrowDown" ? 1 : -1));
    } else if (event.key === "Enter") {
      event.preventDefault();
      open(openTarget(visible, selected));
    }
  };

  let body;
  if (matters.isError) body = <div className="empty-row">Can’t load your cases</div>;
  else if (matters.isSuccess && rows.length === 0)
    body = (
      <div className="empty chrome-fill">
        <div className="t">No cases yet</div>
        {canOpenCases ? (
          <button type="button" className="btn lg" onClick={newCase}>
            Open Your First Case
          </button>
        ) : null}
      </div>
    );
  else if (matters.isSuccess && visible.length === 0) body = <div className="empty-row">No matches</div>;

  return (
    <div className="cases" tabIndex={-1} onKeyDown={onKeyDown} data-testid="cases-list">
      <div className={isMac ? "head mac" : "head"} {...{ [dragRegionAttribute]: "" }}>
        <span className="t">Cases</span>
        <span className="muted ellipsis chrome-firms">{firmNames(rows).join(", ")}</span>
        <span className="chrome-grow" {...{ [dragRegionAttribute]: "" }} />
        <label className="field chrome-filter">
          <Search className="i" aria-hidden />
          <input autoFocus value={filter} placeholder="Filter" spellCheck={false} aria-label="Filter" onChange={(event) => setFilter(event.target.value)} />
        </label>
        {canOpenCases ? (
          <button type="button" className="btn secondary" onClick={newCase}>
            New Case
          </button>
        ) : null}
        <button type="button" className="btn" disabled={selected === null} onClick={() => open(openTarget(visible, selected))}>
          Open
        </button>
        <button type="button" className="btn secondary" onClick={onSignOut}>
          Sign out
        </button>
      </div>
      <div className="list" role="grid" aria-label="Cases" aria-rowcount={visible.length + 1}>
        <div className="case-row hd" role="row">
          <span role="columnheader">Case</span>
          <span role="columnheader">Number</span>
          <span role="columnheader">Your role</span>
          <span role="columnheader">{fourth}</span>
        </div>
        {visible.map((row) => (
          <div
            key={row.id}
            ref={(element) => {
              if (element) rowRefs.current.set(row.id, element);
              else rowRefs.current.delete(row.id);
            }}
            role="row"
            aria-selected={row.id === selected}
            className={row.id === selected ? "case-row sel" : "case-row"}
            data-testid="case-row"
            data-matter-id={row.id}
            onMouseDown={() => setChosen(row.id)}
            onDoubleClick={() => open(row)}
          >
            <span role="gridcell">
              <span className="name">{row.name}</span> {row.closedAt ? <span className="pill amber">Closed</span> : null}
              <small>{row.caption}</small>
            </span>
            <span role="gridcell" className="mono">
              {row.caseNumber ?? emptyValue}
            </span>
            <span role="gridcell">{roleLabels[row.role] ?? row.role}</span>
            <span role="gridcell">{fourth === "Firm" ? row.firm.name : (row.court ?? emptyValue)}</span>
          </div>
        ))}
        {body}
      </div>
    </div>
  );
}
