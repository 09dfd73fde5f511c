// A small W3C WebDriver client for WebKitWebDriver, enough for our end-to-end
// tests: sessions, window handles, scripts, element clicks, keys, screenshots.
import { execFileSync, spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { createServer } from "node:net";
import { setTimeout as delay } from "node:timers/promises";

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function childPids(parent) {
  try {
    return execFileSync("pgrep", ["-P", String(parent)], { encoding: "utf8" }).split("\n").filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

// Whether a process is there and not merely waiting to be reaped.
function running(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}

export class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error ?? status}: ${value?.message ?? ""}`);
    this.status = status;
    this.value = value;
  }
}

export class Driver {
  constructor(base, process) {
    this.base = base;
    this.process = process;
    this.sessionId = null;
  }

  // `env` is the environment of the driver, which the program inherits.
  static async start({ port, env } = {}) {
    port ??= await freePort();
    const child = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
      stdio: ["ignore", "pipe", "pipe"],
      env: { ...process.env, ...env },
    });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    const driver = new Driver(`http://127.0.0.1:${port}`, child);
    for (let attempt = 0; attempt < 200; attempt++) {
      try {
        const response = await fetch(`${driver.base}/status`);
        if (response.ok) return driver;
      } catch {
        // not listening yet
      }
      if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${output}`);
      await delay(50);
    }
    child.kill();
    throw new Error(`WebKitWebDriver did not start: ${output}`);
  }

  async request(method, path, body) {
    // A program that stops answering fails the step instead of holding the walk.
    const response = await fetch(`${this.base}${path}`, {
      method,
      signal: AbortSignal.timeout(120_000),
      headers: body === undefined ? {} : { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    const parsed = text ? JSON.parse(text) : {};
    if (!response.ok) throw new WebDriverError(response.status, parsed.value);
    return parsed.value;
  }

  session(path) {
    return `/session/${this.sessionId}${path}`;
  }

  async newSession(binary, { args = [] } = {}) {
    const options = { binary, args };
    const value = await this.request("POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": options } },
    });
    this.sessionId = value.sessionId;
    return value;
  }

  async deleteSession() {
    if (!this.sessionId) return;
    try {
      await this.request("DELETE", `/session/${this.sessionId}`);
    } finally {
      this.sessionId = null;
    }
  }

  // Ends the session, then the driver; the program is gone when this returns,
  // so the next test never meets it and its files can be cleaned up. A
  // program that outlives its session (a window whose close never completed)
  // is killed after a grace: it inherited the driver's output pipes, and
  // while it holds them open the test file never ends.
  async stop() {
    const programs = childPids(this.process.pid);
    try {
      await this.deleteSession();
    } catch {
      // the program may already be gone
    }
    for (let waited = 0; waited < 5000 && programs.some(running); waited += 100) await delay(100);
    for (const pid of programs.filter(running)) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // gone meanwhile
      }
    }
    this.process.kill();
    this.process.stdout.destroy();
    this.process.stderr.destroy();
  }

  title() {
    return this.request("GET", this.session("/title"));
  }
  url() {
    return this.request("GET", this.session("/url"));
  }
  execute(script, args = []) {
    return this.request("POST", this.session("/execute/sync"), { script, args });
  }
  executeAsync(script, args = []) {
    return this.request("POST", this.session("/execute/async"), { script, args });
  }
  windowHandle() {
    return this.request("GET", this.session("/window"));
  }
  windowHandles() {
    return this.request("GET", this.session("/window/handles"));
  }
  switchTo(handle) {
    return this.request("POST", this.session("/window"), { handle });
  }
  // A frame of the current window's page (an element reference), or the top with null.
  switchToFrame(element) {
    return this.request("POST", this.session("/frame"), {
      id: element === null ? null : { "element-6066-11e4-a52e-4f735466cecf": element },
    });
  }
  navigate(url) {
    return this.request("POST", this.session("/url"), { url });
  }
  windowRect() {
    return this.request("GET", this.session("/window/rect"));
  }
  closeWindow() {
    return this.request("DELETE", this.session("/window"));
  }
  // WebKit takes the picture after the view's next paint, and a view that
  // composites nothing (an item window without a GPU) paints only where
  // something changed: of a page that sits still the picture would never
  // come. A nearly clear pixel in a corner changes until it has.
  async screenshot() {
    const nudging = await this.execute(
      `if (window.__qjShotNudge) return true;
       if (!document.body) return false;
       const mark = document.createElement("div");
       mark.setAttribute("aria-hidden", "true");
       mark.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647";
       document.body.append(mark);
       let odd = false;
       const timer = setInterval(() => (mark.style.background = (odd = !odd) ? "rgba(0,0,0,0.01)" : "rgba(0,0,0,0.02)"), 50);
       window.__qjShotNudge = () => { clearInterval(timer); mark.remove(); delete window.__qjShotNudge; };
       return true;`,
    ).catch(() => false);
    try {
      return await this.request("GET", this.session("/screenshot"));
    } finally {
      if (nudging) await this.execute(`window.__qjShotNudge?.()`).catch(() => {});
    }
  }
  async find(selector) {
    const value = await this.request("POST", this.session("/element"), { using: "css selector", value: selector });
    return Object.values(value)[0];
  }
  click(element) {
    return this.request("POST", this.session(`/element/${element}/click`), {});
  }
  text(element) {
    return this.request("GET", this.session(`/element/${element}/text`));
  }
  clear(element) {
    return this.request("POST", this.session(`/element/${element}/clear`), {});
  }
  type(element, text) {
    return this.request("POST", this.session(`/element/${element}/value`), { text });
  }
  keys(actions) {
    return this.request("POST", this.session("/actions"), { actions });
  }

  // Calls __QJ__ in the current window and returns {ok, value|error}.
  invoke(command, args = {}) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__QJ__.invoke(arguments[0], arguments[1]).then(
         (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
      [command, args],
    );
  }

  async waitFor(check, { timeout = 20000, interval = 100, what = "condition" } = {}) {
    const end = Date.now() + timeout;
    let last;
    while (Date.now() < end) {
      try {
        last = await check();
        if (last) return last;
      } catch (error) {
        last = error;
      }
      await delay(interval);
    }
    throw new Error(`timed out waiting for ${what}: ${last instanceof Error ? last.message : JSON.stringify(last)}`);
  }
}
