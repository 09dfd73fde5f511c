import { readFileSync } from "node:fs";
import { join } from "node:path";
import { expect, it } from "vitest";

// The dark palette is written twice (for data-theme="dark" and for a dark
// system without a choice); these checks keep the two copies from drifting.
const css = readFileSync(join(__dirname, "tokens.css"), "utf8");

function declarations(selector: string): Map<string, string> {
  const start = css.indexOf(`${selector} {`);
  expect(start, `no block for ${selector}`).toBeGreaterThanOrEqual(0);
  const body = css.slice(css.indexOf("{", start) + 1, css.indexOf("}", start));
  const found = new Map<string, string>();
  for (const match of body.matchAll(/(--[\w-]+|color-scheme)\s*:\s*([^;]+);/g)) found.set(match[1], match[2].trim());
  return found;
}

it("declares the same dark palette for a chosen dark theme and for a dark system", () => {
  const chosen = declarations(':root[data-theme="dark"]');
  const system = declarations(':root:not([data-theme="light"])');
  expect(Object.fromEntries(system)).toEqual(Object.fromEntries(chosen));
  expect(chosen.get("color-scheme")).toBe("dark");
});

it("gives every light colour a dark value", () => {
  const light = declarations(":root");
  const dark = declarations(':root[data-theme="dark"]');
  const colours = [...light.entries()].filter(([, value]) => value.startsWith("#")).map(([name]) => name);
  expect(colours).toHaveLength(23);
  expect(colours.filter((name) => !dark.has(name))).toEqual([]);
  expect(light.get("color-scheme")).toBe("light");
});
