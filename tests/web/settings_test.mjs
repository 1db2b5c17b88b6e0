// The settings dialog: an own word list, learning, the progress kept in the browser and
// carried to and from the terminal edition; two tabs on one store; a store that fails.
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {test} from "node:test";

import {askedSince, fieldWaiting, focusOn, root, sharedBrowser, showsText, waitFor} from "./browser.mjs";

const shared = sharedBrowser({site: true});

// A list of the learner's own, as a spreadsheet might export it, and its pairs.
const Pairs = [
  ["Haus", "huis"], ["Baum", "boom"], ["Hund", "hond"], ["Katze", "kat"], ["Tisch", "tafel"],
  ["Stuhl", "stoel"]
];
const ListFile = {
  name: "eigen lijst.csv",
  mimeType: "text/csv",
  buffer: Buffer.from("\ufeff# mijn les\r\n" + Pairs.map(([g, d]) => `${g};${d}\r\n`).join("")),
};
const answers = new Map(Pairs);
// A window with room above the screen, where the settings' button shows.
const Window = {
  viewport: {width: 1080, height: 700}
};

async function newPage(context, url = shared.server.url) {
  const page = await context.newPage();
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.goto(url);
  await showsText(page, 10, "KAVOR");
  return page;
}

// Opens the dialog, takes the list with learning on and applies: the page starts anew.
async function chooseListAndLearn(page) {
  await page.click("#settings-button");
  await page.setInputFiles("#list-file", ListFile);
  await waitFor(
      page, () => document.getElementById("list-state").textContent.includes("6 woordparen"),
      "the list's pairs counted");
  await page.check("#learn");
  await Promise.all([page.waitForEvent("load"), page.click("#settings-apply")]);
  await showsText(page, 10, "KAVOR");
}

async function startGame(page) {
  await page.keyboard.press("Enter");
  await showsText(page, 9, "HOOFDMENU");
  await page.keyboard.press("1");
}

// Answers the word that shows, right or wrong; gives its shown side once judged.
async function answerWord(page, right) {
  await fieldWaiting(page);
  const shown = await page.evaluate(() => kavor.text(8).slice(1, 38).trim());
  assert.ok(answers.has(shown), `"${shown}" is not of the list`);
  await page.keyboard.type(right ? answers.get(shown) : "xxx");
  await page.keyboard.press("Enter");
  await waitFor(page, () => kavor.text(21).trim() !== "", "the verdict");
  assert.equal((await page.evaluate(() => kavor.text(21))).trim(), right ? "GOED" : "FOUT", shown);
  return shown;
}

// The progress text as the store holds it.
const storedProgress = (page) =>
    page.evaluate(() => new Promise((resolve, reject) => {
                    const open = indexedDB.open("kavor");
                    open.onerror = () => reject(open.error);
                    open.onsuccess = () => {
                      const get =
                          open.result.transaction("texts").objectStore("texts").get("progress");
                      get.onsuccess = () => {
                        open.result.close();
                        resolve(get.result ? new TextDecoder().decode(get.result) : null);
                      };
                    };
                  }));

const answerLines = (text) =>
    text.split("\n").filter((line) => line.startsWith("answer\t")).map((line) => line.split("\t"));

// The words judged in each game, whether still in the journal or folded into its record.
function wordsByGame(text) {
  const games = {};
  for (const [kind, number, , , words] of text.split("\n").map((line) => line.split("\t"))) {
    if (kind === "answer") games[number] = (games[number] ?? 0) + 1;
    if (kind === "game") games[number] = (games[number] ?? 0) + Number(words);
  }
  return games;
}

const progressView = async (page) => {
  if (!(await page.evaluate(() => document.getElementById("settings").open))) {
    await page.click("#settings-button");
  }
  await waitFor(
      page, () => document.getElementById("progress-view").textContent !== "", "the progress");
  return page.textContent("#progress-view");
};

test("a plain page reads and writes nothing of the browser's storage", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context);
  await startGame(page);
  await fieldWaiting(page);
  await page.keyboard.press("Escape");
  await showsText(page, 9, "HOOFDMENU");
  // Looking at the settings and leaving them keeps it so.
  assert.equal(await progressView(page), "Nog geen voortgang bewaard.");
  await page.click("#settings-cancel");
  assert.deepEqual(
      await page.evaluate(async () => ({
                            databases: (await indexedDB.databases()).map((d) => d.name),
                            local: localStorage.length
                          })),
      {databases: [], local: 0});
  await focusOn(page, "typing");
  await context.close();
});

