// The window's toasts: the newest three are visible; each leaves after its
// display time (8 s for an error, 5 s otherwise, unless the caller names one).

import { createStore } from "./store";

export type ToastTone = "info" | "error";

export interface ToastAction {
  label: string;
  run: () => void;
}

export interface Toast {
  /** Counted per window from 1, never reused. */
  id: number;
  text: string;
  tone: ToastTone;
  action?: ToastAction;
}

export interface ToastOptions {
  tone?: ToastTone;
  action?: ToastAction;
  /** Display time in milliseconds. */
  ms?: number;
}

export const maxToasts = 3;
export const errorToastMs = 8_000;
export const infoToastMs = 5_000;

/** The visible toasts, oldest first. */
export const toastStore = createStore<readonly Toast[]>([]);

let lastToastId = 0;

export function showToast(text: string, options: ToastOptions = {}): number {
  lastToastId += 1;
  const id = lastToastId;
  const tone = options.tone ?? "info";
  const toast: Toast = options.action ? { id, text, tone, action: options.action } : { id, text, tone };
  toastStore.set((current) => [...current.slice(-(maxToasts - 1)), toast]);
  setTimeout(() => dismissToast(id), options.ms ?? (tone === "error" ? errorToastMs : infoToastMs));
  return id;
}

/** Removes the toast; the list is set again even when it was already gone. */
export function dismissToast(id: number): void {
  toastStore.set((current) => current.filter((toast) => toast.id !== id));
}
