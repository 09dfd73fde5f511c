// The toast list every window shows: the window's toasts, oldest first, in a
// polite status region. The action button dismisses its toast first, then runs.
// Beside it, the close guard's question about typed text, while one is open.

import { X } from "lucide-react";
import { useStore } from "../store";
import { dismissToast, toastStore } from "../toasts";
import { DiscardTypedTextQuestion } from "./SheetDialog";

export function Notices() {
  const toasts = useStore(toastStore);
  return (
    <>
      <DiscardTypedTextQuestion />
      <div className="notices" role="status" aria-live="polite" data-testid="notices">
        {toasts.map((toast) => (
          <div key={toast.id} className={toast.tone === "error" ? "notice error" : "notice"}>
            <span className="t">{toast.text}</span>
            {toast.action ? (
              <button
                type="button"
                className="btn secondary"
                onClick={() => {
                  dismissToast(toast.id);
                  toast.action?.run();
                }}
              >
                {toast.action.label}
              </button>
            ) : null}
            <button type="button" className="icon-btn" aria-label="Dismiss" onClick={() => dismissToast(toast.id)}>
              <X className="i" aria-hidden />
            </button>
          </div>
        ))}
      </div>
    </>
  );
}
