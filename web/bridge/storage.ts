// Settings and preferences kept in the web view's local storage. All windows
// share them; they never leave this computer. Storage that refuses access or is
// full never surfaces: reads give null (so every getter gives its default) and
// writes are dropped.

/** Every local-storage key of the web application. */
export const storageKeys = {
  backend: "tb.backend",
  server: "tb.server",
  theme: "tb.theme",
  openAtLaunch: "tb.openAtLaunch",
  notifyUploads: "tb.notify.uploads",
  notifyAi: "tb.notify.ai",
  navCounts: "tb.nav.counts",
  updatesLastCheck: "tb.updates.lastCheck",
  lastActivity: "quorva.lastActivity",
  /** Whether the service was last reached, shared by the windows: {state, at}. */
  connection: "tb.connection",
  timelineMode: "chronology.timeline.mode",
} as const;

export const themeKey = storageKeys.theme;
export const updateCheckKey = storageKeys.updatesLastCheck;
export const lastActivityKey = storageKeys.lastActivity;

/** The key under which a case window keeps its firm-drive folder. */
export function driveKey(matterId: string): string {
  return `tb.drive.${matterId}`;
}

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** The stored text, or null when absent or when storage cannot be read. */
export function readSetting(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Stores the text, or removes the key for null; a failing storage is ignored. */
export function writeSetting(key: string, value: string | null): void {
  try {
    const store = storage();
    if (!store) return;
    if (value === null) store.removeItem(key);
    else store.setItem(key, value);
  } catch {
    // Quota or access refused: the preference simply is not kept.
  }
}

/**
 * Calls the handler when another window changes the key (the storage event
 * fires only in the other windows). Clearing all storage counts as removal.
 */
export function watchSetting(key: string, handler: (value: string | null) => void): () => void {
  const onStorage = (event: StorageEvent) => {
    if (event.key === key) handler(event.newValue);
    else if (event.key === null) handler(null);
  };
  window.addEventListener("storage", onStorage);
  return () => window.removeEventListener("storage", onStorage);
}

// The web service the program signs in to when the user has entered no other.
// A build setting; a TLS-secured origin.
export const defaultServer: string = import.meta.env.VITE_QJ_DEFAULT_SERVER || "https://app.quorvajyx.com";

/** The stored server origin, else the default. */
export function serverOrigin(): string {
  return readSetting(storageKeys.server) ?? defaultServer;
}

/** Stores the trimmed origin; blank text stores the default, never an empty string. */
export function setServerOrigin(text: string): void {
  const trimmed = text.trim();
  writeSetting(storageKeys.server, trimmed === "" ? defaultServer : trimmed);
}

export type BackendMode = "live" | null;

/** "live" while a user is signed in; any other stored value counts as signed out. */
export function backendMode(): BackendMode {
  return readSetting(storageKeys.backend) === "live" ? "live" : null;
}

export function setBackendMode(mode: BackendMode): void {
  writeSetting(storageKeys.backend, mode === "live" ? "live" : null);
}

export type ThemePreference = "light" | "dark" | "system";

export function getThemePreference(): ThemePreference {
  const stored = readSetting(storageKeys.theme);
  return stored === "light" || stored === "dark" ? stored : "system";
}

export type OpenAtLaunch = "last" | "cases";

export function getOpenAtLaunch(): OpenAtLaunch {
  return readSetting(storageKeys.openAtLaunch) === "last" ? "last" : "cases";
}

/** "cases" is the default and removes the key; any other choice is stored as it is. */
export function setOpenAtLaunch(choice: string): void {
  writeSetting(storageKeys.openAtLaunch, choice === "cases" ? null : choice);
}

// Switched on is the absence of the key, so a fresh installation notifies.
export function uploadNotificationsOn(): boolean {
  return readSetting(storageKeys.notifyUploads) !== "off";
}

export function setUploadNotifications(on: boolean): void {
  writeSetting(storageKeys.notifyUploads, on ? null : "off");
}

export function aiNotificationsOn(): boolean {
  return readSetting(storageKeys.notifyAi) !== "off";
}

export function setAiNotifications(on: boolean): void {
  writeSetting(storageKeys.notifyAi, on ? null : "off");
}
