// A phone's soft keyboard never hides what the learner needs: whether the browser shrinks
// the page for it or lays it over the page (the visual viewport shrinks alone), the
// answer field, the countdown and the keys the keyboard lacks stay in sight, at a size
// that can be read. When the keyboard goes down a phone held sideways shows the whole
// screen again; held upright it keeps the game's panels readable, the whole a tap away.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {test} from "node:test";

import {fieldWaiting, root, sharedBrowser, showsText, waitFor} from "./browser.mjs";

const artifacts = path.join(root, "build-web/test-artifacts");
const shared = sharedBrowser();

// Lets a test lay a keyboard over the page: the visual viewport's height, as the browser
// reports it while the layout viewport keeps its size.
function overlayable() {
  const height = Object.getOwnPropertyDescriptor(VisualViewport.prototype, "height");
  Object.defineProperty(VisualViewport.prototype, "height", {
    get() {
      return window.__keyboard ? window.innerHeight - window.__keyboard : height.get.call(this);
    },
  });
  window.__overlay = (keyboard) => {
    window.__keyboard = keyboard;
    window.visualViewport.dispatchEvent(new Event("resize"));
  };
}

// A phone at the game's answer field, the text field focused by a tap.
async function phoneInGame(width, height) {
  const context = await shared.browser.newContext(
      {viewport: {width, height}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  const page = await context.newPage();
  await page.addInitScript(overlayable);
  await page.goto(shared.server.url);
  await showsText(page, 10, "KAVOR");
  const box = await page.locator("#screen").boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await page.getByRole("button", {name: "Enter", exact: true}).tap();
  await showsText(page, 9, "HOOFDMENU");
  await page.getByRole("button", {name: "1", exact: true}).tap();
  await fieldWaiting(page);
  return {context, page};
}

// Where things are, in CSS px of the layout viewport: the visible part, the answer field
// (row 13, its grey cells), the time box's figures (row 18, columns 66-68), a cell, the
// rows the screen shows and the key row's Esc.
async function geometry(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen").getBoundingClientRect();
    const ratio = document.getElementById("screen").width / canvas.width;
    const place = (row, first, last) => {
      const a = kavor.cellBox(row, first), b = kavor.cellBox(row, last);
      return {
        top: canvas.top + a.y / ratio,
        bottom: canvas.top + (a.y + a.height) / ratio,
        left: canvas.left + a.x / ratio,
        right: canvas.left + (b.x + b.width) / ratio,
      };
    };
    let first = 0, last = 0;
    for (let c = 2; c <= 38; c++) {
      if ((kavor.cell(13, c).attr >> 4) === 7) last = c, first ||= c;
    }
    const frame = document.getElementById("frame").getBoundingClientRect();
    const clip = getComputedStyle(document.getElementById("frame")).clipPath;
    const inset = clip === "none" ? [0, 0, 0, 0] : clip.match(/[\d.]+/g).map(Number);
    const esc = document.querySelector("button[data-key=Escape]").getBoundingClientRect();
    const view = window.visualViewport;
    return {
      visible: {top: view.offsetTop, bottom: view.offsetTop + view.height, right: view.width},
      field: place(13, first, last),
      time: place(18, 66, 68),
      cell: {width: kavor.cellBox(1, 1).width / ratio, height: kavor.cellBox(1, 1).height / ratio},
      shown: {top: frame.top + inset[0], bottom: frame.bottom - (inset[2] ?? inset[0])},
      esc: {top: esc.top, bottom: esc.bottom, right: esc.right, height: esc.height},
    };
  });
}

function assertInSight(g, what) {
  for (const name of ["field", "time"]) {
    const box = g[name];
    assert.ok(
        box.top >= g.visible.top - 0.5 && box.bottom <= g.visible.bottom + 0.5,
        `${what}: the ${name} at ${box.top}-${box.bottom}, visible ${JSON.stringify(g.visible)}`);
    assert.ok(
        box.top >= g.shown.top - 0.5 && box.bottom <= g.shown.bottom + 0.5,
        `${what}: the ${name} cut away (${JSON.stringify(g.shown)})`);
  }
  assert.ok(
      g.esc.height >= 44 && g.esc.top >= g.visible.top - 0.5 &&
          g.esc.bottom <= g.visible.bottom + 0.5 && g.esc.right <= g.visible.right + 0.5,
      `${what}: Esc at ${JSON.stringify(g.esc)}`);
}

async function screenshot(page, name) {
  fs.mkdirSync(artifacts, {recursive: true});
  await page.screenshot({path: path.join(artifacts, name + ".png")});
}

// Until the page has laid itself out for the visible part of `height` CSS px: the key row
// ends at its foot, under the screen or beside it. (The viewport reports its new height
// before the page hears of it, so its height alone would let a test measure the old layout.)
const settled = (page, height) => waitFor(
    page,
    (h) => Math.abs(window.visualViewport.height - h) < 1 &&
        Math.abs(
            document.getElementById("touch").getBoundingClientRect().bottom -
            (window.visualViewport.offsetTop + h)) < 0.5,
    `the layout for ${height} px`, height);

