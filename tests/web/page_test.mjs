// The web edition in headless Chromium: the page's screen model read back cell by cell
// against the screens the native program draws, its keys, its tones and its end.
//
//   node --test page_test.mjs        (make test-web builds the page and the expectations)
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {test} from "node:test";

import * as browserPage from "./browser.mjs";
import {expectations, root, sharedBrowser} from "./browser.mjs";

const expected = expectations();
const artifacts = path.join(root, "build-web/test-artifacts");

const Columns = 80;
const TicksPerSecond = 18.2065;
const YellowOnBlue = 0x1e, BlackOnGrey = 0x70;

let page;

// Sees every oscillator the page starts, and listens to what reaches the speakers.
function instrumentAudio() {
  window.__oscillators = [];
  window.__suspends = 0;
  const suspend = AudioContext.prototype.suspend;
  AudioContext.prototype.suspend = function() {
    window.__suspends++;
    return suspend.apply(this, arguments);
  };
  const start = OscillatorNode.prototype.start;
  const stop = OscillatorNode.prototype.stop;
  OscillatorNode.prototype.start = function(when = 0) {
    this.__entry = {type: this.type, frequency: this.frequency.value, start: when, stop: null};
    window.__oscillators.push(this.__entry);
    return start.apply(this, arguments);
  };
  OscillatorNode.prototype.stop = function(when = 0) {
    if (this.__entry) this.__entry.stop = when;
    return stop.apply(this, arguments);
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function(target) {
    if (target instanceof AudioDestinationNode && !window.__analyser) {
      window.__analyser = new AnalyserNode(target.context, {fftSize: 4096});
      connect.call(this, window.__analyser);
    }
    return connect.apply(this, arguments);
  };
  // Over `ms`, the loudest stretch heard: its level, how much of it sits at the two
  // extremes (a square wave: nearly all; a sine: under half) and its frequency.
  window.__listen = (ms) => new Promise((resolve) => {
    const analyser = window.__analyser;
    const samples = new Float32Array(analyser.fftSize);
    let best = {peak: 0, extremes: 0, frequency: 0};
    const timer = setInterval(() => {
      analyser.getFloatTimeDomainData(samples);
      let peak = 0;
      for (const v of samples) peak = Math.max(peak, Math.abs(v));
      if (peak <= best.peak) return;
      // Only the stretch that sounds: the buffer may hold silence before or after the tone.
      let first = samples.findIndex((v) => Math.abs(v) > 0.05 * peak);
      let last = samples.findLastIndex((v) => Math.abs(v) > 0.05 * peak);
      let extremes = 0, crossings = 0;
      for (let i = first; i <= last; i++) {
        if (Math.abs(samples[i]) > 0.7 * peak) extremes++;
        if (i > first && (samples[i - 1] < 0) !== (samples[i] < 0)) crossings++;
      }
      const length = last - first + 1;
      const seconds = length / analyser.context.sampleRate;
      best = {peak, extremes: extremes / length, frequency: crossings / 2 / seconds};
    }, 20);
    setTimeout(() => {
      clearInterval(timer);
      resolve(best);
    }, ms);
  });
}

async function screenCells() {
  return page.evaluate(() => kavor.cells());
}

// Names the cells that differ, as row:column and what each side holds.
function differences(actual, wanted) {
  const found = [];
  for (let i = 0; i < wanted.length; i += 2) {
    if (actual[i] !== wanted[i] || actual[i + 1] !== wanted[i + 1]) {
      const cell = i / 2;
      found.push(
          `${Math.floor(cell / Columns) + 1}:${(cell % Columns) + 1} ` +
          `has ${actual[i]}/${actual[i + 1].toString(16)}, ` +
          `wants ${wanted[i]}/${wanted[i + 1].toString(16)}`);
    }
  }
  return found;
}

async function assertScreen(wanted, name) {
  const diff = differences(await screenCells(), wanted);
  assert.deepEqual(diff.slice(0, 12), [], `${name}: ${diff.length} cells differ`);
}

const waitFor = (predicate, what, argument) => browserPage.waitFor(page, predicate, what, argument);
const showsText = (row, text) => browserPage.showsText(page, row, text);
const fieldWaiting = () => browserPage.fieldWaiting(page);

// The oscillators started since `count`, without the countdown's ticks.
async function oscillatorsSince(count) {
  const all = (await page.evaluate(() => window.__oscillators)).slice(count);
  return all.filter((o) => o.frequency !== 250);
}
// Waits for `n` tones after `count` and gives them.
async function tonesSince(count, n, what) {
  for (let tries = 0; tries < 400; tries++) {
    const tones = await oscillatorsSince(count);
    if (tones.length >= n) return tones;
    await page.waitForTimeout(25);
  }
  throw new Error(`waiting for ${what}`);
}
const oscillatorCount = () => page.evaluate(() => window.__oscillators.length);

async function screenshot(name) {
  fs.mkdirSync(artifacts, {recursive: true});
  await page.screenshot({path: path.join(artifacts, name + ".png")});
}

// Tones as the page scheduled them: square waves of these frequencies and tick lengths.
function assertTones(oscillators, wanted) {
  assert.deepEqual(oscillators.map((o) => o.type), wanted.map(() => "square"));
  assert.deepEqual(oscillators.map((o) => o.frequency), wanted.map(([f]) => f));
  oscillators.forEach((o, i) => {
    assert.ok(
        Math.abs((o.stop - o.start) - wanted[i][1] / TicksPerSecond) < 0.002,
        `tone ${i} lasts ${o.stop - o.start} s`);
    if (i > 0) assert.ok(Math.abs(o.start - oscillators[i - 1].stop) < 0.002, "tones join");
  });
}

const askedPair = () => browserPage.askedPair(page, expected.pairs);

async function statistics() {
  return page.evaluate(() => Object.fromEntries([
    ["words", 8], ["right", 10], ["wrong", 11], ["percentage", 13]
  ].map(([name, row]) => [name, kavor.text(row).slice(65, 68).trim()])));
}

const shared = sharedBrowser({}, async () => {
  page = await shared.browser.newPage({viewport: {width: 1080, height: 700}});
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.addInitScript(instrumentAudio);
  await page.goto(shared.server.url);
});

test("the title screen, cell by cell, and drawn in the text mode's colours", async () => {
  await showsText(10, "KAVOR");
  await assertScreen(expected.title, "title");
  assert.equal((await page.evaluate(() => kavor.cell(10, 40))).attr, YellowOnBlue);

  // Scaled to the window in the 80x25 shape; blue where the panel is, red on the bands.
  const box = await page.locator("#screen").boundingBox();
  assert.ok(Math.abs(box.width / box.height - 720 / 400) < 0.01, `${box.width}x${box.height}`);
  assert.ok(box.width <= 1080 && box.height <= 700 && box.width > 1000);
  // The share of each colour among a cell's pixels.
  const colours = (row, column) => page.evaluate(([row, column]) => {
    const canvas = document.getElementById("screen");
    const x0 = Math.round((column - 1) * canvas.width / 80);
    const x1 = Math.round(column * canvas.width / 80);
    const y0 = Math.round((row - 1) * canvas.height / 25);
    const y1 = Math.round(row * canvas.height / 25);
    const data = canvas.getContext("2d").getImageData(x0, y0, x1 - x0, y1 - y0).data;
    const shares = {};
    for (let i = 0; i < data.length; i += 4) {
      const hex = "#" + [0, 1, 2].map((k) => data[i + k].toString(16).padStart(2, "0")).join("");
      shares[hex] = (shares[hex] ?? 0) + 1;
    }
    for (const hex in shares) shares[hex] /= data.length / 4;
    return shares;
  }, [row, column]);
  assert.deepEqual(await colours(11, 20), {"#0000aa": 1});  // a blank in the blue panel
  assert.deepEqual(await colours(20, 40), {"#000000": 1});
  const shade = await colours(2, 1);  // the bands' dark shade: three quarters light red
  assert.ok(
      Math.abs(shade["#ff5555"] - 0.75) < 0.08 && shade["#000000"] > 0.17, JSON.stringify(shade));
  const letter = await colours(10, 39);  // the K of KAVOR: yellow strokes on blue
  assert.ok(letter["#0000aa"] > 0.5 && letter["#ffff55"] > 0.08, JSON.stringify(letter));
  await screenshot("title");

  // A narrower window: the whole screen again, smaller, in the same shape.
  const drawn = (await page.evaluate(() => kavor.stats())).cellsDrawn;
  await page.setViewportSize({width: 800, height: 800});
  await waitFor((n) => kavor.stats().cellsDrawn >= n + 2000, "the repaint", drawn);
  const narrow = await page.locator("#screen").boundingBox();
  assert.ok(
      Math.abs(narrow.width - 800) < 1 && Math.abs(narrow.height - 800 * 400 / 720) < 1,
      `${narrow.width}x${narrow.height}`);
  await assertScreen(expected.title, "title after a resize");
  const repainted = (await page.evaluate(() => kavor.stats())).cellsDrawn;
  await page.setViewportSize({width: 1080, height: 700});
  await waitFor((n) => kavor.stats().cellsDrawn >= n + 2000, "the repaint", repainted);
});

test("nothing is redrawn while nothing changes", async () => {
  const before = await page.evaluate(() => kavor.stats());
  await page.waitForTimeout(700);
  const later = await page.evaluate(() => kavor.stats());
  assert.equal(later.cellsDrawn, before.cellsDrawn);
  assert.equal(later.presents, before.presents);
  assert.equal(await page.evaluate(() => kavor.audio()), "none", "no sound before a key");
});

test("the first key starts the sound and shows the menu", async () => {
  await page.keyboard.press("x");
  await showsText(9, "HOOFDMENU");
  await assertScreen(expected.menu, "menu");
  // The audio runs, a task or so after the key; on a busy machine it may have gone to
  // sleep in the idle menu already (the page suspends only running audio).
  await waitFor(() => kavor.audio() === "running" || window.__suspends > 0, "the audio to run");
});

test("a refused key is heard as a 100 Hz square wave", async () => {
  const count = await oscillatorCount();
  const heard = page.evaluate(() => window.__listen(400));
  await page.keyboard.press("x");
  const sound = await heard;
  assertTones(await tonesSince(count, 1, "the beep"), [[100, 2]]);
  assert.ok(sound.peak > 0.01, `peak ${sound.peak}`);
  assert.ok(sound.extremes > 0.75, `only ${sound.extremes} of the samples at the extremes`);
  assert.ok(Math.abs(sound.frequency - 100) < 15, `heard ${sound.frequency} Hz`);

  // Idle again: the page stops its audio until the next tone.
  await waitFor(() => kavor.audio() === "suspended", "the audio to stop");
});

test("keys the program uses are kept from the browser, its shortcuts are not", async () => {
  await page.evaluate(() => {
    window.__prevented = {};
    window.addEventListener("keydown", (e) => {
      window.__prevented[e.key] = e.defaultPrevented;
    });
  });
  for (const key of ["F1", "Backspace", "Tab", "ArrowDown", "Control+y", "F12", "Control+l"]) {
    await page.keyboard.press(key);
  }
  assert.deepEqual(await page.evaluate(() => window.__prevented), {
    F1: true,
    Backspace: true,
    Tab: false,
    ArrowDown: true,
    y: true,
    F12: false,
    l: false,
    Control: false,
  });
  await showsText(9, "HOOFDMENU");
});

test("the instructions, and Esc back to the menu", async () => {
  await page.keyboard.press("2");
  await waitFor(() => kavor.text(24).includes("Terug naar hoofdmenu"), "the instructions");
  await assertScreen(expected.instructions, "instructions");
  const count = await oscillatorCount();
  await page.keyboard.press("ArrowUp");
  await tonesSince(count, 1, "a beep for Up");
  await assertScreen(expected.instructions, "instructions after Up");
  await page.keyboard.press("Escape");
  await waitFor(() => !kavor.text(24).includes("Terug"), "the menu again");
  await assertScreen(expected.menu, "menu after the instructions");
});

let suspendsBeforeTheGame = 0;

test("a word answered right in small letters", async () => {
  suspendsBeforeTheGame = await page.evaluate(() => window.__suspends);
  await page.keyboard.press("1");
  await fieldWaiting();
  // The audio stays awake in a game, between the countdown's ticks too.
  await page.waitForTimeout(1500);
  assert.equal(await page.evaluate(() => kavor.audio()), "running");
  const [, dutch] = await askedPair();
  // The first letter is on the screen already: typing it changes no cell.
  const typeLetter = async (letter) => {
    const column = (await page.evaluate(() => kavor.cursor())).column;
    await page.keyboard.type(letter);
    await waitFor((c) => kavor.cursor().column === c + 1, `the echo of ${letter}`, column);
  };
  await typeLetter(dutch[0].toLowerCase());
  const drawn = (await page.evaluate(() => kavor.stats())).cellsDrawn;
  await typeLetter(dutch[1].toLowerCase());
  const echoCells = (await page.evaluate(() => kavor.stats())).cellsDrawn - drawn;
  // The letter, perhaps the countdown's digits: never more.
  assert.ok(echoCells >= 1 && echoCells <= 4, `${echoCells} cells redrawn for one letter`);
  await screenshot("game");

  const count = await oscillatorCount();
  await page.keyboard.type(dutch.slice(2).toLowerCase());
  await page.keyboard.press("Enter");
  await showsText(21, "GOED");
  assert.equal((await page.evaluate(() => kavor.cell(21, 40))).attr, BlackOnGrey);
  await waitFor(() => kavor.text(13).slice(60, 68).trim() !== "-", "the percentage");
  assert.deepEqual(await statistics(), {words: "1", right: "1", wrong: "0", percentage: "100"});
  assertTones(
      (await tonesSince(count, 5, "the verdict's tones")).slice(0, 5),
      [[500, 2], [800, 2], [500, 2], [800, 2], [500, 2]]);
});

test("a wrong word, then Esc in the field back to the menu", async () => {
  await fieldWaiting();
  const [, dutch] = await askedPair();
  const count = await oscillatorCount();
  const heard = page.evaluate(() => window.__listen(900));
  await page.keyboard.type("q".repeat(dutch.length));
  await page.keyboard.press("Enter");
  await showsText(21, "FOUT");
  await showsText(18, dutch.toUpperCase());
  assert.deepEqual(await statistics(), {words: "2", right: "1", wrong: "1", percentage: "50"});
  assertTones(await tonesSince(count, 1, "the verdict's tone"), [[100, 10]]);
  const sound = await heard;
  assert.ok(sound.extremes > 0.75 && Math.abs(sound.frequency - 100) < 15, JSON.stringify(sound));

  await fieldWaiting();
  await page.keyboard.press("Escape");
  await showsText(9, "HOOFDMENU");
  await assertScreen(expected.menu, "menu after a game");
  assert.equal(
      await page.evaluate(() => window.__suspends), suspendsBeforeTheGame,
      "the audio slept in the game");
  // Back on a fixed screen it sleeps after a second of silence.
  await waitFor(() => kavor.audio() === "suspended", "the audio to sleep in the menu");
});

test("after 9 the page says that KAVOR has ended and how to start again", async () => {
  await page.keyboard.press("9");
  await waitFor(() => kavor.ended(), "the end");
  const rows = await page.evaluate(() => Array.from({length: 25}, (_, r) => kavor.text(r + 1)));
  assert.ok(rows[10].includes("KAVOR is afgesloten."), rows[10]);
  assert.ok(rows[12].includes("Druk op Enter om opnieuw te beginnen,"), rows[12]);
  assert.equal((await page.evaluate(() => kavor.cell(11, 30))).attr, YellowOnBlue);
  assert.equal(await page.evaluate(() => kavor.cursor().visible), false);
  assert.equal(await page.evaluate(() => kavor.audio()), "closed");
  await screenshot("ended");

  await page.keyboard.press("Enter");
  await waitFor(
      () => window.kavor && kavor.text(10).includes("KAVOR") && !kavor.ended(),
      "the title after a reload");
});