test(
    "a list file, a few words with learning, and after a reload the progress is there",
    async () => {
      const context = await shared.browser.newContext(Window);
      const page = await newPage(context);
      await chooseListAndLearn(page);
      await startGame(page);
      const right = await answerWord(page, true);
      const missed = await answerWord(page, false);
      const third = await answerWord(page, false);
      // The answers are kept as they are judged, before the game ends.
      const kept = answerLines(await storedProgress(page));
      assert.deepEqual(
          kept.map((line) => [line[3], line[5]]),
          [["right", right], ["wrong", missed], ["wrong", third]]);
      await page.keyboard.press("Escape");
      await showsText(page, 9, "HOOFDMENU");

      await page.reload();
      await showsText(page, 10, "KAVOR");
      const view = await progressView(page);
      assert.match(view, /eigen lijst\.csv/);
      assert.match(view, /Gespeelde spellen: 1/);
      assert.match(view, /\s3\s+33 %\s/, view);
      assert.match(view, /Antwoorden: 1 goed, 2 fout, 0 tijd om\n/, view);
      assert.match(view, new RegExp(`${missed}\\s+${answers.get(missed)}`));
      // The choices stand as they were made.
      assert.equal(await page.isChecked("#learn"), true);
      assert.match(await page.textContent("#list-state"), /eigen lijst\.csv: 6 woordparen/);

      // The day's work, as the schedule counts it.
      assert.match(view, /Vandaag: \d+ te herhalen, \d+ nieuw; morgen \d+ te herhalen\n/);
      await page.click("#settings-cancel");
      await context.close();
    });

test("choices made during a game take effect when it ends", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context);
  await startGame(page);
  await fieldWaiting(page);
  await page.click("#settings-button");
  await page.check("input[name=direction][value=reverse]");
  await page.click("#settings-apply");
  assert.match(await page.textContent("#notice"), /vanaf het volgende spel/);
  // The game goes on as it was, with the program's field given its keys back.
  await focusOn(page, "typing");
  await page.keyboard.type("xxx");
  await page.keyboard.press("Enter");
  await waitFor(page, () => kavor.text(21).trim() === "FOUT", "the verdict");
  await Promise.all([page.waitForEvent("load"), page.keyboard.press("Escape")]);
  await showsText(page, 10, "KAVOR");
  assert.deepEqual(
      await page.evaluate(() => JSON.parse(localStorage.getItem("kavor.choices"))),
      {listName: null, reverse: true, learn: false});
  await context.close();
});

test(
    "a game played to its end keeps its closing screen; leaving it applies the choices",
    async () => {
      const context = await shared.browser.newContext(Window);
      const page = await context.newPage();
      page.on("pageerror", (error) => console.error("page error:", error.message));
      // The page's clock is the test's, so that the pause after each word can be skipped.
      await page.clock.install();
      await page.goto(shared.server.url);
      await showsText(page, 10, "KAVOR");
      await startGame(page);
      await fieldWaiting(page);
      await page.click("#settings-button");
      await page.check("input[name=direction][value=reverse]");
      await page.click("#settings-apply");
      await focusOn(page, "typing");
      await page.evaluate(() => window.sameDocument = true);
      for (let word = 1; word <= 50; word++) {
        await fieldWaiting(page);
        await page.keyboard.type("xxx");
        await page.keyboard.press("Enter");
        await waitFor(page, () => kavor.text(21).trim() === "FOUT", `the verdict on word ${word}`);
        await page.clock.fastForward(3000);
      }
      await showsText(page, 25, "Druk op ESCAPE");
      // The final score and the prompt stay, on the same page, until the learner leaves.
      await page.clock.fastForward(2000);
      await page.waitForTimeout(300);
      assert.equal(await page.evaluate(() => window.sameDocument), true, "the page stayed");
      assert.match(await page.evaluate(() => kavor.text(25)), /Druk op ESCAPE/);
      assert.match(await page.evaluate(() => kavor.text(8)), /Woorden\.+: +50/);
      await Promise.all([page.waitForEvent("load"), page.keyboard.press("Escape")]);
      await showsText(page, 10, "KAVOR");
      assert.equal(await page.evaluate(() => window.sameDocument), undefined);
      assert.deepEqual(
          await page.evaluate(() => JSON.parse(localStorage.getItem("kavor.choices"))),
          {listName: null, reverse: true, learn: false});
      await context.close();
    });

