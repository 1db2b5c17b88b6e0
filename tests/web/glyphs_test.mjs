// The letters on the canvas, pixel by pixel: every accented capital of the code page keeps
// its accent inside its cell and its letter's full height, from the smallest cells to large.
import assert from "node:assert/strict";
import {test} from "node:test";

import {sharedBrowser, showsText} from "./browser.mjs";

// Code-page bytes: each accented capital, its plain letter, and where its accent sits (Æ
// has none, and stands for the capitals that fit the cell as they are).
const Capitals = [
  [0x8e, "A", "above", "Ä"],
  [0x8f, "A", "above", "Å"],
  [0x90, "E", "above", "É"],
  [0x99, "O", "above", "Ö"],
  [0x9a, "U", "above", "Ü"],
  [0xa5, "N", "above", "Ñ"],
  [0x80, "C", "below", "Ç"],
  [0x92, "A", "none", "Æ"],
];
const White = 0x0f;

const shared = sharedBrowser();

// Has the page draw the accented capitals on row 1 and their plain letters under them on
// row 2, and gives each cell's lit pixels as rows of 0 and 1.
async function capitalsDrawn(page) {
  return page.evaluate(([capitals, white]) => {
    const view = Uint8Array.from(kavor.cells());
    capitals.forEach(([accented, plain], i) => {
      view.set([accented, white], 2 * (2 * i));
      view.set([plain.charCodeAt(0), white], 2 * (80 + 2 * i));
    });
    const {row, column, visible} = kavor.cursor();
    Module.page.present(view, [0, 2 * 80], row, column, visible);  // rows 1 and 2 changed
    const context = document.getElementById("screen").getContext("2d");
    const lit = (row, column) => {
      const box = kavor.cellBox(row, column);
      const data = context.getImageData(box.x, box.y, box.width, box.height).data;
      return Array.from(
          {length: box.height},
          (_, y) => Array.from(
              {length: box.width}, (_, x) => (data[4 * (y * box.width + x)] >= 128 ? 1 : 0)));
    };
    return capitals.map((_, i) => ({accented: lit(1, 2 * i + 1), plain: lit(2, 2 * i + 1)}));
  }, [Capitals, White]);
}

const count = (rows) => rows.flat().reduce((a, b) => a + b, 0);

// The smallest: a small window's cells of about 4.5x8 device pixels; the text mode's own
// size; a phone held upright; larger.
for (const [width, height, ratio] of [
         [360, 640, 1], [720, 400, 1], [390, 844, 3], [1440, 800, 1], [1000, 700, 1]]) {
  test(
      `accented capitals keep their accents and their height at ${width}x${height}x${ratio}`,
      async () => {
        const page =
            await shared.browser.newPage({viewport: {width, height}, deviceScaleFactor: ratio});
        await page.goto(shared.server.url);
        await showsText(page, 10, "KAVOR");
        const drawn = await capitalsDrawn(page);
        const top = (rows) => rows.findIndex((row) => row.some((on) => on));
        const bottom = (rows) => rows.findLastIndex((row) => row.some((on) => on));
        Capitals.forEach(([, , where, name], i) => {
          const {accented, plain} = drawn[i];
          if (where === "none") {
            // A capital without a mark: from the same top to the same foot as its letter.
            assert.deepEqual(
                [top(accented), bottom(accented)], [top(plain), bottom(plain)],
                `${name}: its rows against its letter's`);
            return;
          }
          // The accent: pixels lit where the plain letter leaves the cell dark, in the top
          // third of the cell (the bottom quarter for a cedilla).
          const height = plain.length, width = plain[0].length;
          const [from, to] =
              where === "above" ? [0, Math.ceil(height / 3)] : [Math.floor(height * 3 / 4), height];
          let differing = 0;
          for (let y = from; y < to; y++) {
            for (let x = 0; x < width; x++) differing += accented[y][x] && !plain[y][x] ? 1 : 0;
          }
          assert.ok(
              differing >= width * height / 100,
              `${name}: ${differing} pixels ${where} differ from its letter's`);
          // Still the letter: about as much ink as its plain form, not a sliver of it.
          assert.ok(
              count(accented) >= 0.6 * count(plain),
              `${name}: ${count(accented)} lit pixels, ${count(plain)} for its letter`);
          // The whole capital, as tall as its plain letter, not squeezed towards a small one's
          // height: nearly every pixel of the plain letter is lit in the accented one too.
          let kept = 0;
          plain.forEach((row, y) => row.forEach((on, x) => (kept += on && accented[y][x] ? 1 : 0)));
          assert.ok(
              kept >= 0.95 * count(plain),
              `${name}: ${kept} of its letter's ${count(plain)} pixels; its letter's top at ` +
                  `${top(plain)}, its first lit row ${top(accented)} of ${height}`);
        });
        await page.close();
      });
}
