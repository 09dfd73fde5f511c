// The Ask AI panel drawing a streamed answer in the real program against the
// stand-in: a scripted stream of 500 drafts over 5 s (each one sentence
// longer, each sentence citing a record), then a 60 KB answer citing 300
// records. The stand-in records when it wrote each block; the page records
// when a bare "stream" listener of its own saw the block and when the panel
// first painted it (the frame after the panel's text showed it: drafts that
// arrive within one frame are painted together). One run:
// - draftWriteToPaintMedianMs: stand-in write to paint, the median draft;
//   draftListenerToPaintMedianMs the same from the bare listener, against a
//   goal of one frame (16.7 ms);
// - longestFrameMs: the longest gap between two frames from the question's
//   Enter until 300 ms after the whole answer is painted (the driver sends the
//   question's keys back to back: the frames while it types are its own);
// - answerWriteToPaintMs: the answer's write to its paint (its last part: a
//   long answer is drawn over a few frames), answerFirstPaintMs to the paint
//   of its first part.
import { median } from "./lib/drive.mjs";
import { startProgram } from "./lib/program.mjs";

const drafts = 500;
const round = (ms) => Math.round(ms * 10) / 10;
const citations = 300;

function script() {
  const sentence = (n) => `Sentence ${n} says line 3 ran hot (E:evhfs${String((n % 37) + 1).padStart(4, "0")}). `;
  const events = [["status", { type: "status", stage: "searching" }]];
  let text = "";
  for (let n = 1; n <= drafts; n++) {
    text += sentence(n);
    events.push(["draft", { type: "draft", texts: [text] }]);
  }
  const cited = Array.from({ length: citations }, (_, i) => `evhfs${String(i + 1).padStart(4, "0")}`);
  const filler = "The record shows the bearings were out of tolerance when delivered, and the plant followed its lubrication schedule. ";
  let answerText = "";
  cited.forEach((id, i) => {
    answerText += `${filler}Item ${i + 1} says so (E:${id}).${i % 6 === 5 ? "\n" : " "}`;
  });
  const answer = {
    segments: [{ role: "answer", text: answerText, citations: [], trust: { status: "VERIFIED", derived: [], failures: [], notes: [] } }],
    sources: cited.map((id, i) => ({ handle: `E:${id}`, id: `ev_bench_${i}`, kind: "EVIDENCE", label: `HFS-${String(i + 1).padStart(4, "0")} Item` })),
    missing: null,
    actions: [],
    followUps: [],
    conversationId: "conv_bench",
  };
  events.push(["answer", answer], ["end", {}]);
  return { events, bytes: JSON.stringify(answer).length };
}

const { service, profile, driver, control } = await startProgram();
const element = async (js, args = []) => Object.values(await driver.execute(js, args))[0];