test("two tabs answering at once lose no answer", async () => {
  const context = await shared.browser.newContext(Window);
  const first = await newPage(context);
  await chooseListAndLearn(first);
  const second = await newPage(context);
  await Promise.all([startGame(first), startGame(second)]);
  const rounds = 4;
  for (let i = 0; i < rounds; i++) {
    await Promise.all([answerWord(first, i % 2 === 0), answerWord(second, i % 2 === 1)]);
  }
  // A third tab starting folds the journal into the records while the two go on.
  const [third] =
      await Promise.all([newPage(context), answerWord(first, true), answerWord(second, false)]);
  await Promise.all([third.reload(), answerWord(first, true), answerWord(second, false)]);
  assert.deepEqual(
      wordsByGame(await storedProgress(third)), {1: rounds + 2, 2: rounds + 2},
      "each tab its own game, with every answer");
  const view = await progressView(third);
  assert.match(view, /Gespeelde spellen: 2/);
  // Both games' answers in today's line: 12, half of them right.
  assert.match(view, /^  \S\S \d{4}-\d\d-\d\d +12 +50 % /m, view);
  await context.close();
});

test("a list with errors shows them in the dialog, and nothing is taken", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context);
  // Dropped onto the page: the dialog opens with what is wrong, line and column.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(["Haus\thuis\nBaum\n\tleer\n"], "fout.txt", {type: "text/plain"}));
    for (const type of ["dragenter", "dragover", "drop"]) {
      document.body.dispatchEvent(
          new DragEvent(type, {dataTransfer: data, bubbles: true, cancelable: true}));
    }
  });
  await waitFor(
      page, () => document.querySelectorAll("#list-errors li").length === 2, "the list's errors");
  assert.equal(await page.evaluate(() => document.getElementById("settings").open), true);
  assert.match(await page.textContent("#list-state"), /fout\.txt kan niet worden gebruikt/);
  assert.deepEqual(await page.locator("#list-errors li").allTextContents(), [
    "regel 2, kolom 5: maar één kant: de twee kanten worden gescheiden door een tab, ';' of ','",
    "regel 3, kolom 1: het getoonde woord is leeg",
  ]);
  await page.click("#settings-apply");
  assert.match(await page.textContent("#settings-state"), /kan niet worden gebruikt/);
  assert.equal(await page.evaluate(() => document.getElementById("settings").open), true);
  assert.equal(await page.evaluate(() => localStorage.length), 0);
  await context.close();
});

// The names Chromium gives the dialog's controls in its accessibility tree, by role.
async function accessibleNames(page) {
  const session = await page.context().newCDPSession(page);
  const {nodes} = await session.send("Accessibility.getFullAXTree");
  const names = {};
  for (const node of nodes) {
    if (node.ignored) continue;
    const role = node.role?.value, name = node.name?.value;
    if (name) (names[role] ??= []).push(name);
  }
  return names;
}

test("the dialog works by keyboard, and its controls have their labels", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context);
  const focused = () => page.evaluate(() => document.activeElement.id);
  // The button stands first on the page: Shift+Tab from the program's field reaches it,
  // and Enter opens the dialog.
  assert.equal(await focused(), "typing");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(), "settings-button");
  await page.keyboard.press("Enter");
  assert.equal(await page.evaluate(() => document.getElementById("settings").open), true);
  for (let i = 0; i < 20 && await focused() !== "learn"; i++) await page.keyboard.press("Tab");
  assert.equal(await focused(), "learn");
  await page.keyboard.press("Space");
  assert.equal(await page.isChecked("#learn"), true);

  const names = await accessibleNames(page);
  assert.ok(names.dialog?.includes("Instellingen"), JSON.stringify(names.dialog));
  assert.ok(names.checkbox?.some((n) => n.startsWith("Leren:")), JSON.stringify(names.checkbox));
  for (const name
           of ["De ingebouwde lijst (Duits en Nederlands)", "Een eigen lijst",
               "De eerste kant tonen, de tweede intypen",
               "De tweede kant tonen, de eerste intypen"]) {
    assert.ok(names.radio?.includes(name), `radio "${name}" in ${JSON.stringify(names.radio)}`);
  }
  for (const name of ["Toepassen", "Annuleren", "Voortgang opslaan als bestand"]) {
    assert.ok(names.button?.includes(name), `button "${name}" in ${JSON.stringify(names.button)}`);
  }
  const all = Object.values(names).flat();
  for (const name of ["Kies een bestand met een eigen lijst", "Voortgang uit een bestand lezen"]) {
    assert.ok(all.includes(name), `the file picker "${name}"`);
  }

  // Esc leaves the dialog, keeps nothing, and gives the program its keys back.
  await page.keyboard.press("Escape");
  assert.equal(await page.evaluate(() => document.getElementById("settings").open), false);
  assert.equal(await page.evaluate(() => localStorage.length), 0);
  await focusOn(page, "typing");
  await page.keyboard.press("x");
  await showsText(page, 9, "HOOFDMENU");
  await context.close();
});

