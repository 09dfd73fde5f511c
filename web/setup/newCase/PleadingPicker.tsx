// The read-in's list of the case's PDF and Word documents: a filter, the
// arrow keys and Enter, or the mouse.

import { FileCheck2, Search } from "lucide-react";
import { useMemo, useState, type KeyboardEvent } from "react";
import { formatDate } from "../../shell";
import { useHighlight } from "../../shell/chrome/useHighlight";
import { filterPleadingRows, type PleadingRow } from "./review";

export function PleadingPicker({ rows, onPick }: { rows: readonly PleadingRow[]; onPick: (row: PleadingRow) => void }) {
  const [filter, setFilter] = useState("");
  const shown = useMemo(() => filterPleadingRows(rows, filter), [rows, filter]);
  const highlight = useHighlight(shown.length, filter);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      highlight.step(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Enter") {
      event.preventDefault();
      const row = shown[highlight.index];
      if (row) onPick(row);
    }
  };

  return (
    <div className="readin-picker" onKeyDown={onKeyDown}>
      <div className="modal-search">
        <Search className="i" aria-hidden />
        <input
          autoFocus
          value={filter}
          placeholder="Filter PDF and Word documents"
          aria-label="Filter PDF and Word documents"
          spellCheck={false}
          onChange={(event) => setFilter(event.target.value)}
        />
      </div>
      <div className="case-list" role="listbox" aria-label="Documents">
        {shown.length === 0 ? <div className="empty-row">No PDF or Word documents</div> : null}
        {shown.map((row, index) => (
          <div
            key={row.id}
            ref={highlight.rowRef(index)}
            role="option"
            aria-selected={index === highlight.index}
            className={index === highlight.index ? "pick-row on" : "pick-row"}
            onMouseMove={() => highlight.setIndex(index)}
            onClick={() => onPick(row)}
          >
            <span className="tick">
              <FileCheck2 className="i" aria-hidden />
            </span>
            <span className="readin-code">{row.code}</span>
            <span className="cr-main name">{row.title}</span>
            <span className="sub">{formatDate(row.dateCreated)}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
