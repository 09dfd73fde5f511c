// The update self-test of the real program (a copy of the test build, so an
// install replaces the copy) against a signed feed served here over https.
// The release key and the TLS root are made for this run, with minisign and
// openssl, and reach the program through the test build's updater settings.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, copyFileSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { binary } from "./harness.mjs";
import { freePort } from "./webdriver.mjs";

const has = (tool, ...args) => {
  try {
    execFileSync(tool, args, { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
};
const missing = !has("minisign", "-v") ? "minisign is not installed" : !has("openssl", "version") ? "openssl is not installed" : false;

describe("update self-test", { skip: missing }, () => {
  let folder;
  let server;
  let feedUrl;
  let publicKey;
  // What the feed and the release address answer, set by each test.
  let feed = { status: 200, body: "{}" };
  let release = { status: 200, body: Buffer.alloc(0) };

  const run = (command, ...args) => execFileSync(command, args, { cwd: folder, stdio: "pipe" });

  // A release signed with `key` ("release" or "stranger"), offered as `version`.
  const offer = (version, bytes, { key = "release", signedBytes = bytes } = {}) => {
    writeFileSync(join(folder, "signed.bin"), signedBytes);
    run("minisign", "-S", "-s", `${key}.key`, "-m", "signed.bin", "-x", "signed.minisig");
    const signature = readFileSync(join(folder, "signed.minisig")).toString("base64");
    feed = {
      status: 200,
      body: JSON.stringify({
        version,
        notes: "Faster uploads",
        pub_date: "2025-01-02T03:04:05Z",
        platforms: { "linux-x86_64": { url: `${feedUrl.replace("/desktop/latest.json", "")}/release/quorva-jyx`, signature } },
      }),
    };
    release = { status: 200, body: bytes };
  };

  // Runs a fresh copy of the program in self-test mode until it ends.
  const selftest = async ({ feedAddress = feedUrl, reportPath } = {}) => {
    const copy = mkdtempSync(join(folder, "program-"));
    const program = join(copy, "quorva-jyx");
    copyFileSync(binary, program);
    chmodSync(program, 0o755);
    const report = join(copy, "report.txt");
    const child = spawn(program, [], {
      stdio: ["ignore", "ignore", "pipe"],
      env: {
        ...process.env,
        TB_UPDATE_SELFTEST: reportPath ?? report,
        QJ_TEST_UPDATER_FEED_URL: feedAddress,
        QJ_TEST_UPDATER_PUBLIC_KEY: publicKey,
        QJ_TEST_UPDATER_ROOT_CA: join(folder, "ca.pem"),
      },
    });
    let errors = "";
    child.stderr.on("data", (chunk) => (errors += chunk));
    const code = await new Promise((resolve) => child.on("exit", (status, signal) => resolve(signal ?? status)));
    let line = null;
    try {
      line = readFileSync(report, "utf8");
    } catch {
      // no report
    }
    return { code, line, program, errors };
  };

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "qj-selftest-e2e-"));
    run("minisign", "-G", "-W", "-p", "release.pub", "-s", "release.key");
    run("minisign", "-G", "-W", "-p", "stranger.pub", "-s", "stranger.key");
    publicKey = readFileSync(join(folder, "release.pub")).toString("base64");

    const ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"];
    run("openssl", "req", "-x509", ...ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Update Test CA",
      "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign");
    run("openssl", "req", ...ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1");
    writeFileSync(join(folder, "server.ext"),
      "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n");
    run("openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
      "-out", "server.pem", "-days", "2", "-extfile", "server.ext");

    server = createServer(
      { cert: readFileSync(join(folder, "server.pem")), key: readFileSync(join(folder, "server.key")) },
      (request, response) => {
        const answer = request.url === "/desktop/latest.json" ? feed : request.url === "/release/quorva-jyx" ? release : null;
        if (!answer) {
          response.writeHead(404).end();
          return;
        }
        response.writeHead(answer.status, { "content-type": "application/octet-stream" }).end(answer.body);
      },
    );
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    feedUrl = `https://127.0.0.1:${server.address().port}/desktop/latest.json`;
  });
  after(async () => {
    await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it("reports no update when the feed offers this version or an older one", async () => {
    for (const version of ["0.1.33", "0.1.2"]) {
      offer(version, Buffer.from("unused"));
      const outcome = await selftest();
      assert.equal(outcome.code, 0, outcome.errors);
      assert.equal(outcome.line, 'Ok("no update")\n', version);
    }
  });

  it("installs a newer signed release over the program file", async () => {
    const bytes = Buffer.from("#!/bin/sh\necho 'Quorva Jyx 0.2.0'\n");
    offer("0.2.0", bytes);
    const outcome = await selftest();
    assert.equal(outcome.code, 0, outcome.errors);
    assert.equal(outcome.line, 'Ok("installed 0.2.0")\n');
    assert.deepEqual(readFileSync(outcome.program), bytes);
    assert.equal(statSync(outcome.program).mode & 0o777, 0o755);
    assert.equal(execFileSync(outcome.program, { encoding: "utf8" }), "Quorva Jyx 0.2.0\n");
  });

  it("installs nothing and says why for a bad release", async () => {
    const original = readFileSync(binary);
    const bytes = Buffer.from("#!/bin/sh\necho new\n");
    const cases = [
      ["tampered release", () => offer("0.2.0", Buffer.from("#!/bin/sh\necho evil\n"), { signedBytes: bytes }),
        'Err("install: the release file does not match its signature")\n'],
      ["wrong key", () => offer("0.2.0", bytes, { key: "stranger" }), /^Err\("install: the release was signed with key [0-9A-F]{16}, not with the release key [0-9A-F]{16}"\)\n$/],
      ["failed download", () => {
        offer("0.2.0", bytes);
        release = { status: 500, body: "" };
      }, 'Err("install: Download request failed with status: 500")\n'],
      ["feed that is not JSON", () => {
        feed = { status: 200, body: "<html>maintenance</html>" };
      }, 'Err("check: the update feed is not valid JSON")\n'],
    ];
    for (const [what, arrange, expected] of cases) {
      arrange();
      const outcome = await selftest();
      assert.equal(outcome.code, 0, `${what}: ${outcome.errors}`);
      if (expected instanceof RegExp) assert.match(outcome.line, expected, what);
      else assert.equal(outcome.line, expected, what);
      assert.ok(readFileSync(outcome.program).equals(original), `${what}: the program file changed`);
    }
  });

  it("still ends with exit code 0 when the report path is empty", async () => {
    offer("0.1.33", Buffer.from("unused"));
    const outcome = await selftest({ reportPath: "" });
    assert.equal(outcome.code, 0, outcome.errors);
    assert.equal(outcome.line, null);
  });

  it("reports an unreachable feed", async () => {
    const port = await freePort();
    const outcome = await selftest({ feedAddress: `https://127.0.0.1:${port}/desktop/latest.json` });
    assert.equal(outcome.code, 0, outcome.errors);
    assert.match(outcome.line, /^Err\("check: the update feed cannot be reached: .+"\)\n$/);
  });
});
