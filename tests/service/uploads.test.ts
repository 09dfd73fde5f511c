import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { after, before, beforeEach, describe, it } from "node:test";
import { call, errorOf, sha256 } from "./helpers.ts";
import { closedMatterId, demoCase, demoMatterId } from "./src/demo.ts";
import { renderContent } from "./src/files.ts";
import { startService, type Service } from "./src/service.ts";

const chunkSize = 4 * 1024 * 1024;
const uploads = `/api/v1/matters/${demoMatterId}/uploads`;

let service: Service;
let token: string;
before(async () => {
  service = await startService();
});
after(() => service.close());
beforeEach(() => {
  service.control.reset();
  token = service.control.signIn().accessToken as string;
});

function openUpload(file: Buffer, filename = "Scan 0412.pdf", extra: Record<string, unknown> = {}) {
  return call(service, "POST", uploads, {
    token,
    json: { filename, mimeType: "application/pdf", sha256: sha256(file), size: file.length, ...extra },
  });
}

function putChunk(uploadId: string, offset: number, bytes: Buffer) {
  return call(service, "PUT", `${uploads}/${uploadId}?offset=${offset}`, {
    token,
    body: bytes,
    headers: { "content-type": "application/octet-stream" },
  });
}

type Status = { uploadId: string; received: number; size: number };

