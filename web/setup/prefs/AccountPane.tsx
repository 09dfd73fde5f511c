// The Account pane: who the user is, the signature block the composer puts
// under the user's signature on a filing, and its preview.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, type FormEvent } from "react";
import { openWebPage } from "../../bridge";
import { performUndoable, runOnce, TextInput, useWriteRunning } from "../../shell/kit";
import { fieldValue, signatureChange, signatureLines, type SignatureFields } from "./accountModel";
import { accountKey, accountQuery, firmWrites, type AccountReading } from "./calls";
import { PrefRow } from "./controls";
import { PaneFailure } from "./PaneState";

const firmHint = "Set by whoever manages the firm.";

/** Save and its Enter key send one change of the account at a time. */
const accountWriteKey = "account";

export function SignaturePreview({ account, barNumber, phone }: { account: AccountReading; barNumber: string | null; phone: string | null }) {
  return (
    <div className="prefs-case prefs-signature" data-testid="signature-preview">
      {signatureLines(account, barNumber, phone).map((line, index) => (
        <div key={index}>{line}</div>
      ))}
    </div>
  );
}

function fieldsOf(account: AccountReading | undefined): SignatureFields {
  return { barNumber: account?.barNumber ?? "", phone: account?.phone ?? "" };
}

export function AccountPane() {
  const client = useQueryClient();
  const account = useQuery(accountQuery);
  const [fields, setFields] = useState<SignatureFields>(() => fieldsOf(account.data));
  const saving = useWriteRunning(accountWriteKey);

  // Filled when the account's values change, not on every read: a refetch
  // bringing the same values must not wipe what is being typed.
  const storedBar = account.data?.barNumber;
  const storedPhone = account.data?.phone;
  useEffect(() => {
    setFields({ barNumber: storedBar ?? "", phone: storedPhone ?? "" });
  }, [storedBar, storedPhone]);

  if (account.isPending) return null;
  if (account.isError) return <PaneFailure title="Couldn’t load your account" />;

  const current = account.data;
  const pending = signatureChange(current, fields);
  const save = (event?: FormEvent) => {
    event?.preventDefault();
    if (!pending) return;
    const { change, inverse } = pending;
    void runOnce(accountWriteKey, () =>
      performUndoable({
        label: "Saved signature details",
        // What the service kept is shown at once, so Save is not offered again for the same change.
        run: async () => void client.setQueryData(accountKey, await firmWrites.saveAccount(change)),
        undo: async () => void client.setQueryData(accountKey, await firmWrites.saveAccount(inverse)),
        refresh: () => void client.invalidateQueries({ queryKey: accountKey }),
      }),
    );
  };

  const firm = current.firm;
  return (
    <form className="prefs-form" data-testid="account-pane" onSubmit={save}>
      <div className="prefs-section">You</div>
      <PrefRow label="Name">{current.name}</PrefRow>
      <PrefRow label="Email">{current.email}</PrefRow>

      <div className="prefs-section">Signature block</div>
      <PrefRow label="Bar number">
        <div className="prefs-narrow" role="group" aria-label="Bar number">
          <TextInput value={fields.barNumber} placeholder="e.g. 54210" onChange={(barNumber) => setFields((now) => ({ ...now, barNumber }))} />
        </div>
      </PrefRow>
      <PrefRow label="Telephone">
        <div className="prefs-narrow" role="group" aria-label="Telephone">
          <TextInput value={fields.phone} onChange={(phone) => setFields((now) => ({ ...now, phone }))} />
        </div>
      </PrefRow>
      {firm ? (
        <>
          <PrefRow label="Firm">{firm.name}</PrefRow>
          <PrefRow label="Firm address" hint={firmHint}>
            <span className="prefs-lines">{firm.address ?? "—"}</span>
          </PrefRow>
          <PrefRow label="Firm telephone" hint={firmHint}>
            {firm.phone ?? "—"}
          </PrefRow>
        </>
      ) : null}
      <PrefRow label="Preview" hint="What Composer puts under your signature on a filing.">
        <SignaturePreview account={current} barNumber={fieldValue(fields.barNumber)} phone={fieldValue(fields.phone)} />
      </PrefRow>

      <div className="prefs-foot">
        <button type="button" className="btn secondary" onClick={() => void openWebPage("/admin").catch(() => {})}>
          Open on the Web
        </button>
        <button type="submit" className="btn" disabled={!pending || saving}>
          Save
        </button>
      </div>
    </form>
  );
}
