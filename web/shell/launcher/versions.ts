// Whether the web service demands a newer program than this one.

import { apiMeta, appVersion } from "../../bridge";

/**
 * True when `own` is lower than `minimum`. Both are split at "." and each part
 * read as a number; only the first three parts count, a missing one as 0; the
 * first pair that differs decides. A part that is not a number never compares
 * lower, so a minimum such as "0.1.34-beta" demands nothing of 0.1.33.
 */
export function versionLower(own: string, minimum: string): boolean {
  const ownParts = own.split(".");
  const minimumParts = minimum.split(".");
  for (let index = 0; index < 3; index++) {
    const mine = Number(ownParts[index] ?? 0);
    const required = Number(minimumParts[index] ?? 0);
    if (mine !== required) return mine < required;
  }
  return false;
}

/** Resolves false on any failure: an unreachable service must not lock the user out. */
export async function updateRequired(): Promise<boolean> {
  try {
    const [meta, own] = await Promise.all([apiMeta<{ minDesktopVersion?: unknown } | null>(), appVersion()]);
    const minimum = meta?.minDesktopVersion;
    if (typeof minimum !== "string" || minimum.trim() === "" || typeof own !== "string") return false;
    return versionLower(own, minimum);
  } catch {
    return false;
  }
}