describe("resumable upload", () => {
  it("stores the chunks sent at confirmed offsets and completes into a new evidence item with the same bytes", async () => {
    const file = randomBytes(2 * chunkSize + 1024 * 1024);
    const opened = await openUpload(file);
    assert.equal(opened.status, 201);
    const { uploadId, received, size } = opened.body as Status;
    assert.deepEqual([received, size], [0, file.length]);

    let offset = 0;
    while (offset < file.length) {
      const sent = await putChunk(uploadId, offset, file.subarray(offset, offset + chunkSize));
      assert.equal(sent.status, 200);
      offset = (sent.body as Status).received;
    }
    const done = await call(service, "POST", `${uploads}/${uploadId}/complete`, { token, json: { custodian: "Priya Raman" } });
    assert.equal(done.status, 201);
    const result = done.body as { id: string; code: string; title: string; duplicateOf: unknown };
    assert.deepEqual([result.code, result.title, result.duplicateOf], ["HFS-0039", "Scan 0412", null]);

    // Completed once: the status names the stored item, and a second completion is refused
    // rather than answered again, as a service need not promise more.
    const standing = await call(service, "GET", `${uploads}/${uploadId}`, { token });
    assert.deepEqual((standing.body as { result: unknown }).result, result);
    const again = await call(service, "POST", `${uploads}/${uploadId}/complete`, { token, json: { custodian: "Priya Raman" } });
    assert.deepEqual([again.status, errorOf(again).code], [409, "conflict"]);

    const offsets = service.control.log().filter((e) => e.method === "PUT").map((e) => e.notes?.offset);
    assert.deepEqual(offsets, [0, chunkSize, 2 * chunkSize]);
    const download = await call(service, "GET", `/api/v1/matters/${demoMatterId}/evidence/${result.id}/download`, { token });
    assert.equal(download.headers.get("content-type"), "application/pdf");
    assert.equal(sha256(download.bytes), sha256(file));
    const detail = (await call(service, "GET", `/api/v1/matters/${demoMatterId}/evidence/${result.id}`, { token })).body as Record<string, unknown>;
    assert.deepEqual([detail.custodian, detail.sha256, detail.byteSize], ["Priya Raman", sha256(file), file.length]);
  });

  it("refuses a chunk at the wrong offset with 409 and where the upload stands", async () => {
    const file = randomBytes(3000);
    const { uploadId } = (await openUpload(file)).body as Status;
    assert.equal((await putChunk(uploadId, 0, file.subarray(0, 1000))).status, 200);
    for (const offset of [0, 1500]) {
      const refused = await putChunk(uploadId, offset, file.subarray(offset, offset + 500));
      assert.equal(refused.status, 409, `offset ${offset}`);
      assert.equal(errorOf(refused).code, "conflict");
      assert.equal((refused.body as { current: Status }).current.received, 1000);
    }
    const beyond = await putChunk(uploadId, 1000, randomBytes(2001));
    assert.equal(beyond.status, 400, "a chunk past the announced size");
  });

  it("answers an unfinished upload of the same file when it is opened again, so the client resumes", async () => {
    const file = randomBytes(5000);
    const first = (await openUpload(file)).body as Status;
    await putChunk(first.uploadId, 0, file.subarray(0, 2000));
    const again = await openUpload(file, "Scan 0412 (1).pdf");
    assert.equal(again.status, 200);
    assert.deepEqual(again.body, { uploadId: first.uploadId, received: 2000, size: 5000, result: null });
    const status = await call(service, "GET", `${uploads}/${first.uploadId}`, { token });
    assert.deepEqual(status.body, again.body);
  });

  it("refuses to complete before every byte arrived, and drops bytes that don't match the fingerprint", async () => {
    const file = randomBytes(4000);
    const { uploadId } = (await openUpload(file)).body as Status;
    await putChunk(uploadId, 0, file.subarray(0, 1000));
    const early = await call(service, "POST", `${uploads}/${uploadId}/complete`, { token, json: {} });
    assert.deepEqual([early.status, (early.body as { current: Status }).current.received], [409, 1000]);

    const tampered = Buffer.from(file.subarray(1000));
    tampered[10] ^= 0xff;
    await putChunk(uploadId, 1000, tampered);
    const mismatch = await call(service, "POST", `${uploads}/${uploadId}/complete`, { token, json: {} });
    assert.deepEqual([mismatch.status, errorOf(mismatch).code], [422, "fingerprint_mismatch"]);
    assert.equal((await call(service, "GET", `${uploads}/${uploadId}`, { token })).status, 404);
  });

  it("refuses content already in evidence as a duplicate, naming the item only when the user may see it", async () => {
    const demo = await call(service, "GET", `/api/v1/matters/${demoMatterId}/evidence/ev_hfs_0009/download`, { token });
    const visible = await openUpload(demo.bytes, "copy.eml");
    assert.deepEqual([visible.status, errorOf(visible).code], [409, "duplicate"]);
    assert.deepEqual((visible.body as { duplicateOf: unknown }).duplicateOf, { id: "ev_hfs_0009", code: "HFS-0009" });

    const hidden = demoCase().evidence.find((e) => e.screened)!;
    const hiddenBytes = renderContent(hidden.content, hidden.lines, hidden.id, hidden.dateCreated);
    const refused = await call(service, "POST", uploads, {
      token,
      json: { filename: "memo.pdf", sha256: sha256(hiddenBytes), size: hiddenBytes.length },
    });
    assert.deepEqual([refused.status, errorOf(refused).code], [409, "duplicate"]);
    assert.equal((refused.body as { duplicateOf: unknown }).duplicateOf, null);
  });

  it("takes the file of a firm-drive record into that record, which keeps its code and is then kept by the service", async () => {
    const file = randomBytes(5000);
    const registered = await call(service, "POST", `/api/v1/matters/${demoMatterId}/evidence/register`, {
      token,
      json: { filename: "Scan 0412.pdf", size: file.length, sha256: sha256(file), relativePath: "Evidence/Scan 0412.pdf", custodian: "Priya Raman" },
    });
    const record = registered.body as { id: string; code: string; version: string };
    const evidenceCount = async () => ((await call(service, "GET", `/api/v1/matters/${demoMatterId}/evidence?limit=1`, { token })).body as { total: number }).total;
    const before = await evidenceCount();

    const opened = await openUpload(file);
    assert.equal(opened.status, 201, JSON.stringify(opened.body));
    const { uploadId } = opened.body as Status;
    await putChunk(uploadId, 0, file);
    const done = await call(service, "POST", `${uploads}/${uploadId}/complete`, { token, json: {} });
    assert.deepEqual(done.body, { id: record.id, code: record.code, title: "Scan 0412", duplicateOf: null, reReadAs: null });
    assert.equal(await evidenceCount(), before, "no second record");

    const detail = (await call(service, "GET", `/api/v1/matters/${demoMatterId}/evidence/${record.id}`, { token })).body as Record<string, unknown>;
    assert.deepEqual([detail.location, detail.path, detail.custodian], ["TAMBERON", null, "Priya Raman"]);
    assert.notEqual(detail.version, record.version);
    const download = await call(service, "GET", `/api/v1/matters/${demoMatterId}/evidence/${record.id}/download`, { token });
    assert.equal(sha256(download.bytes), sha256(file));
    const again = await openUpload(file);
    assert.deepEqual([again.status, (again.body as { duplicateOf: unknown }).duplicateOf], [409, { id: record.id, code: record.code }]);
  });

  it("keeps a chunk whose reply was lost, so the status request tells the client to go on from after it", async () => {
    const file = randomBytes(6000);
    const { uploadId } = (await openUpload(file)).body as Status;
    service.control.addFault({ method: "PUT", path: `${uploads}/*`, cutBeforeHeaders: true, afterHandling: true });
    await assert.rejects(putChunk(uploadId, 0, file.subarray(0, 4000)));
    const status = (await call(service, "GET", `${uploads}/${uploadId}`, { token })).body as Status;
    assert.equal(status.received, 4000);
    assert.equal((await putChunk(uploadId, 4000, file.subarray(4000))).status, 200);
    assert.equal((await call(service, "POST", `${uploads}/${uploadId}/complete`, { token, json: null })).status, 201);
  });
});

