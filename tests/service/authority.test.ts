// The authority resources beyond storing what they are sent: the search's marked excerpts, the
// opinions' kinds, what the demo case holds for the views, new ids for re-created objects, and
// the benchmark's long decision and large citation map.

import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import { assertNoBreaches, call, logMark } from "./helpers.ts";
import { demoMatterId } from "./src/demo.ts";
import { startService, type Service } from "./src/service.ts";
import { benchDecisionId, benchDecisionParagraphs, benchDecisionStarPages, benchMapEdges, benchMapNodes } from "./src/volume.ts";

let service: Service;
let token: string;
let mark: number;
before(async () => {
  service = await startService({ settings: { streamDelayMs: 0 } });
});
after(() => service.close());
beforeEach(() => {
  service.control.reset();
  token = service.control.signIn().accessToken as string;
  mark = logMark(service);
});

const m = `/api/v1/matters/${demoMatterId}/authority`;
const get = async (path: string) => (await call(service, "GET", path, { token })).body as Record<string, any>;
const send = (method: string, path: string, json: unknown = {}) => call(service, method, path, { token, json });

describe("authority search and reader", () => {
  it("sets every matched word of an excerpt between « and »", async () => {
    const result = await get(`${m}/search?q=${encodeURIComponent("Certificate conformance")}`);
    const hit = result.items.find((item: any) => item.id === "auth_hfs_01");
    assert.match(hit.excerpt, /«certificate» of «conformance»/i);
    assert.doesNotMatch(hit.excerpt.replace(/«[^»]*»/g, ""), /conformance/i);
    assertNoBreaches(service, mark);
  });

  it("sends opinions in the kind codes the client labels, one of them per curiam", async () => {
    const kinds = [];
    for (const id of ["auth_hfs_01", "auth_hfs_02"]) kinds.push(...(await get(`${m}/${id}`)).opinions.map((o: any) => [o.kind, o.perCuriam]));
    assert.deepEqual(kinds, [
      ["020lead", false],
      ["040dissent", false],
      ["010combined", true],
    ]);
  });
});

describe("authority demo data", () => {
  it("holds a folder shared with the client, which may be renamed but not re-shared from here", async () => {
    const folders = (await get(`${m}/folders`)).items;
    const shared = folders.find((f: any) => f.visibility === "CLIENT_SHARED");
    assert.ok(shared);
    assert.equal((await send("PATCH", `${m}/folders/${shared.id}`, { name: "Client: warranty" })).status, 200);
    assert.equal((await send("PATCH", `${m}/folders/${shared.id}`, { visibility: "CLIENT_SHARED" })).status, 400);
  });

  it("links a proposition as background, and gives a re-created link a new id", async () => {
    const propositions = (await get(`${m}/propositions`)).items;
    const background = propositions.flatMap((p: any) => p.links.map((l: any) => [p.id, l])).find(([, l]: any) => l.relation === "BACKGROUND");
    assert.ok(background);
    const [propositionId, link] = background;
    assert.equal((await send("DELETE", `${m}/propositions/${propositionId}/links/${link.id}`)).status, 200);
    const again = await send("POST", `${m}/propositions/${propositionId}/links`, { authorityId: link.authorityId, relation: "BACKGROUND", pinCite: null });
    assert.notEqual((again.body as { id: string }).id, link.id);
    assertNoBreaches(service, mark);
  });
});

describe("the authority benchmark's records", () => {
  it("adds a long decision with its star pages and a map of 400 decisions and 1,500 citations", async () => {
    service.control.volume({ evidence: 0, authority: true });
    const decision = await get(`${m}/${benchDecisionId}`);
    const paragraphs = decision.opinions[0].paragraphs;
    assert.equal(paragraphs.length, benchDecisionParagraphs);
    assert.equal(paragraphs.filter((p: any) => p.p).length, benchDecisionStarPages);
    const size = JSON.stringify(decision).length;
    assert.ok(size > 1_400_000 && size < 1_700_000, `decision of ${size} bytes`);

    const map = await get(`${m}/map`);
    const generated = new Set(map.nodes.filter((n: any) => n.id.startsWith("auth_gen_")).map((n: any) => n.id));
    assert.equal(generated.size, benchMapNodes);
    assert.equal(map.edges.filter((e: any) => generated.has(e.from)).length, benchMapEdges);
  });
});
