// The add and edit sheets of a witness or a person: the same name, role,
// organization and contact fields, laid out from a list, so the two areas
// differ only in which fields they ask for and what saving calls.

import { FormField, FormGrid, SelectInput, SheetDialog, TextArea, TextInput, useSheetSubmit, type SelectOption } from "../../shell/kit";
import { useFields } from "./hooks";

export interface PersonSheetField<K extends string> {
  key: K;
  label: string;
  wide?: boolean;
  hint?: string;
  /** An email address field. */
  email?: boolean;
  /** A text area of this many rows in place of a line. */
  rows?: number;
  /** A choice among these in place of typed text. */
  options?: readonly SelectOption[];
}

/** The name, role and organization every such sheet opens with. */
export const nameFields = [
  { key: "fullName", label: "Name", wide: true },
  { key: "role", label: "Role" },
  { key: "organization", label: "Organization" },
] as const satisfies readonly PersonSheetField<string>[];

export const emailField = { key: "email", label: "Email", email: true } as const satisfies PersonSheetField<string>;
export const phoneField = { key: "phone", label: "Telephone" } as const satisfies PersonSheetField<string>;
export const addressField = { key: "address", label: "Address", wide: true } as const satisfies PersonSheetField<string>;

export interface PersonSheetProps<K extends string> {
  title: string;
  submitLabel?: string;
  width?: number;
  fields: readonly PersonSheetField<K>[];
  /** Every field's starting text; "fullName" must not be blank to save. */
  initial: Record<K | "fullName", string>;
  onClose: () => void;
  /** Saves the values; the sheet closes unless this answers false or null (a refused save). */
  onSave: (values: Record<K | "fullName", string>) => Promise<unknown>;
}

export function PersonSheet<K extends string>({ title, submitLabel, width, fields, initial, onClose, onSave }: PersonSheetProps<K>) {
  const [values, set] = useFields(initial);
  const { busy, submit } = useSheetSubmit(onClose);
  return (
    <SheetDialog
      title={title}
      submitLabel={submitLabel}
      width={width}
      busy={busy}
      canSubmit={values.fullName.trim() !== ""}
      onCancel={onClose}
      onSubmit={() => void submit(() => onSave(values))}
    >
      <FormGrid>
        {fields.map((field) => (
          <FormField key={field.key} label={field.label} wide={field.wide} hint={field.hint}>
            {field.options ? (
              <SelectInput value={values[field.key]} onChange={set(field.key)} options={field.options} />
            ) : field.rows ? (
              <TextArea value={values[field.key]} onChange={set(field.key)} rows={field.rows} />
            ) : (
              <TextInput type={field.email ? "email" : "text"} value={values[field.key]} onChange={set(field.key)} />
            )}
          </FormField>
        ))}
      </FormGrid>
    </SheetDialog>
  );
}
