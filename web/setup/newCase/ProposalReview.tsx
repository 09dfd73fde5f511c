// The read-in's review: every finding of the reading with a check box, all
// selected at first, and "Add to Case" for what stays selected.
//
// A long pleading gives hundreds of findings: they are drawn a stretch a
// frame, what is in view first, and each entry is drawn again only when its
// own box changes.

import { Building2, User } from "lucide-react";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { IngestionPicks } from "../../model/newMatter";
import { useDrawnInStretches, type StretchSizes } from "../../shell/stretches";
import { isOrganization, readingDate, readingPartyRoles, type Proposal, type ProposalCount } from "./reading";
import { Hint, NeedsReview } from "./ReadingView";
import {
  allState,
  drawnPerList,
  initialSelection,
  picksFrom,
  referencedKept,
  reviewDrawOrder,
  reviewKeys,
  selectedCount,
  selectedIn,
  type ReviewList,
  type ReviewSelection,
} from "./review";

export interface ProposalReviewProps {
  proposal: Proposal;
  /** How many paragraphs the reading read. */
  paragraphs: number;
  /** How many documents the pleading refers to. */
  referenced: number;
  busy: boolean;
  onApply: (picks: IngestionPicks, count: number) => void;
  onCancel: () => void;
}

/**
 * Lines of each column drawn in the first frame (more than the review shows
 * at once) and in each frame after.
 */
export const reviewLinesPerFrame: StretchSizes = { first: 40, perFrame: 60 };

interface BoxProps {
  checked: boolean;
  mixed?: boolean;
  disabled?: boolean;
  label?: ReactNode;
  /** The name of a box shown without a label. */
  name?: string;
  onChange: (on: boolean) => void;
}

function Box({ checked, mixed = false, disabled = false, label, name, onChange }: BoxProps) {
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (input.current) input.current.indeterminate = mixed;
  }, [mixed]);
  return (
    <label className="checkbox">
      <input ref={input} type="checkbox" aria-label={name} checked={checked} disabled={disabled} onChange={(event) => onChange(event.target.checked)} />
      {label !== undefined ? <span>{label}</span> : null}
    </label>
  );
}

const paragraphMarks = (paragraphs: readonly number[], most: number) => paragraphs.slice(0, most).map((n) => `¶${n}`).join(" ");

type Toggle = (list: ReviewList, key: number | string, on: boolean) => void;

interface EntryProps<T> {
  item: T;
  index: number;
  checked: boolean;
  onToggle: Toggle;
}

const ClaimEntry = memo(function ClaimEntry({ item: claim, checked, onToggle }: EntryProps<ProposalCount>) {
  return (
    <div className="readin-entry readin-claim">
      <Box checked={checked} label={<strong>{`Count ${claim.number}`}</strong>} onChange={(on) => onToggle("counts", claim.number, on)} />
      <div className="readin-detail">
        <div>{claim.title}</div>
        {claim.against.length > 0 ? <div className="muted">Against {claim.against.join(", ")}</div> : null}
        {claim.elements.map((element, at) => (
          <div key={`${element.title}-${at}`} className="readin-element">
            <span>{element.title}</span>{" "}
            {element.paragraphs.length > 0 ? <span className="muted mono">{paragraphMarks(element.paragraphs, 3)}</span> : <span className="pill red">No ¶</span>}
          </div>
        ))}
      </div>
    </div>
  );
});

const FactEntry = memo(function FactEntry({ item: fact, index, checked, onToggle }: EntryProps<Proposal["facts"][number]>) {
  return (
    <div className="readin-entry">
      <Box checked={checked} label={fact.statement} onChange={(on) => onToggle("facts", index, on)} />
      <span className="muted mono">{paragraphMarks(fact.paragraphs, 4)}</span>
    </div>
  );
});

const PartyEntry = memo(function PartyEntry({ item: party, checked, onToggle }: EntryProps<Proposal["parties"][number]>) {
  const Icon = party.kind === "ENTITY" || isOrganization(party.name) ? Building2 : User;
  return (
    <div className="readin-entry">
      <Box
        checked={checked}
        label={
          <>
            <Icon size={14} aria-hidden /> {party.name}
          </>
        }
        onChange={(on) => onToggle("parties", party.name, on)}
      />
      <span className="muted">{readingPartyRoles[party.role] ?? party.role}</span>
    </div>
  );
});

const PersonEntry = memo(function PersonEntry({ item: person, checked, onToggle }: EntryProps<Proposal["people"][number]>) {
  return (
    <div className="readin-entry">
      <Box checked={checked} label={person.fullName} onChange={(on) => onToggle("people", person.fullName, on)} />
      {person.role ? <span className="muted">{person.role}</span> : null}
    </div>
  );
});

const DateEntry = memo(function DateEntry({ item: date, index, checked, onToggle }: EntryProps<Proposal["dates"][number]>) {
  return (
    <div className="readin-entry">
      <Box
        checked={checked}
        label={
          <>
            <span className="mono">{readingDate(date)}</span> {date.title}
          </>
        }
        onChange={(on) => onToggle("dates", index, on)}
      />
      {date.paragraphs.length > 0 ? <span className="muted mono">¶{date.paragraphs[0]}</span> : null}
    </div>
  );
});

