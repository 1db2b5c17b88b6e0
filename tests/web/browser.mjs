// What the web tests share: Debian's Chromium, a local server for the built page, and
// waiting on the page's own state.
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {after, before} from "node:test";
import {fileURLToPath} from "node:url";
import {chromium} from "playwright-core";

export const root = fileURLToPath(new URL("../..", import.meta.url));
export const pageFile = process.env.KAVOR_WEB_PAGE ?? path.join(root, "build-web/index.html");
export const siteFolder = path.join(root, "build-web/site");

export function chromiumPath() {
  if (process.env.KAVOR_CHROMIUM) return process.env.KAVOR_CHROMIUM;
  return execFileSync(
             "sh", ["-c", "command -v chromium || command -v chromium-browser"], {encoding: "utf8"})
      .trim();
}

// How every test's Chromium runs: quiet, and allowed to play sound before a gesture.
export const ChromiumArgs = [
  "--disable-gpu", "--disable-background-networking", "--disable-component-update",
  "--disable-sync", "--no-first-run", "--autoplay-policy=no-user-gesture-required"
];
// Chromium's sandbox cannot run as root; everyone else keeps it.
export const sandboxed = process.getuid?.() !== 0;

// A folder of the browser's own for what Chromium keeps beside the profile (its crash
// reports, its caches), which it otherwise puts in the user's ~/.config and ~/.cache, and
// for its temporary files (the sound library's runtime folder among them, where
// XDG_RUNTIME_DIR is not set): made for each browser, and removed when the browser has
// gone. The environment points there.
export function ownFolders() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kavor-browser-"));
  const env = {
    ...process.env,
    XDG_CONFIG_HOME: path.join(folder, "config"),
    XDG_CACHE_HOME: path.join(folder, "cache"),
    TMPDIR: path.join(folder, "tmp"),
  };
  fs.mkdirSync(env.TMPDIR);
  return {folder, env, remove: () => fs.rmSync(folder, {recursive: true, force: true})};
}

export async function launch() {
  const own = ownFolders();
  try {
    const browser = await chromium.launch({
      executablePath: chromiumPath(),
      chromiumSandbox: sandboxed,
      args: ChromiumArgs,
      env: own.env,
    });
    browser.on("disconnected", own.remove);
    return browser;
  } catch (error) {
    own.remove();
    throw error;
  }
}

// One server and one browser for all of a file's tests: opened before the first test,
// closed after the last. The page is served unless `page` is false; the site's folder too
// with `site`. Its fields are set once the tests run. A file's own set-up goes in `setUp`,
// run after the opening: node runs a file's `before` hooks side by side, not in turn.
export function sharedBrowser({page = true, site = false} = {}, setUp = async () => {}) {
  const shared = {server: null, site: null, browser: null};
  before(async () => {
    if (page) shared.server = await serve();
    if (site) shared.site = await serve(siteFolder);
    shared.browser = await launch();
    await setUp(shared);
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.server.close();
    shared.site?.server.close();
  });
  return shared;
}

const Types = {
  ".html": "text/html; charset=utf-8",
  ".webmanifest": "application/manifest+json",
  ".js": "text/javascript",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

// The page makes its hooks (window.kavor) only where its address asks for them.
export const Hooks = "#test";

// Serves the one-file page at / (folder unset), or a folder's files; 404 for anything else.
// Gives the server and its address, which asks for the page's hooks; `server.requests`
// lists the paths asked for.
export async function serve(folder) {
  const page = folder ? null : fs.readFileSync(pageFile);
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, "http://localhost").pathname;
    server.requests.push(name);
    let body = null;
    let file = name.endsWith("/") ? name + "index.html" : name;
    if (!folder && file === "/index.html") {
      body = page;
    } else if (folder) {
      const full = path.join(folder, path.normalize(file));
      if (full.startsWith(folder) && fs.existsSync(full) && fs.statSync(full).isFile()) {
        body = fs.readFileSync(full);
      }
    }
    if (body === null) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      "content-type": Types[path.extname(file)] ?? "application/octet-stream",
      "cache-control": "no-cache"
    });
    response.end(body);
  });
  server.requests = [];
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/${Hooks}`};
}

// What the pages asked of `server` since its `since`-th request. The browser's own check
// for a newer service worker is left out: it may go out at any time after a navigation,
// and a context set offline keeps its pages off the network, not its worker.
export const askedSince = (server, since) =>
    server.requests.slice(since).filter((name) => name !== "/service-worker.js");

// Polls `predicate` in the page; on a timeout names `what` and shows the screen.
export async function waitFor(page, predicate, what, argument, timeout = 10000) {
  try {
    await page.waitForFunction(predicate, argument, {timeout, polling: 20});
  } catch (error) {
    const rows = await page.evaluate(
        () => window.kavor ? Array.from({length: 25}, (_, r) => kavor.text(r + 1)) : ["no page"]);
    throw new Error(`waiting for ${what}; the screen shows:\n${rows.join("\n")}`);
  }
}

// The focus on the element `id`: where a dialog closes, it comes back a moment later.
export const focusOn = (page, id) =>
    waitFor(page, (i) => document.activeElement?.id === i, `the focus on #${id}`, id);

export const showsText = (page, row, text) => waitFor(
    page, ([r, t]) => window.kavor && kavor.text(r).includes(t), `"${text}" on row ${row}`,
    [row, text]);

// The game's answer field, empty and waiting for the first letter.
export const fieldWaiting = (page) => waitFor(
    page, () => kavor.cursor().visible && kavor.cursor().row === 13 && kavor.text(21).trim() === "",
    "the answer field");

// The word pairs the program draws from, from the native program's expectations.
export function expectations() {
  return JSON.parse(fs.readFileSync(path.join(root, "build-web/expected/screens.json"), "utf8"));
}

// The pair on the screen: the German word on row 8 and the answer template on row 13
// (first letter, dots, last letter) tell which pair the program asks.
export async function askedPair(page, pairs) {
  const [german, template] = await page.evaluate(
      () => [kavor.text(8).slice(1, 38).trim(), kavor.text(13).slice(1, 38).trim()]);
  const pair = pairs.find(
      ([g, d]) => g === german && d.length === template.length &&
          d[0].toUpperCase() === template[0] && d.at(-1).toUpperCase() === template.at(-1));
  if (!pair) throw new Error(`no pair for "${german}" with "${template}"`);
  return pair;
}
