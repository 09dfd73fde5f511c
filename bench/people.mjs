// The people list of a large case in the real program against the stand-in:
// 20,000 people, 2,000 of them witnesses, served by fault rules that answer
// the two lists with generated bodies. Figures, medians over runs:
// - openMs: from a press on "People" in the sidebar to its first rows on
//   screen, the area's chunk, both reads and the grid's mount included (the
//   case window reloaded before each run, so nothing is cached); against
//   curl reading the same two lists with the same token in the same run
//   (goal: at most 2x, under 500 ms).
// - filterFrameMs: a keystroke in the list's filter to the next frame, one
//   letter at a time, the longest of one word; against the kit gallery grid's
//   sort of 20,000 rows by a text column to its next frame in the same
//   program (goal: no slower, under 50 ms).
import { execFileSync } from "node:child_process";
import { launch, openArea, signInAndOpenCase } from "../tests/e2e/harness.mjs";
import { startService } from "../tests/e2e/service.mjs";
import { makeProfile, startKeyring } from "../tests/e2e/signin.mjs";
import { median } from "./lib/drive.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 5);
const peopleCount = 20_000;
const witnessCount = 2_000;

const firstNames = ["Ada", "Bruno", "Chiara", "Dmitri", "Elena", "Farid", "Greta", "Hiro", "Ines", "Jonas", "Kemal", "Lucia", "Mateo", "Nadia", "Oskar", "Priya", "Quinn", "Rosa", "Soren", "Tamar"];
const lastNames = ["Abbott", "Bianchi", "Castillo", "Duarte", "Eklund", "Fischer", "Gallo", "Haddad", "Ivanova", "Jensen", "Kowalski", "Lindqvist", "Moreau", "Nakamura", "Okafor", "Petrov", "Quintero", "Rossi", "Schmidt", "Tanaka", "Ueda", "Varga", "Walsh", "Yilmaz", "Zhou"];
const organizations = ["Harrow Freight Systems, Inc.", "Calder Brightline Components LLC", "Freightline Logistics", "Norvale Industrial Supply", null];
const roles = ["Buyer", "Quality engineer", "Dispatcher", "Plant manager", "Accountant", null];
const identities = ["VERIFIED", "VERIFIED", "VERIFIED", "UNVERIFIED", "INITIALS_ONLY"];

function generated() {
  const people = [];
  for (let n = 0; n < peopleCount; n++) {
    const fullName = `${firstNames[n % firstNames.length]} ${lastNames[Math.floor(n / firstNames.length) % lastNames.length]} ${n}`;
    people.push({
      id: `per_gen_${n}`,
      fullName,
      initials: null,
      role: roles[n % roles.length],
      organization: organizations[n % organizations.length],
      partyRoles: n % 97 === 0 ? ["WITNESS"] : [],
      identity: identities[n % identities.length],
      facts: n % 7,
      evidence: n % 13,
    });
  }
  const witnesses = people.slice(0, witnessCount).map((person, n) => ({
    id: person.id,
    fullName: person.fullName,
    initials: null,
    role: person.role,
    organization: person.organization,
    designations: ["Fact witness"],
    stance: ["CLIENT", "FAVORABLE", "NEUTRAL", "ADVERSE"][n % 4],
    disclosureStatus: "NOT_EVALUATED",
    attorneyApproved: false,
    facts: n % 5,
    evidence: n % 9,
    contradictions: 0,
    testimony: null,
    affidavitStatus: null,
  }));
  return {
    people: { items: people, total: people.length, parties: [] },
    witnesses: { items: witnesses, total: witnesses.length },
  };
}

const shown = "[role=tabpanel]:not([hidden])";

// From the press on the sidebar's "People" to the first drawn row.
const openScript = `const done = arguments[arguments.length - 1];
  const press = [...document.querySelectorAll(".sect-panel .chrome-nav-open")].find((b) => b.querySelector(".label")?.textContent === "People");
  const start = performance.now();
  press.click();
  const look = () => {
    if (document.querySelector("${shown} [role=grid][aria-label=People] [role=row]:not(.head)")) done(performance.now() - start);
    else requestAnimationFrame(look);
  };
  requestAnimationFrame(look);`;

// One letter more in the filter at the start of a frame, to the next frame.
const keyScript = `const done = arguments[arguments.length - 1];
  const field = document.querySelector("${shown} input[placeholder=Filter]");
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  requestAnimationFrame(() => {
    const start = performance.now();
    setValue.call(field, field.value + arguments[0]);
    field.dispatchEvent(new Event("input", { bubbles: true }));
    const script = performance.now() - start;
    requestAnimationFrame(() => done({ ms: performance.now() - start, script,
      rows: Number(document.querySelector("${shown} [role=grid][aria-label=People]").getAttribute("aria-rowcount")) - 1 }));
  });`;

const clearScript = `const field = document.querySelector("${shown} input[placeholder=Filter]");
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, "");
  field.dispatchEvent(new Event("input", { bubbles: true }));`;

