// A throw-away certificate authority and a server certificate for 127.0.0.1, made with openssl,
// so tests can speak real TLS to the service and trust it through that one extra root.

import { execFile } from "node:child_process";
import { access, chmod, mkdir, mkdtemp, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);

export interface TestCertificates {
  dir: string;
  caCert: string;
  caKey: string;
  cert: string;
  key: string;
}

async function openssl(args: string[], cwd: string): Promise<void> {
  try {
    await run("openssl", args, { cwd });
  } catch (error) {
    const detail = (error as { stderr?: string }).stderr?.trim() || String(error);
    throw new Error(`openssl ${args[0]} failed: ${detail}`);
  }
}

function paths(folder: string): TestCertificates {
  return {
    dir: folder,
    caCert: join(folder, "ca.pem"),
    caKey: join(folder, "ca.key"),
    cert: join(folder, "server.pem"),
    key: join(folder, "server.key"),
  };
}

// A set already in the folder is used again while its server certificate has an hour left, so a
// build can trust one CA across runs of the service.
async function reusable(files: TestCertificates): Promise<boolean> {
  try {
    await Promise.all([files.caCert, files.cert, files.key].map((path) => access(path)));
    await run("openssl", ["x509", "-checkend", "3600", "-noout", "-in", files.cert]);
    return true;
  } catch {
    return false;
  }
}

// Writes ca.pem, ca.key, server.pem and server.key into `dir` (a new private temp folder when
// not given; created when missing) and answers their paths.
export async function makeTestCertificates(dir?: string): Promise<TestCertificates> {
  if (dir !== undefined) {
    await mkdir(dir, { recursive: true, mode: 0o700 });
    if (await reusable(paths(dir))) return paths(dir);
  }
  const folder = dir ?? (await mkdtemp(join(tmpdir(), "qj-service-tls-")));
  const ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"];
  await openssl(
    [
      "req", "-x509", ...ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "30", "-subj", "/CN=Quorva Jyx Test CA",
      "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
    ],
    folder,
  );
  await openssl(["req", ...ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"], folder);
  await writeFile(
    join(folder, "server.ext"),
    "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n",
  );
  await openssl(
    ["x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out", "server.pem", "-days", "30", "-extfile", "server.ext"],
    folder,
  );
  await Promise.all([chmod(join(folder, "ca.key"), 0o600), chmod(join(folder, "server.key"), 0o600)]);
  return paths(folder);
}
