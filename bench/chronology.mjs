// The chronology views in the real program against a stand-in seeded with 10,000 timeline
// events and a large case graph (generated evidence and facts with their links):
// - timeline_scroll: the longest frame while the timeline view scrolls by a few rows a frame
//   and then jumps across the list, against the table view of the same events in the same run;
//   also how many event rows the view has drawn.
// - graph_drag, graph_wheel: the longest frame while the graph is dragged (real pointer input)
//   or zoomed by wheel events, against a plain script moving the same drawing's group transform.
// - graph_select: from a click on a node to the next frame with it drawn as selected.
// Goals: no frame over 50 ms nor above 1.5× its reference; a selection drawn within 100 ms.
// - graph_large_*: the same on the case graph of a large matter (20,000 generated evidence items
//   and 20,000 facts with their links: some 37,000 nodes and 76,000 links): first_frame, from a
//   press on "Case graph" in a freshly loaded case window to the first frame that draws its boxes
//   (its chunk, the read and the layout included; goal 2 s), and the longest frame of a drag and
//   of a wheel turn and a click to its selection drawn (goal 100 ms each); graph_large_select_much_linked, a click
//   on the box with the most links ("Count I", 8,011) with the inspector shown, to its selection drawn, and
//   beside it the longest frame of the two seconds after, while the inspector opens and adds its rows (goal 100 ms
//   each). Beside them what is
//   drawn: the labels at the scale it opens at and none when fitted whole (30 %), and the links'
//   canvas painted at 30 % (its share of painted pixels). Beside the first frame, readMs: the same
//   graph read by a plain fetch just before the press, once the freshly loaded window's own reads
//   are over, and the first frame less that, the program's own part; parts: each first frame's
//   time until the bridge's reply, taking the answer's text, its JSON.parse and the page's own
//   work after it; coldReadMs: the first read of the run, which builds the answer (the stand-in
//   keeps a built graph until its data change, which any write is, the window's activity ping
//   included, and takes seconds to build 16 MB on a busy machine); and the machine's load at each
//   run.
import { spawnSync } from "node:child_process";
import { loadavg } from "node:os";
import { launch, openArea, signInAndOpenCase, buttonNamed } from "../tests/e2e/harness.mjs";
import { caseWindowReady, reloadPage, showSidebarArea, windowQuiet } from "./lib/area.mjs";
import { startService } from "../tests/e2e/service.mjs";
import { makeProfile, startKeyring } from "../tests/e2e/signin.mjs";
import { median } from "./lib/drive.mjs";

// Signing in keeps the tokens in the Secret Service, which needs a session bus of its own.
if (!process.env.DBUS_SESSION_BUS_ADDRESS) {
  const again = spawnSync("dbus-run-session", ["--", process.execPath, import.meta.filename], { stdio: "inherit" });
  process.exit(again.status ?? 1);
}

const runs = Number(process.env.QJ_BENCH_RUNS ?? 3);
const events = 10_000;

// Scrolls the element 240 frames of 93 px, then 60 jumps across it; the longest frame gap.
const scrollScript = `const done = arguments[arguments.length - 1];
  const box = document.querySelector(arguments[0]);
  box.scrollTop = 0;
  const max = box.scrollHeight - box.clientHeight;
  let frame = 0, last = null, longest = 0, seed = 11;
  const step = (now) => {
    if (last !== null) longest = Math.max(longest, now - last);
    last = now;
    if (frame < 240) box.scrollTop = Math.min(max, (frame + 1) * 93);
    else if (frame < 300) { seed = (seed * 48271) % 2147483647; box.scrollTop = (seed / 2147483647) * max; }
    else return done({ longest, rows: box.querySelectorAll(arguments[1]).length });
    frame++;
    requestAnimationFrame(step);
  };
  requestAnimationFrame((now) => { last = now; requestAnimationFrame(step); });`;

// Records frame gaps until told to stop, while input arrives from outside the page.
const startFrames = `window.__frames = { last: null, longest: 0, on: true };
  const tick = (now) => {
    const f = window.__frames;
    if (!f.on) return;
    if (f.last !== null) f.longest = Math.max(f.longest, now - f.last);
    f.last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);`;
const stopFrames = `window.__frames.on = false; return window.__frames.longest;`;

