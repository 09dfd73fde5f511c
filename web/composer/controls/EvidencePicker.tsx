// The sheet that picks an evidence item of the matter to cite, or to attach
// as an exhibit and cite. It reads the matter's whole vault once (cached for
// the editor window), filters it as the user types and hands the window the
// chosen row with its snapshot, page and pin cite.

import { queryOptions, useQuery } from "@tanstack/react-query";
import { useMemo, useState, type KeyboardEvent } from "react";
import { liveClient } from "../../bridge";
import { evidence, read } from "../../model";
import { FormField, FormGrid, matchesFilter, SheetDialog } from "../../shell/kit";
import { evidenceSnapshot, type EvidenceSnapshot } from "../cite";

/** At most this many matching rows are listed; the filter finds the rest. */
export const pickerRowLimit = 200;

export function vaultQuery(matterId: string) {
  return queryOptions({
    queryKey: ["composer", matterId, "vault"],
    queryFn: async () => (await liveClient.evidence(matterId)).items.map((row) => read(evidence.EvidenceSummary, row)),
  });
}

type EvidenceRow = evidence.EvidenceSummary;

export interface PickResult {
  evidence: EvidenceRow;
  snapshot: EvidenceSnapshot;
  page: number | null;
  pinCite: string | null;
}

/** The page as the citation takes it: a whole number above 0, else none. */
export function pickedPage(value: string): number | null {
  if (value.trim() === "") return null;
  const page = Math.trunc(Number(value));
  return Number.isFinite(page) && page >= 1 ? page : null;
}

export function pickResult(row: EvidenceRow, page: string, pinCite: string): PickResult {
  const pin = pinCite.trim();
  return { evidence: row, snapshot: evidenceSnapshot(row), page: pickedPage(page), pinCite: pin === "" ? null : pin };
}

export function pickerRows(rows: readonly EvidenceRow[], filter: string): EvidenceRow[] {
  const shown: EvidenceRow[] = [];
  for (const row of rows) {
    if (shown.length === pickerRowLimit) break;
    if (matchesFilter(filter, row.code, row.title, row.custodian, row.batesBegin)) shown.push(row);
  }
  return shown;
}

export interface EvidencePickerProps {
  matterId: string;
  /** Attach the item as an exhibit too. */
  exhibit: boolean;
  onCancel: () => void;
  onPick: (pick: PickResult) => Promise<unknown>;
}

export function EvidencePicker({ matterId, exhibit, onCancel, onPick }: EvidencePickerProps) {
  const vault = useQuery(vaultQuery(matterId));
  const [filter, setFilter] = useState("");
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [page, setPage] = useState("");
  const [pinCite, setPinCite] = useState("");
  const [busy, setBusy] = useState(false);
  const rows = useMemo(() => pickerRows(vault.data ?? [], filter), [vault.data, filter]);
  const chosen = rows.find((row) => row.id === chosenId) ?? null;

  const insert = async (row: EvidenceRow | null) => {
    if (!row || busy) return;
    setBusy(true);
    try {
      await onPick(pickResult(row, page, pinCite));
    } finally {
      setBusy(false);
    }
  };

  // Up and Down move the choice through the listed rows; Enter inserts the chosen one.
  const onListKey = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      void insert(chosen);
      return;
    }
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    event.preventDefault();
    if (rows.length === 0) return;
    const at = chosen ? rows.indexOf(chosen) : -1;
    const next = event.key === "ArrowDown" ? Math.min(rows.length - 1, at + 1) : Math.max(0, at - 1);
    setChosenId(rows[next].id);
    document.getElementById(`composer-pick-${rows[next].id}`)?.scrollIntoView({ block: "nearest" });
  };

  return (
    <SheetDialog
      title={exhibit ? "Insert Exhibit" : "Insert Citation"}
      width={620}
      submitLabel="Insert"
      canSubmit={chosen !== null}
      busy={busy}
      onCancel={onCancel}
      onSubmit={() => void insert(chosen)}
    >
      <input
        className="input composer-pick-filter"
        aria-label="Filter the vault"
        placeholder="Filter the vault"
        spellCheck={false}
        autoComplete="off"
        value={filter}
        onChange={(event) => setFilter(event.target.value)}
      />
      <div
        className="composer-pick-list"
        role="listbox"
        aria-label="Evidence"
        tabIndex={0}
        aria-activedescendant={chosen ? `composer-pick-${chosen.id}` : undefined}
        onKeyDown={onListKey}
      >
        {vault.isPending ? (
          <div className="composer-pick-empty">Loading…</div>
        ) : rows.length === 0 ? (
          <div className="composer-pick-empty">No documents</div>
        ) : (
          rows.map((row) => (
            <div
              key={row.id}
              id={`composer-pick-${row.id}`}
              role="option"
              aria-selected={row.id === chosenId}
              className={row.id === chosenId ? "composer-pick-row sel" : "composer-pick-row"}
              onMouseDown={() => setChosenId(row.id)}
              onDoubleClick={() => {
                setChosenId(row.id);
                void insert(row);
              }}
            >
              <span className="composer-pick-code">{row.code}</span>
              <span className="composer-pick-title ellipsis">{row.title}</span>
              <span className="composer-pick-bates">{row.batesBegin ?? ""}</span>
            </div>
          ))
        )}
      </div>
      <FormGrid>
        <FormField label="Page">
          <input className="input" type="number" min={1} step={1} value={page} onChange={(event) => setPage(event.target.value)} />
        </FormField>
        <FormField label="Pin cite" hint="Overrides the page in the citation, e.g. 4:12–18">
          <input className="input" spellCheck={false} value={pinCite} onChange={(event) => setPinCite(event.target.value)} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}