const gallerySortScript = `const done = arguments[arguments.length - 1];
  const header = [...document.querySelectorAll("[data-view=kitgallery] [role=grid] [role=columnheader]")].find((each) => each.textContent === "Title");
  requestAnimationFrame(() => {
    const start = performance.now();
    header.click();
    const script = performance.now() - start;
    requestAnimationFrame(() => done(performance.now() - start, script));
  });`;

// Reloads the window's page and waits for the new page to pass `ready`.
async function reload(ready) {
  await driver.execute(`window.__benchOldPage = true; location.reload();`);
  await driver.waitFor(() => driver.execute(`return !window.__benchOldPage && document.readyState === "complete" && ${ready}`), { what: "the reloaded page" });
}

startKeyring();
const service = await startService(["--authorize", "approve"]);
const profile = makeProfile();
const driver = await launch({ env: profile.env });
const sample = { open: [], curl: [], filter: [], sort: [] };
let rows = 0;
try {
  await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
  await signInAndOpenCase(driver, service.url);
  const matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
  const bodies = generated();
  const base = `/api/v1/matters/${matterId}`;
  const added = await fetch(`${service.url}/__control/faults`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify([
      { method: "GET", path: `${base}/people`, status: 200, body: bodies.people, times: 0 },
      { method: "GET", path: `${base}/witnesses`, status: 200, body: bodies.witnesses, times: 0 },
    ]),
  });
  if (added.status !== 201) throw new Error(`the fault rules were refused: ${await added.text()}`);
  // The program's own token, as the stand-in logged it, for curl.
  const { entries } = await (await fetch(`${service.url}/__control/log`)).json();
  const authorization = entries.reverse().find((entry) => entry.pathname.startsWith(base) && entry.headers.authorization)?.headers.authorization;
  if (!authorization) throw new Error("no request of the program carried a token");

  await openArea(driver, "Proof", "People");
  for (let run = 0; run < runs; run++) {
    await reload(`!!document.querySelector("[data-testid=case-window] .sect-panel .nav-item") && !!document.querySelector(".rail-avatar")`);
    // The sidebar's Proof group, pressed until it shows (a press on an open group closes it).
    await driver.waitFor(
      () =>
        driver.execute(`if ([...document.querySelectorAll(".sect-panel .chrome-nav-open .label")].some((label) => label.textContent === "People")) return true;
          const proof = document.querySelector("nav[aria-label=Sections] button[aria-label=Proof]");
          if (proof.getAttribute("aria-pressed") !== "true") proof.click();
          return false;`),
      { interval: 300, what: "People in the sidebar" },
    );
    if (await driver.execute(`return !!document.querySelector("[role=grid][aria-label=People]")`)) throw new Error("the reloaded window kept the people list");
    sample.open.push(await driver.executeAsync(openScript));

    const start = process.hrtime.bigint();
    execFileSync("curl", ["-sf", "--no-progress-meter", "--parallel", "-H", `Authorization: ${authorization}`, "-o", "/dev/null", `${service.url}${base}/people`, "-o", "/dev/null", `${service.url}${base}/witnesses`]);
    sample.curl.push(Number(process.hrtime.bigint() - start) / 1e6);

    let longest = 0;
    for (const letter of "lucia") {
      const key = await driver.executeAsync(keyScript, [letter]);
      longest = Math.max(longest, key.ms);
      if (process.env.QJ_BENCH_DETAIL) console.error(letter, JSON.stringify(key));
      rows = key.rows;
    }
    sample.filter.push(longest);
    await driver.execute(clearScript);
  }
  if (rows === 0 || rows === peopleCount) throw new Error(`the filter left ${rows} rows`);

  // In the case window: the main window is hidden by now and draws no frames.
  await driver.execute(`location.href = 'index.html?view=kitgallery&theme=light'`);
  await driver.waitFor(() => driver.execute(`return !!document.querySelector("[data-view=kitgallery] [role=grid] [role=row]:not(.head)")`), {
    what: "the gallery's grid",
  });
  for (let run = 0; run < runs; run++) {
    // Each sort starts from the gallery's own order again.
    await reload(`!!document.querySelector("[data-view=kitgallery] [role=grid] [role=row]:not(.head)")`);
    sample.sort.push(await driver.executeAsync(gallerySortScript));
  }
} finally {
  await driver.stop();
  service.stop();
  await profile.remove();
}

const round = (value) => Math.round(value * 10) / 10;
const open = median(sample.open);
const curl = median(sample.curl);
const filter = median(sample.filter);
const sort = median(sample.sort);
console.log(
  JSON.stringify({ name: "people_open", people: peopleCount, witnesses: witnessCount, oursMs: round(open), referenceMs: round(curl), ratio: round(open / curl), goal: "≤ 2× curl, < 500 ms", met: open <= 2 * curl && open < 500, runs }),
);
console.log(
  JSON.stringify({ name: "people_filter_key", rows: peopleCount, shownAfter: rows, oursMs: round(filter), referenceMs: round(sort), ratio: round(filter / sort), goal: "≤ gallery sort, < 50 ms", met: filter <= sort && filter < 50, runs }),
);