// 120 frames, each with a wheel event over the graph (or, for the reference, the boxes' groups moved by their SVG
// transform from the drawing's own origin: the page's CSS transform of the drawing is set aside meanwhile),
// then the frames of the half second after the last one, while the view settles.
const wheelScript = `const done = arguments[arguments.length - 1];
  const region = document.querySelector("[role=region][aria-label='Case graph']");
  const drawing = region.querySelector(".chronology-drawing");
  const groups = [...drawing.querySelectorAll("svg > g")];
  const box = region.getBoundingClientRect();
  const plain = arguments[0];
  const placed = drawing.style.transform;
  const scaled = groups.map((group) => group.getAttribute("transform"));
  if (plain) drawing.style.transform = "none";
  let ended = null;
  let frame = 0, last = null, longest = 0;
  const step = (now) => {
    if (last !== null) longest = Math.max(longest, now - last);
    last = now;
    if (frame >= 120) {
      ended ??= now;
      if (now - ended < 500) return requestAnimationFrame(step);
      if (plain) {
        groups.forEach((group, i) => (scaled[i] === null ? group.removeAttribute("transform") : group.setAttribute("transform", scaled[i])));
        drawing.style.transform = placed;
      }
      return done(longest);
    }
    const dy = frame < 60 ? -8 : 8;
    if (plain) for (const group of groups) group.setAttribute("transform", "translate(" + (frame * 3) + "," + frame + ") scale(" + (0.6 + frame / 300) + ")");
    else region.dispatchEvent(new WheelEvent("wheel", { deltaY: dy, clientX: box.left + box.width / 2, clientY: box.top + box.height / 2, bubbles: true, cancelable: true }));
    frame++;
    requestAnimationFrame(step);
  };
  requestAnimationFrame((now) => { last = now; requestAnimationFrame(step); });`;

// A click on a node, timed to the first frame that draws it selected; two frames first, so that what the
// script before it left to draw (the reference's restored transforms) is not counted.
const selectScript = `const done = arguments[arguments.length - 1];
  const click = () => {
    const nodes = [...document.querySelectorAll("[data-node]")];
    const node = nodes[arguments[0] % nodes.length];
    const rect = node.querySelector("rect");
    const box = rect.getBoundingClientRect();
    const at = { clientX: box.left + 8, clientY: box.top + 8, button: 0, bubbles: true, pointerId: 1, isPrimary: true };
    const start = performance.now();
    rect.dispatchEvent(new PointerEvent("pointerdown", at));
    rect.dispatchEvent(new PointerEvent("pointerup", at));
    const wait = () => {
      if (node.querySelector("rect.chronology-node.sel")) return done(performance.now() - start);
      requestAnimationFrame(wait);
    };
    requestAnimationFrame(wait);
  };
  requestAnimationFrame(() => requestAnimationFrame(click));`;

// A click on the most linked box in view ("Count I" of the large matter: 8,011 links), the inspector shown: the
// time to the frame that draws it selected, then the longest frame of the two seconds after, while the inspector
// opens on it and adds its rows; and how many rows it has by then.
const muchLinkedScript = `const done = arguments[arguments.length - 1];
  const region = document.querySelector("[role=region][aria-label='Case graph']");
  region.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  const node = [...region.querySelectorAll("[data-node]")].find((each) => each.querySelector("text")?.textContent === arguments[0]);
  if (!node) return done(null);
  const rect = node.querySelector("rect");
  setTimeout(() => requestAnimationFrame(() => {
    const box = rect.getBoundingClientRect();
    const at = { clientX: box.left + 8, clientY: box.top + 8, button: 0, bubbles: true, pointerId: 1, isPrimary: true };
    const start = performance.now();
    rect.dispatchEvent(new PointerEvent("pointerdown", at));
    rect.dispatchEvent(new PointerEvent("pointerup", at));
    let selectMs = null, last = null, longest = 0;
    const tick = (now) => {
      if (selectMs === null) {
        if (node.querySelector("rect.chronology-node.sel")) selectMs = performance.now() - start;
      } else if (last !== null) longest = Math.max(longest, now - last);
      if (selectMs !== null) last = now;
      if (performance.now() - start < 2000 + (selectMs ?? 0)) return requestAnimationFrame(tick);
      done({ selectMs, longestAfterMs: longest, rows: document.querySelectorAll(".inspector .link-row").length, links: Number([...document.querySelectorAll(".inspector dt")].find((each) => each.textContent === "Links")?.nextElementSibling?.textContent) });
    };
    requestAnimationFrame(tick);
  }), 500);`;

