// The stand-in web service, a private profile and the program started on it,
// for one benchmark; `control` calls the stand-in's control API.
import { launch } from "../../tests/e2e/harness.mjs";
import { startService } from "../../tests/e2e/service.mjs";
import { makeProfile, startKeyring } from "../../tests/e2e/signin.mjs";

export async function startProgram() {
  startKeyring();
  const service = await startService(["--authorize", "approve"]);
  const profile = makeProfile();
  const driver = await launch({ env: profile.env });
  const control = (method, path, body) =>
    fetch(`${service.url}/__control/${path}`, { method, headers: { "content-type": "application/json" }, body: body && JSON.stringify(body) }).then((r) => r.json());
  return { service, profile, driver, control };
}
