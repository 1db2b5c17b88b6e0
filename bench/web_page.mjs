// What the web benchmarks share: the page read from disk and served on loopback, and
// Debian's Chromium driven by the browser tests' playwright-core.
import {accessSync, constants, readFileSync} from "node:fs";
import {createServer} from "node:http";
import {delimiter, join} from "node:path";

// Ends the benchmark with `message`, before there is anything to clean up.
export function quit(tool, message) {
  console.error(`${tool}: ${message}`);
  process.exit(1);
}

// $KAVOR_CHROMIUM, else chromium on PATH.
export function findChromium(tool) {
  if (process.env.KAVOR_CHROMIUM) return process.env.KAVOR_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
      }
    }
  }
  quit(tool, "no Chromium found; set KAVOR_CHROMIUM or put chromium on PATH");
}

// The page and the run count from the command line: [PAGE] [RUNS].
export function pageAndRuns(tool, defaultRuns) {
  const pagePath = process.argv[2] || "build-web/index.html";
  const given = Number.parseInt(process.argv[3] || process.env.RUNS || `${defaultRuns}`, 10);
  const runs = Math.max(1, given || defaultRuns);
  try {
    return {pagePath, html: readFileSync(pagePath), runs};
  } catch (error) {
    quit(tool, `cannot read ${pagePath} (${error.code}); build it with make web`);
  }
}

export async function loadPlaywright(tool) {
  try {
    return (await import(
                new URL("../tests/web/node_modules/playwright-core/index.mjs", import.meta.url)))
        .chromium;
  } catch {
    quit(tool, "playwright-core is missing; run npm ci in tests/web");
  }
}

// Serves the one-file page (its favicon inline) on loopback; anything else is not there.
export async function servePage(html) {
  const server = createServer((request, response) => {
    if (request.url === "/" || request.url === "/index.html") {
      response.writeHead(200, {
        "Content-Type": "text/html; charset=utf-8",
        "Content-Length": html.length,
        "Cache-Control": "no-store"
      });
      response.end(html);
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  // The fragment asks the page for its hooks (window.kavor), which the figures read.
  return {server, url: `http://127.0.0.1:${server.address().port}/#test`};
}

// Headless Chromium; its sandbox cannot run as root, everyone else keeps it.
export function launchChromium(chromium, executablePath, args) {
  return chromium.launch(
      {executablePath, headless: true, chromiumSandbox: process.getuid?.() !== 0, args});
}
