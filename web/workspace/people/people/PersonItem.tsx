import { useState, type ReactNode } from "react";
import { emptyValue, NewWindowButton, type ItemViewProps } from "../../../shell";
import { RefreshNotice, useRecordState } from "../../../shell/kit";
import { identityLabels, labelOf, partyRoleLabels, personCategoryLabels, pillOf } from "../labels";
import { witnessInitials } from "../mappers";
import { Avatar, ItemPending, joinDot, StatusPill } from "../parts";
import { recordFor, usePerson } from "../queries";
import { PersonDialogs, type PersonDialog } from "./PersonDialogs";
import { MentionRows, PersonActions, WitnessProfileLink } from "./PeopleArea";
import { mentionCount, personIcon } from "./peopleModel";

function Missing({ text = "Unknown" }: { text?: string }) {
  return <span className="people-unknown">{text}</span>;
}

export function PersonItem({ ctx, id, mode }: ItemViewProps) {
  const query = usePerson(ctx.matterId, id);
  const person = recordFor(query.data, id);
  const [dialog, setDialog] = useState<PersonDialog>(null);
  const reading = useRecordState(query, person);
  if (!person) return <ItemPending state={reading.state} onRetry={reading.retry} />;
  const compact = mode === "compact";
  const tone = person.identity === "RESOLVED" ? "brand" : person.identity ? "amber" : "slate";
  const details: [string, ReactNode][] = [
    ["Kind", person.kind === "ENTITY" ? "Entity" : "Individual"],
    ["Party", person.partyRole ? labelOf(partyRoleLabels, person.partyRole) : emptyValue],
  ];
  if (person.aliases.length > 0) details.push(["Aliases", person.aliases.join(", ")]);
  details.push(
    ["Address", person.address || <Missing />],
    ["Email", person.email || <Missing />],
    ["Telephone", person.phone || <Missing />],
    ["Verified by", person.verificationSource || <Missing text="Not verified" />],
  );
  if (person.notes) details.push(["Notes", person.notes]);

  return (
    <div className="main people-item" data-testid="person-item">
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="people-head">
        {person.kind === "INDIVIDUAL" && person.category !== "COURT" ? (
          <Avatar initials={witnessInitials(person.fullName)} tone={tone} size="large" />
        ) : (
          <span className="people-avatar large slate" aria-hidden>
            {personIcon(person)}
          </span>
        )}
        <div className="people-head-text">
          <h2 className="ellipsis">{person.fullName}</h2>
          <div className="muted ellipsis">{joinDot(person.role, person.organization)}</div>
          <div className="people-pills">
            {person.category ? <span className="pill slate">{labelOf(personCategoryLabels, person.category)}</span> : null}
            {person.partyRole && person.partyRole !== "NON_PARTY" ? <span className="pill brand">{labelOf(partyRoleLabels, person.partyRole)}</span> : null}
            {person.identity ? <StatusPill pill={pillOf(identityLabels, person.identity)} /> : null}
          </div>
        </div>
        {!compact ? (
          <>
            <PersonActions ctx={ctx} person={person} onDialog={setDialog} />
            {mode === "tab" ? <NewWindowButton ctx={ctx} kind="person" id={person.id} title={person.fullName} /> : null}
          </>
        ) : null}
      </div>
      <div className="people-body">
        <div className={compact ? "people-columns stacked" : "people-columns"}>
          <section className="panel">
            <div className="ph">Details</div>
            <dl className="people-profile pr">
              {details.map(([label, value]) => (
                <div key={label}>
                  <dt>{label}</dt>
                  <dd>{value}</dd>
                </div>
              ))}
            </dl>
          </section>
          <div className="people-side-column">
            {person.witnessId ? (
              <section className="panel">
                <div className="ph">Witness profile</div>
                <div className="pr">
                  <WitnessProfileLink ctx={ctx} person={person} />
                </div>
              </section>
            ) : null}
            {!person.partyOnly ? (
              <section className="panel">
                <div className="ph">
                  <span>Mentioned in</span>
                  <span className="pill brand">{mentionCount(person)}</span>
                </div>
                <div className="pr">
                  <MentionRows ctx={ctx} person={person} />
                </div>
              </section>
            ) : null}
          </div>
        </div>
      </div>
      <PersonDialogs ctx={ctx} dialog={dialog} onClose={() => setDialog(null)} />
    </div>
  );
}
