// The Compare panel: two versions (or a version and the working draft)
// compared by the service. "Compare" saves pending edits first and asks the
// service again on every press; the result lists the counts, the citations
// and figures gained and lost, and a redline of the blocks, each revealing
// its block in the paper. Every text of the reply is drawn as React text.

import { useRef, useState } from "react";
import { errorMessage } from "../../../bridge";
import { Checkbox } from "../../../shell/kit";
import { useVersionCompare, type ComparisonBlock, type ComparisonRecord, type VersionRecord } from "../../calls";
import type { PanelHost } from "../../window/slots";
import { PanelEmpty, PanelSection, revealBlock, shortDateTime } from "../shared";

export const currentDraft = "current";
export const comparisonFailed = "The comparison failed";

/** "<label> · <time>", "Autosave" for a version saved without a name. */
export function versionChoiceLabel(version: VersionRecord): string {
  const time = shortDateTime(version.createdAt);
  return time === "" ? (version.label ?? "Autosave") : `${version.label ?? "Autosave"} · ${time}`;
}

interface Asked {
  from: string;
  to: string;
  press: number;
}

export function ComparePanel({ host }: { host: PanelHost }) {
  const versions = host.versions?.items ?? [];
  // "From" follows the first version of the list until the user picks one.
  const [pickedFrom, setFrom] = useState<string | null | undefined>(undefined);
  const [to, setTo] = useState(currentDraft);
  const [showSame, setShowSame] = useState(false);
  const [asked, setAsked] = useState<Asked | null>(null);
  const [saving, setSaving] = useState(false);
  const [saveFailure, setSaveFailure] = useState<string | null>(null);
  const presses = useRef(0);

  const known = (value: string | null | undefined) => value === currentDraft || versions.some((version) => version.id === value);
  const wanted = pickedFrom === undefined ? (versions[0]?.id ?? null) : pickedFrom;
  const from = known(wanted) ? wanted : null;
  const canCompare = from !== null && from !== to && !saving;

  const compare = async () => {
    if (!canCompare || from === null) return;
    setSaving(true);
    setSaveFailure(null);
    try {
      await host.save();
    } catch (failure) {
      setSaveFailure(errorMessage(failure, comparisonFailed));
      setAsked(null);
      return;
    } finally {
      setSaving(false);
    }
    presses.current += 1;
    setAsked({ from, to, press: presses.current });
  };

  const result = useVersionCompare(host.ctx.matterId, host.documentId, asked?.from ?? null, asked?.to ?? null, asked?.press ?? 0);
  const choices = [{ value: currentDraft, label: "Current draft" }, ...versions.map((version) => ({ value: version.id, label: versionChoiceLabel(version) }))];

  let body;
  if (saving || (asked !== null && result.isPending)) body = <PanelEmpty>Comparing…</PanelEmpty>;
  else if (saveFailure !== null) body = <PanelEmpty>{saveFailure}</PanelEmpty>;
  else if (asked === null) body = <PanelEmpty>{host.versions !== undefined && versions.length === 0 ? "No saved versions" : "Choose two versions"}</PanelEmpty>;
  else if (result.isError) body = <PanelEmpty>{errorMessage(result.error, comparisonFailed)}</PanelEmpty>;
  else if (result.data) body = <ComparisonResult comparison={result.data} showSame={showSame} host={host} />;

  return (
    <div className="composer-pn composer-pn-compare">
      <div className="composer-pn-compare-form">
        <VersionChoice label="From" value={from} choices={choices} onChange={setFrom} />
        <VersionChoice label="To" value={to} choices={choices} onChange={setTo} />
        <div className="composer-pn-compare-actions">
          <button type="button" className="btn composer-pn-small" disabled={!canCompare} onClick={() => void compare()}>
            Compare
          </button>
          <Checkbox checked={showSame} onChange={setShowSame} label="Unchanged paragraphs" />
        </div>
      </div>
      {body}
    </div>
  );
}

interface Choice {
  value: string;
  label: string;
}

/** A labelled choice of the draft or a version; "Choose a version" stands while none is chosen. */
function VersionChoice({ label, value, choices, onChange }: { label: string; value: string | null; choices: readonly Choice[]; onChange: (value: string) => void }) {
  return (
    <label className="composer-pn-compare-choice">
      <span>{label}</span>
      <select className="input" value={value ?? ""} onChange={(event) => onChange(event.target.value)}>
        {value === null ? (
          <option value="" disabled>
            Choose a version
          </option>
        ) : null}
        {choices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
    </label>
  );
}

function ComparisonResult({ comparison, showSame, host }: { comparison: ComparisonRecord; showSame: boolean; host: PanelHost }) {
  const { summary } = comparison;
  const shown = comparison.diff.filter((block) => showSame || block.change !== "same");
  const pills = [
    ...summary.citationsAdded.map((text) => ({ text: `+ ${text}`, tone: "green" })),
    ...summary.citationsRemoved.map((text) => ({ text: `− ${text}`, tone: "red" })),
    ...summary.figuresAdded.map((text) => ({ text: `+ ${text}`, tone: "green" })),
    ...summary.figuresRemoved.map((text) => ({ text: `− ${text}`, tone: "red" })),
  ];
  return (
    <PanelSection title={`${comparison.from || "—"} → ${comparison.to || "—"}`}>
      <div className="composer-pn-compare-counts">
        <span>{`${summary.changed} changed`}</span>
        <span>{`${summary.added} added`}</span>
        <span>{`${summary.removed} removed`}</span>
        {summary.numberedBefore !== summary.numberedAfter ? <span>{`¶ ${summary.numberedBefore} → ${summary.numberedAfter}`}</span> : null}
      </div>
      {pills.length > 0 ? (
        <div className="composer-pn-compare-pills">
          {pills.map((pill, index) => (
            <span key={index} className={`pill ${pill.tone}`}>
              {pill.text}
            </span>
          ))}
        </div>
      ) : null}
      {shown.length === 0 ? <PanelEmpty>No differences</PanelEmpty> : null}
      {shown.map((block, index) => (
        <RedlineBlock key={`${block.blockId}-${index}`} block={block} onReveal={() => revealBlock(host.editor, block.blockId)} />
      ))}
    </PanelSection>
  );
}

function RedlineBlock({ block, onReveal }: { block: ComparisonBlock; onReveal: () => void }) {
  return (
    <button type="button" className={`composer-pn-redline ${block.change}`} onClick={onReveal}>
      {block.label !== "" ? <span className="composer-pn-redline-label">{block.label}</span> : null}
      <span className="composer-pn-redline-text">
        {block.pieces.map((piece, index) =>
          piece.kind === "ins" ? (
            <ins key={index}>{piece.text}</ins>
          ) : piece.kind === "del" ? (
            <del key={index}>{piece.text}</del>
          ) : (
            <span key={index}>{piece.text}</span>
          ),
        )}
      </span>
    </button>
  );
}
