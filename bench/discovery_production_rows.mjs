// A production of 20,000 documents in the real program, against a stand-in
// seeded with that many: the time from opening the set (Enter on its row) to
// its documents drawn in the item's grid, against curl fetching the same
// detail in the same run (goal: at most 1.5x); then the longest keystroke of
// typing into the set's filter, to the next frame, against the same word
// typed into the kit gallery grid's filter over its 20,000 rows in the same
// program (goal: at most 1.2x, under 100 ms). With QJ_BENCH_DETAIL the same
// read made from the page through the shell, nothing decoded, is timed too.
import { execFileSync, spawnSync } from "node:child_process";
import { galleryFilterMs, longestKeystroke, shownPanel } from "./lib/area.mjs";
import { median } from "./lib/drive.mjs";
import { launch, openArea, signInAndOpenCase } from "../tests/e2e/harness.mjs";
import { startService } from "../tests/e2e/service.mjs";
import { makeProfile, startKeyring } from "../tests/e2e/signin.mjs";

// Signing in keeps the tokens in the Secret Service, which needs a session bus of its own.
if (!process.env.DBUS_SESSION_BUS_ADDRESS) {
  const again = spawnSync("dbus-run-session", ["--", process.execPath, import.meta.filename], { stdio: "inherit" });
  process.exit(again.status ?? 1);
}

const documents = 20_000;
const name = "Bench production";

// With the set's row selected: Enter on the grid, then the wait for the first document row drawn.
const openAndWait = `
  const done = arguments[arguments.length - 1];
  const panel = () => [...document.querySelectorAll("[role=tabpanel]")].find((p) => !p.hidden);
  const row = [...panel().querySelectorAll("[role=grid][aria-label=Productions] [role=row]")].find((r) => r.textContent.includes(arguments[0]));
  requestAnimationFrame(() => {
    const start = performance.now();
    row.closest("[role=grid]").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    const wait = () => {
      const drawn = panel()?.querySelector("[role=grid][aria-label=Documents] [role=row][aria-rowindex='2']");
      if (drawn) done({ ms: performance.now() - start });
      else if (performance.now() - start > 25000) done({ ms: null });
      else requestAnimationFrame(wait);
    };
    requestAnimationFrame(wait);
  });`;

startKeyring();
const service = await startService(["--authorize", "approve", "--seed-volume", String(documents)]);
const profile = makeProfile();
const driver = await launch({ env: profile.env });
let ours;
let curl;
let typed;
let sorts;
try {
  await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
  await signInAndOpenCase(driver, service.url);
  const matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
  const token = (await (await fetch(`${service.url}/__control/sign-in`, { method: "POST", body: "{}" })).json()).accessToken;
  const api = async (method, path, body) => {
    const reply = await fetch(`${service.url}/api/v1/matters/${matterId}${path}`, {
      method,
      headers: { authorization: `Bearer ${token}`, ...(body ? { "content-type": "application/json" } : {}) },
      body: body ? JSON.stringify(body) : undefined,
    });
    if (!reply.ok) throw new Error(`${method} ${path}: ${reply.status} ${await reply.text()}`);
    return reply.json();
  };
  const ids = [];
  for (let cursor = null; ; ) {
    const page = await api("GET", `/evidence?limit=200${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ""}`);
    ids.push(...page.items.map((item) => item.id));
    cursor = page.nextCursor;
    if (!cursor || ids.length >= documents) break;
  }
  const set = await api("POST", "/productions", { name });
  for (let at = 0; at < Math.min(ids.length, documents); at += 2000) await api("POST", `/productions/${set.id}/items`, { evidenceIds: ids.slice(at, Math.min(at + 2000, documents)) });

  await openArea(driver, "Discovery", "Productions");
  await driver.waitFor(() => driver.execute(`return [...document.querySelectorAll("[role=grid][aria-label=Productions] [role=row]")].some((r) => r.textContent.includes(arguments[0]))`, [name]), {
    what: "the bench set in the list",
  });
  const row = await driver.execute(`return [...document.querySelectorAll("[role=grid][aria-label=Productions] [role=row]")].find((r) => r.textContent.includes(arguments[0]))`, [name]);
  await driver.click(Object.values(row)[0]);
  const result = await driver.executeAsync(openAndWait, [name]);
  if (result.ms === null) throw new Error("the documents were not drawn within 25 s");
  ours = result.ms;
  const start = process.hrtime.bigint();
  execFileSync("curl", ["--silent", "--no-progress-meter", "-H", `authorization: Bearer ${token}`, "-o", "/dev/null", `${service.url}/api/v1/matters/${matterId}/productions/${set.id}`]);
  curl = Number(process.hrtime.bigint() - start) / 1e6;
  if (process.env.QJ_BENCH_DETAIL) {
    // The same read from the page through the shell, the answer not decoded
    // nor drawn: the shell's part of the open.
    const shellMs = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const start = performance.now();
       window.__QJ__.invoke("api_request", { method: "GET", path: arguments[0], body: null }).then(() => done(performance.now() - start), (error) => done(String(error)));`,
      [`/api/v1/matters/${matterId}/productions/${set.id}`],
    );
    console.error(JSON.stringify({ openMs: ours, curlMs: curl, shellReadMs: shellMs }));
  }

  const shownRows = `Number(document.querySelector("${shownPanel} [role=grid][aria-label=Documents]").getAttribute("aria-rowcount")) - 1`;
  typed = await longestKeystroke(driver, `${shownPanel} input[aria-label=Filter]`, "bell", shownRows);
  sorts = await galleryFilterMs(driver, 5, "bell");
} finally {
  await driver.stop();
  service.stop();
  await profile.remove();
}

const round = (value) => Math.round(value * 10) / 10;
console.log(JSON.stringify({ name: "discovery_production_rows", documents, oursMs: round(ours), referenceMs: round(curl), ratio: round(ours / curl), goal: 1.5, met: ours <= 1.5 * curl }));
const sort = median(sorts);
console.log(
  JSON.stringify({ name: "discovery_production_filter", documents, shown: typed.count, oursMs: round(typed.ms), referenceMs: round(sort), ratio: round(typed.ms / sort), goal: "≤ 1.2× the gallery's filter, < 100 ms", met: typed.ms <= 1.2 * sort && typed.ms < 100 }),
);
