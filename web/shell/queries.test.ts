import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { liveClient } from "../bridge";
import { installFakeBridge, type FakeBridge } from "../bridge/testing";
import { read } from "../model";
import { EvidenceSummary } from "../model/evidence";
import { evidenceListQuery } from "./queries";

let shell: FakeBridge;
beforeEach(() => {
  shell = installFakeBridge();
});
afterEach(() => shell.uninstall());

const signedOut = { status: 401, code: "unauthorized", message: "Signed out." };

// Services by what they hold: `rows` rows paged by cursor "<offset>", or one fixed answer.
const services: [string, (path: string, call: number) => unknown][] = [
  ["450 rows", (path) => page(path, 450)],
  ["30,000 rows, past the cap", (path) => page(path, 30_000)],
  ["empty pages that name a cursor", () => ({ items: [], nextCursor: "same", total: 10 })],
  ["a reply without rows", () => ({ error: "nonsense" })],
  [
    "a failure on the second page",
    (path, call) => {
      if (call === 2) throw signedOut;
      return page(path, 900);
    },
  ],
];

function page(path: string, rows: number) {
  const url = new URL(path, "http://service");
  const offset = Number(url.searchParams.get("cursor") ?? 0);
  const end = Math.min(rows, offset + Number(url.searchParams.get("limit")));
  const items = Array.from({ length: end - offset }, (_, index) => ({ id: `e${offset + index}`, code: `HFS-${offset + index}`, title: index % 7 === 0 ? 7 : "Memo" }));
  return { items, nextCursor: end < rows ? String(end) : null, total: rows };
}

let current = "";

// What a read settles with and the requests it made, against the service named `current`.
async function outcome(reading: () => Promise<unknown>) {
  let call = 0;
  shell.answer("api_request", ({ path }) => services.find(([name]) => name === current)![1](String(path), ++call));
  const settled = await reading().then(
    (value) => ({ value }),
    (error: unknown) => ({ error }),
  );
  return { settled, paths: shell.invocations("api_request").map((args) => [args.method, args.path, args.body]) };
}

describe("the evidence list query", () => {
  it.each(services.map(([name]) => [name]))("asks and answers as the API client's evidence reader does, rows decoded, for %s", async (name) => {
    current = name;
    const client = await outcome(async () => {
      const result = await liveClient.evidence(name);
      return { ...result, items: result.items.map((row) => read(EvidenceSummary, row)) };
    });
    shell.uninstall();
    shell = installFakeBridge();
    const query = await outcome(() => (evidenceListQuery(name).queryFn as () => Promise<unknown>)());
    expect(query).toEqual(client);
  });
});
