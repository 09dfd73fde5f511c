import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { buttonNamed, launch } from "./harness.mjs";
import { startService, startWalk } from "./service.mjs";
import { makeProfile, startKeyring } from "./signin.mjs";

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

describe("a server named for the run (QUORVA_JYX_SERVER)", () => {
  let service;
  let profile;
  let driver;
  before(async () => {
    startKeyring();
    service = await startService(["--authorize", "approve"]);
    profile = makeProfile();
  });
  after(async () => {
    await driver?.stop();
    service?.stop();
    await profile?.remove();
  });

  const run = async (server) => {
    await driver?.stop();
    driver = await launch({ env: { ...profile.env, QUORVA_JYX_SERVER: server } });
  };
  const alert = () => driver.execute(`return document.querySelector("[data-testid=signin-error]")?.textContent ?? null`);
  const serverField = () => driver.find("label.chrome-server input");

  it("is checked at start like a typed address: one without a scheme says how to write it", async () => {
    const bare = service.url.replace("http://", "");
    await run(bare);
    assert.equal(
      await driver.waitFor(alert, { what: "the message" }),
      `That server address isn't valid. Write it with its scheme, as in ${service.url}`,
    );
    assert.equal(await driver.execute(`return document.querySelector("label.chrome-server input").value`), bare);
  });

  it("signs in there with one press; a typed server that can't be reached says so at once", async () => {
    await run(service.url);
    const field = await driver.waitFor(serverField, { what: "the server field" });
    await driver.clear(field);
    await driver.type(field, "http://127.0.0.1:9\uE007");
    assert.match(await driver.waitFor(alert, { what: "the message" }), /^Can't reach Quorva Jyx: /);
    assert.equal((await service.log()).entries.some((entry) => entry.pathname === "/desktop/authorize"), false);

    await run(service.url);
    await driver.click(await buttonNamed(driver, "Sign in with your browser"));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[data-testid=case-row]")`), { what: "the case rows" });
    const paths = (await service.log()).entries.map((entry) => entry.pathname);
    assert.ok(paths.lastIndexOf("/api/v1/meta") < paths.indexOf("/desktop/authorize"), "asked before the browser opened");
  });
});
