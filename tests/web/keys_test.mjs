// Which keys reach the program and which stay the browser's: the program takes what its
// screens use (the answer field's editing keys, the menu's digits, Esc) and leaves the
// browser the keys that move the focus, open its menus, change tabs and reload.
import assert from "node:assert/strict";
import {test} from "node:test";

import {sharedBrowser, showsText, waitFor} from "./browser.mjs";

let page;

const shared = sharedBrowser({}, async () => {
  page = await shared.browser.newPage({viewport: {width: 900, height: 600}});
  await page.goto(shared.server.url);
  await showsText(page, 10, "KAVOR");
  await page.evaluate(() => {
    window.__loaded = true;  // gone if a key reloaded the page
    window.__prevented = [];
    window.addEventListener("keydown", (e) => {
      if (!["Shift", "Control", "Alt"].includes(e.key)) window.__prevented.push(e.defaultPrevented);
    });
  });
});

// Presses each key and tells, for each, whether the program was handed it and whether
// the browser was kept from it.
async function pressAll(keys) {
  const results = [];
  for (const key of keys) {
    const before = await page.evaluate(() => [kavor.keys().length, window.__prevented.length]);
    await page.keyboard.press(key);
    const [taken, prevented] = await page.evaluate(
        ([k, p]) => [kavor.keys().slice(k), window.__prevented.slice(p)], before);
    results.push({key, reaches: taken.length > 0, kept: prevented.includes(true)});
  }
  assert.ok(await page.evaluate(() => window.__loaded), "a key reloaded the page");
  return results;
}

function assertReach(results, wanted) {
  assert.deepEqual(
      results.map(({key, reaches}) => `${key}: ${reaches}`),
      results.map(({key}) => `${key}: ${wanted(key)}`));
  // A key the program takes is kept from the browser, and only such a key.
  for (const {key, reaches, kept} of results) assert.equal(kept, reaches, key);
}

const BrowsersKeys = [
  "Tab", "Shift+Tab", "F6", "F5", "Control+r", "Control+Shift+R", "Alt+f", "Alt+d", "Alt+ArrowLeft",
  "Alt+ArrowRight", "Control+PageUp", "Control+PageDown", "Control+Tab", "F12", "Control+l",
  "Control+t"
];

test("the answer field takes its editing keys; the browser keeps its own", async () => {
  await page.keyboard.press("x");
  await showsText(page, 9, "HOOFDMENU");
  await page.keyboard.press("1");
  await waitFor(page, () => kavor.cursor().visible && kavor.cursor().row === 13, "the field");
  const fieldKeys = [
    "a", "Shift+Z", "Insert", "Home", "End", "ArrowLeft", "ArrowRight", "Delete", "Backspace",
    "Control+y", "Enter"
  ];
  const results = await pressAll([...BrowsersKeys, ...fieldKeys]);
  assertReach(results, (key) => fieldKeys.includes(key));
  assert.deepEqual(
      (await page.evaluate(() => kavor.keys())).slice(-2),
      [{key: "y", held: 4}, {key: "Enter", held: 0}]);
});

test("the menu takes its digits and Esc ends a game; the browser keeps its keys", async () => {
  await waitFor(page, () => kavor.cursor().visible && kavor.cursor().row === 13, "the field");
  const results = await pressAll(["Escape", ...BrowsersKeys]);
  assertReach(results, (key) => key === "Escape");
  await showsText(page, 9, "HOOFDMENU");
  assertReach(await pressAll(["2"]), () => true);
  await waitFor(page, () => kavor.text(24).includes("Terug naar hoofdmenu"), "the instructions");
  assertReach(await pressAll(["Tab", "Alt+ArrowLeft", "Escape"]), (key) => key === "Escape");
  await waitFor(page, () => !kavor.text(24).includes("Terug"), "the menu again");
});
