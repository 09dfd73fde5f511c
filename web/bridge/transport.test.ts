// The page-side script's half of large answers: the shell parks an answer too
// large for its reply and names where to fetch it, with the command's own
// error for an answer that cannot be read whole.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

const bridgeSource = readFileSync(join(__dirname, "../../src/platform/gtk/bridge.js"), "utf8");
const key = "transport-test-key";
const address = "app://localhost/.answers/0123abcd";
const lost = { status: 0, code: "file", message: "The file's content was cut off on its way to the page." };

type Body = { chunks: Uint8Array[]; failAfter?: number; status?: number };

// The program's page-side object over a shell whose every reply parks its answer at `address`.
function bridgeOver(parkedOk: boolean, body: Body) {
  const fetched: string[] = [];
  const scope: Record<string, unknown> = {
    webkit: {
      messageHandlers: {
        qj: { postMessage: async () => JSON.stringify({ ok: parkedOk, parked: address, lost }) },
      },
    },
    fetch: async (url: string) => {
      fetched.push(url);
      let sent = 0;
      const stream = new ReadableStream<Uint8Array>({
        pull(controller) {
          if (body.failAfter !== undefined && sent === body.failAfter) controller.error(new TypeError("connection lost"));
          else if (sent === body.chunks.length) controller.close();
          else controller.enqueue(body.chunks[sent++]);
        },
      });
      return new Response(stream, { status: body.status ?? 200 });
    },
  };
  new Function("window", bridgeSource.replace("__QJ_RUN_KEY__", key))(scope);
  return { qj: scope.__QJ__ as { invoke(command: string, args?: unknown): Promise<unknown> }, fetched };
}

// The bytes of `text` as JSON, in pieces of `size` bytes, cut wherever they fall.
function chunked(value: unknown, size: number): Uint8Array[] {
  const bytes = new TextEncoder().encode(JSON.stringify(value));
  const chunks: Uint8Array[] = [];
  for (let offset = 0; offset < bytes.length; offset += size) chunks.push(bytes.subarray(offset, offset + size));
  return chunks;
}

describe("a parked answer", () => {
  // Two-, three- and four-byte characters, so pieces of 7 bytes split characters everywhere.
  const text = "é€𝄞 draft ".repeat(30_000);

  it("resolves with the whole text, however its bytes were cut", async () => {
    const chunks = chunked(text, 7);
    expect(chunks.length).toBeGreaterThan(10_000);
    const { qj, fetched } = bridgeOver(true, { chunks });
    await expect(qj.invoke("drive_read", { root: "/c", relativePath: "a.json" })).resolves.toBe(text);
    expect(fetched).toEqual([address]);
  });

  it("rejects with the parked error value when the command failed", async () => {
    const failure = { status: 502, code: "http", message: "The server answered 502.", detail: "x".repeat(1000) };
    const { qj } = bridgeOver(false, { chunks: chunked(failure, 64) });
    await expect(qj.invoke("api_request", {})).rejects.toEqual(failure);
  });

  it.each<[string, Body]>([
    ["cut off half-way", { chunks: chunked(text, 4096), failAfter: 50 }],
    ["gone (read already, or asked by another page)", { chunks: [], status: 404 }],
    ["incomplete JSON", { chunks: chunked(text, 4096).slice(0, 50) }],
  ])("rejects with the command's own error when %s", async (_case, body) => {
    const { qj } = bridgeOver(true, body);
    await expect(qj.invoke("drive_read", {})).rejects.toEqual(lost);
  });
});
