// The site that installs (build-web/site/): its manifest and icon, its service worker,
// and a reload with the network gone; and the favicon that both editions carry inline,
// the one-file page still working when opened from disk.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {test} from "node:test";
import {pathToFileURL} from "node:url";

import {askedSince, Hooks, pageFile, sharedBrowser, showsText, siteFolder} from "./browser.mjs";

const shared = sharedBrowser({page: false, site: true});

test(
    "the manifest names the app, its colours and an icon drawn from the title screen", async () => {
      const context = await shared.browser.newContext();
      const page = await context.newPage();
      await page.goto(shared.site.url);
      await showsText(page, 10, "KAVOR");
      const session = await context.newCDPSession(page);
      const manifest = await session.send("Page.getAppManifest");
      assert.deepEqual(manifest.errors, []);
      assert.ok(manifest.url.endsWith("/manifest.webmanifest"), manifest.url);
      const parsed = JSON.parse(manifest.data);
      assert.equal(parsed.name, "KAVOR");
      assert.equal(parsed.start_url, "./");
      assert.equal(
          parsed.theme_color, await page.getAttribute("meta[name=\"theme-color\"]", "content"));
      for (const icon of parsed.icons) {
        const response = await page.request.get(new URL(icon.src, manifest.url).href);
        assert.equal(response.status(), 200, icon.src);
        assert.equal(response.headers()["content-type"], icon.type);
        // The title's own picture, cut to a square around the name.
        const svg = await response.text();
        assert.match(svg, /viewBox="\d+ \d+ (\d+) \1"/);
        assert.match(svg, />KAVOR</);
      }
      // Chromium would install it: nothing is wanting but a profile of one's own (the test
      // driver's are private windows).
      await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
      const {installabilityErrors} = await session.send("Page.getInstallabilityErrors");
      assert.deepEqual(
          installabilityErrors.map((e) => e.errorId).filter((id) => id !== "in-incognito"), []);
      await context.close();
    });

test(
    "the service worker keeps the page, and a reload without the network still plays", async () => {
      const context = await shared.browser.newContext();
      const page = await context.newPage();
      await page.goto(shared.site.url);
      await showsText(page, 10, "KAVOR");
      const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
      assert.equal(scope, new URL(".", shared.site.url).href);
      assert.ok(
          await page.evaluate(async () => {
            const names = await caches.keys();
            const cache = await caches.open(names.find((name) => name.startsWith("kavor-")));
            return Boolean(await cache.match("index.html")) &&
                Boolean(await cache.match("icon.svg"));
          }),
          "the page and its icon in the cache");

      // No network: the server hears nothing of the reload.
      const asked = shared.site.server.requests.length;
      await context.setOffline(true);
      await page.reload();
      await showsText(page, 10, "KAVOR");
      assert.equal(await page.evaluate(() => Boolean(navigator.serviceWorker.controller)), true);
      await page.keyboard.press("x");
      await showsText(page, 9, "HOOFDMENU");
      assert.deepEqual(askedSince(shared.site.server, asked), [], "the reload went to the server");
      await context.close();
    });

test("both editions carry their favicon inline and ask the server for none", async () => {
  const context = await shared.browser.newContext();
  const page = await context.newPage();
  const asked = shared.site.server.requests.length;
  await page.goto(shared.site.url);
  await showsText(page, 10, "KAVOR");
  const href = await page.getAttribute("link[rel=\"icon\"]", "href");
  assert.match(href, /^data:image\/svg\+xml,/);
  // The favicon is the icon itself.
  assert.equal(
      decodeURIComponent(href.slice(href.indexOf(",") + 1)),
      fs.readFileSync(path.join(siteFolder, "icon.svg"), "utf8"));
  await page.waitForTimeout(300);
  assert.deepEqual(
      shared.site.server.requests.slice(asked).filter((r) => r.includes("favicon")), []);

  // The one-file page, opened from disk: the same favicon, no manifest, and it plays.
  await page.goto(pathToFileURL(pageFile).href + Hooks);
  await showsText(page, 10, "KAVOR");
  assert.equal(await page.getAttribute("link[rel=\"icon\"]", "href"), href);
  assert.equal(await page.locator("link[rel=\"manifest\"]").count(), 0);
  await page.keyboard.press("x");
  await showsText(page, 9, "HOOFDMENU");
  await context.close();
});
