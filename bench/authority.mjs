// The authority area on a long decision and a large citation map in the real
// program against the stand-in started with its authority records (one
// decision of 3,000 paragraphs, about 1.5 MB, with 600 star pages; a map of
// 400 decisions and 1,500 citations). Figures, medians over runs:
// - readerPaintMs: Enter on the decision's row (its record already read) to
//   the first frame with the reader's page drawn; against the same paragraphs
//   and markers as plain static HTML put into the same view (goal: at most
//   2x, under 500 ms).
// - findStepMs: one Enter in the find field, to the next frame (under 50 ms).
// - scrollFrameMs: the longest frame while the page scrolls from top to
//   bottom in steps of 800 px, one a frame (under 50 ms).
// - searchMs: from the debounced query (250 ms after the keystroke) to the
//   result rows drawn; against curl of the same search with the same token
//   (goal: at most 2x).
// - mapDrawMs, mapSelectMs: a press on "Citation map" to the next frame with
//   the drawing (its data already read), and a press on a node to the next
//   frame (each under 50 ms).
import { execFileSync } from "node:child_process";
import { launch, openArea, signInAndOpenCase } from "../tests/e2e/harness.mjs";
import { startService } from "../tests/e2e/service.mjs";
import { makeProfile, startKeyring } from "../tests/e2e/signin.mjs";
import { median } from "./lib/drive.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 5);
const shown = "[role=tabpanel]:not([hidden])";
const title = "Generated Long Decision v. Benchmark Co.";
const query = "Generated Long Decision";

const setField = (selector, value) => `const field = document.querySelector(${JSON.stringify(selector)});
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, ${value});
  field.dispatchEvent(new Event("input", { bubbles: true }));`;

const searchScript = `const done = arguments[arguments.length - 1];
  const area = [...document.querySelectorAll("[role=tabpanel]")].find((p) => !p.hidden);
  ${setField(`${shown} input[aria-label='Search authority']`, "arguments[0]")}
  const typed = performance.now();
  const look = () => {
    const rows = [...area.querySelectorAll("[role=grid][aria-label=Authority] [role=row]:not(.head)")];
    if (rows.length > 0 && rows[0].textContent.includes(arguments[1])) done(performance.now() - typed - 250);
    else requestAnimationFrame(look);
  };
  requestAnimationFrame(look);`;

const openScript = `const done = arguments[arguments.length - 1];
  const grid = document.querySelector("${shown} [role=grid][aria-label=Authority]");
  requestAnimationFrame(() => {
    const start = performance.now();
    grid.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    const look = () => {
      const page = document.querySelector("${shown} .authority-paper");
      if (page && page.querySelectorAll(".authority-para").length === ${3000}) requestAnimationFrame(() => done(performance.now() - start));
      else requestAnimationFrame(look);
    };
    look();
  });`;

const staticScript = `const done = arguments[arguments.length - 1];
  const paragraphs = arguments[0];
  const escape = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;");
  const html = '<article class="authority-paper">' + paragraphs.map((p) => {
    let at = 0, out = "";
    for (const [offset, label] of p.p ?? []) { out += escape(p.t.slice(at, offset)) + '<span class="authority-star">*' + escape(label) + "</span>"; at = offset; }
    return '<p class="authority-para">' + out + escape(p.t.slice(at)) + "</p>";
  }).join("") + "</article>";
  const holder = document.createElement("div");
  holder.className = "authority-page-scroll";
  holder.style.cssText = "position:fixed;inset:0;z-index:1000;overflow:auto";
  requestAnimationFrame(() => {
    const start = performance.now();
    holder.innerHTML = html;
    document.body.append(holder);
    requestAnimationFrame(() => { const ms = performance.now() - start; holder.remove(); done(ms); });
  });`;

const findStepScript = `const done = arguments[arguments.length - 1];
  const field = document.querySelector("${shown} input[aria-label='Find in opinion']");
  requestAnimationFrame(() => {
    const start = performance.now();
    field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    requestAnimationFrame(() => done({ ms: performance.now() - start, count: document.querySelector("${shown} .authority-count")?.textContent }));
  });`;

const scrollScript = `const done = arguments[arguments.length - 1];
  const scroller = document.querySelector("${shown} .authority-page-scroll");
  scroller.scrollTop = 0;
  let last = performance.now(), longest = 0, steps = 0;
  const began = performance.now();
  const step = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    const before = scroller.scrollTop;
    if (before + scroller.clientHeight >= scroller.scrollHeight - 1 || steps > 1000 || now - began > 20000) return done({ longest, steps, height: scroller.scrollHeight });
    scroller.scrollTop = before + 800;
    steps += 1;
    if (scroller.scrollTop === before) return done({ longest, steps, height: scroller.scrollHeight, stuck: before });
    requestAnimationFrame(step);
  };
  requestAnimationFrame(() => { last = performance.now(); requestAnimationFrame(step); });`;

const mapDrawScript = `const done = arguments[arguments.length - 1];
  const tab = [...document.querySelectorAll("${shown} .subtabs [role=tab]")].find((t) => t.firstChild?.textContent === "Citation map");
  requestAnimationFrame(() => {
    const start = performance.now();
    tab.click();
    const look = () => {
      if (document.querySelectorAll("${shown} .authority-node").length >= 400) requestAnimationFrame(() => done(performance.now() - start));
      else requestAnimationFrame(look);
    };
    look();
  });`;

const mapSelectScript = `const done = arguments[arguments.length - 1];
  const nodes = document.querySelectorAll("${shown} .authority-node");
  const node = nodes[arguments[0] % nodes.length];
  requestAnimationFrame(() => {
    const start = performance.now();
    node.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
    requestAnimationFrame(() => done({ ms: performance.now() - start, selected: node.classList.contains("sel") }));
  });`;

