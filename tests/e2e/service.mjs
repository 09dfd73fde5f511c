// Starts the stand-in web service for a test file and reads its address.
import { spawn } from "node:child_process";
import { mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launch, repository } from "./harness.mjs";
import { makeProfile, startKeyring } from "./signin.mjs";

// `kill` ends it at once (SIGKILL: nothing it holds is answered or cleaned
// up) and `restart` starts it again with the same options on the same port;
// with `--state FILE` among the options the new one carries on from the
// state the last one kept.
export async function startService(args = []) {
  let child;
  const start = async (extra) => {
    child = spawn(resolve(repository, "tests/service/bin/service"), [...args, ...extra], { stdio: ["ignore", "pipe", "pipe"] });
    let output = "";
    return new Promise((resolveUrl, reject) => {
      child.stdout.on("data", (chunk) => {
        output += chunk;
        const match = /^listening (\S+)/m.exec(output);
        if (match) resolveUrl(match[1]);
      });
      child.stderr.on("data", (chunk) => (output += chunk));
      child.on("exit", (code) => reject(new Error(`the stand-in exited (${code}): ${output}`)));
    });
  };
  const url = await start([]);
  return {
    url,
    async log() {
      const response = await fetch(`${url}/__control/log`);
      return response.json();
    },
    async kill() {
      const ended = new Promise((done) => child.once("exit", done));
      child.kill("SIGKILL");
      await ended;
    },
    async restart() {
      const again = await start(["--port", new URL(url).port]);
      if (again !== url) throw new Error(`the stand-in came back at ${again}, not ${url}`);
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
// naming files in it. `serviceState` keeps the stand-in's state in the
// scratch folder, for walks that kill and restart it.
export async function startWalk(name, serviceArgs = ["--authorize", "approve"], { env = {}, serviceState = false } = {}) {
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
    walk.service = await startService(serviceState ? [...serviceArgs, "--state", join(scratch, "service-state.json")] : serviceArgs);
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
