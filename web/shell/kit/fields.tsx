import { Info } from "lucide-react";
import type { ReactNode } from "react";

// Field controls for sheets and preference panes. They hold no state: each
// shows the value it is given and hands every change, as the new value
// itself, to its owner.

export interface FormFieldProps {
  label: string;
  hint?: string;
  /** Span both columns of the FormGrid. */
  wide?: boolean;
  /** What is wrong with the value, in a sentence; shown under the control in place of `note`. */
  error?: string;
  /** A quiet line under the control: the value as it was read, or how much is left of a limit. */
  note?: ReactNode;
  children: ReactNode;
}

/** A caption and its control in one label element, so a click on the caption focuses the control. */
export function FormField({ label, hint, wide, error, note, children }: FormFieldProps) {
  return (
    <label className={wide ? "form-field wide" : "form-field"} data-invalid={error ? "" : undefined}>
      <span className="form-label">
        {label}
        {hint ? (
          <span className="form-hint" title={hint} role="img" aria-label={hint}>
            <Info size={13} aria-hidden />
          </span>
        ) : null}
      </span>
      {children}
      {error ? (
        <span className="form-error" role="alert">
          {error}
        </span>
      ) : note ? (
        <span className="form-note" aria-live="polite">
          {note}
        </span>
      ) : null}
    </label>
  );
}

export function FormGrid({ children }: { children?: ReactNode }) {
  return <div className="form-grid">{children}</div>;
}

export interface TextInputProps {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  type?: string;
  mono?: boolean;
}

export function TextInput({ value, onChange, placeholder, type = "text", mono }: TextInputProps) {
  return (
    <input
      className={mono ? "input mono" : "input"}
      type={type}
      value={value}
      placeholder={placeholder}
      spellCheck={false}
      autoComplete="off"
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

export interface TextAreaProps {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  rows?: number;
}

export function TextArea({ value, onChange, placeholder, rows = 4 }: TextAreaProps) {
  return (
    <textarea className="input" value={value} placeholder={placeholder} rows={rows} onChange={(event) => onChange(event.target.value)} />
  );
}

export interface SelectOption {
  value: string;
  label: string;
}

export interface SelectInputProps {
  value: string;
  onChange: (value: string) => void;
  options: readonly SelectOption[];
}

export function SelectInput({ value, onChange, options }: SelectInputProps) {
  return (
    <select className="input" value={value} onChange={(event) => onChange(event.target.value)}>
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

export interface DateInputProps {
  /** "YYYY-MM-DD", or "" when no date is set. */
  value: string;
  onChange: (value: string) => void;
}

export function DateInput({ value, onChange }: DateInputProps) {
  return <input className="input" type="date" value={value} onChange={(event) => onChange(event.target.value)} />;
}

export interface CheckboxProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label: ReactNode;
}

export function Checkbox({ checked, onChange, label }: CheckboxProps) {
  return (
    <label className="checkbox">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span>{label}</span>
    </label>
  );
}