const backToResearch = `[...document.querySelectorAll("${shown} .subtabs [role=tab]")].find((t) => t.firstChild?.textContent === "Research").click();`;

startKeyring();
const service = await startService(["--authorize", "approve", "--seed-authority"]);
const profile = makeProfile();
const driver = await launch({ env: profile.env });
const sample = { paint: [], reference: [], find: [], scroll: [], search: [], curl: [], draw: [], select: [] };
try {
  await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
  await signInAndOpenCase(driver, service.url);
  const matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
  const base = `/api/v1/matters/${matterId}`;
  const { entries } = await (await fetch(`${service.url}/__control/log`)).json();
  const authorization = entries.reverse().find((entry) => entry.pathname.startsWith(base) && entry.headers.authorization)?.headers.authorization;
  if (!authorization) throw new Error("no request of the program carried a token");
  const decision = await (await fetch(`${service.url}${base}/authority/auth_gen_long`, { headers: { authorization } })).json();
  const paragraphs = decision.opinions[0].paragraphs;

  await openArea(driver, "Work", "Authority");
  await driver.waitFor(() => driver.execute(`return !!document.querySelector("${shown} input[aria-label='Search authority']")`), { what: "the search field" });
  for (let run = 0; run < runs; run++) {
    // From the matter's list (by Decided, so another decision first), each search a new text, so
    // no rows come from the cache or stay from the search before.
    await driver.execute(setField(`${shown} input[aria-label='Search authority']`, `""`));
    await driver.waitFor(
      () => driver.execute(`const row = document.querySelector("${shown} [role=grid][aria-label=Authority] [role=row]:not(.head)"); return !!row && !row.textContent.includes(arguments[0])`, [title]),
      { what: "the matter's list" },
    );
    const words = `${query} ${"x".repeat(run + 1)}`;
    sample.search.push(await driver.executeAsync(searchScript, [words, title]));
    const start = process.hrtime.bigint();
    execFileSync("curl", ["-sf", "--no-progress-meter", "-H", `Authorization: ${authorization}`, "-o", "/dev/null", `${service.url}${base}/authority/search?q=${encodeURIComponent(words)}`]);
    sample.curl.push(Number(process.hrtime.bigint() - start) / 1e6);
  }

  for (let run = 0; run < runs; run++) {
    // The row selected and its record read (the inspector shows it), then the reader opened.
    await driver.execute(`const row = [...document.querySelectorAll("${shown} [role=grid][aria-label=Authority] [role=row]:not(.head)")].find((r) => r.textContent.includes(arguments[0]));
      row.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));`, [title]);
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("${shown} .inspector .authority-details")`), { what: "the decision's details" });
    sample.paint.push(await driver.executeAsync(openScript));
    sample.reference.push(await driver.executeAsync(staticScript, [paragraphs]));
    if (process.env.QJ_BENCH_DETAIL) console.error("paint", sample.paint.at(-1), "reference", sample.reference.at(-1));

    await driver.execute(setField(`${shown} input[aria-label='Find in opinion']`, `"estoppel"`));
    await driver.waitFor(() => driver.execute(`return /of \\d+$/.test(document.querySelector("${shown} .authority-count")?.textContent ?? "")`), { what: "the find count" });
    let longest = 0;
    for (let step = 0; step < 5; step++) longest = Math.max(longest, (await driver.executeAsync(findStepScript)).ms);
    sample.find.push(longest);
    const scrolled = await driver.executeAsync(scrollScript);
    if (process.env.QJ_BENCH_DETAIL) console.error("scroll", JSON.stringify(scrolled));
    sample.scroll.push(scrolled.longest);

    // Close the reader's tab and go back to the list.
    await driver.execute(`document.querySelector('button[aria-label="Close ' + arguments[0] + '"]')?.click()`, [title]);
    await openArea(driver, "Work", "Authority");
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("${shown} [role=grid][aria-label=Authority]")`), { what: "the research grid" });
  }

  for (let run = 0; run < runs; run++) {
    sample.draw.push(await driver.executeAsync(mapDrawScript));
    let longest = 0;
    for (let press = 0; press < 5; press++) {
      const result = await driver.executeAsync(mapSelectScript, [run * 37 + press * 53]);
      if (!result.selected) throw new Error("the pressed node was not selected");
      longest = Math.max(longest, result.ms);
    }
    sample.select.push(longest);
    await driver.execute(backToResearch);
  }
} finally {
  await driver.stop();
  service.stop();
  await profile.remove();
}

const round = (value) => Math.round(value * 10) / 10;
const m = Object.fromEntries(Object.entries(sample).map(([key, values]) => [key, median(values)]));
const line = (figure) => console.log(JSON.stringify({ ...figure, runs }));
line({ name: "authority_reader_paint", paragraphs: 3000, oursMs: round(m.paint), referenceMs: round(m.reference), ratio: round(m.paint / m.reference), goal: "≤ 2× static HTML, < 500 ms", met: m.paint <= 2 * m.reference && m.paint < 500 });
line({ name: "authority_find_step", oursMs: round(m.find), goal: "< 50 ms", met: m.find < 50 });
line({ name: "authority_scroll_frame", oursMs: round(m.scroll), goal: "< 50 ms", met: m.scroll < 50 });
line({ name: "authority_search", oursMs: round(m.search), referenceMs: round(m.curl), ratio: round(m.search / m.curl), goal: "≤ 2× curl", met: m.search <= 2 * m.curl });
line({ name: "authority_map_draw", nodes: 400, edges: 1500, oursMs: round(m.draw), goal: "< 50 ms", met: m.draw < 50 });
line({ name: "authority_map_select", oursMs: round(m.select), goal: "< 50 ms", met: m.select < 50 });
