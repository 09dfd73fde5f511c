// In a file of its own: a page that has gone stays gone for the module.
import { afterEach, beforeEach, expect, it } from "vitest";
import { liveClient } from "./api";
import { installFakeBridge, type FakeBridge } from "./testing";

let shell: FakeBridge;
beforeEach(() => {
  shell = installFakeBridge();
});
afterEach(() => shell.uninstall());

it("asks for no further page once the page has gone", async () => {
  shell.answer("api_request", ({ path }) => {
    const offset = Number(new URL(String(path), "http://service").searchParams.get("cursor") ?? 0);
    // The page is reloaded while its second page is on the way.
    if (offset === 200) window.dispatchEvent(new Event("pagehide"));
    return { items: Array.from({ length: 200 }, (_, index) => ({ id: `e${offset + index}` })), nextCursor: String(offset + 200), total: 5000 };
  });
  const result = await liveClient.evidence("m1", {});
  expect(shell.invocations("api_request")).toHaveLength(2);
  expect(result).toMatchObject({ nextCursor: "400", total: 5000 });
  expect(result.items).toHaveLength(400);
});
