import { Info, Link2, X } from "lucide-react";
import { useEffect, useId, useRef, type KeyboardEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useCloseOnEscape } from "../../shell/kit/useCloseOnEscape";

export interface NodeDialogProps {
  /** The header's title, also the dialog's accessible name. */
  title: string;
  /** What the dialog changes, behind the info icon. */
  info: string;
  /** The close button, Escape anywhere in the window and a press on the scrim. */
  onClose: () => void;
  children?: ReactNode;
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), textarea:not([disabled]), select:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * The modal frame of the caption, signature and footnote dialogs. It is drawn
 * over the whole window, outside the paper, so neither the editor nor the
 * paper's zoom reaches it; the owner keeps the edits and closes it.
 */
export function NodeDialog({ title, info, onClose, children }: NodeDialogProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useCloseOnEscape(onClose);

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const panel = panelRef.current;
    (panel?.querySelector<HTMLElement>("input, textarea, select") ?? panel?.querySelector<HTMLElement>(FOCUSABLE))?.focus();
    return () => {
      if (previous?.isConnected) previous.focus({ preventScroll: true });
    };
  }, []);

  // Tab and Shift+Tab cycle inside the dialog while it is open.
  const keepFocusInside = (event: KeyboardEvent) => {
    if (event.key !== "Tab" || !panelRef.current) return;
    const focusable = Array.from(panelRef.current.querySelectorAll<HTMLElement>(FOCUSABLE));
    if (focusable.length === 0) return;
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };

  return createPortal(
    <div
      className="composer-node-overlay"
      contentEditable={false}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={panelRef}
        className="composer-node-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onKeyDown={keepFocusInside}
        onMouseDown={(event) => event.stopPropagation()}
      >
        <div className="composer-node-head">
          <h2 id={titleId} className="ellipsis">
            {title}
          </h2>
          <span className="composer-node-info" role="img" aria-label={info} title={info}>
            <Info className="i" aria-hidden />
          </span>
          <button type="button" className="icon-btn" aria-label="Close" onClick={onClose}>
            <X className="i" aria-hidden />
          </button>
        </div>
        {children}
      </div>
    </div>,
    document.body,
  );
}

export interface OverrideNoteProps {
  overridden: boolean;
  /** Drops the override, so the field follows the matter again. */
  onReset: () => void;
}

/** Beside a field's label: whether it follows the matter or was changed for this document. */
export function OverrideNote({ overridden, onReset }: OverrideNoteProps) {
  if (overridden) {
    return (
      <span className="composer-override-note changed">
        Changed for this document ·{" "}
        <button type="button" className="composer-link-btn" onClick={onReset}>
          use the matter’s value
        </button>
      </span>
    );
  }
  return (
    <span className="composer-override-note">
      <Link2 className="i" aria-hidden /> From the matter
    </span>
  );
}

export interface OverrideFieldProps extends OverrideNoteProps {
  id: string;
  label: string;
  /** A three-row text area, one name or line per row. */
  multiline: boolean;
  value: string;
  placeholder?: string;
  onChange: (value: string) => void;
}

/** A caption or signature line in its dialog: the label with its override note, and the field. */
export function OverrideField({ id, label, overridden, onReset, multiline, value, placeholder, onChange }: OverrideFieldProps) {
  return (
    <div className="composer-node-field">
      <div className="composer-node-label">
        <label htmlFor={id}>{label}</label>
        <OverrideNote overridden={overridden} onReset={onReset} />
      </div>
      {multiline ? (
        <textarea id={id} rows={3} value={value} placeholder={placeholder} onChange={(event) => onChange(event.target.value)} />
      ) : (
        <input id={id} value={value} placeholder={placeholder} onChange={(event) => onChange(event.target.value)} />
      )}
    </div>
  );
}

/** "Cancel" and "Apply to this document" at the foot of a caption or signature dialog. */
export function ApplyFoot({ onCancel, onApply }: { onCancel: () => void; onApply: () => void }) {
  return (
    <div className="composer-node-foot">
      <button type="button" className="btn secondary" onClick={onCancel}>
        Cancel
      </button>
      <button type="button" className="btn" onClick={onApply}>
        Apply to this document
      </button>
    </div>
  );
}
