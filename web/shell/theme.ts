// The colour theme: the root element's `data-theme` ("light", "dark", or none
// to follow the system), kept under "tb.theme" and followed by every window.

import { getThemePreference, op, themeKey, watchSetting, writeSetting, type ThemePreference } from "../bridge";

export type Theme = ThemePreference;

function themeOf(value: string | null): Theme {
  return value === "light" || value === "dark" ? value : "system";
}

export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  if (theme === "system") root.removeAttribute("data-theme");
  else root.setAttribute("data-theme", theme);
}

/**
 * Tells the shell, so that the native menu bar and dialogs take the same
 * colours; a shell that can't is no reason to fail the page.
 */
function tellShellTheme(theme: Theme): void {
  op("window", "set_theme", { theme: theme === "system" ? null : theme }).catch(() => {});
}

/**
 * Applies the stored theme and follows changes made in other windows, so a
 * change repaints every open window at once. Returns the function that stops
 * following.
 */
export function initTheme(): () => void {
  const theme = getThemePreference();
  applyTheme(theme);
  tellShellTheme(theme);
  return watchSetting(themeKey, (value) => applyTheme(themeOf(value)));
}

/** Stores the choice ("system" removes the key) and applies it to this window and the native menus. */
export function setTheme(theme: Theme): void {
  writeSetting(themeKey, theme === "system" ? null : theme);
  applyTheme(theme);
  tellShellTheme(theme);
}
