// Chromium driven over its DevTools pipe alone, for what the test driver hides: it keeps
// every page it drives "visible", so a hidden tab can only be had from a browser it does
// not drive. Messages are JSON, each ended by a NUL byte, on file descriptors 3 and 4.
import {spawn} from "node:child_process";
import path from "node:path";

import {ChromiumArgs, chromiumPath, ownFolders, sandboxed} from "./browser.mjs";

export async function launchOverPipe() {
  const own = ownFolders();
  const profile = path.join(own.folder, "profile");
  const args = [
    "--headless", "--remote-debugging-pipe", `--user-data-dir=${profile}`, ...ChromiumArgs,
    "about:blank"
  ];
  if (!sandboxed) args.unshift("--no-sandbox");
  const child = spawn(
      chromiumPath(), args, {env: own.env, stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"]});
  const [toBrowser, fromBrowser] = [child.stdio[3], child.stdio[4]];
  let nextId = 1, buffered = "";
  const waiting = new Map();
  const listeners = [];
  fromBrowser.on("data", (chunk) => {
    buffered += chunk.toString("utf8");
    let end;
    while ((end = buffered.indexOf("\0")) >= 0) {
      const message = JSON.parse(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
      if (message.id !== undefined && waiting.has(message.id)) {
        const {resolve, reject, method} = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.error)
          reject(new Error(`${method}: ${message.error.message}`));
        else
          resolve(message.result);
      } else if (message.method) {
        for (const listener of [...listeners]) listener(message);
      }
    }
  });
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, {resolve, reject, method});
    toBrowser.write(JSON.stringify({id, method, params, ...(sessionId ? {sessionId} : {})}) + "\0");
  });
  // Resolves with the first event named `method` for which `accept` holds.
  const next = (method, accept = () => true) => new Promise((resolve) => {
    const listener = (message) => {
      if (message.method !== method || !accept(message)) return;
      listeners.splice(listeners.indexOf(listener), 1);
      resolve(message);
    };
    listeners.push(listener);
  });
  const close = async () => {
    await send("Browser.close").catch(() => {});
    await new Promise(
        (resolve) => (child.exitCode !== null ? resolve() : child.once("exit", resolve)));
    own.remove();
  };
  return {send, next, close};
}

// One page of that browser: its session, and its scripts' values.
export async function openPage(cdp, url) {
  const {targetInfos} = await cdp.send("Target.getTargets");
  const target = targetInfos.find((t) => t.type === "page");
  const {sessionId} =
      await cdp.send("Target.attachToTarget", {targetId: target.targetId, flatten: true});
  const send = (method, params) => cdp.send(method, params, sessionId);
  await send("Page.enable");
  await send("Runtime.enable");
  const evaluate = async (expression) => {
    const {result, exceptionDetails} =
        await send("Runtime.evaluate", {expression, returnByValue: true, awaitPromise: true});
    if (exceptionDetails)
      throw new Error(`${expression}: ${exceptionDetails.exception?.description}`);
    return result.value;
  };
  const waitFor = async (expression, what, timeout = 10000) => {
    const until = Date.now() + timeout;
    while (Date.now() < until) {
      if (await evaluate(`(() => { try { return !!(${expression}); } catch { return false; } })()`))
        return;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    const rows = await evaluate(
        "window.kavor ? Array.from({ length: 25 }, (_, r) => kavor.text(r + 1)) : []");
    throw new Error(`waiting for ${what}; the screen shows:\n${rows.join("\n")}`);
  };
  // A key as a keyboard gives it: down with its text, then up.
  const KeyCodes = {Enter: 13, Escape: 27};
  const press = async (key) => {
    const text = key.length === 1 ? key : key === "Enter" ? "\r" : undefined;
    const common = {
      key,
      code: key.length === 1 ? "Key" + key.toUpperCase() : key,
      windowsVirtualKeyCode: KeyCodes[key] ?? key.toUpperCase().charCodeAt(0)
    };
    await send("Input.dispatchKeyEvent", {type: "keyDown", text, ...common});
    await send("Input.dispatchKeyEvent", {type: "keyUp", ...common});
  };
  await send("Page.navigate", {url});
  return {sessionId, send, evaluate, waitFor, press, targetId: target.targetId};
}
