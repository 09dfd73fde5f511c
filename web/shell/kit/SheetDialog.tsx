import { X } from "lucide-react";
import { useEffect, useId, useRef, useState, type FormEvent, type KeyboardEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { discardQuestion, registerTypedText } from "../closeGuard";
import { useStore } from "../store";
import { pushKeyLayer } from "./keyLayers";

export interface SheetDialogProps {
  /** Shown in the title bar; also the dialog's accessible name. */
  title: string;
  children?: ReactNode;
  /** Cancel, the close button, Escape and a press on the backdrop. */
  onCancel: () => void;
  /** The submit button or Enter in a single-line field, unless busy or not submittable. */
  onSubmit: () => void;
  submitLabel?: string;
  busy?: boolean;
  /** What the submit button reads while busy, such as the step of a long save; "Saving…" by default. */
  busyLabel?: string;
  danger?: boolean;
  /** Width of the sheet in pixels. */
  width?: number;
  canSubmit?: boolean;
}

const FIRST_FIELD = "input, textarea, select";
const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), textarea:not([disabled]), select:not([disabled]), [tabindex]:not([tabindex="-1"])';

// Where typing puts text a user would miss: a field that takes text, not a
// checkbox, a radio button or a choice from a list.
function takesText(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return !["checkbox", "radio", "file", "range", "color", "button", "submit", "reset", "hidden"].includes(target.type);
}

/**
 * The modal form sheet. It neither waits for `onSubmit` nor closes itself:
 * the owner sets `busy` while saving and stops rendering the sheet once the
 * save succeeded, so a failed save leaves the user's input in place. Once the
 * user has typed in one of its fields, closing the window or signing out asks
 * first (the window's close guard); its own Cancel and Escape do not.
 */
export function SheetDialog({
  title,
  children,
  onCancel,
  onSubmit,
  submitLabel = "Save",
  busy = false,
  busyLabel = "Saving…",
  danger = false,
  width = 520,
  canSubmit = true,
}: SheetDialogProps) {
  const sheetRef = useRef<HTMLFormElement>(null);
  const titleId = useId();
  const cancelRef = useRef(onCancel);
  cancelRef.current = onCancel;
  const typed = useRef(false);

  useEffect(() => registerTypedText(() => typed.current), []);

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    sheetRef.current?.querySelector<HTMLElement>(FIRST_FIELD)?.focus();
    const removeKeys = pushKeyLayer((event) => {
      if (event.key !== "Escape") return false;
      cancelRef.current();
      return true;
    });
    return () => {
      removeKeys();
      // Give the focus back to where it was (a grid row, a button) once the sheet is gone.
      if (previous?.isConnected) previous.focus({ preventScroll: true });
    };
  }, []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!busy && canSubmit) onSubmit();
  };

  // Tab and Shift+Tab cycle inside the sheet while it is open.
  const keepFocusInside = (event: KeyboardEvent) => {
    if (event.key !== "Tab" || !sheetRef.current) return;
    const focusable = Array.from(sheetRef.current.querySelectorAll<HTMLElement>(FOCUSABLE));
    if (focusable.length === 0) return;
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    const inside = sheetRef.current.contains(document.activeElement);
    if (event.shiftKey && (document.activeElement === first || !inside)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (document.activeElement === last || !inside)) {
      event.preventDefault();
      first.focus();
    }
  };

  return createPortal(
    <div
      className="sheet-scrim"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <form
        ref={sheetRef}
        className="sheet"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        style={{ width }}
        onSubmit={submit}
        onInput={(event) => {
          if (takesText(event.target)) typed.current = true;
        }}
        onKeyDown={keepFocusInside}
        onMouseDown={(event) => event.stopPropagation()}
        noValidate
      >
        <div className="sheet-title">
          <h2 id={titleId} className="ellipsis">
            {title}
          </h2>
          <button type="button" className="icon-btn" aria-label="Close" onClick={onCancel}>
            <X className="i" aria-hidden />
          </button>
        </div>
        <div className="sheet-body">{children}</div>
        <div className="sheet-foot">
          <button type="button" className="btn secondary" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className={danger ? "btn danger" : "btn"} disabled={busy || !canSubmit}>
            {busy ? busyLabel : submitLabel}
          </button>
        </div>
      </form>
    </div>,
    document.body,
  );
}

export interface ConfirmSheetProps {
  title: string;
  children?: ReactNode;
  confirmLabel: string;
  onCancel: () => void;
  onConfirm: () => void;
  danger?: boolean;
}

/** A yes/no question; the confirming button is red unless `danger` is false. */
export function ConfirmSheet({ title, children, confirmLabel, onCancel, onConfirm, danger = true }: ConfirmSheetProps) {
  return (
    <SheetDialog title={title} onCancel={onCancel} onSubmit={onConfirm} submitLabel={confirmLabel} danger={danger} width={440}>
      {children}
    </SheetDialog>
  );
}

/**
 * Runs a sheet's action with the sheet busy meanwhile; the sheet closes only
 * when the action succeeded (it answered neither false nor null, and did not
 * throw), so a failed save keeps the user's input in front of them.
 */
export function useSheetSubmit(onClose: () => void) {
  const [busy, setBusy] = useState(false);
  const submit = async (action: () => Promise<unknown>) => {
    setBusy(true);
    let outcome: unknown = false;
    try {
      outcome = await action();
    } finally {
      setBusy(false);
    }
    if (outcome !== false && outcome !== null) onClose();
  };
  return { busy, submit };
}

export const discardQuestionTitle = "Discard what you typed?";

/** The close guard's question, while one is open: keep the typed text (Escape, Cancel) or discard it and go on. */
export function DiscardTypedTextQuestion() {
  const question = useStore(discardQuestion);
  if (question === null) return null;
  return (
    <ConfirmSheet title={discardQuestionTitle} confirmLabel="Discard" onCancel={() => question.answer(false)} onConfirm={() => question.answer(true)}>
      <p>A form in this window holds text you typed that isn’t saved. Discard it and go on?</p>
    </ConfirmSheet>
  );
}