test("the progress goes to a file the terminal edition reads, and comes back", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context);
  await chooseListAndLearn(page);
  await startGame(page);
  await answerWord(page, false);
  await answerWord(page, true);
  await page.keyboard.press("Escape");
  const view = await progressView(page);
  const [download] =
      await Promise.all([page.waitForEvent("download"), page.click("#progress-save")]);
  assert.equal(download.suggestedFilename(), "progress");

  // The terminal's --stats on that file and the same list says what the dialog says.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kavor-web-"));
  try {
    fs.mkdirSync(path.join(folder, "kavor"), {mode: 0o700});
    await download.saveAs(path.join(folder, "kavor", "progress"));
    assert.match(
        fs.readFileSync(path.join(folder, "kavor", "progress"), "utf8"), /^KAVOR progress 2\n/);
    fs.writeFileSync(path.join(folder, ListFile.name), ListFile.buffer);
    const stats = execFileSync(
        path.join(root, "build/kavor"), ["--words", path.join(folder, ListFile.name), "--stats"], {
          env: {...process.env, XDG_STATE_HOME: folder, LANG: "C.UTF-8", LC_ALL: "C.UTF-8"},
          encoding: "utf8"
        });
    assert.equal(stats.trimEnd(), view.trimEnd());

    // Read back into a browser that has none: the same progress.
    const other = await shared.browser.newContext(Window);
    const fresh = await newPage(other);
    await fresh.click("#settings-button");
    await fresh.setInputFiles("#progress-file", path.join(folder, "kavor", "progress"));
    await waitFor(
        fresh, () => document.getElementById("progress-state").textContent.includes("gelezen"),
        "the progress read");
    await fresh.setInputFiles("#list-file", ListFile);
    await waitFor(
        fresh, () => document.getElementById("progress-view").textContent.includes("lijst.csv"),
        "the progress of the list");
    assert.equal((await fresh.textContent("#progress-view")).trimEnd(), view.trimEnd());
    // A file that is no progress is refused, and what is kept stays.
    await fresh.setInputFiles(
        "#progress-file", {name: "lijst.csv", mimeType: "text/csv", buffer: ListFile.buffer});
    await waitFor(
        fresh,
        () => document.getElementById("progress-state").textContent.includes("geen voortgang"),
        "the refusal");
    assert.match(await storedProgress(fresh), /^KAVOR progress 2\n/);
    await other.close();
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
  await context.close();
});

test("a progress file is not read in while a game runs, and is after it", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context);
  await chooseListAndLearn(page);
  await startGame(page);
  await answerWord(page, false);
  const kept = await storedProgress(page);
  const file = {name: "progress", mimeType: "application/octet-stream", buffer: Buffer.from(kept)};
  await page.click("#settings-button");
  await page.setInputFiles("#progress-file", file);
  await waitFor(
      page, () => document.getElementById("progress-state").textContent.includes("na het spel"),
      "the refusal");
  assert.equal(await storedProgress(page), kept);
  await page.click("#settings-cancel");
  await focusOn(page, "typing");
  // The game goes on with its own progress: the next answer is of the same game, and the
  // progress reads whole.
  await answerWord(page, true);
  assert.deepEqual(answerLines(await storedProgress(page)).map((line) => line[1]), ["1", "1"]);
  await page.keyboard.press("Escape");
  await showsText(page, 9, "HOOFDMENU");
  await page.click("#settings-button");
  await page.setInputFiles("#progress-file", file);
  await waitFor(
      page, () => document.getElementById("progress-state").textContent.includes("is gelezen"),
      "the progress read");
  // The file's progress, of one answer, in place of the game's two.
  assert.deepEqual(wordsByGame(await storedProgress(page)), {1: 1});
  await context.close();
});