// Drags the graph's empty top left corner by 60 moves of 6 px, real pointer input; the longest frame.
async function dragMs(driver, region) {
  await driver.execute(startFrames);
  const moves = Array.from({ length: 60 }, (_, i) => ({ type: "pointerMove", duration: 16, origin: "pointer", x: i % 2 ? 6 : -6, y: 3 }));
  await driver.keys([
    {
      type: "pointer",
      id: "mouse",
      parameters: { pointerType: "mouse" },
      actions: [{ type: "pointerMove", origin: { "element-6066-11e4-a52e-4f735466cecf": region }, x: -300, y: -300 }, { type: "pointerDown", button: 0 }, ...moves, { type: "pointerUp", button: 0 }],
    },
  ]);
  return driver.execute(stopFrames);
}

// A press on "Case graph" in the sidebar to the first frame that draws a box, and where its time went: until
// the bridge's reply naming the answer in shared memory came (the chunk, the request, the shell's part), taking
// that answer's text, the page's JSON.parse of it, and the page's own work from the parsed value to the frame.
// The page's JSON.parse is watched for the while: the bridge calls it for the reply and for the answer.
const firstFrameScript = `const done = arguments[arguments.length - 1];
  const press = [...document.querySelectorAll(".sect-panel .chrome-nav-open")].find((b) => b.querySelector(".label")?.textContent === "Case graph");
  const parse = JSON.parse;
  const at = { reply: null, parseBegun: null, parsed: null };
  JSON.parse = function (text, reviver) {
    const begun = performance.now();
    const value = parse.call(JSON, text, reviver);
    if (typeof text === "string" && text.length > 1e6 && at.parsed === null) { at.parseBegun = begun; at.parsed = performance.now(); }
    else if (typeof text === "string" && text.length < 1000 && text.includes('"shared"') && at.parsed === null) at.reply = performance.now();
    return value;
  };
  const start = performance.now();
  press.click();
  const look = () => {
    if (!document.querySelector("[role=region][aria-label='Case graph'] [data-node]")) return requestAnimationFrame(look);
    requestAnimationFrame(() => {
      const end = performance.now();
      JSON.parse = parse;
      const span = (from, to) => (from === null || to === null ? null : Math.round((to - from) * 10) / 10);
      done({ ms: end - start, untilReplyMs: span(start, at.reply), takeMs: span(at.reply, at.parseBegun), parseMs: span(at.parseBegun, at.parsed), pageMs: span(at.parsed, end) });
    });
  };
  requestAnimationFrame(look);`;

// The zoom shown, the labels drawn, and the share of the links' canvas painted, once the view has settled.
const drawnScript = `const done = arguments[arguments.length - 1];
  setTimeout(() => {
    const region = document.querySelector("[role=region][aria-label='Case graph']");
    const canvas = region.querySelector("canvas");
    let painted = 0;
    if (canvas.width > 0 && canvas.height > 0) {
      const pixels = canvas.getContext("2d", { willReadFrequently: true }).getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) painted++;
      painted /= canvas.width * canvas.height;
    }
    done({ zoom: document.querySelector(".chronology-zoom").textContent, labels: region.querySelectorAll("[data-node] text").length, boxes: region.querySelectorAll("[data-node]").length, painted });
  }, 3000);`;

