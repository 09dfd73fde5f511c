// Starts the stand-in web service for a test file and reads its address.
import { spawn } from "node:child_process";
import { resolve } from "node:path";
import { repository } from "./harness.mjs";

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
