// The theme as this window shows it. The storage event that tells the other
// windows about a change never fires in the window that wrote it, so this
// window's own choices (its menu, its radio buttons) go through here.

import { getThemePreference } from "../../bridge";
import { createStore, setTheme, type Theme } from "../../shell";

export const shownTheme = createStore<Theme>(getThemePreference());

/** Stores and applies the theme, and moves this window's radio buttons to it. */
export function chooseTheme(theme: Theme): void {
  setTheme(theme);
  shownTheme.set(theme);
}

/** Reads the stored theme again, after another window may have changed it. */
export function rereadTheme(): void {
  shownTheme.set(getThemePreference());
}
