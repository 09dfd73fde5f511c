// "Exhibits": the items filed with the document, in the order that sets their
// labels. With editing allowed the writer picks numbers or letters, moves an
// exhibit up or down, removes it and describes it; every change is an
// undoable action that fetches the exhibits again. A failed write is toasted
// by the action runner and the list stays as it was.

import { useQueryClient } from "@tanstack/react-query";
import { ArrowDown, ArrowUp, X } from "lucide-react";
import { memo, useEffect, useState, type KeyboardEvent, type ReactNode } from "react";
import type { AreaContext } from "../../../shell";
import { performUndoable } from "../../../shell/kit";
import { readEvidenceSnapshot } from "../../cite";
import { addExhibit, composerPanelKeys, describeExhibit, removeExhibit, updateExhibits, useComposerExhibits, type ExhibitRecord } from "../../calls";
import type { PanelHost } from "../../window/slots";
import { PanelEmpty, PanelSection } from "../shared";

export const exhibitsHint = "Filed with this document. Their order sets the labels.";

/** Inserting citations and changing exhibits: an editable paper and the right to edit. */
export function mayEditExhibits(host: PanelHost): boolean {
  return host.canEdit && host.ctx.can("composer.edit");
}

/** The privilege as the pill shows it; none for a document that is not privileged. */
export function privilegeText(privilege: string | null | undefined): string | null {
  if (!privilege || privilege === "NON_PRIVILEGED") return null;
  return privilege.toLowerCase().replace(/_/g, " ");
}

/** The order with the exhibit at `index` moved one place up (-1) or down (+1). */
export function movedOrder(ids: readonly string[], index: number, step: -1 | 1): string[] {
  const order = [...ids];
  const to = index + step;
  if (index < 0 || to < 0 || to >= order.length) return order;
  [order[index], order[to]] = [order[to], order[index]];
  return order;
}

const labelStyles = [
  { style: "number", text: "1, 2, 3" },
  { style: "letter", text: "A, B, C" },
] as const;

export interface ExhibitsPanelProps {
  ctx: AreaContext;
  documentId: string;
  /** Changing the exhibits is allowed (`mayEditExhibits`). */
  editing: boolean;
}

