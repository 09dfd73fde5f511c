// Copying from the chronology menus. The web view's clipboard may refuse
// (no focus, no permission); a copy that fails is simply not made.

export function copyText(text: string): void {
  try {
    void navigator.clipboard?.writeText(text).catch(() => undefined);
  } catch {
    // See above.
  }
}
