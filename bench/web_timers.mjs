// How often the web edition's page sets a timer while it waits: in the main menu, where
// only a key can change anything, and in a running answer field, whose countdown changes
// once a second. Each timer set is one wake-up of the page to come; the cursor's and the
// blinking text's own repeating timers are counted apart.
//
//   node bench/web_timers.mjs [PAGE] [RUNS]     PAGE defaults to build-web/index.html,
//                                               RUNS to $RUNS or 3
// The browser is $KAVOR_CHROMIUM or chromium on PATH. Prints figures and asserts none.
import {setTimeout as sleep} from "node:timers/promises";

import {findChromium, launchChromium, loadPlaywright, pageAndRuns, servePage} from "./web_page.mjs";

const Tool = "web_timers";
const WindowSeconds = 10;
const SettleSeconds = 1;

// Runs in the page before its own script: counts every timer the page sets.
function countTimers() {
  const counts = {timeouts: 0, waits: 0, intervals: 0};
  const setTimeoutOf = window.setTimeout.bind(window);
  const setIntervalOf = window.setInterval.bind(window);
  window.setTimeout = (callback, ms, ...rest) => {
    counts.timeouts++;
    if (callback.name === "wake") counts.waits++;  // the program's own wait
    return setTimeoutOf(callback, ms, ...rest);
  };
  window.setInterval = (callback, ms, ...rest) => {
    counts.intervals++;
    return setIntervalOf(callback, ms, ...rest);
  };
  window.__timerCounts = counts;
}

const {html, runs} = pageAndRuns(Tool, 3);
const chromium = await loadPlaywright(Tool);
const {server, url} = await servePage(html);

let browser;
try {
  browser = await launchChromium(chromium, findChromium(Tool), ["--disable-gpu", "--no-first-run"]);

  // Timeouts set per second while the page is left alone, and the repeating timers started.
  async function timersPerSecond(page) {
    await sleep(SettleSeconds * 1000);
    const before = await page.evaluate(() => ({...window.__timerCounts}));
    const start = performance.now();
    await sleep(WindowSeconds * 1000);
    const after = await page.evaluate(() => ({...window.__timerCounts}));
    const seconds = (performance.now() - start) / 1000;
    return {
      timeouts: (after.timeouts - before.timeouts) / seconds,
      waits: (after.waits - before.waits) / seconds,
      intervals: after.intervals - before.intervals
    };
  }

  const results = [];
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript(countTimers);
    await page.goto(url);
    const timeout = {timeout: 20000};
    await page.waitForFunction(() => window.kavor?.text(10).includes("KAVOR"), null, timeout);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => kavor.text(9).includes("HOOFDMENU"), null, timeout);
    const menu = await timersPerSecond(page);
    await page.keyboard.press("1");
    await page.waitForFunction(
        () => kavor.cursor().visible && kavor.cursor().row === 13, null, timeout);
    const field = await timersPerSecond(page);
    results.push({menu, field});
    await context.close();
  }

  const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
  const row = (what, values, limit, unit = "/s") => {
    const figure = `${median(values).toFixed(2)} [${Math.min(...values).toFixed(2)} .. ` +
        `${Math.max(...values).toFixed(2)}]`;
    console.log(`${what.padEnd(44)} ${unit.padEnd(4)} ${figure.padStart(24)}  ${limit}`);
  };
  console.log(
      `\nweb timers set per second, ${WindowSeconds} s windows, ${runs} runs; ` +
      "median [min .. max]; repeating timers (cursor, blinking text) apart\n");
  row("web timers: main menu", results.map((r) => r.menu.timeouts), "<= 0.2");
  row("web timers: running answer field", results.map((r) => r.field.timeouts), "<= 2");
  row("  of which the program's wait: main menu", results.map((r) => r.menu.waits), "");
  row("  of which the program's wait: answer field", results.map((r) => r.field.waits), "");
  row("web repeating timers started in the windows",
      results.map((r) => r.menu.intervals + r.field.intervals), "", "");
  console.log("(the audio stays awake in a game: it sets no idle timer there)");
} catch (error) {
  console.error(`web_timers: cannot measure: ${error.message}`);
  process.exitCode = 1;
} finally {
  await browser?.close();
  server.close();
}
