// What a learner reaches and how: Tab keeps to the game's three stops, the settings
// dialog's Annuleren hands the keys straight back to the game, and on a phone every
// button and every choice of the dialog is a target a finger can hit, with keys that say
// what they do.
import assert from "node:assert/strict";
import {test} from "node:test";

import {fieldWaiting, sharedBrowser, showsText, waitFor} from "./browser.mjs";

const shared = sharedBrowser({});

async function newPage(options) {
  const context = await shared.browser.newContext(options);
  const page = await context.newPage();
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.goto(shared.server.url);
  await showsText(page, 10, "KAVOR");
  return {context, page};
}
const focused = (page) => page.evaluate(() => document.activeElement.id);

test("Tab goes round the field, the statistics button and the settings button", async () => {
  const {context, page} = await newPage({viewport: {width: 1080, height: 700}});
  await page.evaluate(() => {
    window.__prevented = [];
    window.addEventListener("keydown", (e) => window.__prevented.push(e.defaultPrevented));
  });
  assert.equal(await focused(page), "typing");
  const round = [];
  for (let i = 0; i < 6; i++) {
    await page.keyboard.press("Tab");
    round.push(await focused(page));
  }
  assert.deepEqual(round, [
    "tell-statistics", "settings-button", "typing", "tell-statistics", "settings-button", "typing"
  ]);
  const back = [];
  for (let i = 0; i < 3; i++) {
    await page.keyboard.press("Shift+Tab");
    back.push(await focused(page));
  }
  assert.deepEqual(back, ["settings-button", "tell-statistics", "typing"]);
  // The browser moves the focus itself: Tab is never kept from it.
  assert.ok((await page.evaluate(() => window.__prevented)).every((kept) => !kept));
  // A key for the game on another stop is the game's, and the focus goes back to its field.
  await page.keyboard.press("Tab");
  await page.keyboard.press("x");
  await showsText(page, 9, "HOOFDMENU");
  assert.equal(await focused(page), "typing");
  // The statistics button, while it has the focus, shows, large enough for a finger.
  await page.keyboard.press("Tab");
  const box = await page.locator("#tell-statistics").boundingBox();
  assert.ok(box.width >= 44 && box.height >= 44, JSON.stringify(box));
  await page.keyboard.press("Enter");
  assert.equal(await focused(page), "typing");
  await context.close();
});

test("after Annuleren the next key is the game's at once", async () => {
  const {context, page} = await newPage({viewport: {width: 1080, height: 700}});
  await page.keyboard.press("x");
  await showsText(page, 9, "HOOFDMENU");
  await page.click("#settings-button");
  await page.click("#settings-cancel");
  assert.equal(await focused(page), "typing");
  await page.keyboard.press("1");
  await fieldWaiting(page);
  assert.equal(await page.evaluate(() => document.getElementById("settings").open), false);
  await context.close();
});

// Every visible button, file picker and choice of the dialog, with its size in CSS px.
const targets = (page, selector) => page.evaluate(
    (s) => [...document.querySelectorAll(s)]
               .map((e) => ({
                      what: e.id || e.textContent.trim().slice(0, 30),
                      box: e.getBoundingClientRect()
                    }))
               .filter(({box}) => box.width > 0 && box.height > 0)
               .map(({what, box}) => ({what, width: box.width, height: box.height})),
    selector);
function assertTargets(found) {
  assert.ok(found.length > 0);
  for (const {what, width, height} of found) {
    assert.ok(width >= 44 && height >= 44, `${what}: ${width}x${height}`);
  }
}

