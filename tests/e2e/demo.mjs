// The demo without a display, as ./run shows it: the program starts with the
// stand-in named as its server, signs in with one press of Enter (the
// stand-in approves at once; the system opener follows its redirect, as in
// every walk), opens the first case with Enter and leaves a screenshot of
// that case's window. No WebDriver: the keys go through the X server, as a
// person's would, so a release build does the same.
//
//   node tests/e2e/demo.mjs <program> <stand-in address> <screenshot.png>
//
// Runs inside xvfb-run and dbus-run-session; the stand-in must have been
// started with --authorize approve.
//
// The picture is taken once the page has drawn its first view, as the page
// shows it from outside the program: the window's title names the case and
// its Overview tab (the page sets it once the matter is read), the overview
// has read its figures, and two pictures of the window a moment apart show the
// same drawn window, not a blank web view under the menu bar.
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { focusXWindow, pressKeys, xdotool } from "./harness.mjs";
import { makeProfile, startKeyring } from "./signin.mjs";

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function until(check, what, { timeout = 60_000 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const found = await check();
    if (found) return found;
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}`);
    await sleep(250);
  }
}

// The program's visible X windows with their titles.
function windowsOf(pid) {
  try {
    const ids = xdotool("search", "--onlyvisible", "--pid", String(pid), "--name", "").split("\n").filter(Boolean);
    return ids.map((id) => ({ id, title: xdotool("getwindowname", id) }));
  } catch {
    return [];
  }
}

const mainTitle = "Quorva Jyx";

// Below the menu bar: the rows of the window the page draws.
const menuBarHeight = 40;

/**
 * How many colours the page's part of a picture holds. A web view that has
 * drawn nothing yet is one flat colour (a loading frame a few dozen); the
 * overview with its sidebar, tabs, figures and text holds hundreds.
 */
export function drawnColours(picture) {
  const size = execFileSync("identify", ["-format", "%w %h", picture], { encoding: "utf8" }).split(" ").map(Number);
  const crop = `${size[0]}x${size[1] - menuBarHeight}+0+${menuBarHeight}`;
  return Number(execFileSync("convert", [picture, "-crop", crop, "+repage", "-format", "%k", "info:"], { encoding: "utf8" }));
}

/** Enough colours for a drawn overview, which measures near 2,900; a blank web view is 1. */
export const drawnWindowColours = 300;

// How many pixels two pictures of one window differ in. A drawn window still
// changes a little (the running timer's seconds, "Synced 6 s ago").
function differingPixels(a, b) {
  const compared = spawnSync("compare", ["-metric", "AE", a, b, "null:"], { encoding: "utf8" });
  return Number.parseFloat(compared.stderr) || 0;
}

/** Two pictures of a window that has done drawing differ in no more than this share of their pixels. */
const settledShare = 0.005;

// A key for window `id`; a window that has just gone takes none.
function press(id, key) {
  try {
    focusXWindow(id);
    pressKeys(key);
  } catch {
    // Looked for again on the next round.
  }
}

/**
 * Signs in to the stand-in at `server` with `program` and saves a screenshot
 * of the first case's window at `screenshot`; answers that case's name.
 */
export async function showDemo({ program, server, screenshot }) {
  startKeyring();
  const profile = makeProfile();
  const child = spawn(program, [], {
    env: { ...process.env, ...profile.env, QUORVA_JYX_SERVER: server },
    stdio: "ignore",
  });
  const exited = new Promise((done) => child.on("exit", done));
  let gone = false;
  exited.then(() => (gone = true));
  const log = async () => (await (await fetch(`${server}/__control/log`)).json()).entries;
  const requested = async (test) => {
    if (gone) throw new Error("the program ended");
    return (await log()).find(test);
  };
  try {
    // The launcher asks the named server first: the sign-in screen is up.
    await until(() => requested((entry) => entry.pathname === "/api/v1/meta"), "the launcher to ask the server");
    const main = await until(() => windowsOf(child.pid).find((shown) => shown.title === mainTitle)?.id, "the main window");
    const matters = (entry) => entry.pathname === "/api/v1/matters" && entry.status === 200;
    // A key that arrives before the page has the focus is lost; press again.
    await until(async () => {
      press(main, "Return");
      return until(() => requested(matters), "the cases list", { timeout: 5000 }).catch(() => null);
    }, "the sign-in");
    // The list's filter has the focus and its first open case is selected.
    const caseWindow = () => windowsOf(child.pid).find((shown) => shown.title !== "" && shown.title !== mainTitle);
    const opened = await until(async () => {
      await sleep(500);
      press(main, "Return");
      return until(caseWindow, "the case window", { timeout: 5000 }).catch(() => null);
    }, "the case window");
    const name = opened.title;
    // The page's own signs: its title, set once the matter is read, then the overview's figures read.
    await until(() => xdotool("getwindowname", opened.id) === `${name} — Overview`, "the case window's page to show its overview");
    await until(
      () => requested((entry) => /^\/api\/v1\/matters\/[^/]+\/dashboard$/.test(entry.pathname) && entry.status !== undefined),
      "the overview to read its figures",
    );
    // Then drawn: two pictures a moment apart, full of the page's colours and all but the same.
    const folder = mkdtempSync(join(tmpdir(), "qj-demo-shots-"));
    try {
      let previous = null;
      await until(async () => {
        const shot = join(folder, `${Date.now()}.png`);
        await runTool("import", ["-window", opened.id, shot]);
        const drawn = drawnColours(shot) >= drawnWindowColours;
        const [width, height] = execFileSync("identify", ["-format", "%w %h", shot], { encoding: "utf8" }).split(" ").map(Number);
        const settled = drawn && previous !== null && differingPixels(previous, shot) <= width * height * settledShare;
        if (settled) await runTool("cp", [shot, screenshot]);
        previous = drawn ? shot : null;
        await sleep(400);
        return settled;
      }, "the overview to be drawn");
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
    return name;
  } finally {
    child.kill();
    await Promise.race([exited, sleep(5000)]);
    if (!gone) child.kill("SIGKILL");
    await profile.remove();
  }
}

function runTool(command, args) {
  return new Promise((done, fail) => {
    const tool = spawn(command, args, { stdio: "inherit" });
    tool.on("error", fail);
    tool.on("exit", (code) => (code === 0 ? done() : fail(new Error(`${command} exited with ${code}`))));
  });
}

if (import.meta.filename === resolve(process.argv[1] ?? "")) {
  const [program, server, screenshot] = process.argv.slice(2);
  if (!program || !server || !screenshot) {
    console.error("usage: node tests/e2e/demo.mjs <program> <stand-in address> <screenshot.png>");
    process.exit(2);
  }
  showDemo({ program: resolve(program), server, screenshot: resolve(screenshot) }).then(
    (name) => console.log(`signed in and opened ${name}`),
    (error) => {
      console.error(`the demo failed: ${error.message}`);
      process.exit(1);
    },
  );
}
