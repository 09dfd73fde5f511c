import { NodeViewWrapper, type NodeViewProps } from "@tiptap/react";
import { useMemo, useState } from "react";
import { readCaseData, signatureBase, signatureFields, signatureValues, splitLines, type CaseData, type FieldValue, type SignatureKey } from "../cite";
import { useComposer } from "../editor/context";
import { EditButton, Filled } from "./CaptionView";
import { ApplyFoot, NodeDialog, OverrideField } from "./NodeDialog";
import { applyNodeAttributes } from "./apply";
import { textOverrides, withOverride, withoutOverride, type TextOverrides } from "./overrides";

type SignatureValues = Record<SignatureKey, FieldValue>;

/** A blank line of the block holds a no-break space, so it keeps its height. */
function Blank() {
  return <div aria-hidden>{"\u00a0"}</div>;
}

/** The signature block as the paper prints it: only the "s/" line in the short variant. */
export function SignaturePaper({ values, variant, dated }: { values: SignatureValues; variant: "full" | "short"; dated: boolean }) {
  const signed = (
    <div className="composer-signature-signed">
      s/ <Filled field={values.name} placeholder="[Attorney]" />
    </div>
  );
  if (variant === "short") return signed;
  const address = splitLines(values.address.value);
  return (
    <>
      {dated && (
        <>
          <div>
            Dated: <span className="composer-missing">[date]</span>
          </div>
          <Blank />
        </>
      )}
      <div>Respectfully submitted,</div>
      <Blank />
      {signed}
      <div>
        <Filled field={values.name} placeholder="[Attorney]" />
      </div>
      <div>
        <Filled field={values.barNumber} placeholder="[Bar number]" format={(number) => `Bar No. ${number}`} />
      </div>
      <div>
        <Filled field={values.firm} placeholder="[Firm]" />
      </div>
      {address.length > 0 ? (
        address.map((line, index) => <div key={index}>{line}</div>)
      ) : (
        <div>
          <span className="composer-missing">[Address]</span>
        </div>
      )}
      {!values.phone.missing && <div>Telephone: {values.phone.value.trim()}</div>}
      {!values.email.missing && <div>Email: {values.email.value.trim()}</div>}
      <Blank />
      <div>
        Attorneys for <Filled field={values.representing} placeholder="[Party]" />
      </div>
    </>
  );
}

export function SignatureView({ node, editor, getPos, selected }: NodeViewProps) {
  const context = useComposer();
  const [open, setOpen] = useState(false);
  const caseData = useMemo(() => readCaseData(context.caseData), [context.caseData]);
  const signerId = typeof node.attrs.signerId === "string" && node.attrs.signerId !== "" ? node.attrs.signerId : null;
  const variant = node.attrs.variant === "short" ? "short" : "full";
  const dated = node.attrs.dated !== false;
  const values = signatureValues(caseData, signerId, node.attrs.overrides);
  return (
    <NodeViewWrapper className={selected ? "composer-signature sel" : "composer-signature"} data-signature="">
      {context.editable && <EditButton label="Signature" onClick={() => setOpen(true)} />}
      <SignaturePaper values={values} variant={variant} dated={dated} />
      {open && context.editable && (
        <SignatureDialog
          signerId={signerId}
          overrides={textOverrides(node.attrs.overrides)}
          dated={dated}
          short={variant === "short"}
          caseData={caseData}
          onClose={() => setOpen(false)}
          onSave={(result) => {
            applyNodeAttributes(editor, getPos(), { ...result });
            setOpen(false);
          }}
        />
      )}
    </NodeViewWrapper>
  );
}

export interface SignatureResult {
  signerId: string | null;
  overrides: TextOverrides;
  dated: boolean;
}

export interface SignatureDialogProps extends SignatureResult {
  /** The short variant: only the signing attorney is offered. */
  short: boolean;
  caseData: CaseData;
  onClose: () => void;
  onSave: (result: SignatureResult) => void;
}

export function SignatureDialog({ signerId, overrides, dated, short, caseData, onClose, onSave }: SignatureDialogProps) {
  const { attorneys } = caseData;
  const firstShown = attorneys.find((attorney) => attorney.id === signerId) ?? attorneys.find((attorney) => attorney.id === caseData.defaultSignerId) ?? attorneys[0];
  const [chosen, setChosen] = useState<string | null>(firstShown?.id ?? null);
  const [draft, setDraft] = useState<TextOverrides>(overrides);
  const [withDate, setWithDate] = useState(dated);
  const base = signatureBase(caseData, chosen);
  const change = (key: SignatureKey, value: string) => setDraft((current) => withOverride(current, key, value, base[key]));
  const choose = (id: string) => {
    setChosen(id);
    // Another attorney's block starts from their own details.
    setDraft({});
  };
  const save = () =>
    onSave({
      // Keeping the attorney shown first leaves a block that follows the matter's default signer as it was.
      signerId: chosen === (firstShown?.id ?? null) && signerId === null ? null : chosen,
      overrides: draft,
      dated: withDate,
    });
  return (
    <NodeDialog
      title={short ? "Signature" : "Signature block"}
      info="Read from the signing attorney’s account and the firm. Bar and telephone numbers are kept on each account under Admin; the firm’s address under Admin, then Firm."
      onClose={onClose}
    >
      <div className="composer-node-body">
        <div className="composer-node-field">
          <div className="composer-node-label">
            <label htmlFor="composer-signature-signer">Signing attorney</label>
          </div>
          <select id="composer-signature-signer" value={chosen ?? ""} disabled={attorneys.length === 0} onChange={(event) => choose(event.target.value)}>
            {attorneys.length === 0 ? (
              <option value="">No attorneys on this matter</option>
            ) : (
              attorneys.map((attorney) => (
                <option key={attorney.id} value={attorney.id}>
                  {attorney.name}
                </option>
              ))
            )}
          </select>
        </div>
        {!short &&
          signatureFields
            .filter((field) => field.key !== "name")
            .map(({ key, label, multiline }) => (
              <OverrideField
                key={key}
                id={`composer-signature-${key}`}
                label={label}
                overridden={key in draft}
                onReset={() => setDraft((current) => withoutOverride(current, key))}
                multiline={multiline}
                value={draft[key] ?? base[key]}
                placeholder={base[key].trim() === "" ? "Not recorded" : undefined}
                onChange={(value) => change(key, value)}
              />
            ))}
        {!short && (
          <label className="composer-node-check">
            <input type="checkbox" checked={withDate} onChange={(event) => setWithDate(event.target.checked)} /> Include a “Dated” line
          </label>
        )}
      </div>
      <ApplyFoot onCancel={onClose} onApply={save} />
    </NodeDialog>
  );
}
