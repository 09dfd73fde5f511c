// The state kept in a file: a service killed while it holds a reply and started again on the
// same file carries on with the change made and the sign-in alive; a file that can't be taken
// stops the start with the reason and is left as it was.

import assert from "node:assert/strict";
import { spawn, type ChildProcess } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { call, sha256 } from "./helpers.ts";
import { demoMatterId } from "./src/demo.ts";
import { StateFile, StateFileError } from "./src/persist.ts";
import { startService, type Service } from "./src/service.ts";
import { World } from "./src/state.ts";
import { applyVolume } from "./src/volume.ts";

const m = `/api/v1/matters/${demoMatterId}`;

let folder: string;
before(() => {
  folder = mkdtempSync(join(tmpdir(), "qj-service-state-"));
});
after(() => rmSync(folder, { recursive: true, force: true }));

// bin/service as a process of its own, so it can be killed outright.
async function spawnService(args: string[]): Promise<{ child: ChildProcess; url: string }> {
  const child = spawn(join(import.meta.dirname, "bin/service"), args, { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  const url = await new Promise<string>((resolve, reject) => {
    child.stdout!.on("data", (piece) => {
      output += piece;
      const found = /^listening (\S+)/m.exec(output);
      if (found) resolve(found[1]);
    });
    child.stderr!.on("data", (piece) => (output += piece));
    child.on("exit", (code) => reject(new Error(`the service exited (${code}): ${output}`)));
  });
  return { child, url };
}

function exited(child: ChildProcess): Promise<{ code: number | null; stderr: string }> {
  let stderr = "";
  child.stderr!.on("data", (piece) => (stderr += piece));
  return new Promise((resolve) => child.on("exit", (code) => resolve({ code, stderr })));
}

describe("state kept in a file", () => {
  it("reads back exactly the world it wrote, maps, bytes and generated records too", () => {
    const file = join(folder, "round.json");
    const written = new World(folder, Date.now);
    applyVolume(written, { evidence: 20, timeEntries: 5 });
    new StateFile(file).save(written);
    const read = new World(folder, Date.now);
    assert.equal(new StateFile(file).load(read), true);
    assert.deepStrictEqual(read.state(), written.state());
    assert.equal(new StateFile(join(folder, "none.json")).load(read), false, "no file yet: the demo case");
  });

  it("carries a stamping made while its reply was held through a kill and a start on the same port", async () => {
    const file = join(folder, "killed.json");
    const first = await spawnService(["--state", file]);
    const port = new URL(first.url).port;
    const service = { url: first.url } as Service;
    const control = (method: string, path: string, json?: unknown) => call(service, method, `/__control${path}`, { json });
    const { accessToken: token, refreshToken } = (await control("POST", "/sign-in")).body as { accessToken: string; refreshToken: string };
    const created = (await call(service, "POST", `${m}/productions`, { token, json: { name: "Harrow's third production" } })).body as { id: string };
    const set = `${m}/productions/${created.id}`;
    await call(service, "POST", `${set}/items`, { token, json: { evidenceIds: ["ev_hfs_0030", "ev_hfs_0031"] } });

    await control("POST", "/faults", { method: "POST", path: `${set}/stamp`, hang: true, afterHandling: true });
    const held = call(service, "POST", `${set}/stamp`, { token, json: { prefix: "HFS", width: 6, start: 500 } }).then(
      () => "answered",
      () => "lost",
    );
    for (let tries = 0; ; tries++) {
      const log = (await control("GET", "/log")).body as { entries: { pathname: string; outcome?: string }[] };
      if (log.entries.some((e) => e.pathname === `${set}/stamp` && e.outcome === "hung")) break;
      assert.ok(tries < 100, "the stamping to be held");
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    const gone = exited(first.child);
    first.child.kill("SIGKILL");
    assert.equal((await gone).code, null, "killed, not stopped");
    assert.equal(await held, "lost");
    assert.equal(statSync(file).mode & 0o777, 0o600);
    assert.deepEqual(readdirSync(folder).filter((name) => name.includes("killed") && name.endsWith(".tmp")), [], "no temporary file left");

    const second = await spawnService(["--state", file, "--port", port]);
    try {
      assert.equal(second.url, first.url);
      const stamped = (await call(service, "GET", set, { token })).body as { batesBegin: string; batesEnd: string; items: { code: string; batesBegin: string }[] };
      assert.deepEqual(
        [stamped.batesBegin, stamped.items.map((i) => [i.code, i.batesBegin])],
        ["HFS000500", [["HFS-0030", "HFS000500"], ["HFS-0031", "HFS000501"]]],
      );
      const again = await call(service, "POST", `${set}/stamp`, { token, json: { prefix: "HFS", width: 6, start: 600 } });
      assert.equal(again.status, 409, "nothing is left to stamp");
      // The device session goes on: its refresh token is still good for one refresh.
      const refreshed = await call(service, "POST", "/api/v1/auth/refresh", { json: { clientId: "quorva-jyx-desktop", refreshToken } });
      assert.equal(refreshed.status, 200);
    } finally {
      const stopped = exited(second.child);
      second.child.kill();
      assert.equal((await stopped).code, 0);
    }
  });

  it("keeps an upload's bytes for the next start, which completes it", async () => {
    const file = join(folder, "upload.json");
    const bytes = randomBytes(300_000);
    let service: Service = await startService({ stateFile: file });
    let token = service.control.signIn().accessToken as string;
    const uploads = `${m}/uploads`;
    const opened = await call(service, "POST", uploads, { token, json: { filename: "Scan 0412.pdf", mimeType: "application/pdf", sha256: sha256(bytes), size: bytes.length } });
    const { uploadId } = opened.body as { uploadId: string };
    const put = (offset: number, piece: Buffer) =>
      call(service, "PUT", `${uploads}/${uploadId}?offset=${offset}`, { token, body: piece, headers: { "content-type": "application/octet-stream" } });
    assert.equal((await put(0, bytes.subarray(0, 100_000))).status, 200);
    await service.close();

    service = await startService({ stateFile: file });
    try {
      const standing = (await call(service, "GET", `${uploads}/${uploadId}`, { token })).body as { received: number };
      assert.equal(standing.received, 100_000);
      assert.equal((await put(100_000, bytes.subarray(100_000))).status, 200);
      const done = await call(service, "POST", `${uploads}/${uploadId}/complete`, { token, json: {} });
      assert.equal(done.status, 201);
      const { id } = done.body as { id: string };
      const download = await call(service, "GET", `${m}/evidence/${id}/download`, { token });
      assert.equal(sha256(download.bytes), sha256(bytes));
      // A reset goes back to the demo case and stays there through the next start.
      service.control.reset();
      token = service.control.signIn().accessToken as string;
      await service.close();
      service = await startService({ stateFile: file });
      assert.equal((await call(service, "GET", `${m}/evidence/${id}`, { token })).status, 404);
    } finally {
      await service.close();
    }
  });

  it("writes what a read changed soon after its reply, and a read that changed nothing not at all", async () => {
    const file = join(folder, "read.json");
    const service = await startService({ stateFile: file });
    try {
      const token = service.control.signIn().accessToken as string;
      const run = await call(service, "POST", `${m}/agents/run`, { token, json: { agent: "contradiction", task: "Look for contradictions about the outage." } });
      const { id } = run.body as { id: string };
      const jobIn = (text: string) => JSON.parse(text).state.cases.$map.find(([matter]: [string]) => matter === demoMatterId)[1].jobs.find((job: { id: string }) => job.id === id);
      const before = readFileSync(file, "utf8");
      assert.equal(jobIn(before).status, "QUEUED");
      // Each read of a job moves it on a step: that is written without waiting for a change.
      assert.equal(((await call(service, "GET", `${m}/agents/jobs/${id}`, { token })).body as { status: string }).status, "RUNNING");
      await new Promise((resolve) => setTimeout(resolve, 300));
      const stepped = readFileSync(file, "utf8");
      assert.equal(jobIn(stepped).status, "RUNNING");
      await call(service, "GET", `${m}/gaps`, { token });
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(readFileSync(file, "utf8"), stepped, "a plain read leaves the file as it was");
    } finally {
      await service.close();
    }
  });

  it("refuses a file it can't take, names the reason and leaves the file as it was", async () => {
    const good = join(folder, "good.json");
    await (await startService({ stateFile: good })).close();
    const whole = readFileSync(good, "utf8");
    const withoutSessions = JSON.parse(whole);
    delete withoutSessions.state.sessions;
    const cases: [string, string, RegExp][] = [
      ["torn", whole.slice(0, Math.floor(whole.length / 2)), /is torn or isn't JSON/],
      ["empty", "", /is torn or isn't JSON/],
      ["another file", JSON.stringify({ hello: "world" }), /isn't a state file of this service/],
      ["a part missing", JSON.stringify(withoutSessions), /has no valid "sessions"/],
    ];
    for (const [name, text, reason] of cases) {
      const file = join(folder, `${name}.json`);
      writeFileSync(file, text);
      await assert.rejects(startService({ stateFile: file }), (error: Error) => {
        assert.ok(error instanceof StateFileError, name);
        assert.match(error.message, reason, name);
        assert.ok(error.message.includes(file), name);
        return true;
      });
      assert.equal(readFileSync(file, "utf8"), text, `${name}: left as it was`);
    }

    // From the command line: a message and a failed exit, no service.
    const torn = join(folder, "torn.json");
    const child = spawn(join(import.meta.dirname, "bin/service"), ["--state", torn], { stdio: ["ignore", "pipe", "pipe"] });
    const { code, stderr } = await exited(child);
    assert.equal(code, 2);
    assert.match(stderr, /^service: The state file .*torn\.json is torn or isn't JSON\. Move it away to start from the demo case\.\n$/);
  });
});
