// npm run service [-- --port N] [--https] [--tls-dir DIR] [--authorize page|approve|deny]
//                    [--access-seconds N] [--stream-delay MS] [--seed-volume N] [--seed-facts N] [--seed-authority]
//                    [--seed-time-entries N] [--seed-expenses N] [--seed-timeline N] [--state FILE]
// Prints one line, "listening <url>" (with " ca=<path>" when serving https), then serves until
// interrupted.

import { rmSync } from "node:fs";
import { resolve } from "node:path";
import { parseArgs } from "node:util";
import { StateFileError } from "./persist.ts";
import { startService } from "./service.ts";
import type { Settings } from "./state.ts";
import { makeTestCertificates } from "./tls.ts";
import { maxVolumeEvidence, maxVolumeTime, type VolumeOptions } from "./volume.ts";

function fail(message: string): never {
  console.error(`service: ${message}`);
  process.exit(2);
}

function whole(name: string, value: string | undefined, max: number): number | undefined {
  if (value === undefined) return undefined;
  if (!/^\d+$/.test(value) || Number(value) > max) fail(`--${name} must be a whole number up to ${max}.`);
  return Number(value);
}

const { values } = parseArgs({
  options: {
    port: { type: "string" },
    https: { type: "boolean", default: false },
    "tls-dir": { type: "string" },
    authorize: { type: "string" },
    "sign-in-as": { type: "string" },
    "access-seconds": { type: "string" },
    "stream-delay": { type: "string" },
    "seed-volume": { type: "string" },
    "seed-facts": { type: "string" },
    "seed-authority": { type: "boolean", default: false },
    "seed-time-entries": { type: "string" },
    "seed-expenses": { type: "string" },
    "seed-timeline": { type: "string" },
    state: { type: "string" },
  },
  strict: true,
});

const settings: Partial<Settings> = {};
if (values.authorize !== undefined) {
  if (!["page", "approve", "deny"].includes(values.authorize)) fail("--authorize must be page, approve or deny.");
  settings.authorize = values.authorize as Settings["authorize"];
}
if (values["sign-in-as"] !== undefined) settings.signInAs = values["sign-in-as"];
const accessSeconds = whole("access-seconds", values["access-seconds"], 10 * 365 * 24 * 3600);
if (accessSeconds !== undefined) settings.accessTokenSeconds = accessSeconds;
const streamDelay = whole("stream-delay", values["stream-delay"], 60_000);
if (streamDelay !== undefined) settings.streamDelayMs = streamDelay;

const volume: VolumeOptions = {
  evidence: whole("seed-volume", values["seed-volume"], maxVolumeEvidence),
  facts: whole("seed-facts", values["seed-facts"], maxVolumeEvidence),
  timeEntries: whole("seed-time-entries", values["seed-time-entries"], maxVolumeTime),
  expenses: whole("seed-expenses", values["seed-expenses"], maxVolumeTime),
  timelineEvents: whole("seed-timeline", values["seed-timeline"], maxVolumeTime),
  authority: values["seed-authority"] || undefined,
};
const seeded = Object.values(volume).some((n) => n !== undefined);

const useHttps = values.https || values["tls-dir"] !== undefined;
const certificates = useHttps ? await makeTestCertificates(values["tls-dir"]) : undefined;
if (values.state === "") fail("--state must name a file.");
const service = await startService({
  port: whole("port", values.port, 65535) ?? 0,
  https: certificates ? { cert: certificates.cert, key: certificates.key, caCert: certificates.caCert } : false,
  settings,
  volume: seeded ? volume : undefined,
  // Named from the caller's folder (bin/service and npm run move to this package's).
  stateFile: values.state === undefined ? undefined : resolve(process.env.INIT_CWD ?? process.cwd(), values.state),
}).catch((error: unknown) => {
  if (error instanceof StateFileError) fail(error.message);
  throw error;
});
console.log(`listening ${service.url}${service.caCert ? ` ca=${service.caCert}` : ""}`);

const stop = () => {
  service.close().then(() => {
    // A CA made for this run alone goes with it; one in a folder that was named stays for reuse.
    if (certificates && values["tls-dir"] === undefined) rmSync(certificates.dir, { recursive: true, force: true });
    process.exit(0);
  });
};
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
