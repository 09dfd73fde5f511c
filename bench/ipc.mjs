// Round trip of a trivial command through the real bridge: median and 99th
// percentile over 1,000 calls.
import { launch } from "../tests/e2e/harness.mjs";

const driver = await launch();
try {
  const figures = await driver.executeAsync(`const done = arguments[0];
    (async () => {
      const times = [];
      const begin = performance.now();
      for (let i = 0; i < 1000; i++) {
        const start = performance.now();
        await window.__QJ__.invoke("show_cases", {});
        times.push(performance.now() - start);
      }
      const total = performance.now() - begin;
      times.sort((a, b) => a - b);
      // The page's clock is coarse, so the mean over all calls is reported too.
      done({ median: times[500], p99: times[990], mean: total / 1000 });
    })();`);
  console.log(JSON.stringify({ name: "ipc", meanMs: +figures.mean.toFixed(3), medianMs: +figures.median.toFixed(3), p99Ms: +figures.p99.toFixed(3), goalMs: 0.5 }));
} finally {
  await driver.stop();
}
