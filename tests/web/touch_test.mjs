// The page on a phone: a tap brings up the soft keyboard, its text (as Android sends it,
// keys "Unidentified" with the text in input events) becomes the program's keys, and a
// row of on-screen keys gives what a soft keyboard lacks.
import assert from "node:assert/strict";
import {test} from "node:test";

import {askedPair, expectations, fieldWaiting, sharedBrowser, showsText, waitFor} from "./browser.mjs";

const Phone = {
  viewport: {width: 915, height: 412},
  deviceScaleFactor: 2.625,
  isMobile: true,
  hasTouch: true
};
const {pairs} = expectations();

let context, page, session;

const shared = sharedBrowser({}, async () => {
  context = await shared.browser.newContext(Phone);
  page = await context.newPage();
  session = await context.newCDPSession(page);
  await page.goto(shared.server.url);
  await showsText(page, 10, "KAVOR");
});

const key = (name) => page.getByRole("button", {name, exact: true});

// A letter as Android's soft keyboards send it: an "Unidentified" key, then the text.
async function softKey(text) {
  await session.send(
      "Input.dispatchKeyEvent",
      {type: "rawKeyDown", key: "Unidentified", windowsVirtualKeyCode: 229});
  await session.send("Input.insertText", {text});
  await session.send(
      "Input.dispatchKeyEvent", {type: "keyUp", key: "Unidentified", windowsVirtualKeyCode: 229});
}

test("a tap on the screen gives the text field the focus, and the key row shows", async () => {
  await page.evaluate(() => document.activeElement.blur());
  const box = await page.locator("#screen").boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  assert.equal(await page.evaluate(() => document.activeElement.id), "typing");
  assert.equal(
      await page.evaluate(() => document.getElementById("typing").readOnly), false,
      "a soft keyboard comes up only for a field it can write in");
  for (const name
           of ["1", "2", "9", "Enter", "Esc", "Terugtoets", "Links", "Rechts", "Begin", "Einde",
               "Invoegen", "Letter wissen", "Regel wissen", "Uitleg"]) {
    assert.ok(await key(name).isVisible(), `no visible key ${name}`);
    const height = (await key(name).boundingBox()).height;
    assert.ok(height >= 44, `the key ${name} is ${height} CSS px tall`);
  }
  // The screen and the key row share the window, the row under the screen or beside it;
  // neither covers the other.
  const screen = await page.locator("#screen").boundingBox();
  const row = await page.locator("#keys").boundingBox();
  assert.ok(
      screen.y + screen.height <= row.y + 0.5 || screen.x + screen.width <= row.x + 0.5,
      `screen ${JSON.stringify(screen)}, keys ${JSON.stringify(row)}`);
  assert.equal(await page.locator("#turn").isVisible(), false, "the hint in landscape");
});

test("a whole right answer typed on a soft keyboard, and a game ended with Esc", async () => {
  await key("Enter").tap();
  await showsText(page, 9, "HOOFDMENU");
  await key("1").tap();
  await fieldWaiting(page);
  const [, dutch] = await askedPair(page, pairs);
  // A slip put right with the row's Backspace, then the word as it is.
  await softKey("q");
  await key("Terugtoets").tap();
  for (const letter of dutch.toLowerCase()) await softKey(letter);
  await waitFor(
      page, (word) => kavor.text(13).slice(1, 38).trim() === word, "the whole word in the field",
      dutch.toUpperCase());
  // The text field holds the answer as the program shows it, not what was typed into it.
  assert.equal(
      await page.evaluate(() => document.getElementById("typing").value), dutch.toUpperCase());
  await key("Enter").tap();
  await showsText(page, 21, "GOED");
  assert.equal(
      await page.evaluate(() => document.activeElement.id), "typing",
      "a key of the row took the focus from the text field");

  await fieldWaiting(page);
  await key("Esc").tap();
  await showsText(page, 9, "HOOFDMENU");
});

test("text composed on the keyboard comes once, at the composition's end", async () => {
  await key("1").tap();
  await fieldWaiting(page);
  const column = await page.evaluate(() => kavor.cursor().column);
  await session.send("Input.imeSetComposition", {text: "e", selectionStart: 1, selectionEnd: 1});
  await session.send("Input.imeSetComposition", {text: "é", selectionStart: 1, selectionEnd: 1});
  await session.send("Input.insertText", {text: "é"});
  await waitFor(page, (c) => kavor.cursor().column === c + 1, "the composed letter", column);
  await page.waitForTimeout(200);
  assert.equal(await page.evaluate(() => kavor.cursor().column), column + 1);
  assert.equal(await page.evaluate((c) => kavor.text(13)[c - 1], column), "é");
  await key("Esc").tap();
  await showsText(page, 9, "HOOFDMENU");
});

test("held upright, a phone is asked to turn; a tablet is not", async () => {
  await page.setViewportSize({width: 412, height: 915});
  await waitFor(
      page, () => getComputedStyle(document.getElementById("turn")).display !== "none", "the hint");
  const hint = await page.locator("#turn").textContent();
  assert.match(hint, /kwartslag/);
  // A tablet upright has room enough; a phone lying down too.
  for (const viewport of [{width: 800, height: 1280}, {width: 915, height: 412}]) {
    await page.setViewportSize(viewport);
    await waitFor(
        page, () => getComputedStyle(document.getElementById("turn")).display === "none",
        `no hint at ${viewport.width}x${viewport.height}`);
  }
});

test("with a fine pointer there is no key row", async () => {
  const desktop = await shared.browser.newPage({viewport: {width: 900, height: 600}});
  await desktop.goto(shared.server.url);
  await showsText(desktop, 10, "KAVOR");
  assert.equal(await desktop.locator("#keys").isVisible(), false);
  // Nor a writable field, whose caret would blink unseen: the keys come all the same.
  assert.equal(await desktop.evaluate(() => document.getElementById("typing").readOnly), true);
  await desktop.keyboard.press("x");
  await showsText(desktop, 9, "HOOFDMENU");
  await desktop.close();
});
