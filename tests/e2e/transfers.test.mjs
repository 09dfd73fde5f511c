// Transfers in the real program against the stand-in, through the bridge: an
// evidence upload started by a page, its "upload" events in every window, and
// the assistant's event stream relayed to the window that asked for it only.
import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startWalk } from "./service.mjs";

const matterId = "mat_harrow_calder";
const chunk = 4 * 1024 * 1024;

describe("transfers through the bridge", () => {
  let started;
  let folder;
  let scriptDialogs;
  let service;
  let driver;
  let caseHandle;

  before(async () => {
    started = await startWalk("transfers");
    ({ service, driver, scratch: folder, scriptDialogs } = started);
    assert.deepEqual(await driver.invoke("auth_sign_in", { server: service.url }), { ok: true, value: null });

    // Two windows, each recording the events it gets.
    assert.equal((await driver.invoke("open_case", { matterId, title: "Harrow v. Calder" })).ok, true);
    const handles = await driver.waitFor(async () => {
      const all = await driver.windowHandles();
      return all.length === 2 ? all : null;
    }, { what: "the case window" });
    caseHandle = handles.find((handle) => handle !== driver.mainHandle);
    for (const handle of [driver.mainHandle, caseHandle]) {
      await driver.switchTo(handle);
      await driver.waitFor(() => driver.execute("return document.readyState === 'complete' && !!window.__QJ__"), {
        what: "the page",
      });
      await driver.execute(`window.__events = { upload: [], stream: [], fence: [] };
        window.__calls = {};
        for (const name of Object.keys(window.__events))
          window.__QJ__.listen(name, (event) => window.__events[name].push(event.payload));
        // A stream's events come in batches, as the page-side bridge unpacks them.
        window.__QJ__.listen("stream-batch", (event) => window.__events.stream.push(...event.payload));`);
    }
  });
  after(async () => {
    await started?.stop();
  });

  // Starts a command in the current window without waiting for it.
  const start = (key, command, args) =>
    driver.execute(
      `const [key, command, args] = arguments;
       window.__calls[key] = null;
       window.__QJ__.invoke(command, args).then(
         (value) => (window.__calls[key] = { ok: true, value }),
         (error) => (window.__calls[key] = { ok: false, error }));`,
      [key, command, args],
    );
  const settled = (key) => driver.waitFor(() => driver.execute("return window.__calls[arguments[0]]", [key]), { what: key });
  const events = (name, where = (payload) => true) =>
    driver.execute("return window.__events[arguments[0]]", [name]).then((all) => all.filter(where));
  const waitForEvent = (name, where) =>
    driver.waitFor(async () => (await events(name, where)).length > 0, { what: `a "${name}" event` });
  // Every event addressed to this window before the fence arrives ahead of it.
  const fence = async (handle, label) => {
    await driver.switchTo(handle);
    const mark = `${label}-${Date.now()}`;
    await driver.executeAsync(`const done = arguments[1];
      window.__QJ__.emit("fence", arguments[0], ${JSON.stringify(label)}).then(done, done);`, [mark]);
    await waitForEvent("fence", (payload) => payload === mark);
  };
  const log = async (pathname) => (await service.log()).entries.filter((entry) => entry.pathname === pathname);

  it("uploads a picked file in chunks with progress in every window, then knows it as a duplicate", async () => {
    const bytes = randomBytes(2 * chunk + 12345);
    const file = join(folder, "Bearing inspection.pdf");
    writeFileSync(file, bytes);
    await driver.switchTo(caseHandle);
    scriptDialogs(file);
    assert.deepEqual(await driver.executeAsync(`const done = arguments[0];
      window.__QJ__.op("dialog", "open", { multiple: false }).then(done, (error) => done({ error }));`), file);

    await start("upload", "api_upload", { id: "up-1", matterId, file, fields: { custodian: "Dana Okafor", source: null } });
    const uploaded = await settled("upload");
    assert.equal(uploaded.ok, true, JSON.stringify(uploaded));
    assert.match(uploaded.value.id, /^ev_/);
    assert.equal(uploaded.value.title, "Bearing inspection");
    assert.equal(uploaded.value.duplicateOf, null);

    const size = bytes.length;
    const expected = [
      { id: "up-1", stage: "hashing", sent: 0, total: size },
      { id: "up-1", stage: "sending", sent: 0, total: size },
      { id: "up-1", stage: "sending", sent: chunk, total: size },
      { id: "up-1", stage: "sending", sent: 2 * chunk, total: size },
      { id: "up-1", stage: "finishing", sent: size, total: size },
      { id: "up-1", stage: "done", sent: size, total: size },
    ];
    for (const handle of [caseHandle, driver.mainHandle]) {
      await driver.switchTo(handle);
      await waitForEvent("upload", (payload) => payload.id === "up-1" && payload.stage === "done");
      assert.deepEqual(await events("upload", (payload) => payload.id === "up-1"), expected, `in ${handle}`);
    }

    // The service took the bytes whole (it checks them against the announced hash on completion).
    const [opening] = await log(`/api/v1/matters/${matterId}/uploads`);
    const announced = JSON.parse(opening.bodyText);
    assert.equal(announced.sha256, createHash("sha256").update(bytes).digest("hex"));
    assert.deepEqual([announced.filename, announced.size, announced.mimeType], ["Bearing inspection.pdf", size, "application/pdf"]);
    const chunks = (await service.log()).entries.filter((entry) => entry.method === "PUT");
    assert.deepEqual(chunks.map((entry) => [entry.notes?.offset, entry.status]), [[0, 200], [chunk, 200], [2 * chunk, 200]]);
    const completion = (await service.log()).entries.find((entry) => entry.pathname.endsWith("/complete"));
    assert.equal(completion.status, 201);
    assert.deepEqual(JSON.parse(completion.bodyText), { custodian: "Dana Okafor" }, "null fields are left out");

    await driver.switchTo(driver.mainHandle);
    await start("again", "api_upload", { id: "up-2", matterId, file, fields: {} });
    assert.deepEqual(await settled("again"), { ok: true, value: { code: uploaded.value.code, duplicateOf: uploaded.value.id } });
    await waitForEvent("upload", (payload) => payload.id === "up-2" && payload.stage === "done");
    assert.deepEqual(
      (await events("upload", (payload) => payload.id === "up-2")).map((payload) => payload.stage),
      ["hashing", "done"],
    );
  });

  it("refuses to upload a file that was not picked", async () => {
    const file = join(folder, "unpicked.txt");
    writeFileSync(file, "never chosen");
    await driver.switchTo(driver.mainHandle);
    await start("unpicked", "api_upload", { id: "up-3", matterId, file, fields: {} });
    const refused = await settled("unpicked");
    assert.equal(refused.ok, false);
    assert.equal(refused.error.code, "not_chosen");
  });

  it("relays each window's stream to that window only", async () => {
    const path = `/api/v1/matters/${matterId}/assistant`;
    await driver.switchTo(caseHandle);
    await start("ask", "api_stream", { id: "ask-case", path, body: { question: "What do the bearing hardness tests show?" } });
    await driver.switchTo(driver.mainHandle);
    await start("ask", "api_stream", { id: "ask-main", path, body: { question: "Who inspected the conveyor bearings?" } });

    for (const [handle, own, other] of [[caseHandle, "ask-case", "ask-main"], [driver.mainHandle, "ask-main", "ask-case"]]) {
      await driver.switchTo(handle);
      assert.deepEqual(await settled("ask"), { ok: true, value: null });
      await waitForEvent("stream", (payload) => payload.id === own && payload.event === "end");
    }
    await fence(caseHandle, await caseLabel());
    await fence(driver.mainHandle, "main");

    for (const [handle, own] of [[caseHandle, "ask-case"], [driver.mainHandle, "ask-main"]]) {
      await driver.switchTo(handle);
      const got = await events("stream");
      assert.ok(got.every((payload) => payload.id === own), `${own}: ${JSON.stringify(got.map((payload) => payload.id))}`);
      // The stand-in's script: statuses and drafts as it thinks, then the answer and the end, in order.
      const names = got.map((payload) => payload.event);
      assert.ok(names.includes("draft"), JSON.stringify(names));
      assert.deepEqual(names.slice(-2), ["answer", "end"], JSON.stringify(names));
      assert.deepEqual(got[0].data, { type: "status", stage: "searching" });
      assert.equal(typeof got.at(-2).data.segments[0].text, "string", "data that parses arrives as JSON");
      assert.equal(got.at(-1).data, null);
    }
    const asked = await log(path);
    assert.equal(asked.length, 2);
    for (const entry of asked) assert.equal(entry.headers.accept, "text/event-stream");
  });

  it("ends a refused stream with an error event to its window and a rejection", async () => {
    await driver.switchTo(caseHandle);
    await start("refused", "api_stream", {
      id: "ask-foreign",
      path: "/api/v1/matters/mat_westmarch/assistant",
      body: { question: "What do the bearing hardness tests show?" },
    });
    const refused = await settled("refused");
    assert.equal(refused.ok, false);
    assert.equal(refused.error.status, 404);
    await waitForEvent("stream", (payload) => payload.id === "ask-foreign");
    assert.deepEqual(await events("stream", (payload) => payload.id === "ask-foreign"), [
      { id: "ask-foreign", event: "error", data: { error: refused.error.message } },
    ]);
    await fence(driver.mainHandle, "main");
    assert.deepEqual(await events("stream", (payload) => payload.id === "ask-foreign"), [], "nothing reaches main");
  });

  // The case window's label, among the program's windows.
  async function caseLabel() {
    const labels = await driver.executeAsync(`const done = arguments[0];
      window.__QJ__.op("window", "get_all_windows").then(done, () => done([]));`);
    return labels.find((label) => label.startsWith("case-"));
  }
});
