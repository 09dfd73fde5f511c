// The two controls every pane is drawn with: a labelled row and an on/off
// switch. Both are fully controlled; the pane keeps the value.

import { Info } from "lucide-react";
import type { ReactNode } from "react";

export interface PrefRowProps {
  label: string;
  hint?: string;
  children: ReactNode;
}

/** A right-aligned label (with the hint behind an information icon) beside its control. */
export function PrefRow({ label, hint, children }: PrefRowProps) {
  return (
    <div className="prefs-row">
      <div className="lab">
        <span>{label}</span>
        {hint ? (
          <span className="prefs-hint" title={hint} role="img" aria-label={hint}>
            <Info size={13} aria-hidden />
          </span>
        ) : null}
      </div>
      <div className="ctl">{children}</div>
    </div>
  );
}

export interface SwitchButtonProps {
  on: boolean;
  onChange: (on: boolean) => void;
  disabled?: boolean;
  /** The accessible name, as a rule the row's label. */
  label?: string;
}

export function SwitchButton({ on, onChange, disabled, label }: SwitchButtonProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      className={on ? "switch on" : "switch"}
      disabled={disabled}
      onClick={() => {
        if (!disabled) onChange(!on);
      }}
    />
  );
}

/** Shown after a section's title when the user may not change what it holds. */
export const setByAdministrator = "Set by an administrator";

export interface SectionBarProps {
  title: ReactNode;
  /** False adds the "Set by an administrator" pill after the title. */
  managed?: boolean;
  /** The section's buttons, at the right. */
  children?: ReactNode;
}

export function SectionBar({ title, managed = true, children }: SectionBarProps) {
  return (
    <div className="prefs-section prefs-section-bar">
      <span className="prefs-section-title">
        <span>{title}</span>
        {managed ? null : <span className="pill slate">{setByAdministrator}</span>}
      </span>
      {children ? <span className="prefs-actions">{children}</span> : null}
    </div>
  );
}

/** The bordered box a pane's list scrolls in. */
export function GridBox({ maxHeight, children }: { maxHeight: number; children: ReactNode }) {
  return (
    <div className="prefs-grid-box" style={{ maxHeight }}>
      {children}
    </div>
  );
}

export interface RadiosProps<V extends string> {
  /** The group's accessible name and the radios' form name. */
  name: string;
  choices: readonly { value: V; label: string }[];
  value: V;
  onChange: (value: V) => void;
  disabled?: boolean;
}

export function Radios<V extends string>({ name, choices, value, onChange, disabled }: RadiosProps<V>) {
  return (
    <div className="radios" role="radiogroup" aria-label={name}>
      {choices.map((choice) => (
        <label key={choice.value} className="radio">
          <input type="radio" name={name} value={choice.value} checked={value === choice.value} disabled={disabled} onChange={() => onChange(choice.value)} />
          {choice.label}
        </label>
      ))}
    </div>
  );
}
