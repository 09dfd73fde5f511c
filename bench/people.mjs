// The people list of a large case in the real program against the stand-in:
// 20,000 people, 2,000 of them witnesses, served by fault rules that answer
// the two lists with generated bodies. Figures, medians over runs:
// - openMs: from a press on "People" in the sidebar to its first rows on
//   screen, the area's chunk, both reads and the grid's mount included (the
//   case window reloaded before each run, so nothing is cached); against
//   curl reading the same two lists with the same token in the same run,
//   side by side, each on its own connection, and parsing them (goal: at
//   most 2x, under 500 ms).
//   Beside it, floorMs: the same press with lists of one person and one
//   witness, the tab's own fixed cost (the chunk, two small reads, the
//   grid's first mount), which no list of any length opens below. With
//   QJ_BENCH_DETAIL the two large lists read from the page through the shell
//   in parallel, nothing decoded, are timed too, to tell the shell's part,
//   and each open is broken down by the reader's marks: from the press to
//   both replies in the page and read with the model, the mapping of their
//   rows, and from there to the first rows on screen (the grid's sort and
//   mount, the chunk when it comes later).
// - filterFrameMs: a keystroke in the list's filter to the next frame, one
//   letter at a time, the longest of one word; against the same word typed
//   into the kit gallery grid's filter over its 20,000 rows in the same
//   program (goal: at most 1.2x, under 50 ms).
import { caseWindowReady, clearField, curlParsedMs, galleryFilterMs, longestKeystroke, openAreaMs, openSteps, pressMark, programAuthorization, reloadPage, shownPanel, showSidebarArea, withCaseWindow } from "./lib/area.mjs";
import { median } from "./lib/drive.mjs";
import { figure } from "./lib/figure.mjs";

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

// The two reads of the press made from the page through the shell, side by
// side, their replies taken as the page gets them and not decoded.
const shellReadsMs = (driver, paths) =>
  driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     const start = performance.now();
     Promise.all(arguments[0].map((path) => window.__QJ__.invoke("api_request", { method: "GET", path, body: null })))
       .then(() => done(performance.now() - start), (error) => done(String(error)));`,
    [paths],
  );

async function serveLists(service, base, lists) {
  await fetch(`${service.url}/__control/faults`, { method: "DELETE" });
  const added = await fetch(`${service.url}/__control/faults`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify([
      { method: "GET", path: `${base}/people`, status: 200, body: lists.people, times: 0 },
      { method: "GET", path: `${base}/witnesses`, status: 200, body: lists.witnesses, times: 0 },
    ]),
  });
  if (added.status !== 201) throw new Error(`the fault rules were refused: ${await added.text()}`);
}

// A press on "People" in a freshly loaded case window, to its first rows.
async function openPeopleMs(driver) {
  await reloadPage(driver, caseWindowReady);
  await showSidebarArea(driver, "Proof", "People");
  if (await driver.execute(`return !!document.querySelector("[role=grid][aria-label=People]")`)) throw new Error("the reloaded window kept the people list");
  return openAreaMs(driver, "People", "People");
}

const field = `${shownPanel} input[placeholder=Filter]`;
const shownRows = `Number(document.querySelector("${shownPanel} [role=grid][aria-label=People]").getAttribute("aria-rowcount")) - 1`;

const bodies = generated();
const oneEach = {
  people: { items: bodies.people.items.slice(0, 1), total: 1, parties: [] },
  witnesses: { items: bodies.witnesses.items.slice(0, 1), total: 1 },
};
const sample = { open: [], curl: [], floor: [], shell: [], filter: [], galleryFilter: [] };
let rows = 0;
await withCaseWindow([], async ({ driver, service, base }) => {
  await serveLists(service, base, bodies);
  const authorization = await programAuthorization(service, base);
  const paths = [`${base}/people`, `${base}/witnesses`];
  for (let run = 0; run < runs; run++) {
    sample.open.push(await openPeopleMs(driver));
    sample.curl.push(curlParsedMs(paths.map((path) => `${service.url}${path}`), authorization));
    if (process.env.QJ_BENCH_DETAIL) {
      sample.shell.push(await shellReadsMs(driver, paths));
      const breakdown = await openSteps(driver, pressMark, [["readMs", "people-list-read"], ["mapMs", "people-list-mapped"]], sample.open.at(-1));
      console.error(JSON.stringify({ run, openMs: sample.open.at(-1), ...breakdown, curlMs: sample.curl.at(-1), shellReadsMs: sample.shell.at(-1) }));
    }
    // Typed once the list has settled, as the gallery's word is typed a second
    // after its grid came: the same wait on both sides of the ratio.
    await new Promise((settled) => setTimeout(settled, 1000));
    const typed = await longestKeystroke(driver, field, "lucia", shownRows);
    sample.filter.push(typed.ms);
    rows = typed.count;
    await clearField(driver, field);
    // The floor between the large runs, so that both see the same load.
    await serveLists(service, base, oneEach);
    sample.floor.push(await openPeopleMs(driver));
    await serveLists(service, base, bodies);
  }
  if (rows === 0 || rows === peopleCount) throw new Error(`the filter left ${rows} rows`);
  // In the case window: the main window is hidden by now and draws no frames.
  sample.galleryFilter.push(...(await galleryFilterMs(driver, runs, "lucia")));
});

const round = (value) => Math.round(value * 10) / 10;
const open = median(sample.open);
const curl = median(sample.curl);
const filter = median(sample.filter);
const galleryFilter = median(sample.galleryFilter);
const floor = median(sample.floor);
const shell = sample.shell.length > 0 ? { shellReadsMs: round(median(sample.shell)) } : {};
// Each goal is a ratio and a time: met only when both hold.
const openFigure = figure({ name: "people_open", unit: "ms", ours: open, reference: curl, goal: 2, people: peopleCount, witnesses: witnessCount, floorMs: round(floor), floorRatio: round(floor / curl), ...shell, runs });
console.log(JSON.stringify({ ...openFigure, goal: `${openFigure.goal} and < 500 ms`, met: openFigure.met && open < 500 }));
const filterFigure = figure({ name: "people_filter_key", unit: "ms", ours: filter, reference: galleryFilter, goal: 1.2, rows: peopleCount, shownAfter: rows, runs });
console.log(JSON.stringify({ ...filterFigure, goal: `${filterFigure.goal} and < 50 ms`, met: filterFigure.met && filter < 50 }));