test("a store that fails does not stop the game, and the learner is told", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context);
  await chooseListAndLearn(page);
  // From now on the browser's storage is full.
  await page.evaluate(() => {
    IDBObjectStore.prototype.put = function() {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    };
  });
  await startGame(page);
  await answerWord(page, true);
  await answerWord(page, false);
  assert.equal(await page.isVisible("#notice"), true);
  assert.match(await page.textContent("#notice"), /opslag van de browser is vol/);
  await context.close();
});

test(
    "a lock that another tab keeps does not freeze the game, and nothing waiting is lost",
    async () => {
      const context = await shared.browser.newContext(Window);
      const page = await newPage(context);
      await chooseListAndLearn(page);
      await startGame(page);
      await answerWord(page, true);
      // A second tab stopped in the middle of its work, holding the store's lock.
      const other = await context.newPage();
      await other.goto(shared.server.url);
      await other.evaluate(() => {
        navigator.locks.request("kavor-store", () => new Promise((end) => {
                                                 window.endWork = end;
                                               }));
      });
      // Each verdict comes at once: well within the patience that a wait would take.
      for (const right of [false, true]) {
        await fieldWaiting(page);
        const before = Date.now();
        await answerWord(page, right);
        assert.ok(Date.now() - before < 1500, `a verdict took ${Date.now() - before} ms`);
      }
      await waitFor(
          page,
          () => /nog niet bewaard: 2 antwoorden/.test(document.getElementById("note").textContent),
          "the answers that wait told");
      assert.equal(await page.isVisible("#note"), true);
      assert.doesNotMatch(await page.textContent("#notice"), /niet onthouden/);
      assert.equal(answerLines(await storedProgress(page)).length, 1);
      // Once the other tab lets go, the next answer takes the waiting ones with it.
      await other.evaluate(() => window.endWork());
      await answerWord(page, false);
      await waitFor(page, () => document.getElementById("note").hidden, "the notice gone");
      assert.deepEqual(
          answerLines(await storedProgress(page)).map((line) => line[3]),
          ["right", "wrong", "right", "wrong"]);
      await context.close();
    });

test("a damaged progress is kept aside, never overwritten, and the learner is told", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context);
  await chooseListAndLearn(page);
  const damaged = "KAVOR progress 1\npair\tforward\tnot a box\n";
  await page.evaluate(
      (text) => new Promise((resolve) => {
        const open = indexedDB.open("kavor");
        open.onsuccess = () => {
          const tx = open.result.transaction("texts", "readwrite");
          tx.objectStore("texts").put(new TextEncoder().encode(text), "progress");
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
        };
      }),
      damaged);
  await page.reload();
  await showsText(page, 10, "KAVOR");
  await startGame(page);
  const missed = await answerWord(page, false);
  assert.match(await page.textContent("#notice"), /was beschadigd/);
  const texts =
      await page.evaluate(() => new Promise((resolve) => {
                            const open = indexedDB.open("kavor");
                            open.onsuccess = () => {
                              const store = open.result.transaction("texts").objectStore("texts");
                              const keys = store.getAllKeys(), values = store.getAll();
                              values.onsuccess = () => resolve(Object.fromEntries(keys.result.map(
                                  (key, i) => [key, new TextDecoder().decode(values.result[i])])));
                            };
                          }));
  const aside = Object.keys(texts).filter((key) => key.startsWith("progress.damaged-"));
  assert.equal(aside.length, 1, Object.keys(texts).join(", "));
  assert.equal(texts[aside[0]], damaged);
  assert.match(texts.progress, new RegExp(`answer\t1\t.*\twrong\t\\d+\t${missed}\t`));
  await context.close();
});

test("offline, the installed app takes a list and keeps its progress", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context, shared.site.url);
  await page.evaluate(async () => navigator.serviceWorker.ready);
  await page.reload();
  await showsText(page, 10, "KAVOR");
  await context.setOffline(true);
  const asked = shared.site.server.requests.length;
  await chooseListAndLearn(page);
  await startGame(page);
  const missed = await answerWord(page, false);
  await page.reload();
  await showsText(page, 10, "KAVOR");
  assert.match(await progressView(page), new RegExp(`${missed}\\s+${answers.get(missed)}`));
  assert.deepEqual(askedSince(shared.site.server, asked), [], "the server heard nothing");
  await context.close();
});

