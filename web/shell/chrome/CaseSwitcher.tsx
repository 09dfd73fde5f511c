// The case switcher: a modal list of the user's cases that opens another
// case's window or shows the cases list.

import { Briefcase, Check, Search, X } from "lucide-react";
import { useMemo, useState, type KeyboardEvent } from "react";
import { useCloseOnEscape } from "../kit/useCloseOnEscape";
import { roleLabels } from "../labels";
import { switcherRows, type SwitcherMatter } from "./searchModel";
import { useHighlight } from "./useHighlight";

export interface CaseSwitcherProps<M extends SwitcherMatter> {
  matters: readonly M[];
  currentMatterId: string;
  onClose: () => void;
  onCase: (matter: M) => void;
  onAll: () => void;
}

export function CaseSwitcher<M extends SwitcherMatter>({ matters, currentMatterId, onClose, onCase, onAll }: CaseSwitcherProps<M>) {
  const [filter, setFilter] = useState("");
  const rows = useMemo(() => switcherRows(matters, filter), [matters, filter]);
  const highlight = useHighlight(rows.length, filter);
  useCloseOnEscape(onClose);

  const pick = (matter: M | undefined) => {
    if (!matter) return;
    onClose();
    if (matter.id !== currentMatterId) onCase(matter);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      highlight.step(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Enter") {
      event.preventDefault();
      pick(rows[highlight.index]);
    }
  };

  return (
    <div
      className="modal-scrim"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="modal" role="dialog" aria-modal="true" aria-label="Switch case" style={{ width: 600 }} onKeyDown={onKeyDown}>
        <div className="modal-head">
          <Briefcase className="i" aria-hidden />
          <span className="chrome-grow">Switch Case</span>
          <button type="button" className="icon-btn" aria-label="Close" onClick={onClose}>
            <X className="i" aria-hidden />
          </button>
        </div>
        <div className="modal-search">
          <Search className="i" aria-hidden />
          <input
            autoFocus
            value={filter}
            placeholder="Filter cases"
            spellCheck={false}
            aria-label="Filter cases"
            onChange={(event) => setFilter(event.target.value)}
          />
        </div>
        <div className="case-list" role="listbox" aria-label="Cases">
          {rows.length === 0 ? <div className="empty-row">No cases</div> : null}
          {rows.map((matter, index) => {
            const sub = [matter.caseNumber, matter.court].filter((part): part is string => typeof part === "string" && part !== "").join(" · ");
            return (
              <div
                key={matter.id}
                ref={highlight.rowRef(index)}
                role="option"
                aria-selected={index === highlight.index}
                className={index === highlight.index ? "pick-row on" : "pick-row"}
                onMouseMove={() => highlight.setIndex(index)}
                onClick={() => pick(matter)}
              >
                <span className="tick">{matter.id === currentMatterId ? <Check className="i" aria-label="Current case" /> : null}</span>
                <div className="cr-main">
                  <div className="name">
                    {matter.name} {matter.closedAt ? <span className="pill slate">Closed</span> : null}
                  </div>
                  {sub ? <div className="sub">{sub}</div> : null}
                </div>
                <span className="role">{roleLabels[matter.role] ?? matter.role}</span>
              </div>
            );
          })}
        </div>
        <div className="modal-foot">
          <button
            type="button"
            className="btn secondary chrome-foot-left"
            onClick={() => {
              onClose();
              onAll();
            }}
          >
            All Cases
          </button>
          <button type="button" className="btn secondary" onClick={onClose}>
            Cancel
          </button>
          <button type="button" className="btn" disabled={rows.length === 0} onClick={() => pick(rows[highlight.index])}>
            Open
          </button>
        </div>
      </div>
    </div>
  );
}
