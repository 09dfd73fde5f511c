// The "Reports" sheet: the reports this user may run on this case, by group;
// the chosen one opens in its own window.

import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { matterQuery, type SheetPartProps } from "../../shell";
import { SheetDialog } from "../../shell/kit";
import { groupedReports, offeredReports, type CatalogEntry } from "./catalog";

export function ReportsDialog({ ctx, onClose }: SheetPartProps) {
  const matter = useQuery(matterQuery(ctx.matterId));
  const groups = groupedReports(offeredReports(ctx.can, matter.data?.practiceArea));
  // The keys walk the reports in the order they stand on screen, group by group.
  const shown = groups.flatMap((group) => group.members);
  const [selected, setSelected] = useState<string | null>(null);
  const chosen = shown.find((report) => report.slug === selected) ?? shown[0] ?? null;
  const list = useRef<HTMLDivElement>(null);

  useEffect(() => {
    list.current?.focus();
  }, []);

  const open = (report: CatalogEntry | null) => {
    if (!report) return;
    ctx.openWindow("report", report.slug, report.title);
    onClose();
  };
  const move = (by: 1 | -1) => {
    const at = chosen ? shown.indexOf(chosen) : -1;
    const next = shown[Math.min(shown.length - 1, Math.max(0, at + by))];
    if (next) setSelected(next.slug);
  };

  return (
    <SheetDialog title="Reports" width={520} submitLabel="Open" onCancel={onClose} onSubmit={() => open(chosen)} canSubmit={chosen !== null}>
      {shown.length === 0 ? (
        <div className="empty muted">No reports for your role</div>
      ) : (
        <div
          ref={list}
          className="reports-list"
          role="listbox"
          aria-label="Reports"
          tabIndex={0}
          aria-activedescendant={chosen ? `report-${chosen.slug}` : undefined}
          onKeyDown={(event) => {
            if (event.key === "ArrowDown" || event.key === "ArrowUp") {
              event.preventDefault();
              move(event.key === "ArrowDown" ? 1 : -1);
            } else if (event.key === "Enter") {
              event.preventDefault();
              event.stopPropagation();
              open(chosen);
            }
          }}
        >
          {groups.map(({ label, members }) => {
            return (
              <div key={label} role="group" aria-label={label}>
                <div className="reports-group">{label}</div>
                {members.map((report) => (
                  <div
                    key={report.slug}
                    id={`report-${report.slug}`}
                    role="option"
                    aria-selected={report === chosen}
                    className={`reports-entry${report === chosen ? " selected" : ""}`}
                    onClick={() => setSelected(report.slug)}
                    onDoubleClick={() => open(report)}
                  >
                    {report.title}
                  </div>
                ))}
              </div>
            );
          })}
        </div>
      )}
    </SheetDialog>
  );
}