// QJ_BENCH_PARTS=large measures the large matter's graph alone.
const parts = (process.env.QJ_BENCH_PARTS ?? "small,large").split(",");
startKeyring();
const sample = { timeline: [], table: [], drag: [], dragRef: [], wheel: [], wheelRef: [], select: [] };
let drawn = 0;
let graphSize = { nodes: 0, edges: 0 };
if (parts.includes("small")) {
  const service = await startService(["--authorize", "approve", "--seed-timeline", String(events), "--seed-volume", "1000", "--seed-facts", "1200"]);
  const profile = makeProfile();
  const driver = await launch({ env: { ...profile.env, TZ: "UTC" } });
  try {
    await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
    // A slow view takes long over its 300 frames: let the page's scripts run for minutes.
    await driver.request("POST", driver.session("/timeouts"), { script: 600_000 });
    await signInAndOpenCase(driver, service.url);
    const matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);

    await openArea(driver, "Proof", "Timeline");
    await driver.waitFor(() => driver.execute(`return document.querySelectorAll(".chronology-timeline [role=option]").length > 0 || !!document.querySelector("[role=grid][aria-label=Timeline]")`), {
      what: "the timeline",
      timeout: 120_000,
    });
    if (await driver.execute(`return !document.querySelector(".chronology-timeline")`)) await driver.click(await buttonNamed(driver, "Timeline view"));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector(".chronology-timeline")`), { what: "the timeline view", timeout: 120_000 });
    for (let run = 0; run < runs; run++) {
      const result = await driver.executeAsync(scrollScript, [".chronology-timeline", "[role=option]"]);
      sample.timeline.push(result.longest);
      drawn = result.rows;
    }
    await driver.click(await buttonNamed(driver, "Table view"));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[role=grid][aria-label=Timeline] [role=row]:not(.head)")`), { what: "the table view", timeout: 120_000 });
    for (let run = 0; run < runs; run++) sample.table.push((await driver.executeAsync(scrollScript, ["[role=grid][aria-label=Timeline]", "[role=row]"])).longest);
    // Leave the table mode behind for the next run of the program.
    await driver.click(await buttonNamed(driver, "Timeline view"));

    await openArea(driver, "Proof", "Case graph");
    await driver.waitFor(() => driver.execute(`return document.querySelectorAll("[data-node]").length > 50`), { what: "the graph", timeout: 120_000 });
    const graph = await (await fetch(`${service.url}/api/v1/matters/${matterId}/graph`, { headers: { authorization: `Bearer ${(await (await fetch(`${service.url}/__control/sign-in`, { method: "POST", body: "{}" })).json()).accessToken}` } })).json();
    graphSize = { nodes: graph.nodes.length, edges: graph.edges.length };
    const region = Object.values(await driver.execute(`return document.querySelector("[role=region][aria-label='Case graph']")`))[0];
    for (let run = 0; run < runs; run++) {
      sample.drag.push(await dragMs(driver, region));
      sample.dragRef.push(await driver.executeAsync(wheelScript, [true]));
      sample.wheel.push(await driver.executeAsync(wheelScript, [false]));
      sample.wheelRef.push(await driver.executeAsync(wheelScript, [true]));
      for (let i = 0; i < 3; i++) sample.select.push(await driver.executeAsync(selectScript, [run * 37 + i * 11]));
    }
  } finally {
    await driver.stop();
    service.stop();
    await profile.remove();
  }
}