// Applies the dialog as `choose` leaves it; the page starts anew with the choices.
async function applySettings(page, choose) {
  await page.click("#settings-button");
  await choose();
  await Promise.all([page.waitForEvent("load"), page.click("#settings-apply")]);
  await showsText(page, 10, "KAVOR");
}

test("the time per word: ten seconds end a word at ten, and no limit shows none", async () => {
  const timeRow = (page) => page.evaluate(() => kavor.text(18));
  for (const {choose, kept, shows} of
           [{
             choose: (page) => page.fill("#answer-seconds", "10"),
             kept: {listName: null, reverse: false, learn: false, seconds: 10},
             shows: /Tijd\.+: +10 /,
           },
            {
              choose: (page) => page.check("#no-time-limit"),
              kept: {listName: null, reverse: false, learn: false, seconds: 0},
              shows: /Tijd\.+: +- /,
            },
  ]) {
    const context = await shared.browser.newContext(Window);
    const page = await context.newPage();
    await page.clock.install();
    await page.goto(shared.server.url);
    await showsText(page, 10, "KAVOR");
    await applySettings(page, () => choose(page));
    assert.deepEqual(
        await page.evaluate(() => JSON.parse(localStorage.getItem("kavor.choices"))), kept);
    await startGame(page);
    await fieldWaiting(page);
    assert.match(await timeRow(page), shows);
    const verdict = () => page.evaluate(() => kavor.text(21).trim());
    await page.clock.fastForward(9400);
    await page.waitForTimeout(200);
    assert.equal(await verdict(), "", "nothing judged before the time is up");
    await page.clock.fastForward(1000);
    if (kept.seconds === 10) {
      await waitFor(page, () => kavor.text(21).trim() === "TIJD IS OM", "the time-out at 10 s");
    } else {
      // Ten minutes on, the word still waits for its answer, and no countdown shows.
      await page.clock.fastForward(600000);
      await page.waitForTimeout(200);
      assert.equal(await verdict(), "");
      assert.match(await timeRow(page), shows);
    }
    // The dialog opens on the choice made.
    await page.keyboard.press("Escape");
    await page.click("#settings-button");
    assert.equal(await page.isChecked("#no-time-limit"), kept.seconds === 0);
    if (kept.seconds) assert.equal(await page.inputValue("#answer-seconds"), "10");
    await context.close();
  }
});

test("a time out of bounds is not taken, and a plain choice of 45 keeps nothing", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context);
  await page.click("#settings-button");
  assert.equal(await page.inputValue("#answer-seconds"), "45");
  assert.equal(await page.inputValue("#new-per-day"), "20");
  for (const seconds of ["4", "601"]) {
    await page.fill("#answer-seconds", seconds);
    await page.click("#settings-apply");
    assert.match(await page.textContent("#settings-state"), /Seconden per woord: 5 tot 600/);
  }
  await page.fill("#answer-seconds", "45");
  await page.click("#settings-apply");
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => localStorage.length), 0);
  await context.close();
});

test("a list's columns are chosen, and its errors are counted in full", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context);
  const Columns = {
    name: "drie kolommen.txt",
    mimeType: "text/plain",
    buffer: Buffer.from(Pairs.map(([g, d], i) => `${g}\tnoot ${i}\t${d}\n`).join("")),
  };
  await applySettings(page, async () => {
    await page.fill("#shown-column", "1");
    await page.fill("#answer-column", "3");
    await page.setInputFiles("#list-file", Columns);
    await waitFor(
        page, () => document.getElementById("list-state").textContent.includes("6 woordparen"),
        "the list read from its first and third column");
  });
  assert.deepEqual(
      await page.evaluate(() => JSON.parse(localStorage.getItem("kavor.choices"))),
      {listName: "drie kolommen.txt", columns: [1, 3], reverse: false, learn: false});
  await startGame(page);
  // The third column is the answer.
  await answerWord(page, true);

  // A list with more errors than are shown says how many there are in all.
  await page.keyboard.press("Escape");
  await page.click("#settings-button");
  await page.fill("#shown-column", "");
  await page.fill("#answer-column", "");
  const lines = Array.from({length: 25}, (_, i) => `woord${i}`).join("\n");
  await page.setInputFiles(
      "#list-file", {name: "fout.txt", mimeType: "text/plain", buffer: Buffer.from(lines)});
  await waitFor(
      page, () => document.querySelectorAll("#list-errors li").length === 21, "the errors shown");
  const shown = await page.locator("#list-errors li").allTextContents();
  assert.match(shown[0], /^regel 1, kolom 7: maar één kant/);
  assert.equal(shown[20], "de eerste 20 van 25 fouten staan hier");

  // A KVTML file is refused in Dutch where the page reads none.
  await page.setInputFiles("#list-file", {
    name: "les.kvtml",
    mimeType: "application/xml",
    buffer: Buffer.from("<?xml version=\"1.0\"?><kvtml version=\"2.0\"></kvtml>"),
  });
  await waitFor(
      page, () => document.getElementById("list-state").textContent.includes("les.kvtml"),
      "the KVTML file read");
  assert.match(await page.textContent("#list-state"), /les\.kvtml kan niet worden gebruikt/);
  assert.match(await page.textContent("#list-errors"), /deze pagina leest geen KVTML-bestanden/);
  await context.close();
});

