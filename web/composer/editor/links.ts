const safeProtocols: ReadonlySet<string> = new Set(["http:", "https:", "mailto:"]);

/** Whether a link may point here: only web and mail addresses, never script, file or app links. */
export function isSafeHref(href: unknown): href is string {
  if (typeof href !== "string" || href.trim() === "") return false;
  try {
    return safeProtocols.has(new URL(href.trim()).protocol);
  } catch {
    return false;
  }
}
