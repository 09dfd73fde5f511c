// The production item's dialogs: adding documents by their codes, withholding
// one with the log's reason, assigning Bates numbers and recording the set as
// produced.

import { useEffect, useMemo, useState } from "react";
import { formatNumber } from "../../shell";
import { DateInput, FormField, FormGrid, SheetDialog, TextArea, TextInput } from "../../shell/kit";
import { useVault } from "./hooks";
import { DiscoveryPill, useBusy } from "./pieces";
import {
  batesPreview,
  documentsText,
  itemName,
  matchCodes,
  pagesText,
  parseCodes,
  vaultIndex,
  type BatesNumbering,
  type CodeMatch,
  type ProductionActions,
  type ProductionDetail,
  type ProductionItemView,
  type VaultDocument,
} from "./productions";
import { localToday } from "./shared";

export function AddProductionDocumentsDialog({ matterId, set, actions, onClose }: { matterId: string; set: ProductionDetail; actions: ProductionActions; onClose: () => void }) {
  const vault = useVault(matterId);
  const [pasted, setPasted] = useState("");
  const index = useMemo(() => vaultIndex(vault.data ?? []), [vault.data]);
  const held = useMemo(() => new Set(set.items.map((item) => item.evidenceId)), [set.items]);
  const matches: CodeMatch[] = useMemo(() => (vault.data ? matchCodes(parseCodes(pasted), index, held) : []), [pasted, index, held, vault.data]);
  const found = matches.map((match) => match.found).filter((doc): doc is VaultDocument => doc !== null);
  const examples = (vault.data ?? []).slice(0, 2).map((doc) => doc.code);
  const { busy, run } = useBusy();
  return (
    <SheetDialog
      title={`Add to ${set.name}`}
      submitLabel={found.length > 1 ? `Add ${found.length}` : "Add"}
      width={560}
      busy={busy}
      canSubmit={found.length > 0}
      onCancel={onClose}
      onSubmit={() => void run(() => actions.addDocuments(set, found.map((doc) => doc.id)), onClose)}
    >
      <FormGrid>
        <FormField label="Evidence codes" hint="Separate codes with commas or spaces. Documents already in the set are skipped." wide>
          <TextArea value={pasted} onChange={setPasted} rows={3} placeholder={(examples.length === 2 ? examples : ["HFS-0001", "HFS-0002"]).join(", ")} />
        </FormField>
      </FormGrid>
      {vault.isPending ? <div className="muted">Reading the case’s evidence…</div> : null}
      {vault.isError ? <div className="muted">Couldn’t read the case’s evidence.</div> : null}
      {matches.length > 0 ? (
        <ul className="discovery-matches" aria-label="Documents to add">
          {matches.map((match) =>
            match.found ? (
              <li key={match.code}>
                <span className="mono">{match.found.code}</span> <span className="muted">{match.found.title}</span>
              </li>
            ) : (
              <li key={match.code}>
                <span className="mono">{match.code}</span> <DiscoveryPill label="Not in the vault" tone="red" />
              </li>
            ),
          )}
        </ul>
      ) : null}
    </SheetDialog>
  );
}