// Drawn again only when its own inputs or data change, not with every key the panel above follows.
export const ExhibitsPanel = memo(function ExhibitsPanel({ ctx, documentId, editing }: ExhibitsPanelProps) {
  const matterId = ctx.matterId;
  const client = useQueryClient();
  const list = useComposerExhibits(matterId, documentId).data;
  const items = list?.items ?? [];
  const style = list?.style ?? "number";
  const refresh = () => client.invalidateQueries({ queryKey: composerPanelKeys.exhibits(matterId, documentId) });
  const ids = items.map((item) => item.evidenceId);

  const restyle = (next: "number" | "letter") => {
    if (next === style) return;
    void performUndoable({
      label: next === "letter" ? "Lettered the exhibits" : "Numbered the exhibits",
      run: () => updateExhibits(matterId, documentId, { style: next }),
      undo: () => updateExhibits(matterId, documentId, { style }),
      refresh,
    });
  };
  const move = (index: number, step: -1 | 1, code: string) =>
    void performUndoable({
      label: `Moved ${code} ${step < 0 ? "up" : "down"}`,
      run: () => updateExhibits(matterId, documentId, { order: movedOrder(ids, index, step) }),
      undo: () => updateExhibits(matterId, documentId, { order: ids }),
      refresh,
    });
  const remove = (exhibit: ExhibitRecord) =>
    void performUndoable({
      label: `Removed Exhibit ${exhibit.label}`,
      run: () => removeExhibit(matterId, documentId, exhibit.evidenceId),
      undo: async () => {
        await addExhibit(matterId, documentId, exhibit.evidenceId);
        await updateExhibits(matterId, documentId, { order: ids });
        // Added again, the exhibit starts without a description: give it back its own.
        if (exhibit.description !== null) await describeExhibit(matterId, documentId, exhibit.evidenceId, exhibit.description);
      },
      refresh,
    });
  const describe = (exhibit: ExhibitRecord, text: string) => {
    const next = text.trim() === "" ? null : text.trim();
    const before = exhibit.description;
    if (next === before) return;
    void performUndoable({
      label: `Described Exhibit ${exhibit.label}`,
      run: () => describeExhibit(matterId, documentId, exhibit.evidenceId, next),
      undo: () => describeExhibit(matterId, documentId, exhibit.evidenceId, before),
      refresh,
    });
  };

  return (
    <PanelSection title="Exhibits" count={items.length} hint={exhibitsHint}>
      {editing ? (
        <div className="composer-pn-choice" role="group" aria-label="Exhibit labels">
          {labelStyles.map((choice) => (
            <button
              type="button"
              key={choice.style}
              className={"btn secondary composer-pn-small" + (style === choice.style ? " on" : "")}
              aria-pressed={style === choice.style}
              onClick={() => restyle(choice.style)}
            >
              {choice.text}
            </button>
          ))}
        </div>
      ) : null}
      {list !== undefined && items.length === 0 ? <PanelEmpty>None</PanelEmpty> : null}
      {items.map((exhibit, index) => {
        const snapshot = readEvidenceSnapshot(exhibit.snapshot);
        const code = snapshot?.code || exhibit.evidenceId;
        const privilege = privilegeText(snapshot?.privilege);
        return (
          <div key={exhibit.evidenceId} className="composer-pn-card composer-pn-exhibit" data-exhibit={exhibit.evidenceId}>
            <div className="composer-pn-meta">
              <button type="button" className="composer-pn-link" onClick={() => ctx.quickLook("evidence", exhibit.evidenceId, code)}>
                <strong>{`Exhibit ${exhibit.label}`}</strong> {code}
              </button>
              {editing ? (
                <span className="composer-pn-tools">
                  {index > 0 ? <ToolIcon label="Move Up" onClick={() => move(index, -1, code)} icon={<ArrowUp className="i" aria-hidden />} /> : null}
                  {index < items.length - 1 ? <ToolIcon label="Move Down" onClick={() => move(index, 1, code)} icon={<ArrowDown className="i" aria-hidden />} /> : null}
                  <ToolIcon label="Remove Exhibit" onClick={() => remove(exhibit)} icon={<X className="i" aria-hidden />} />
                </span>
              ) : null}
            </div>
            <div className="composer-pn-hit-title">{snapshot?.title ?? ""}</div>
            {privilege !== null ? (
              <div>
                <span className="pill red">{privilege}</span>
              </div>
            ) : null}
            {editing ? (
              <DescriptionInput value={exhibit.description} onSave={(text) => describe(exhibit, text)} />
            ) : exhibit.description ? (
              <div className="composer-pn-exhibit-description">{exhibit.description}</div>
            ) : null}
          </div>
        );
      })}
    </PanelSection>
  );
});

function ToolIcon({ label, icon, onClick }: { label: string; icon: ReactNode; onClick: () => void }) {
  return (
    <button type="button" className="composer-pn-tool" aria-label={label} title={label} onClick={onClick}>
      {icon}
    </button>
  );
}

/** The description as typed; saved when the field loses focus or on Enter, put back with Escape. */
function DescriptionInput({ value, onSave }: { value: string | null; onSave: (text: string) => void }) {
  const [text, setText] = useState(value ?? "");
  useEffect(() => setText(value ?? ""), [value]);
  const keyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      event.currentTarget.blur();
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      setText(value ?? "");
    }
  };
  return (
    <input
      className="input composer-pn-exhibit-description"
      aria-label="Description"
      placeholder="Description"
      maxLength={500}
      value={text}
      onChange={(event) => setText(event.target.value)}
      onBlur={() => onSave(text)}
      onKeyDown={keyDown}
    />
  );
}
