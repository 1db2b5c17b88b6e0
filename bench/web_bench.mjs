// Figures for the web edition in headless Chromium: how soon the first frame is drawn,
// how much is served, and how much CPU the page costs while it only waits for a key.
//
//   node bench/web_bench.mjs [PAGE] [RUNS]      PAGE defaults to build-web/index.html,
//                                               RUNS to $RUNS or 5
// The browser is $KAVOR_CHROMIUM or chromium on PATH. Prints figures and asserts none;
// exits non-zero only when it cannot measure.
import {setTimeout as sleep} from "node:timers/promises";
import {gzipSync} from "node:zlib";

import {findChromium, launchChromium, loadPlaywright, pageAndRuns, servePage} from "./web_page.mjs";

const Tool = "web_bench";
const WindowSeconds = 10;  // well inside the answer field's 45-second countdown
const SettleSeconds = 2;   // lets start-up work and the first key's sound die down
const LoadTimeoutMs = 20000;
const LaunchArgs = [
  "--disable-gpu", "--disable-background-networking", "--disable-component-update",
  "--disable-sync", "--no-first-run", "--autoplay-policy=no-user-gesture-required"
];

// Before the browser is up there is nothing to close; after, fail() unwinds to the finally.
function fail(message) {
  throw new Error(message);
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  return {median, min: sorted[0], max: sorted[sorted.length - 1]};
}

const {pagePath, html, runs} = pageAndRuns(Tool, 5);
const executable = findChromium(Tool);
const chromium = await loadPlaywright(Tool);
const {server, url} = await servePage(html);

let browser;
try {
  try {
    browser = await launchChromium(chromium, executable, LaunchArgs);
  } catch (error) {
    fail(`Chromium did not start: ${error.message.split("\n")[0]}`);
  }
  const cdp = await browser.newBrowserCDPSession();

  // Every Chromium process: its type, its id and the CPU seconds it has used.
  async function cpuTimes() {
    const {processInfo} = await cdp.send("SystemInfo.getProcessInfo");
    return processInfo;
  }

  // Among the renderers, the page's is the one that works while the page is kept busy.
  async function pageRenderer(page) {
    const before = new Map((await cpuTimes()).map((p) => [p.id, p.cpuTime]));
    await page.evaluate(() => {
      const end = performance.now() + 500;
      while (performance.now() < end)
        ;
    });
    const used = (await cpuTimes())
                     .filter((p) => p.type === "renderer")
                     .map((p) => ({id: p.id, seconds: p.cpuTime - (before.get(p.id) ?? 0)}))
                     .sort((a, b) => b.seconds - a.seconds);
    if (!used.length || used[0].seconds < 0.4 || used[1]?.seconds > 0.1) {
      fail("cannot tell which renderer process draws the page");
    }
    return used[0].id;
  }

  // Share of one core, in %, used by the page's renderer and by all of Chromium together.
  async function cpuShare(renderer) {
    const before = new Map((await cpuTimes()).map((p) => [p.id, p.cpuTime]));
    const start = performance.now();
    await sleep(WindowSeconds * 1000);
    const after = await cpuTimes();
    const seconds = (performance.now() - start) / 1000;
    const page = after.find((p) => p.id === renderer);
    if (!page || !before.has(renderer)) fail("the page's renderer process went away");
    // A process started inside the window (audio, say) counts from zero.
    const all = after.reduce((sum, p) => sum + p.cpuTime - (before.get(p.id) ?? 0), 0);
    return {
      renderer: 100 * (page.cpuTime - before.get(renderer)) / seconds,
      all: 100 * all / seconds
    };
  }

  async function waitFor(page, what, predicate) {
    try {
      await page.waitForFunction(predicate, null, {timeout: LoadTimeoutMs});
    } catch {
      fail(`${what} did not appear`);
    }
  }

  const inMenu = () => kavor.text(9).includes("HOOFDMENU");
  const inField = () => !kavor.ended() && kavor.cursor().visible && kavor.cursor().row === 13;

  // One run: a fresh context, so nothing is cached from the run before.
  async function measureRun() {
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      page.on("pageerror", (error) => console.error(`web_bench: page error: ${error.message}`));
      await page.goto(url);
      await waitFor(page, "the first frame", () => window.kavor?.stats().firstFrameAt != null);
      const firstFrame = await page.evaluate(() => kavor.stats().firstFrameAt);

      await waitFor(page, "the title screen", () => kavor.text(10).includes("KAVOR"));
      await page.keyboard.press("Enter");
      await waitFor(page, "the main menu", inMenu);
      // A new context starts other renderers too; once they are quiet, the busy one is ours.
      await sleep(SettleSeconds * 1000);
      const renderer = await pageRenderer(page);
      await sleep(SettleSeconds * 1000);
      const menu = await cpuShare(renderer);
      if (!(await page.evaluate(inMenu))) fail("the main menu was left while measuring");

      await page.keyboard.press("1");
      await waitFor(page, "the answer field", inField);
      await sleep(SettleSeconds * 1000);
      const field = await cpuShare(renderer);
      if (!(await page.evaluate(inField))) fail("the answer field closed while measuring");
      return {firstFrame, menu, field};
    } finally {
      await context.close();
    }
  }

  const results = [];
  for (let run = 0; run < runs; run++) results.push(await measureRun());

  const row = (what, unit, figure) =>
      console.log(`${what.padEnd(40)} ${unit.padEnd(4)} ${figure.padStart(28)}`);
  const spread = (values, digits) => {
    const {median, min, max} = summary(values);
    return `${median.toFixed(digits)} [${min.toFixed(digits)} .. ${max.toFixed(digits)}]`;
  };
  console.log(
      `web edition ${pagePath} (${html.length} bytes) in headless Chromium ` +
      `${browser.version()}, served from ${url}`);
  console.log(
      `${runs} runs, each a fresh page; median [min .. max]; CPU as % of one core ` +
      `over ${WindowSeconds} s after ${SettleSeconds} s of quiet ` +
      `(process times tick in 10 ms, so ±${(1 / WindowSeconds).toFixed(1)})\n`);
  console.log(`${"measure".padEnd(40)} ${"unit".padEnd(4)} ${"web".padStart(28)}`);
  row("web first frame after load", "ms", spread(results.map((r) => r.firstFrame), 1));
  row("web page served, raw", "B", String(html.length));
  row("web page served, gzip -9", "B", String(gzipSync(html, {level: 9}).length));
  row("web CPU idle in menu: renderer", "%", spread(results.map((r) => r.menu.renderer), 2));
  row("web CPU idle in menu: all Chromium", "%", spread(results.map((r) => r.menu.all), 2));
  row("web CPU answer field: renderer", "%", spread(results.map((r) => r.field.renderer), 2));
  row("web CPU answer field: all Chromium", "%", spread(results.map((r) => r.field.all), 2));
} catch (error) {
  console.error(`web_bench: cannot measure: ${error.message}`);
  process.exitCode = 1;
} finally {
  await browser?.close();
  server.close();
}
