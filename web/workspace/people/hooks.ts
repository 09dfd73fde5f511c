// Small hooks the three areas' lists and sheets share.

import { useState } from "react";

/** A sheet's text fields and a setter for each, by name. */
export function useFields<F extends Record<string, string>>(initial: F) {
  const [fields, setFields] = useState(initial);
  const set = (key: keyof F) => (value: string) => setFields((before) => ({ ...before, [key]: value }));
  return [fields, set] as const;
}

export { useKeptSelection } from "../../shell";
