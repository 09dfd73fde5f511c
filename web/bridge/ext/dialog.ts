// Page-side interface of the file and message dialogs. Loaded on first use, so
// it is a chunk of its own.

import { op } from "../qj";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  defaultPath?: string;
  filters?: DialogFilter[];
  title?: string;
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
  title?: string;
}

/** The chosen path, the chosen paths (multiple), or null when the user cancelled. */
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return op("dialog", "open", { ...options });
}

/** The chosen destination, or null when the user cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return op("dialog", "save", { ...options });
}

export interface MessageDialogOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
}

export function message(text: string, options: MessageDialogOptions = {}): Promise<void> {
  return op("dialog", "message", { message: text, ...options });
}
