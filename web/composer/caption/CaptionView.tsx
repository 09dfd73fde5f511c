import { NodeViewWrapper, type NodeViewProps } from "@tiptap/react";
import { Pencil } from "lucide-react";
import { useMemo, useState, type ReactNode } from "react";
import {
  captionBase,
  captionFields,
  captionValues,
  courtHeadingLines,
  partyRoleLabel,
  readCaseData,
  splitLines,
  type CaptionKey,
  type CaseData,
  type FieldValue,
} from "../cite";
import { useComposer } from "../editor/context";
import type { CourtFormatRecord } from "../formats";
import { ApplyFoot, NodeDialog, OverrideField, OverrideNote } from "./NodeDialog";
import { applyNodeAttributes } from "./apply";
import { textOverrides, withOverride, withoutOverride, type TextOverrides } from "./overrides";

/** A value, or its placeholder marked as missing. */
export function Filled({ field, placeholder, format = (value) => value }: { field: FieldValue; placeholder: string; format?: (value: string) => string }) {
  if (field.missing) return <span className="composer-missing">{placeholder}</span>;
  return <>{format(field.value.trim())}</>;
}

type CaptionValues = Record<CaptionKey | "juryDemand", FieldValue>;
type CaptionLayout = Pick<CourtFormatRecord, "caseNumberLabel" | "filerBlock" | "courtHeading" | "caption">;

function PartyLines({ names, placeholder }: { names: string[]; placeholder: string }) {
  if (names.length === 0) return <div className="composer-missing-line"><span className="composer-missing">{placeholder}</span>,</div>;
  return (
    <>
      {names.map((name, index) => (
        <div key={index}>{name},</div>
      ))}
    </>
  );
}

function Parties({ values }: { values: CaptionValues }) {
  const plaintiffs = splitLines(values.plaintiffs.value);
  const defendants = splitLines(values.defendants.value);
  return (
    <div className="composer-caption-parties">
      <PartyLines names={plaintiffs} placeholder="[PLAINTIFF]" />
      <div className="composer-caption-role">{partyRoleLabel(plaintiffs, "Plaintiff")}</div>
      <div className="composer-caption-v">v.</div>
      <PartyLines names={defendants} placeholder="[DEFENDANT]" />
      <div className="composer-caption-role">{partyRoleLabel(defendants, "Defendant").replace(/,$/, ".")}</div>
    </div>
  );
}

/** The caption as the paper prints it, from its values and the court's layout. */
export function CaptionPaper({ values, layout }: { values: CaptionValues; layout: CaptionLayout }) {
  const heading = courtHeadingLines(values.court, layout.courtHeading);
  const caseNumber = (
    <div className="composer-caption-number">
      {layout.caseNumberLabel} <Filled field={values.caseNumber} placeholder="[number]" />
    </div>
  );
  const judge = !values.judge.missing && <div className="composer-caption-judge">Judge {values.judge.value.trim()}</div>;
  const magistrate = !values.magistrate.missing && <div>Magistrate Judge {values.magistrate.value.trim()}</div>;
  let body: ReactNode;
  if (layout.caption === "stacked") {
    body = (
      <div className="composer-caption-stacked">
        {caseNumber}
        {judge}
        {magistrate}
        <div className="composer-caption-gap" aria-hidden>
          {"\u00a0"}
        </div>
        <Parties values={values} />
        <hr className="composer-caption-rule" />
      </div>
    );
  } else {
    body = (
      <div className="composer-caption-boxed">
        <Parties values={values} />
        <div className="composer-caption-brackets" aria-hidden>
          {Array.from({ length: 9 }, (_, index) => (
            <div key={index}>)</div>
          ))}
        </div>
        <div className="composer-caption-right">
          {caseNumber}
          {judge}
          {magistrate}
          {values.juryDemand.value === "yes" && <div className="composer-caption-jury">JURY TRIAL DEMANDED</div>}
        </div>
      </div>
    );
  }
  const filer = splitLines(values.filer.value);
  return (
    <>
      {layout.filerBlock && (
        <div className="composer-caption-filer">
          {filer.length > 0 ? (
            filer.map((line, index) => <div key={index}>{line}</div>)
          ) : (
            <span className="composer-missing">[Attorney name, bar number, address, telephone, email, and party]</span>
          )}
        </div>
      )}
      <div className="composer-caption-court">
        {heading.length > 0 ? heading.map((line, index) => <div key={index}>{line}</div>) : <span className="composer-missing">[COURT]</span>}
        {!values.division.missing && <div>{values.division.value.trim().toUpperCase()}</div>}
      </div>
      {body}
      <div className="composer-caption-title">
        <Filled field={values.title} placeholder="[TITLE]" format={(value) => value.toUpperCase()} />
      </div>
    </>
  );
}

