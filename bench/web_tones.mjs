// How late the web edition's tones start: from the screen change that asks for a tone to
// the tone's start, on the audio clock, for every tone of a game (the countdown's ticks
// and the verdicts' patterns), and for the beep of a refused key in the menu after the
// audio has slept there.
//
//   node bench/web_tones.mjs [PAGE] [RUNS]      PAGE defaults to build-web/index.html,
//                                               RUNS (games) to $RUNS or 1
//   WORDS=50 for a whole game (default 12: a tick or two and a verdict each, 40 s a game)
// The browser is $KAVOR_CHROMIUM or chromium on PATH. Prints figures and asserts none.
import {setTimeout as sleep} from "node:timers/promises";

import {findChromium, launchChromium, loadPlaywright, pageAndRuns, servePage} from "./web_page.mjs";

const Tool = "web_tones";
const Words = Math.max(1, Number.parseInt(process.env.WORDS || "12", 10) || 12);

// Runs in the page before its own script. The program asks for its tones in the same task
// as it presents the screen that goes with them, so a tone's delay is the audio time from
// that call to the tone's start, plus, where the audio slept, the wait for it to wake.
function timeTones() {
  window.__tones = [];
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function(when = 0) {
    const audio = this.context;
    const entry = {frequency: this.frequency.value, delay: null};
    window.__tones.push(entry);
    const asked = performance.now();
    const measure = () => {
      const woken = performance.now() - asked;
      entry.delay = Math.max(0, when - audio.currentTime) * 1000 + woken;
    };
    if (audio.state === "running") {
      measure();
    } else {
      audio.addEventListener("statechange", function running() {
        if (audio.state !== "running") return;
        audio.removeEventListener("statechange", running);
        measure();
      });
    }
    return start.apply(this, arguments);
  };
}

const {html, runs} = pageAndRuns(Tool, 1);
const chromium = await loadPlaywright(Tool);
const {server, url} = await servePage(html);

let browser;
try {
  browser = await launchChromium(
      chromium, findChromium(Tool),
      ["--disable-gpu", "--no-first-run", "--autoplay-policy=no-user-gesture-required"]);
  const game = [], menu = [];
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript(timeTones);
    await page.goto(url);
    const timeout = {timeout: 20000};
    await page.waitForFunction(() => window.kavor?.text(10).includes("KAVOR"), null, timeout);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => kavor.text(9).includes("HOOFDMENU"), null, timeout);
    // A refused key after the audio has slept in the menu.
    await sleep(2500);
    const before = await page.evaluate(() => window.__tones.length);
    await page.keyboard.press("x");
    await page.waitForFunction((n) => window.__tones[n]?.delay !== null, before, timeout);
    menu.push(await page.evaluate((n) => window.__tones[n].delay, before));

    const from = await page.evaluate(() => window.__tones.length);
    await page.keyboard.press("1");
    for (let word = 0; word < Words; word++) {
      await page.waitForFunction(
          () => kavor.cursor().visible && kavor.cursor().row === 13 && kavor.text(21).trim() === "",
          null, timeout);
      // A second or two in the field, for the countdown's ticks, then a wrong answer.
      await sleep(1200 + 400 * (word % 3));
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => kavor.text(21).trim() !== "", null, timeout);
    }
    await sleep(1000);
    await page.keyboard.press("Escape");
    const delays = await page.evaluate((n) => window.__tones.slice(n).map((t) => t.delay), from);
    game.push(...delays.filter((d) => d !== null));
    await context.close();
  }

  const sorted = [...game].sort((a, b) => a - b);
  const median = sorted[sorted.length >> 1];
  const row = (what, value, target) =>
      console.log(`${what.padEnd(44)} ms   ${value.toFixed(1).padStart(8)}  ${target}`);
  console.log(
      `\nweb tone delay: screen change to the tone's start on the audio clock, ` +
      `${runs} game(s) of ${Words} words, ${game.length} tones\n`);
  row("web tone delay in a game: median", median, "<= 10");
  row("web tone delay in a game: worst", sorted.at(-1), "<= 30");
  row("web tone delay in the menu, audio asleep", Math.max(...menu), "");
} catch (error) {
  console.error(`web_tones: cannot measure: ${error.message}`);
  process.exitCode = 1;
} finally {
  await browser?.close();
  server.close();
}