// The large matter's graph, in a program of its own.
const large = { first: [], parts: [], read: [], coldRead: null, load: [], drag: [], wheel: [], select: [], linked: [], opened: null, fitted: null, size: { nodes: 0, edges: 0 } };
if (parts.includes("large")) {
  const largeService = await startService(["--authorize", "approve", "--seed-volume", "20000", "--seed-facts", "20000"]);
  const largeProfile = makeProfile();
  const largeDriver = await launch({ env: { ...largeProfile.env, TZ: "UTC" } });
  try {
    await largeDriver.request("POST", largeDriver.session("/window/rect"), { width: 1440, height: 900 });
    await largeDriver.request("POST", largeDriver.session("/timeouts"), { script: 600_000 });
    await signInAndOpenCase(largeDriver, largeService.url, { timeout: 120_000 });
    const matterId = await largeDriver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
    const token = (await (await fetch(`${largeService.url}/__control/sign-in`, { method: "POST", body: "{}" })).json()).accessToken;
    const readGraph = async () => {
      const start = performance.now();
      const text = await (await fetch(`${largeService.url}/api/v1/matters/${matterId}/graph`, { headers: { authorization: `Bearer ${token}` } })).text();
      return { ms: performance.now() - start, graph: JSON.parse(text) };
    };
    const { graph, ms: coldMs } = await readGraph();
    large.coldRead = coldMs;
    large.size = { nodes: graph.nodes.length, edges: graph.edges.length };
    for (let run = 0; run < runs; run++) {
      large.load.push(loadavg()[0]);
      await reloadPage(largeDriver, caseWindowReady);
      await showSidebarArea(largeDriver, "Proof", "Case graph");
      // The reloaded window's own reads over first (its evidence list). Its activity ping is a write, after
      // which the stand-in builds its graph answer again: one read builds it, and the next, timed, gets the
      // kept answer, as the program's read then does.
      await windowQuiet(largeService);
      await readGraph();
      large.read.push((await readGraph()).ms);
      const first = await largeDriver.executeAsync(firstFrameScript);
      large.first.push(first.ms);
      large.parts.push({ untilReplyMs: first.untilReplyMs, takeMs: first.takeMs, parseMs: first.parseMs, pageMs: first.pageMs });
      const region = await largeDriver.waitFor(async () => Object.values((await largeDriver.execute(`return document.querySelector("[role=region][aria-label='Case graph']")`)) ?? {})[0] ?? null, { what: "the large graph" });
      large.opened ??= await largeDriver.executeAsync(drawnScript);
      large.drag.push(await dragMs(largeDriver, region));
      large.wheel.push(await largeDriver.executeAsync(wheelScript, [false]));
      for (let i = 0; i < 3; i++) large.select.push(await largeDriver.executeAsync(selectScript, [run * 37 + i * 11]));
      const linked = await largeDriver.executeAsync(muchLinkedScript, ["Count I"]);
      if (linked) large.linked.push(linked);
      if (!large.fitted) {
        await largeDriver.execute(`document.querySelector("[role=region][aria-label='Case graph']").dispatchEvent(new KeyboardEvent("keydown", { key: "0", bubbles: true }))`);
        large.fitted = await largeDriver.executeAsync(drawnScript);
      }
    }
  } finally {
    await largeDriver.stop();
    largeService.stop();
    await largeProfile.remove();
  }
}

const round = (value) => Math.round(value * 10) / 10;
const line = (name, ours, reference, extra = {}) => {
  const oursMs = median(ours);
  const referenceMs = median(reference);
  // Each run's figure beside the median: on a shared machine one slow run says little, a spread says more.
  console.log(JSON.stringify({ name, ...extra, oursMs: round(oursMs), referenceMs: round(referenceMs), ratio: round(oursMs / referenceMs), goalMs: 50, goalRatio: 1.5, met: oursMs <= 50 && oursMs <= 1.5 * referenceMs, runs, oursRunsMs: ours.map(round), referenceRunsMs: reference.map(round) }));
};
if (parts.includes("small")) {
  line("timeline_scroll", sample.timeline, sample.table, { events, rowsDrawn: drawn });
  line("graph_drag", sample.drag, sample.dragRef, graphSize);
  line("graph_wheel", sample.wheel, sample.wheelRef, graphSize);
  const select = median(sample.select);
  console.log(JSON.stringify({ name: "graph_select", ...graphSize, oursMs: round(select), goalMs: 100, met: select <= 100, runs, oursRunsMs: sample.select.map(round) }));
}
const largeLine = (name, values, goalMs, extra = {}) => {
  const ours = median(values);
  console.log(JSON.stringify({ name, ...large.size, ...extra, oursMs: round(ours), goalMs, met: ours <= goalMs, runs, oursRunsMs: values.map(round) }));
};
if (parts.includes("large")) {
  largeLine("graph_large_first_frame", large.first, 2000, {
    readMs: round(median(large.read)),
    ownMs: round(median(large.first) - median(large.read)),
    coldReadMs: round(large.coldRead),
    load: large.load.map(round),
    parts: large.parts,
    opened: large.opened,
});
largeLine("graph_large_drag", large.drag, 100);
largeLine("graph_large_wheel", large.wheel, 100);
largeLine("graph_large_select", large.select, 100, { fitted: large.fitted });
if (large.linked.length > 0) {
  const after = median(large.linked.map((each) => each.longestAfterMs));
  largeLine("graph_large_select_much_linked", large.linked.map((each) => each.selectMs), 100, {
    links: large.linked[0].links,
    longestAfterMs: round(after),
    longestAfterRunsMs: large.linked.map((each) => round(each.longestAfterMs)),
    rowsAfter2s: large.linked.map((each) => each.rows),
    afterMet: after <= 100,
  });
}
}