export function ProposalReview({ proposal, paragraphs, referenced, busy, onApply, onCancel }: ProposalReviewProps) {
  const [selection, setSelection] = useState<ReviewSelection>(() => initialSelection(proposal, paragraphs));
  const count = selectedCount(selection, proposal, referenced);
  const order = useMemo(() => reviewDrawOrder(proposal), [proposal]);
  const { drawn } = useDrawnInStretches(order, order.starts, reviewLinesPerFrame);
  const shown = drawnPerList(order, drawn);

  // The same function at every render, so an entry whose box did not change is not drawn again.
  const toggle = useCallback<Toggle>(
    (list, key, on) =>
      setSelection((current) => {
        const next = new Set(current[list] as ReadonlySet<number | string>);
        if (on) next.add(key);
        else next.delete(key);
        return { ...current, [list]: next };
      }),
    [],
  );
  const setAll = (list: ReviewList, on: boolean) => setSelection((current) => ({ ...current, [list]: new Set(on ? reviewKeys(proposal, list) : []) }));
  const has = (list: ReviewList, key: number | string) => (selection[list] as ReadonlySet<number | string>).has(key);

  // A section whose header box selects all of its entries or none.
  const section = (list: ReviewList, title: string, total: number, body: ReactNode, hint?: string) => {
    const selected = selectedIn(selection, proposal, list);
    const state = allState(selected, total);
    return (
      <section className="readin-section" aria-label={title}>
        <header>
          <Box checked={state === "on"} mixed={state === "mixed"} disabled={total === 0} name={`All ${title}`} onChange={(on) => setAll(list, on)} />
          <h3>
            {title} · {selected} of {total}
          </h3>
          <NeedsReview />
          {hint ? <Hint text={hint} /> : null}
        </header>
        {total === 0 ? <p className="muted readin-none">None</p> : body}
      </section>
    );
  };

  // The Pleading's own three boxes: the filed text carries the referenced documents with it.
  const pleadingBoxes: { key: "caseDetails" | "pleading" | "referenced"; on: boolean; usable: boolean }[] = [
    { key: "caseDetails", on: selection.caseDetails, usable: true },
    { key: "pleading", on: selection.pleading, usable: paragraphs > 0 },
    ...(referenced > 0 ? [{ key: "referenced" as const, on: referencedKept(selection), usable: selection.pleading }] : []),
  ];
  const pleadingUsable = pleadingBoxes.filter((box) => box.usable);
  const pleadingState = allState(pleadingUsable.filter((box) => box.on).length, pleadingUsable.length);
  const setPleading = (on: boolean) =>
    setSelection((current) => ({ ...current, caseDetails: on, pleading: on && paragraphs > 0, referenced: on }));

  return (
    <div className="readin-review">
      <div className="readin-columns">
        <div className="readin-column">
          <section className="readin-section" aria-label="The Pleading">
            <header>
              <Box checked={pleadingState === "on"} mixed={pleadingState === "mixed"} name="All The Pleading" onChange={setPleading} />
              <h3>The Pleading</h3>
            </header>
            <div className="readin-entry">
              <Box checked={selection.caseDetails} label="Case details from the caption" onChange={(on) => setSelection({ ...selection, caseDetails: on })} />
              <Hint text="Court, case number and judge, only where the case has none." />
            </div>
            <div className="readin-entry">
              <Box checked={selection.pleading} disabled={paragraphs === 0} label={`Filed text · ${paragraphs} paragraphs`} onChange={(on) => setSelection({ ...selection, pleading: on })} />
              <Hint text="Stored exactly as written. Allegations, not evidence." />
            </div>
            {referenced > 0 ? (
              <div className="readin-entry">
                <Box
                  checked={referencedKept(selection)}
                  disabled={!selection.pleading}
                  label={`Documents it refers to · ${referenced}`}
                  onChange={(on) => setSelection({ ...selection, referenced: on })}
                />
                <Hint text="Added as not yet located." />
              </div>
            ) : null}
          </section>
          {section(
            "counts",
            "Claims",
            proposal.counts.length,
            proposal.counts
              .slice(0, shown.counts)
              .map((claim, index) => <ClaimEntry key={`${claim.number}-${index}`} item={claim} index={index} checked={has("counts", claim.number)} onToggle={toggle} />),
          )}
          {section(
            "facts",
            "Allegations",
            proposal.facts.length,
            proposal.facts.slice(0, shown.facts).map((fact, index) => <FactEntry key={index} item={fact} index={index} checked={has("facts", index)} onToggle={toggle} />),
            "Each arrives as alleged, with the paragraph it came from. A pleading is not evidence.",
          )}
        </div>
        <div className="readin-column">
          {section(
            "parties",
            "Parties",
            proposal.parties.length,
            proposal.parties
              .slice(0, shown.parties)
              .map((party, index) => <PartyEntry key={`${party.name}-${index}`} item={party} index={index} checked={has("parties", party.name)} onToggle={toggle} />),
          )}
          {section(
            "people",
            "People",
            proposal.people.length,
            proposal.people
              .slice(0, shown.people)
              .map((person, index) => <PersonEntry key={`${person.fullName}-${index}`} item={person} index={index} checked={has("people", person.fullName)} onToggle={toggle} />),
          )}
          {section(
            "dates",
            "Dates",
            proposal.dates.length,
            proposal.dates.slice(0, shown.dates).map((date, index) => <DateEntry key={index} item={date} index={index} checked={has("dates", index)} onToggle={toggle} />),
            "Added to the chronology, unconfirmed, as the pleading states them. Quorva Jyx does not calculate deadlines.",
          )}
        </div>
      </div>
      <footer className="modal-foot">
        <span className="muted readin-selected">{count} selected</span>
        <button type="button" className="btn secondary" disabled={busy} onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="btn" disabled={busy || count === 0} onClick={() => onApply(picksFrom(selection, proposal), count)}>
          {busy ? "Adding…" : "Add to Case"}
        </button>
      </footer>
    </div>
  );
}
