// The Word writer of the composer is in a chunk of its own, loaded on the
// first local export: neither it nor the DOCX packer is in what a window
// loads at start.

import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { distDir } from "./browser";

const assets = path.join(distDir, "assets");
let files: string[] = [];
const source = new Map<string, string>();

// The chunks a chunk imports statically ("from" and bare imports; import() is dynamic).
function staticImports(code: string): string[] {
  return [...code.matchAll(/\bfrom\s*["']\.\/([^"']+\.js)["']|\bimport\s*["']\.\/([^"']+\.js)["']/g)].map((match) => match[1] ?? match[2]);
}

function closure(start: string): Set<string> {
  const seen = new Set<string>();
  const visit = (name: string) => {
    if (seen.has(name) || !source.has(name)) return;
    seen.add(name);
    for (const next of staticImports(source.get(name)!)) visit(next);
  };
  visit(start);
  return seen;
}

// A token only the DOCX packer writes: the element of a section's line numbers.
const packerToken = "w:lnNumType";

beforeAll(async () => {
  files = (await readdir(assets)).filter((name) => name.endsWith(".js"));
  for (const name of files) source.set(name, await readFile(path.join(assets, name), "utf8"));
});

describe("the composer's Word writer", () => {
  it("is its own chunk, loaded by import() and reached by no static import from the entry", async () => {
    const html = await readFile(path.join(distDir, "index.html"), "utf8");
    const entry = path.basename(html.match(/src="([^"]+\.js)"/)![1]);
    const writer = files.find((name) => /^composerToDocx-[\w-]+\.js$/.test(name));
    expect(writer, "a composerToDocx-*.js chunk").toBeDefined();

    // A case window loads the entry and the areas' chunk at start.
    const areas = files.find((name) => /^areas-[\w-]+\.js$/.test(name));
    expect(areas, "an areas-*.js chunk").toBeDefined();
    const atStart = new Set([...closure(entry), ...closure(areas!)]);
    expect(atStart.has(writer!)).toBe(false);
    for (const name of atStart) expect(source.get(name), `${name} holds the DOCX packer`).not.toContain(packerToken);
    expect([...atStart].some((name) => source.get(name)!.includes(`./${writer}`))).toBe(true);
    expect([...closure(writer!)].some((name) => source.get(name)!.includes(packerToken))).toBe(true);
  });
});
