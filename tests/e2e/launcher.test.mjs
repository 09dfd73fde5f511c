import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { launch } from "./harness.mjs";
import { startService } from "./service.mjs";
import { makeProfile } from "./signin.mjs";

describe("launcher against the stand-in web service", () => {
  let driver;
  let service;
  // A private profile, so the servers tried here stay out of the user's own storage.
  let profile;
  before(async () => {
    service = await startService();
    profile = makeProfile();
    driver = await launch({ env: profile.env });
  });
  after(async () => {
    await driver?.stop();
    service?.stop();
    await profile?.remove();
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