try {
  await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
  await driver.waitFor(() => driver.execute(`return document.querySelector("[data-testid=launcher]")?.dataset.state === "signin"`), { what: "sign-in" });
  await driver.execute(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Use a different server").click()`);
  const field = await driver.waitFor(() =>
    driver.execute(`return [...document.querySelectorAll("label")].find((l) => l.textContent.trim().startsWith("Server"))?.querySelector("input") ?? null`),
  );
  await driver.clear(Object.values(field)[0]);
  await driver.type(Object.values(field)[0], service.url);
  await driver.execute(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Sign in with your browser").click()`);
  await driver.waitFor(() => driver.execute(`return !!document.querySelector("[data-testid=case-row]")`), { what: "the cases" });
  const before = await driver.windowHandles();
  await driver.type(await element(`return [...document.querySelectorAll("[data-testid=cases-list] button")].find((b) => b.textContent.trim() === "Open")`), "\uE007");
  const handle = await driver.waitFor(async () => (await driver.windowHandles()).find((h) => !before.includes(h)), { what: "the case window" });
  await driver.switchTo(handle);
  await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
  await driver.waitFor(() => driver.execute(`return !!document.querySelector(".ov-strip")`), { what: "the overview" });
  await driver.execute(`[...document.querySelectorAll("[data-testid=titlebar] button")].find((b) => b.textContent.trim() === "Ask AI").click()`);
  await driver.waitFor(() => driver.execute(`return !!document.querySelector(".ai-panel textarea")`), { what: "the panel" });

  const { events, bytes } = script();
  await control("POST", "assistant-stream", { events, intervalMs: 10 });

  // Watches the page: the bare listener, the panel's text on every change,
  // and every frame, until the answer is painted.
  await driver.execute(`
    const now = () => performance.timeOrigin + performance.now();
    const seen = (window.__bench = { listener: {}, shown: {}, paint: {}, answerFirstPaint: null, answerShown: null, answerPaint: null, frames: [] });
    const heard = (payload) => {
      if (payload?.event === "draft") seen.listener[payload.data.texts[0].match(/Sentence (\\d+)/g).length] = now();
      if (payload?.event === "answer") seen.listener.answer = now();
    };
    window.__QJ__.listen("stream", ({ payload }) => heard(payload));
    window.__QJ__.listen("stream-batch", ({ payload }) => Array.isArray(payload) && payload.forEach(heard));
    const panel = document.querySelector(".ai-panel");
    let pending = null;
    new MutationObserver(() => {
      const draft = [...panel.querySelectorAll(".ai-draft")].map((p) => p.textContent).join(" ");
      const n = (draft.match(/Sentence (\\d+)/g) ?? []).length;
      if (seen.answerFirstPaint === null && panel.querySelector(".ai-a") !== null) {
        seen.answerFirstPaint = 0;
        requestAnimationFrame(() => (seen.answerFirstPaint = now()));
      }
      // The answer's own actions come after all of its text.
      const answered = panel.querySelector(".ai-a .ai-review") !== null;
      if (answered && seen.answerShown === null) {
        seen.answerShown = now();
        requestAnimationFrame(() => (seen.answerPaint = now()));
      } else if (n > 0 && seen.shown[n] === undefined) {
        seen.shown[n] = now();
        if (pending === null) {
          pending = [];
          requestAnimationFrame(() => { const t = now(); for (const k of pending) seen.paint[k] = t; pending = null; });
        }
        pending.push(n);
      }
    }).observe(panel, { subtree: true, childList: true, characterData: true });
    const frame = () => { seen.frames.push(now()); if (seen.answerPaint === null || now() < seen.answerPaint + 300) requestAnimationFrame(frame); };
    requestAnimationFrame(frame);`);
  const box = await element(`return document.querySelector(".ai-panel textarea")`);
  await driver.type(box, "What happened to the bearings on line 3?");
  await driver.execute("window.__bench.enter = performance.timeOrigin + performance.now()");
  await driver.type(box, "\uE007");
  const seen = await driver.waitFor(
    () => driver.execute(`return window.__bench.answerPaint !== null && performance.timeOrigin + performance.now() > window.__bench.answerPaint + 350 ? window.__bench : null`),
    { what: "the answer's paint", timeout: 60000 },
  );
  const writes = (await control("GET", "assistant-stream")).writes;

  // Draft n is the n-th draft block; it is painted by the first paint showing n or more.
  const draftWrites = writes.filter((w) => w.event === "draft").map((w) => w.at);
  const painted = Object.keys(seen.paint).map(Number).sort((a, b) => a - b);
  const paintOf = (n) => {
    const k = painted.find((p) => p >= n);
    return k === undefined ? null : seen.paint[k];
  };
  const writeToPaint = [];
  const listenerToPaint = [];
  for (let n = 1; n <= drafts; n++) {
    const paint = paintOf(n);
    if (paint === null) continue;
    writeToPaint.push(paint - draftWrites[n - 1]);
    if (seen.listener[n] !== undefined) listenerToPaint.push(paint - seen.listener[n]);
  }
  const asked = seen.frames.filter((t) => t >= seen.enter);
  const frames = asked.slice(1).map((t, i) => t - asked[i]);
  if (process.env.QJ_BENCH_DETAIL) {
    // The longest gaps, where they fell against the answer's arrival at the page.
    const longestGaps = frames
      .map((ms, i) => ({ fromAnswer: round(asked[i] - seen.listener.answer), fromEnter: round(asked[i] - seen.enter), ms: round(ms) }))
      .sort((a, b) => b.ms - a.ms)
      .slice(0, 8);
    console.error(JSON.stringify({ name: "assistant_stream_gaps", longestGaps }));
  }
  const answerWrite = writes.find((w) => w.event === "answer").at;
  console.log(
    JSON.stringify({
      name: "assistant_stream",
      drafts,
      draftsPainted: painted.length,
      streamSeconds: round((draftWrites.at(-1) - draftWrites[0]) / 1000),
      answerBytes: bytes,
      citations,
      draftWriteToPaintMedianMs: round(median(writeToPaint)),
      draftWriteToPaintGoalMs: 30,
      draftListenerToPaintMedianMs: round(median(listenerToPaint)),
      draftListenerToPaintGoalMs: 16.7,
      longestFrameMs: round(Math.max(...frames)),
      longestFrameGoalMs: 50,
      answerFirstPaintMs: round(seen.answerFirstPaint - answerWrite),
      answerWriteToPaintMs: round(seen.answerPaint - answerWrite),
      answerListenerToPaintMs: round(seen.answerPaint - seen.listener.answer),
      answerGoalMs: 100,
      runs: 1,
    }),
  );
} finally {
  await driver.stop();
  service.stop();
  await profile.remove();
}