/** The button at a block's top right that opens its dialog; shown on hover or selection. */
export function EditButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" className="composer-node-edit" contentEditable={false} onClick={onClick}>
      <Pencil className="i" aria-hidden /> {label}
    </button>
  );
}

export function CaptionView({ node, editor, getPos, selected }: NodeViewProps) {
  const context = useComposer();
  const [open, setOpen] = useState(false);
  const caseData = useMemo(() => readCaseData(context.caseData), [context.caseData]);
  const values = captionValues(caseData, node.attrs.overrides, context.title);
  return (
    <NodeViewWrapper className={selected ? "composer-caption sel" : "composer-caption"} data-caption="">
      {context.editable && <EditButton label="Caption" onClick={() => setOpen(true)} />}
      <CaptionPaper values={values} layout={context.format} />
      {open && context.editable && (
        <CaptionDialog
          overrides={textOverrides(node.attrs.overrides)}
          caseData={caseData}
          title={context.title}
          filerBlock={context.format.filerBlock}
          onClose={() => setOpen(false)}
          onSave={(overrides) => {
            applyNodeAttributes(editor, getPos(), { overrides });
            setOpen(false);
          }}
        />
      )}
    </NodeViewWrapper>
  );
}

export interface CaptionDialogProps {
  overrides: TextOverrides;
  caseData: CaseData;
  title: string;
  /** The court's caption carries the attorney block at its top left. */
  filerBlock: boolean;
  onClose: () => void;
  onSave: (overrides: TextOverrides) => void;
}

export function CaptionDialog({ overrides, caseData, title, filerBlock, onClose, onSave }: CaptionDialogProps) {
  const [draft, setDraft] = useState<TextOverrides>(overrides);
  const base = captionBase(caseData, title);
  const fields = captionFields.filter((field) => field.key !== "filer" || filerBlock);
  // A value typed equal to the matter's own follows the matter again.
  const change = (key: CaptionKey | "juryDemand", value: string) => setDraft((current) => withOverride(current, key, value, base[key]));
  const reset = (key: string) => setDraft((current) => withoutOverride(current, key));
  const shown = (key: CaptionKey | "juryDemand") => draft[key] ?? base[key];
  return (
    <NodeDialog
      title="Caption"
      info="Each line follows the matter; a change here applies to this document only. To change the matter itself, use Admin, then Matter."
      onClose={onClose}
    >
      <div className="composer-node-body">
        {fields.map(({ key, label, multiline }) => (
          <OverrideField
            key={key}
            id={`composer-caption-${key}`}
            label={label}
            overridden={key in draft}
            onReset={() => reset(key)}
            multiline={multiline}
            value={shown(key)}
            // Only the single-line fields say that the matter has no value.
            placeholder={!multiline && base[key].trim() === "" ? "Not recorded on the matter" : undefined}
            onChange={(value) => change(key, value)}
          />
        ))}
        <div className="composer-node-field">
          <div className="composer-node-label">
            <label htmlFor="composer-caption-jury">Jury demand in caption</label>
            <OverrideNote overridden={"juryDemand" in draft} onReset={() => reset("juryDemand")} />
          </div>
          <select id="composer-caption-jury" value={shown("juryDemand")} onChange={(event) => change("juryDemand", event.target.value)}>
            <option value="yes">Show “Jury trial demanded”</option>
            <option value="no">Do not show</option>
          </select>
        </div>
      </div>
      <ApplyFoot onCancel={onClose} onApply={() => onSave(draft)} />
    </NodeDialog>
  );
}
