import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startWalk } from "./service.mjs";

describe("launcher against the stand-in web service", () => {
  let driver;
  let service;
  // The walk's private profile keeps the servers tried here out of the user's own storage.
  let started;
  before(async () => {
    started = await startWalk("launcher", []);
    ({ service, driver } = started);
  });
  after(async () => {
    await started?.stop();
  });

  // Points the launcher at a server and waits for the page to load afresh.
  const useServer = async (origin) => {
    await driver.execute(
      `window.__beforeReload = true; localStorage.clear(); localStorage.setItem("tb.server", arguments[0]);
       localStorage.setItem("tb.backend", "live"); location.reload();`,
      [origin],
    );
    await driver.waitFor(
      () => driver.execute("return document.readyState === 'complete' && window.__beforeReload === undefined"),
      { what: "the page to reload" },
    );
  };
  const launcherState = () =>
    driver.execute(`const el = document.querySelector("[data-testid=launcher]"); return el && el.dataset.state;`);

  it("checks the server's metadata through the bridge, then offers sign-in", async () => {
    await useServer(service.url);
    const meta = await driver.waitFor(
      async () => (await service.log()).entries.find((entry) => entry.pathname === "/api/v1/meta"),
      { what: "the metadata request" },
    );
    assert.equal(meta.headers["user-agent"], "QuorvaJyx-Desktop/0.1.33 (linux)");
    assert.equal(meta.headers.authorization, undefined);
    await driver.waitFor(async () => (await launcherState()) === "signin", { what: "the sign-in screen" });
  });

  it("still offers sign-in when the server can't be reached", async () => {
    await useServer("http://127.0.0.1:9");
    await driver.waitFor(async () => (await launcherState()) === "signin", { what: "the sign-in screen" });
    assert.equal(await driver.execute(`return !!document.querySelector("[data-testid=signin-button]")`), true);
  });
});