test("the lesson and the new pairs a day are kept with the choices", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context);
  await applySettings(page, async () => {
    await page.setInputFiles("#list-file", ListFile);
    await waitFor(
        page, () => document.getElementById("list-state").textContent.includes("6 woordparen"),
        "the list's pairs counted");
    await page.fill("#lesson", "Les 1");
    await page.check("#learn");
    await page.fill("#new-per-day", "2");
  });
  assert.deepEqual(
      await page.evaluate(() => JSON.parse(localStorage.getItem("kavor.choices"))),
      {listName: "eigen lijst.csv", lesson: "Les 1", reverse: false, learn: true, newPerDay: 2});
  // Two new pairs today, as the menu's day's work says.
  await page.keyboard.press("Enter");
  await showsText(page, 9, "HOOFDMENU");
  await waitFor(
      page,
      () => Array.from({length: 25}, (_, i) => kavor.text(i + 1)).join("\n").includes("nieuw: 2,"),
      "the day's new pairs under the menu");
  await page.click("#settings-button");
  assert.equal(await page.inputValue("#lesson"), "Les 1");
  assert.equal(await page.inputValue("#new-per-day"), "2");
  await context.close();
});

test("a progress file larger than the store holds is not read", async () => {
  const context = await shared.browser.newContext(Window);
  const page = await newPage(context);
  await page.click("#settings-button");
  // A file that says it is a byte over the limit; reading any of it fails the test.
  await page.evaluate(() => {
    const input = document.getElementById("progress-file");
    const file = new File(["x"], "groot");
    Object.defineProperty(file, "size", {value: 64 * 1024 * 1024 + 1});
    file.arrayBuffer = () => {
      throw new Error("read");
    };
    Object.defineProperty(input, "files", {value: [file]});
    input.dispatchEvent(new Event("change"));
  });
  assert.equal(
      await page.textContent("#progress-state"),
      "groot is groter dan 64 MB en wordt niet gelezen.");
  await context.close();
});

test(
    "each answer is one strictly durable transaction, and counts up the progress's stamp",
    async () => {
      const context = await shared.browser.newContext(Window);
      const page = await newPage(context);
      await chooseListAndLearn(page);
      await page.evaluate(() => {
        window.writes = [];
        const open = IDBDatabase.prototype.transaction;
        IDBDatabase.prototype.transaction = function(stores, mode, options) {
          if (mode === "readwrite") window.writes.push({stores: [stores].flat(), ...options});
          return open.call(this, stores, mode, options);
        };
      });
      const stamp = () => page.evaluate(
          () => new Promise((resolve) => {
            const open = indexedDB.open("kavor");
            open.onsuccess = () => {
              const get = open.result.transaction("stamps").objectStore("stamps").get("progress");
              get.onsuccess = () => {
                open.result.close();
                resolve(get.result);
              };
            };
          }));
      await startGame(page);
      await answerWord(page, true);
      const [length, count] = (await stamp()).split(":").map(Number);
      assert.equal(length, new TextEncoder().encode(await storedProgress(page)).length);
      const before = await page.evaluate(() => window.writes.length);
      await answerWord(page, false);
      await waitFor(page, () => window.writes.length > 0, "the answer written");
      const writes = (await page.evaluate(() => window.writes)).slice(before);
      assert.deepEqual(writes, [{stores: ["texts", "stamps"], durability: "strict"}]);
      assert.equal(Number((await stamp()).split(":")[1]), count + 1);
      await context.close();
    });
