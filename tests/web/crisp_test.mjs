// The canvas on the screen at common window sizes and pixel ratios: the page's pixels
// are the canvas's own, not a resampled copy of them.
import assert from "node:assert/strict";
import {test} from "node:test";

import {sharedBrowser, showsText, waitFor} from "./browser.mjs";

const shared = sharedBrowser();

// Compares a screenshot of the page, in device pixels, with the canvas's backing store
// where the canvas stands. Gives how many pixels differ and the canvas's placement.
async function compareWithCanvas(page, screenshot) {
  return page.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], {type: "image/png"}));
    const shot = new OffscreenCanvas(image.width, image.height).getContext("2d");
    shot.drawImage(image, 0, 0);
    const canvas = document.getElementById("screen");
    const ratio = devicePixelRatio;
    const rect = canvas.getBoundingClientRect();
    const placement = {
      left: rect.left * ratio,
      top: rect.top * ratio,
      width: rect.width * ratio,
      height: rect.height * ratio,
      backingWidth: canvas.width,
      backingHeight: canvas.height,
      shotWidth: image.width
    };
    const left = Math.round(placement.left), top = Math.round(placement.top);
    const seen = shot.getImageData(left, top, canvas.width, canvas.height).data;
    const drawn = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0;
    for (let i = 0; i < drawn.length; i += 4) {
      if (seen[i] !== drawn[i] || seen[i + 1] !== drawn[i + 1] || seen[i + 2] !== drawn[i + 2]) {
        differing++;
      }
    }
    return {differing, total: drawn.length / 4, ...placement};
  }, screenshot.toString("base64"));
}

function assertCrisp(result, name) {
  for (const side of ["left", "top", "width", "height"]) {
    assert.ok(
        Math.abs(result[side] - Math.round(result[side])) < 0.05,
        `${name}: ${side} at ${result[side]} device pixels`);
  }
  assert.equal(Math.round(result.width), result.backingWidth, `${name}: width`);
  assert.equal(Math.round(result.height), result.backingHeight, `${name}: height`);
  assert.equal(
      result.differing, 0,
      `${name}: ${(100 * result.differing / result.total).toFixed(2)} % of pixels differ`);
}

const Sizes = [[1280, 800], [1366, 768], [1920, 1080], [1080, 700]];
const Ratios = [1, 1.25, 2];

for (const [width, height] of Sizes) {
  test(`the canvas is shown pixel for pixel in a ${width}x${height} window`, async () => {
    for (const ratio of Ratios) {
      const context =
          await shared.browser.newContext({viewport: {width, height}, deviceScaleFactor: ratio});
      const page = await context.newPage();
      await page.goto(shared.server.url);
      await showsText(page, 10, "KAVOR");
      const result = await compareWithCanvas(page, await page.screenshot());
      assertCrisp(result, `${width}x${height} at ${ratio}`);
      // As large as the window allows, but for the few pixels that make it whole.
      assert.ok(
          result.width >= Math.floor(width * ratio) - 12 ||
              result.height >= Math.floor(height * ratio) - 12,
          JSON.stringify(result));
      await context.close();
    }
  });
}

test("a new pixel ratio fits the canvas anew", async () => {
  const context = await shared.browser.newContext({viewport: {width: 1280, height: 800}});
  const page = await context.newPage();
  await page.goto(shared.server.url);
  await showsText(page, 10, "KAVOR");
  // As when the window is moved to a monitor of another pixel ratio. (Chromium's emulation
  // lets a page see the new ratio only once it lays the page out again: a new size.)
  const session = await context.newCDPSession(page);
  await session.send(
      "Emulation.setDeviceMetricsOverride",
      {width: 1200, height: 800, deviceScaleFactor: 1.5, mobile: false});
  await waitFor(
      page, () => document.getElementById("screen").width === 1800,
      "the backing store at 1.5 pixels to the pixel");
  const shot = await session.send("Page.captureScreenshot", {format: "png"});
  assertCrisp(await compareWithCanvas(page, Buffer.from(shot.data, "base64")), "at 1.5");
  await context.close();
});