export function WithholdDialog({ item, onWithhold, onClose }: { item: ProductionItemView; onWithhold: (reason: string) => Promise<boolean>; onClose: () => void }) {
  const [reason, setReason] = useState("");
  const { busy, run } = useBusy();
  return (
    <SheetDialog
      title={`Withhold ${itemName(item)}`}
      submitLabel="Withhold"
      busy={busy}
      canSubmit={reason.trim() !== ""}
      onCancel={onClose}
      onSubmit={() => void run(() => onWithhold(reason.trim()), onClose)}
    >
      <FormGrid>
        <FormField label="Reason" hint="This is the description that goes on the privilege log." wide>
          <TextArea value={reason} onChange={setReason} rows={3} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

/** A whole number from the field, NaN when it is not one. */
function wholeNumber(text: string): number {
  return /^\s*\d+\s*$/.test(text) ? Number(text) : Number.NaN;
}

/** The numbering the dialog starts from, once the matter's sets have been read afresh. */
export type BatesProposal = BatesNumbering | "loading" | "failed";

interface BatesEntries {
  prefix: string;
  digits: string;
  start: string;
}

export const batesLoadingSentence = "Reading the numbers already stamped in this matter…";
export const batesFailedSentence = "Couldn’t read the numbers already stamped in this matter, so none can be proposed. Close this and try again.";

export function AssignBatesDialog({
  set,
  proposal,
  blocker,
  actions,
  onClose,
}: {
  set: ProductionDetail;
  /** Nothing is proposed until the sets it continues from have loaded. */
  proposal: BatesProposal;
  /** Why numbering would commit a privileged document, or null. */
  blocker: string | null;
  actions: ProductionActions;
  onClose: () => void;
}) {
  // Taken from the first proposal that arrives and kept: a later reading of the sets never
  // overwrites what the user typed.
  const [entries, setEntries] = useState<BatesEntries | null>(null);
  useEffect(() => {
    if (entries === null && typeof proposal !== "string") {
      setEntries({ prefix: proposal.prefix, digits: String(proposal.width), start: String(proposal.start) });
    }
  }, [entries, proposal]);
  const change = (key: keyof BatesEntries) => (value: string) => setEntries((current) => (current === null ? current : { ...current, [key]: value }));
  const numbering: BatesNumbering | null = entries === null ? null : { prefix: entries.prefix, width: wholeNumber(entries.digits), start: wholeNumber(entries.start) };
  const preview = numbering === null ? null : batesPreview(set, numbering);
  const { busy, run } = useBusy();
  return (
    <SheetDialog
      title={`Assign Bates numbers to ${set.name}?`}
      submitLabel="Assign"
      danger
      width={480}
      busy={busy}
      canSubmit={preview !== null && preview.valid && blocker === null}
      onCancel={onClose}
      onSubmit={() => {
        if (numbering !== null) void run(() => actions.stamp(set, numbering), onClose);
      }}
    >
      {entries === null || preview === null ? (
        <div className={proposal === "failed" ? "discovery-blocker" : "muted"} role={proposal === "failed" ? "alert" : "status"}>
          {proposal === "failed" ? batesFailedSentence : batesLoadingSentence}
        </div>
      ) : (
        <>
          <FormGrid>
            <FormField label="Prefix">
              <TextInput value={entries.prefix} onChange={change("prefix")} mono />
            </FormField>
            <FormField label="Digits">
              <TextInput value={entries.digits} onChange={change("digits")} type="number" />
            </FormField>
            <FormField label="Start at" hint="Numbering runs across the matter; a number already stamped is refused.">
              <TextInput value={entries.start} onChange={change("start")} type="number" />
            </FormField>
          </FormGrid>
          <div className="discovery-summary">
            <div>
              {documentsText(preview.documents)} · {pagesText(preview.pages)}
            </div>
            {preview.range !== null ? <div className="mono">{preview.range}</div> : null}
            {blocker !== null ? <div className="discovery-blocker">{blocker}</div> : null}
            <div className="muted">Can’t be undone</div>
          </div>
        </>
      )}
    </SheetDialog>
  );
}

export function RecordProducedDialog({ set, blocker, actions, onClose }: { set: ProductionDetail; blocker: string | null; actions: ProductionActions; onClose: () => void }) {
  const [date, setDate] = useState(localToday());
  const { busy, run } = useBusy();
  const produced = set.items.filter((item) => !item.withheld).length;
  return (
    <SheetDialog
      title={`Record ${set.name} as produced?`}
      submitLabel="Record produced"
      danger
      width={440}
      busy={busy}
      canSubmit={date !== "" && blocker === null}
      onCancel={onClose}
      onSubmit={() => void run(() => actions.produce(set, date), onClose)}
    >
      <FormGrid>
        <FormField label="Produced on" hint="After this the set is closed: what was produced, and what was withheld and why, is the record between the parties." wide>
          <DateInput value={date} onChange={setDate} />
        </FormField>
      </FormGrid>
      <div className="discovery-summary">
        <div>
          {documentsText(produced)} produced · {formatNumber(set.withheld)} withheld
        </div>
        {blocker !== null ? <div className="discovery-blocker">{blocker}</div> : null}
        <div className="muted">Can’t be undone</div>
      </div>
    </SheetDialog>
  );
}
