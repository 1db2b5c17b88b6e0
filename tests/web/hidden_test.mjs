// A hidden page: the program's clock, its countdown and its tones stand still until the
// page shows again, and leaving in the middle of a game asks first. Chromium is driven
// over its own pipe here (cdp_pipe.mjs): the test driver keeps its pages visible.
import assert from "node:assert/strict";
import {after, before, test} from "node:test";

import {serve} from "./browser.mjs";
import {launchOverPipe, openPage} from "./cdp_pipe.mjs";

let server, cdp, page;

before(async () => {
  server = await serve();
  cdp = await launchOverPipe();
  page = await openPage(cdp, server.url);
  await page.waitFor("window.kavor && kavor.text(10).includes('KAVOR')", "the title");
  await page.evaluate(`(() => {
    window.__oscillators = 0;
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function () {
      window.__oscillators++;
      return start.apply(this, arguments);
    };
  })()`);
});

after(async () => {
  await cdp?.close();
  server?.server.close();
});

const secondsLeft = () => page.evaluate("Number(kavor.text(18).slice(65, 68))");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Hides the page as the browser does for a tab in the background: a frozen page is
// hidden first, and stays hidden when it runs again until it is brought to the front.
async function hide() {
  await page.send("Page.setWebLifecycleState", {state: "frozen"});
  await page.send("Page.setWebLifecycleState", {state: "active"});
  await page.waitFor("document.visibilityState === 'hidden' && kavor.hidden()", "a hidden page");
}
async function show() {
  // A tab is shown as the browser switches to it: from another one.
  const {targetId} = await cdp.send("Target.createTarget", {url: "about:blank"});
  await cdp.send("Target.activateTarget", {targetId: page.targetId});
  await cdp.send("Target.closeTarget", {targetId});
  await page.waitFor("document.visibilityState === 'visible' && !kavor.hidden()", "a visible page");
}

// The page notes when the countdown's figure changes and when the page is hidden or
// shown, so that the test measures what the page did, not how long its own messages took
// on a busy machine.
const watchTheCountdown = () => page.evaluate(`(() => {
  let figure = kavor.text(18).slice(65, 68);
  window.__events = [];
  const note = (what) => __events.push({what, at: performance.now(), figure: Number(figure)});
  const watch = () => {
    if (kavor.text(18).slice(65, 68) !== figure) figure = kavor.text(18).slice(65, 68), note("second");
  };
  window.__watching = setInterval(watch, 5);
  // What was drawn before hiding counts before it; showing the page runs the program at
  // once, and what it draws then counts after.
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") watch();
    note(document.visibilityState);
    watch();
  });
})()`);
const events = () => page.evaluate("__events");
// The events since the page was last shown.
const sinceShown = "__events.slice(__events.findLastIndex((e) => e.what === 'visible'))";

// Hides the page just after the countdown's figure changed, and says how much of that
// second was left. A busy machine may take most of a second to hide it; then the page is
// shown and hidden again at the next change.
async function hideJustAfterASecond() {
  for (let attempt = 0;; attempt++) {
    const before = await secondsLeft();
    await page.waitFor(`Number(kavor.text(18).slice(65, 68)) < ${before}`, "the countdown", 3000);
    await hide();
    const noted = await events();
    const hiding = noted.findLastIndex((e) => e.what === "hidden");
    const hidden = noted[hiding];
    const second = noted.slice(0, hiding).findLast((e) => e.what === "second");
    const left = 1000 - (hidden.at - second.at);
    if (left > 300 || attempt === 4) return {atHiding: hidden.figure, left};
    await show();
  }
}

test("a hidden page stops the countdown and its tones, and goes on where it stood", async () => {
  await page.press("x");
  await page.waitFor("kavor.text(9).includes('HOOFDMENU')", "the menu");
  await page.press("1");
  await page.waitFor("kavor.cursor().visible && kavor.cursor().row === 13", "the answer field");
  // The countdown runs while the page shows.
  await watchTheCountdown();
  const {atHiding, left} = await hideJustAfterASecond();
  const ticksAtHiding = await page.evaluate("window.__oscillators");
  await sleep(3500);
  assert.equal(await secondsLeft(), atHiding, "the countdown went on in a hidden page");
  assert.equal(await page.evaluate("window.__oscillators"), ticksAtHiding, "tones while hidden");
  assert.equal(await page.evaluate("kavor.audio()"), "suspended");

  await show();
  // On from where it stood: the page was hidden just after a second began, so most of
  // that second is still to come. A clock that ran on would count the hidden seconds at
  // once; one that lost the part of a second would count the next one at once.
  await page.waitFor(`${sinceShown}.some((e) => e.what === "second")`, "the next second");
  const [shown, ...after] = await page.evaluate(`clearInterval(__watching), ${sinceShown}`);
  const next = after.find((e) => e.what === "second");
  assert.equal(next.figure, atHiding - 1, "the countdown counted the hidden time");
  assert.ok(
      next.at - shown.at >= Math.min(150, left / 2),
      `the next second ${Math.round(next.at - shown.at)} ms after showing, ${
          Math.round(left)} ms of it left`);
  await page.waitFor("window.__oscillators > " + ticksAtHiding, "the countdown's tick");
});

test("the pause after a verdict waits out its time in a shown page", async () => {
  await page.evaluate("kavor.text(13)");
  for (let i = 0; i < 3; i++) await page.press("q");
  await page.press("Enter");
  await page.waitFor("kavor.text(21).trim() !== ''", "the verdict");
  await hide();
  await sleep(3500);
  await show();
  // Three seconds' pause, hardly begun when the page was hidden: the next word is still
  // a good while away.
  await sleep(1000);
  assert.notEqual(await page.evaluate("kavor.text(21).trim()"), "", "the pause ran on hidden");
  await page.waitFor("kavor.text(21).trim() === '' && kavor.cursor().row === 13", "the next word");
});

test("leaving in the middle of a game asks first; on the menu it does not", async () => {
  // Reloading asks; the learner stays.
  const asked = cdp.next("Page.javascriptDialogOpening", (m) => m.sessionId === page.sessionId);
  const reload = page.send("Page.reload");
  const dialog = await asked;
  assert.equal(dialog.params.type, "beforeunload");
  await page.send("Page.handleJavaScriptDialog", {accept: false});
  await reload;
  await sleep(200);
  assert.equal(await page.evaluate("kavor.cursor().row"), 13, "the game is still there");

  // Back on the menu, a reload goes ahead without a question.
  await page.press("Escape");
  await page.waitFor("kavor.text(9).includes('HOOFDMENU')", "the menu");
  let questioned = false;
  cdp.next("Page.javascriptDialogOpening").then(() => {
    questioned = true;
  });
  const loaded = cdp.next("Page.loadEventFired", (m) => m.sessionId === page.sessionId);
  await page.send("Page.reload");
  await loaded;
  await page.waitFor("window.kavor && kavor.text(10).includes('KAVOR')", "the title again");
  assert.equal(questioned, false);
});
