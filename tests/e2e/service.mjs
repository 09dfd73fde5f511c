// Starts the stand-in web service for a test file and reads its address.
import { spawn } from "node:child_process";
import { mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launch, repository } from "./harness.mjs";
import { makeProfile, startKeyring } from "./signin.mjs";

export async function startService(args = []) {
  const child = spawn(resolve(repository, "tests/service/bin/service"), args, { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  const url = await new Promise((resolveUrl, reject) => {
    child.stdout.on("data", (chunk) => {
      output += chunk;
      const match = /^listening (\S+)/m.exec(output);
      if (match) resolveUrl(match[1]);
    });
    child.stderr.on("data", (chunk) => (output += chunk));
    child.on("exit", (code) => reject(new Error(`the stand-in exited (${code}): ${output}`)));
  });
  return {
    url,
    async log() {
      const response = await fetch(`${url}/__control/log`);
      return response.json();
    },
    stop() {
      child.kill();
    },
  };
}

// What a walk through the program against the stand-in starts with: a scratch
// folder (by its real path) holding the answers of the scripted dialogs, the
// stand-in started with `serviceArgs`, and the program signing in through a
// profile of its own. `scriptDialogs` sets the answers of the next dialogs;
// `relaunch` starts the program again on the same profile (ending the run
// before it, if any) and answers its new driver; `stop` ends the program and
// the stand-in and removes the folder. `env` adds variables to every run of
// the program; as a function it is given the scratch folder, for variables
// naming files in it.
export async function startWalk(name, serviceArgs = ["--authorize", "approve"], { env = {} } = {}) {
  startKeyring();
  const scratch = realpathSync(mkdtempSync(join(tmpdir(), `qj-${name}-files-`)));
  const answers = join(scratch, "dialog-answers.json");
  writeFileSync(answers, "[]");
  const extraEnv = typeof env === "function" ? env(scratch) : env;
  const walk = { scratch, scriptDialogs: (...replies) => writeFileSync(answers, JSON.stringify(replies)) };
  walk.relaunch = async () => {
    await walk.driver?.stop();
    walk.driver = undefined;
    walk.driver = await launch({ env: { ...walk.profile.env, ...extraEnv, QJ_TEST_DIALOG_ANSWERS: answers } });
    return walk.driver;
  };
  try {
    walk.service = await startService(serviceArgs);
    walk.profile = makeProfile();
    await walk.relaunch();
  } catch (error) {
    await stopWalk(walk);
    throw error;
  }
  walk.stop = () => stopWalk(walk);
  return walk;
}

async function stopWalk({ driver, service, profile, scratch }) {
  await driver?.stop();
  service?.stop();
  await profile?.remove();
  rmSync(scratch, { recursive: true, force: true });
}
