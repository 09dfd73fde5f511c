// Opening a case by hand: the short form for a firm, its evidence prefix
// taken from the client unless typed, and the case opened once created.

import { useRef, useState, type FormEvent } from "react";
import { errorMessage } from "../../bridge";
import type { PracticeArea } from "../../model/common";
import { matterNameMax, type FirmChoice } from "../../model/newMatter";
import type { MatterSummary } from "../../model/matters";
import { DateInput, FormField, FormGrid, lengthLimit, runOnce, SelectInput, serviceFieldError, TextInput } from "../../shell/kit";
import { createMatter } from "./calls";
import { canOpenHandEntry, effectiveEvidencePrefix, evidencePrefixFrom, handEntryBody, practiceAreaLabels, type HandEntry } from "./model";

export const openCaseFailure = "The case couldn’t be opened.";
export const caseCreatedSentence = "The case was created: Open Case opens it.";

/** A stage's problem in its red box, or nothing. */
export function ProblemBox({ problem }: { problem: string | null }) {
  return problem ? (
    <div className="newcase-problem" role="alert">
      {problem}
    </div>
  ) : null;
}

/** The footer's failure in red, else the muted text given, taking the room before the buttons. */
export function FootNote({ failure, otherwise }: { failure: string | null; otherwise?: string }) {
  if (failure) {
    return (
      <span className="err newcase-foot-note" role="alert">
        {failure}
      </span>
    );
  }
  return otherwise ? <span className="muted ellipsis grow">{otherwise}</span> : <span className="grow" />;
}

export interface HandEntryFormProps {
  firm: FirmChoice;
  onBack: () => void;
  /** Opens the created case; rejects with the reason it could not. */
  onCreated: (matter: MatterSummary) => Promise<void>;
}

export function HandEntryForm({ firm, onBack, onCreated }: HandEntryFormProps) {
  const areas: PracticeArea[] = firm.practiceAreas.length > 0 ? [...firm.practiceAreas] : ["LITIGATION"];
  const [entry, setEntry] = useState<HandEntry>({
    practiceArea: areas[0],
    name: "",
    client: "",
    caption: "",
    court: "",
    caseNumber: "",
    prefix: "",
    filedAt: "",
  });
  const [opening, setOpening] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  // The service's refusal of the name, shown under it until it is typed again.
  const [nameRefused, setNameRefused] = useState<string | null>(null);
  const nameLimit = lengthLimit(entry.name, matterNameMax, "case name");
  // The case once the service made it: pressing Open Case again only opens it again, never
  // creates a second one. A ref, so a second press in the same frame sees it too.
  const created = useRef<MatterSummary | null>(null);
  const change = (key: keyof HandEntry) => (value: string) => setEntry((current) => ({ ...current, [key]: value }));
  const possible = created.current !== null ? !opening : canOpenHandEntry(entry, opening) && nameLimit.error === undefined;
  const clientPrefix = entry.client.trim() === "" ? "" : evidencePrefixFrom(entry.client);
  const prefix = effectiveEvidencePrefix(entry.prefix, entry.client) || "ACME";

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!possible) return;
    void runOnce("new-case:hand-entry", async () => {
      setOpening(true);
      setFailure(null);
      try {
        created.current ??= await createMatter(firm, handEntryBody(entry));
        await onCreated(created.current);
      } catch (error) {
        const refusedName = created.current === null ? serviceFieldError(error, { name: "case name" }) : null;
        if (refusedName) {
          setNameRefused(refusedName.message);
        } else {
          const reason = errorMessage(error, openCaseFailure);
          setFailure(created.current === null ? reason : `${reason} ${caseCreatedSentence}`);
        }
        setOpening(false);
      }
    });
  };

  return (
    <form className="newcase-form" onSubmit={submit} aria-label="Case Details">
      <div className="newcase-page">
        <h1 className="newcase-heading">Case Details</h1>
        <FormGrid>
          {areas.length > 1 ? (
            <FormField label="Practice Area" wide>
              <SelectInput
                value={entry.practiceArea}
                onChange={(value) => setEntry((current) => ({ ...current, practiceArea: value as PracticeArea }))}
                options={areas.map((area) => ({ value: area, label: practiceAreaLabels[area] }))}
              />
            </FormField>
          ) : null}
          <FormField label="Case Name" wide error={nameLimit.error ?? nameRefused ?? undefined} note={nameLimit.note}>
            <TextInput
              value={entry.name}
              onChange={(value) => {
                change("name")(value);
                setNameRefused(null);
              }}
              placeholder="Harlow Freight v. Brennick Mills"
            />
          </FormField>
          <FormField label="Client" wide hint="Who the firm acts for in this case.">
            <TextInput value={entry.client} onChange={change("client")} placeholder="Harlow Freight LLC" />
          </FormField>
          <FormField label="Caption" wide>
            <TextInput value={entry.caption} onChange={change("caption")} />
          </FormField>
          <FormField label="Court">
            <TextInput value={entry.court} onChange={change("court")} />
          </FormField>
          <FormField label="Case Number">
            <TextInput value={entry.caseNumber} onChange={change("caseNumber")} mono />
          </FormField>
          <FormField
            label="Evidence Prefix"
            hint={`Every document in the case is cited with this prefix, as in ${prefix}-000123. 2 to 12 letters, digits or hyphens. Left blank, it is taken from the client's name.`}
          >
            <TextInput value={entry.prefix} onChange={(value) => change("prefix")(value.toUpperCase())} placeholder={clientPrefix || "HARLOW"} mono />
          </FormField>
          <FormField label="Filed">
            <DateInput value={entry.filedAt} onChange={change("filedAt")} />
          </FormField>
        </FormGrid>
      </div>
      <footer className="newcase-foot">
        <FootNote failure={failure} />
        <button type="button" className="btn secondary" onClick={onBack} disabled={opening}>
          Back
        </button>
        <button type="submit" className="btn" disabled={!possible}>
          {opening ? "Opening…" : "Open Case"}
        </button>
      </footer>
    </form>
  );
}
