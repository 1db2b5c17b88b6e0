// The bell without sound: each one flashes the screen, never more than three times a
// second, a bell that queues up behind others is dropped, and a learner who asks for
// less motion sees a quiet border instead.
import assert from "node:assert/strict";
import {test} from "node:test";

import {sharedBrowser, showsText} from "./browser.mjs";

const shared = sharedBrowser();

// A page without sound on the menu, where every refused key rings the bell; it logs when
// each flash (inverted screen or border) begins and ends.
async function silentMenu(options = {}) {
  const page = await shared.browser.newPage({viewport: {width: 900, height: 600}, ...options});
  await page.addInitScript(() => {
    window.AudioContext = undefined;
    window.webkitAudioContext = undefined;
    window.__flashes = [];
    addEventListener("DOMContentLoaded", () => {
      const frame = document.getElementById("frame");
      new MutationObserver(() => {
        const on = frame.classList.contains("bell") || frame.classList.contains("cue");
        const filter = getComputedStyle(document.getElementById("screen")).filter;
        const border = getComputedStyle(frame, "::after").borderTopWidth;
        if (on)
          window.__flashes.push({start: performance.now(), filter, border});
        else if (window.__flashes.length)
          window.__flashes.at(-1).end = performance.now();
      }).observe(frame, {attributes: true});
    });
  });
  await page.goto(shared.server.url);
  await showsText(page, 10, "KAVOR");
  await page.keyboard.press("Enter");
  await showsText(page, 9, "HOOFDMENU");
  return page;
}

// Presses a refused key `count` times, `gap` ms apart; gives the flashes since then and
// when the last key went.
async function refuse(page, count, gap, after = 1500) {
  const from = await page.evaluate(() => window.__flashes.length);
  for (let i = 0; i < count; i++) {
    await page.keyboard.press("x");
    await page.waitForTimeout(gap);
  }
  const lastKey = await page.evaluate(() => performance.now());
  await page.waitForTimeout(after);
  const flashes = (await page.evaluate(() => window.__flashes)).slice(from);
  return {flashes, lastKey};
}

function mostInOneSecond(flashes) {
  return Math.max(...flashes.map(
      ({start}) => flashes.filter((f) => f.start >= start && f.start < start + 1000).length));
}

test("bells a little apart flash the screen at most three times a second", async () => {
  const page = await silentMenu();
  // Each beep is over before the next key: every bell is due at once.
  const {flashes} = await refuse(page, 14, 150);
  assert.ok(flashes.length >= 4, `${flashes.length} flashes for 14 bells in two seconds`);
  assert.ok(mostInOneSecond(flashes) <= 3, `${mostInOneSecond(flashes)} flashes in a second`);
  for (const {start, end, filter} of flashes) {
    assert.equal(filter, "invert(1)");
    assert.ok(end - start >= 80 && end - start < 400, `a flash of ${end - start} ms`);
  }
  await page.close();
});

// Beeps queue up behind the first (32 at most, 2 ticks each); each bell rings as its beep
// begins, as in the terminal, three a second at most.
const QueuedBeepsMs = (32 * 2 / 18.2065) * 1000;

test("a key held down rings its bells in turn and stops once their beeps are over", async () => {
  const page = await silentMenu();
  // As fast as a key repeats: the beeps queue up behind the first.
  const {flashes, lastKey} = await refuse(page, 40, 15, QueuedBeepsMs + 1000);
  assert.ok(flashes.length >= 1, "no flash at all");
  assert.ok(mostInOneSecond(flashes) <= 3, `${mostInOneSecond(flashes)} flashes in a second`);
  assert.deepEqual(
      flashes.filter(({start}) => start > lastKey + QueuedBeepsMs + 400), [],
      "flashes after the queued beeps were over");
  await page.close();
});

test(
    "a bell that comes too soon waits for its turn; those that come meanwhile join it",
    async () => {
      const page = await silentMenu();
      const from = await page.evaluate(() => window.__flashes.length);
      await page.waitForTimeout(500);
      await page.evaluate(() => {
        for (let i = 0; i < 3; i++) Module.page.bell();
      });
      await page.waitForTimeout(800);
      const flashes = (await page.evaluate(() => window.__flashes)).slice(from);
      assert.equal(flashes.length, 2, JSON.stringify(flashes));
      const gap = flashes[1].start - flashes[0].start;
      assert.ok(gap >= 330 && gap < 450, `${gap} ms between the flashes`);
      await page.close();
    });

test("with less motion asked for, a bell shows a border and inverts nothing", async () => {
  const page = await silentMenu({reducedMotion: "reduce"});
  const {flashes} = await refuse(page, 2, 500);
  assert.equal(flashes.length, 2);
  for (const {filter, border} of flashes) {
    assert.equal(filter, "none");
    assert.equal(border, "4px");
  }
  await page.close();
});
