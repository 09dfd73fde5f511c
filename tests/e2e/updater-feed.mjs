// A signed update feed served over https for the updater's end-to-end tests:
// a release key and a stranger's key made with minisign, a TLS root and a
// server certificate for 127.0.0.1 made with openssl, all in a private folder.
// The test build reads the feed address, the key and the root from
// QJ_TEST_UPDATER_FEED_URL, QJ_TEST_UPDATER_PUBLIC_KEY and QJ_TEST_UPDATER_ROOT_CA.
import { execFileSync } from "node:child_process";
import { chmodSync, copyFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { binary } from "./harness.mjs";

function has(tool, ...args) {
  try {
    execFileSync(tool, args, { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

// Why the feed cannot be made on this machine, or false.
export const feedToolsMissing = !has("minisign", "-v")
  ? "minisign is not installed"
  : !has("openssl", "version")
    ? "openssl is not installed"
    : false;

export async function startFeed() {
  const folder = mkdtempSync(join(tmpdir(), "qj-updater-e2e-"));
  const run = (command, ...args) => execFileSync(command, args, { cwd: folder, stdio: "pipe" });
  run("minisign", "-G", "-W", "-p", "release.pub", "-s", "release.key");
  run("minisign", "-G", "-W", "-p", "stranger.pub", "-s", "stranger.key");

  const ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"];
  run("openssl", "req", "-x509", ...ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Update Test CA",
    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign");
  run("openssl", "req", ...ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1");
  writeFileSync(join(folder, "server.ext"),
    "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n");
  run("openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
    "-out", "server.pem", "-days", "2", "-extfile", "server.ext");

  const state = {
    // What the feed and the release address answer.
    feed: { status: 200, body: "{}" },
    release: { status: 200, body: Buffer.alloc(0) },
  };
  const server = createServer(
    { cert: readFileSync(join(folder, "server.pem")), key: readFileSync(join(folder, "server.key")) },
    (request, response) => {
      const answer =
        request.url === "/desktop/latest.json" ? state.feed : request.url === "/release/quorva-jyx" ? state.release : null;
      if (!answer) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(answer.status, { "content-type": "application/octet-stream" }).end(answer.body);
    },
  );
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `https://127.0.0.1:${server.address().port}`;
  const feedUrl = `${origin}/desktop/latest.json`;

  return {
    folder,
    feedUrl,
    state,
    // The program's settings for this feed.
    env: {
      QJ_TEST_UPDATER_FEED_URL: feedUrl,
      QJ_TEST_UPDATER_PUBLIC_KEY: readFileSync(join(folder, "release.pub")).toString("base64"),
      QJ_TEST_UPDATER_ROOT_CA: join(folder, "ca.pem"),
    },
    // Offers `bytes` as release `version`, signed over `signedBytes` with `key` ("release" or "stranger").
    offer(version, bytes, { key = "release", signedBytes = bytes } = {}) {
      writeFileSync(join(folder, "signed.bin"), signedBytes);
      run("minisign", "-S", "-s", `${key}.key`, "-m", "signed.bin", "-x", "signed.minisig");
      const signature = readFileSync(join(folder, "signed.minisig")).toString("base64");
      state.feed = {
        status: 200,
        body: JSON.stringify({
          version,
          notes: "Faster uploads",
          pub_date: "2025-01-02T03:04:05Z",
          platforms: { "linux-x86_64": { url: `${origin}/release/quorva-jyx`, signature } },
        }),
      };
      state.release = { status: 200, body: bytes };
    },
    // A fresh copy of the test build, so an install replaces the copy.
    copyProgram() {
      const copy = mkdtempSync(join(folder, "program-"));
      const program = join(copy, "quorva-jyx");
      copyFileSync(binary, program);
      chmodSync(program, 0o755);
      // The web process module, beside it as it is installed: the pages reach the shell through it.
      cpSync(join(dirname(binary), "web-extensions"), join(copy, "web-extensions"), { recursive: true });
      return program;
    },
    async close() {
      await new Promise((resolve) => server.close(resolve));
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