test("on an upright phone every target is at least 44 by 44, the dialog's too", async () => {
  const {context, page} = await newPage(
      {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  const box = await page.locator("#screen").boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await page.evaluate(() => document.getElementById("settings-button").classList.add("awake"));
  assertTargets(await targets(page, "#keys button, #settings-button"));
  await page.evaluate(() => document.getElementById("settings-button").click());
  assert.equal(await page.evaluate(() => document.getElementById("settings").open), true);
  assertTargets(await targets(page, "#settings label, #settings button"));
  await context.close();
});

test("the key row says what its keys do, and Invoegen shows its state", async () => {
  const {context, page} = await newPage({
    viewport: {width: 915, height: 412},
    deviceScaleFactor: 2.625,
    isMobile: true,
    hasTouch: true
  });
  const key = (name) => page.getByRole("button", {name, exact: true});
  const box = await page.locator("#screen").boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await key("Enter").tap();
  await showsText(page, 9, "HOOFDMENU");
  await key("1").tap();
  await fieldWaiting(page);
  const insert = key("Invoegen");
  assert.equal(await insert.getAttribute("aria-pressed"), "false");
  assert.equal(await insert.textContent(), "Invoegen uit");
  await insert.tap();
  await waitFor(
      page, () => document.querySelector("[data-key=Insert]").ariaPressed === "true",
      "Invoegen on");
  assert.equal(await insert.textContent(), "Invoegen aan");
  // With insert on, a letter typed at the start pushes the template along.
  const before = await page.evaluate(() => document.getElementById("typing").value);
  await key("Begin").tap();
  await page.keyboard.type("q");
  await waitFor(
      page, (b) => document.getElementById("typing").value.startsWith("Q" + b[0]),
      "the letters pushed along", before);
  // A new word's field begins without it.
  await key("Esc").tap();
  await showsText(page, 9, "HOOFDMENU");
  await key("1").tap();
  await fieldWaiting(page);
  await waitFor(
      page, () => document.querySelector("[data-key=Insert]").ariaPressed === "false",
      "Invoegen off again");
  // The help names what the keys do.
  assert.equal(await page.isVisible("#keys-help"), false);
  await key("Uitleg").tap();
  assert.equal(await key("Uitleg").getAttribute("aria-expanded"), "true");
  const help = await page.textContent("#keys-help");
  for (const name of ["Letter wissen", "Regel wissen", "Invoegen"]) assert.ok(help.includes(name));
  await context.close();
});

test(
    "upright with the keyboard up, a game's panels stand one over the other, cells readable",
    async () => {
      const {context, page} = await newPage({
        viewport: {width: 390, height: 844},
        deviceScaleFactor: 3,
        isMobile: true,
        hasTouch: true
      });
      const key = (name) => page.getByRole("button", {name, exact: true});
      const box = await page.locator("#screen").boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      await key("Enter").tap();
      await showsText(page, 9, "HOOFDMENU");
      await key("1").tap();
      await fieldWaiting(page);
      // The keyboard takes the lower 300 px, as the browser shrinks the page for it.
      await page.setViewportSize({width: 390, height: 544});
      // The panels stand so with the keyboard down too: wait for the layout of the 544 px.
      await waitFor(
          page,
          () => !document.getElementById("screen-side").hidden &&
              document.getElementById("touch").classList.contains("keyboard") &&
              Math.abs(document.getElementById("touch").getBoundingClientRect().bottom - 544) < 0.5,
          "the panels over the keys");
      const sizes = await page.evaluate(() => {
        const canvas = document.getElementById("screen");
        const ratio = canvas.width / canvas.getBoundingClientRect().width;
        const cell = kavor.cellBox(13, 2);
        const side = document.getElementById("screen-side").getBoundingClientRect();
        const frame = document.getElementById("frame").getBoundingClientRect();
        return {width: cell.width / ratio, height: cell.height / ratio, side, frame};
      });
      assert.ok(sizes.width >= 7 && sizes.height >= 13, JSON.stringify(sizes));
      // The right panel, with the time, under the left one and in sight above the keys.
      const keys = await page.locator("#touch").boundingBox();
      assert.ok(
          sizes.side.top >= sizes.frame.top && sizes.side.bottom <= keys.y + 0.5,
          JSON.stringify({sizes, keys}));
      assert.ok(sizes.side.right <= 390.5 && sizes.frame.right <= 390.5, JSON.stringify(sizes));
      // A tap on it shows the whole screen; a tap on the screen the panels again.
      await page.locator("#screen-side").tap();
      await waitFor(page, () => document.getElementById("screen-side").hidden, "the whole screen");
      await page.locator("#typing").tap();
      await waitFor(page, () => !document.getElementById("screen-side").hidden, "the panels again");
      await context.close();
    });
