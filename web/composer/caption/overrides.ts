// A node's overrides as its dialogs edit them: field key to the text used in
// this document. A key that is present overrides the matter, even when empty.

export type TextOverrides = Record<string, string>;

/** The text entries of a stored `overrides` attribute; anything else follows the matter. */
export function textOverrides(value: unknown): TextOverrides {
  const overrides: TextOverrides = {};
  if (typeof value !== "object" || value === null || Array.isArray(value)) return overrides;
  for (const [key, entry] of Object.entries(value)) if (typeof entry === "string") overrides[key] = entry;
  return overrides;
}

/** The value typed for a field: equal to the matter's own it follows the matter again. */
export function withOverride(overrides: TextOverrides, key: string, value: string, matterValue: string): TextOverrides {
  if (value === matterValue) return withoutOverride(overrides, key);
  return { ...overrides, [key]: value };
}

export function withoutOverride(overrides: TextOverrides, key: string): TextOverrides {
  const { [key]: _dropped, ...rest } = overrides;
  return rest;
}