const clipPath = (page) =>
    page.evaluate(() => getComputedStyle(document.getElementById("frame")).clipPath);

// The keyboard has gone down. Sideways: all 25 rows again, at the cells of `before` (the
// layout before the keyboard came up) where given. Upright the whole screen's cells would
// be too small to read: the game's two panels stay one over the other at readable cells,
// and a tap on the lower one shows the whole screen, another tap the panels again.
async function keyboardDown(page, side, before) {
  if (side) {
    assert.equal(await clipPath(page), "none");
    if (before) assert.deepEqual((await geometry(page)).cell, before.cell);
    return;
  }
  const panels = await geometry(page);
  await screenshot(page, "keyboard-down-upright");
  assertInSight(panels, "upright, keyboard down");
  assert.ok(panels.cell.width >= 7 && panels.cell.height >= 13, JSON.stringify(panels.cell));
  if (before) assert.deepEqual(panels.cell, before.cell);
  // Every button in sight, the key row's and the settings', is a finger's target (the
  // mirror's, out of sight, shows only with the focus).
  const buttons = await page.evaluate(
      () => [...document.querySelectorAll("button")]
                .filter((b) => !b.closest(".unseen") || b.matches(":focus"))
                .map((b) => ({name: b.textContent, box: b.getBoundingClientRect()}))
                .filter(({box}) => box.width > 0)
                .map(({name, box}) => ({name, width: box.width, height: box.height})));
  assert.ok(buttons.length > 10, JSON.stringify(buttons));
  for (const {name, width, height} of buttons) {
    assert.ok(width >= 44 && height >= 44, `${name}: ${width}x${height}`);
  }
  const lower = await page.locator("#screen-side").boundingBox();
  await page.touchscreen.tap(lower.x + lower.width / 2, lower.y + lower.height / 2);
  await waitFor(
      page, () => getComputedStyle(document.getElementById("frame")).clipPath === "none",
      "the whole screen");
  const whole = await geometry(page);
  assert.ok(
      whole.shown.bottom - whole.shown.top >= 25 * whole.cell.height - 1,
      `${JSON.stringify(whole.shown)} for cells ${JSON.stringify(whole.cell)}`);
  assert.equal(await page.locator("#screen-side").isVisible(), false);
  const screen = await page.locator("#screen").boundingBox();
  await page.touchscreen.tap(screen.x + screen.width / 2, screen.y + screen.height / 2);
  await waitFor(
      page, () => getComputedStyle(document.getElementById("frame")).clipPath !== "none",
      "the panels again");
  assert.deepEqual((await geometry(page)).cell, panels.cell);
}

for (const [width, height, keyboard, side] of [[844, 390, 195, true], [390, 844, 300, false]]) {
  const way = side ? "sideways" : "upright";
  test(
      `held ${way}, a soft keyboard that shrinks the page hides nothing that is needed`,
      async () => {
        const {context, page} = await phoneInGame(width, height);
        const whole = await geometry(page);
        await page.setViewportSize({width, height: height - keyboard});
        await settled(page, height - keyboard);
        const g = await geometry(page);
        await screenshot(page, `keyboard-shrunk-${way}`);
        assertInSight(g, `shrunk ${way}`);
        if (side) {
          assert.ok(g.cell.width >= 6 && g.cell.height >= 11, JSON.stringify(g.cell));
        } else {
          // The game's panels one over the other, at cells that can be read.
          assert.ok(g.cell.width >= 7 && g.cell.height >= 13, JSON.stringify(g.cell));
        }
        await page.setViewportSize({width, height});
        await settled(page, height);
        await keyboardDown(page, side, whole);
        await context.close();
      });

  test(`held ${way}, a soft keyboard laid over the page hides nothing that is needed`, async () => {
    const {context, page} = await phoneInGame(width, height);
    await page.evaluate((k) => window.__overlay(k), keyboard);
    await settled(page, height - keyboard);
    const g = await geometry(page);
    await screenshot(page, `keyboard-over-${way}`);
    assertInSight(g, `overlaid ${way}`);
    if (side) assert.ok(g.cell.width >= 6 && g.cell.height >= 11, JSON.stringify(g.cell));
    // Typing goes on as before.
    await page.keyboard.type("q");
    await waitFor(page, () => kavor.keys().at(-1).key === "q", "the letter");
    await page.evaluate(() => window.__overlay(0));
    await settled(page, height);
    await keyboardDown(page, side);
    await context.close();
  });
}

test(
    "held sideways without a keyboard, the key row stands beside a screen that fills the height",
    async () => {
      const {context, page} = await phoneInGame(844, 390);
      await page.evaluate(() => document.activeElement.blur());
      await waitFor(
          page, () => document.getElementById("touch").classList.contains("beside"),
          "the key row beside the screen");
      const screen = await page.locator("#screen").boundingBox();
      const keys = await page.locator("#touch").boundingBox();
      // Under the screen, two rows of keys would leave it some 600 px wide.
      assert.ok(screen.width >= 660, `${screen.width}x${screen.height}`);
      assert.ok(screen.x + screen.width <= keys.x + 0.5, "the screen and the keys overlap");
      await screenshot(page, "sideways");
      await context.close();
    });