describe("upload contract", () => {
  const hash = "ab".repeat(32);
  it("holds the opening body to its rules", async () => {
    const cases: [Record<string, unknown>, RegExp][] = [
      [{ size: 0 }, /size/],
      [{ size: 100 * 1024 * 1024 + 1 }, /size/],
      [{ sha256: hash.toUpperCase() }, /^sha256 must be 64 lowercase hex characters$/],
      [{ filename: "" }, /filename/],
      [{ lastModified: "2024-03-01T09:30Z" }, /lastModified/],
    ];
    for (const [change, message] of cases) {
      const reply = await call(service, "POST", uploads, { token, json: { filename: "a.pdf", sha256: hash, size: 10, ...change } });
      assert.equal(reply.status, 400, JSON.stringify(change));
      assert.match(errorOf(reply).message, message);
    }
    const largest = await call(service, "POST", uploads, { token, json: { filename: "a.pdf", sha256: hash, size: 100 * 1024 * 1024, extra: 1 } });
    assert.equal(largest.status, 201, "the largest size is accepted and an unknown key dropped");
  });

  it("registers a firm-drive file with either hex case, and refuses an unknown key since that body is strict", async () => {
    const register = (body: Record<string, unknown>) =>
      call(service, "POST", `/api/v1/matters/${demoMatterId}/evidence/register`, { token, json: body });
    const body = { filename: "Ledger.xlsx", size: 0, sha256: hash.toUpperCase(), relativePath: "Evidence/Ledger.xlsx" };
    const accepted = await register(body);
    assert.equal(accepted.status, 201);
    assert.deepEqual([(accepted.body as Record<string, unknown>).location, (accepted.body as Record<string, unknown>).path], ["FIRM_DRIVE", "Evidence/Ledger.xlsx"]);
    assert.equal(errorOf(await register(body)).code, "duplicate");
    for (const change of [{ capture: {} }, { relativePath: "x".repeat(1001) }, { sha256: "g".repeat(64) }]) {
      assert.equal((await register({ ...body, sha256: "cd".repeat(32), ...change })).status, 400, JSON.stringify(change));
    }
  });

  it("refuses uploads to a closed case", async () => {
    const reply = await call(service, "POST", `/api/v1/matters/${closedMatterId}/uploads`, { token, json: { filename: "a.pdf", sha256: hash, size: 10 } });
    assert.deepEqual([reply.status, errorOf(reply).code], [403, "matter_closed"]);
  });
});
