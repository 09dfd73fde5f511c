// The memory of the program's web processes, read from /proc.
import { readFileSync, readdirSync } from "node:fs";
import { setTimeout as delay } from "node:timers/promises";
import { programPids } from "../../tests/e2e/harness.mjs";

// Every process below `pid`, its children and theirs.
export function children(pid) {
  const found = [];
  for (const entry of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      if (Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === pid) found.push(Number(entry), ...children(Number(entry)));
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

// Anonymous resident memory of the program's web processes, in MB.
export function webHeapMb() {
  let kb = 0;
  for (const pid of programPids().flatMap(children)) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      if (/^Name:\s+WebKitWebProces/m.test(status)) kb += Number(/^RssAnon:\s+(\d+) kB/m.exec(status)[1]);
    } catch {
      // gone meanwhile
    }
  }
  return kb / 1024;
}

// The web processes' memory after a full collection of the current page's
// script heap (the test build's "qjCollect"), once the freed memory has had
// time to go back to the system. Nothing outside the page's script heap can
// be collected on request, so the reading stays an upper bound.
export async function collectedHeapMb(driver) {
  const collected = await driver.executeAsync(`const done = arguments[arguments.length - 1];
    window.webkit.messageHandlers.qjCollect.postMessage(null).then(() => done(true), (error) => done(String(error)));`);
  if (collected !== true) throw new Error(`the page's heap was not collected: ${collected}`);
  await delay(1000);
  return webHeapMb();
}
