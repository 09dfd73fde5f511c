// The two record parts every chronology record shows: its evidence as chips,
// and the inspector sections of its linked records.

import { ArrowLeftRight, FileText, Gavel, ListChecks, User } from "lucide-react";
import type { MouseEvent } from "react";
import { itemTarget, openTarget, type AreaContext } from "../../shell";
import { InspectorSection, LinkRow } from "../../shell/kit";
import { romanCount, type CountRef, type Ref } from "./data";

const stop = (event: MouseEvent) => event.stopPropagation();

/** One chip per evidence item; inside a grid row a chip neither selects nor opens the row. */
export function EvidenceChips({ ctx, references }: { ctx: AreaContext; references: readonly Ref[] }) {
  return (
    <span className="chronology-chips">
      {references.map((reference) => (
        <button
          key={reference.id}
          type="button"
          className="chronology-chip mono"
          title={`Open ${reference.label}`}
          onMouseDown={stop}
          onPointerDown={(event) => event.stopPropagation()}
          onDoubleClick={stop}
          onClick={(event) => {
            event.stopPropagation();
            openTarget(ctx, itemTarget("evidence", reference), reference.label);
          }}
        >
          {reference.label}
        </button>
      ))}
    </span>
  );
}

export interface LinkedRecordsProps {
  ctx: AreaContext;
  evidence?: readonly Ref[];
  facts?: readonly Ref[];
  counts?: readonly CountRef[];
  people?: readonly Ref[];
  /** The title of the people's section, "People" unless given. */
  peopleTitle?: string;
  transactions?: readonly Ref[];
}

export function countLabel(number: number): string {
  return `Count ${romanCount(number)}`;
}

/** A section per kind of linked record that has entries, each row opening its item. */
export function LinkedRecords({ ctx, evidence = [], facts = [], counts = [], people = [], peopleTitle = "People", transactions = [] }: LinkedRecordsProps) {
  return (
    <>
      {evidence.length > 0 ? (
        <InspectorSection title="Evidence" count={evidence.length}>
          {evidence.map((item) => (
            <LinkRow key={item.id} icon={<FileText className="i" />} label={<span className="mono">{item.label}</span>} onClick={() => openTarget(ctx, itemTarget("evidence", item), item.label)} />
          ))}
        </InspectorSection>
      ) : null}
      {facts.length > 0 ? (
        <InspectorSection title="Facts" count={facts.length}>
          {facts.map((fact) => (
            <LinkRow key={fact.id} icon={<ListChecks className="i" />} label={fact.label} onClick={() => openTarget(ctx, itemTarget("fact", fact), fact.label)} />
          ))}
        </InspectorSection>
      ) : null}
      {counts.length > 0 ? (
        <InspectorSection title="Counts" count={counts.length}>
          {counts.map((count) => (
            <LinkRow key={count.id} icon={<Gavel className="i" />} label={countLabel(count.number)} onClick={() => openTarget(ctx, itemTarget("count", count), countLabel(count.number))} />
          ))}
        </InspectorSection>
      ) : null}
      {people.length > 0 ? (
        <InspectorSection title={peopleTitle} count={people.length}>
          {people.map((person) => (
            <LinkRow key={person.id} icon={<User className="i" />} label={person.label} onClick={() => openTarget(ctx, itemTarget("witness", person), person.label)} />
          ))}
        </InspectorSection>
      ) : null}
      {transactions.length > 0 ? (
        <InspectorSection title="Transactions" count={transactions.length}>
          {transactions.map((transaction) => (
            <LinkRow
              key={transaction.id}
              icon={<ArrowLeftRight className="i" />}
              label={transaction.label}
              onClick={() => openTarget(ctx, itemTarget("transaction", transaction), transaction.label)}
            />
          ))}
        </InspectorSection>
      ) : null}
    </>
  );
}
