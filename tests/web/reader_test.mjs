// What a screen reader finds, read from Chromium's accessibility tree: the screen's text,
// the German word in German with its letter count and letters, the answer as a text
// field, the verdict with the right word, the statistics on request and the countdown
// at a few of its seconds.
import assert from "node:assert/strict";
import {test} from "node:test";

import {askedPair, expectations, fieldWaiting, sharedBrowser, showsText, waitFor} from "./browser.mjs";

const {pairs} = expectations();
let page, session;

const shared = sharedBrowser({}, async () => {
  const context = await shared.browser.newContext({viewport: {width: 900, height: 600}});
  page = await context.newPage();
  session = await context.newCDPSession(page);
  await page.goto(shared.server.url);
  await showsText(page, 10, "KAVOR");
  await page.evaluate(() => {
    window.__said = [];
    new MutationObserver(() => window.__said.push(document.getElementById("said").textContent))
        .observe(
            document.getElementById("said"), {childList: true, subtree: true, characterData: true});
  });
});

// The tree as a screen reader gets it: every node that is not ignored, with the text
// of the nodes under it.
async function tree() {
  const {nodes} = await session.send("Accessibility.getFullAXTree");
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const textUnder = (node) => {
    if (node.role?.value === "StaticText") return node.name?.value ?? "";
    return (node.childIds ?? []).map((id) => byId.get(id)).filter(Boolean).map(textUnder).join("");
  };
  return nodes.filter((node) => !node.ignored)
      .map((node) => ({
             role: node.role?.value,
             name: node.name?.value ?? "",
             value: node.value?.value,
             live: node.properties?.find((p) => p.name === "live")?.value?.value,
             text: textUnder(node),
           }));
}
const texts = async () => (await tree()).filter((n) => n.role === "StaticText").map((n) => n.name);
const field = async () => (await tree()).find((n) => n.role === "textbox");
async function liveRegion() {
  const region = (await tree()).find((n) => n.role === "status");
  assert.equal(region?.live, "assertive");
  return region.text;
}
const saidSince = async (count) => (await page.evaluate(() => window.__said)).slice(count);
const saidCount = () => page.evaluate(() => window.__said.length);

test("the title and the menu are there as text, and the field says what is asked", async () => {
  assert.ok((await texts()).some((t) => t.includes("Druk op een willekeurige toets")));
  assert.equal((await field()).name, "Druk op een toets om te beginnen");
  // The screen is an application: screen readers hand it their keys on every screen, in
  // browse mode too, and its field is inside it.
  const nodes = await tree();
  const application = nodes.find((n) => n.role === "application");
  assert.equal(application?.name, "KAVOR, woordenspel");
  // The canvas is no picture to a reader: the mirror tells it all.
  assert.equal((await tree()).filter((n) => n.role === "image").length, 0);

  await page.keyboard.press("x");
  await showsText(page, 9, "HOOFDMENU");
  await waitFor(
      page, () => document.getElementById("lines").textContent.includes("HOOFDMENU"),
      "the menu in the mirror");
  const menu = await texts();
  for (const item
           of ["HOOFDMENU", "1. Kavor woordenspel spelen", "2. Instrukties", "9. Einde programma",
               "Maak Uw keuze"]) {
    assert.ok(menu.includes(item), `no "${item}" in ${JSON.stringify(menu)}`);
  }
  assert.match(await liveRegion(), /HOOFDMENU/);
  assert.equal((await field()).name, "Maak uw keuze: 1, 2 of 9");
});

test("the instructions are there as text", async () => {
  await page.keyboard.press("2");
  await waitFor(page, () => kavor.text(24).includes("Terug naar hoofdmenu"), "the instructions");
  await waitFor(
      page, () => document.getElementById("lines").textContent.includes("INSTRUKTIES"),
      "the instructions in the mirror");
  const lines = await texts();
  assert.ok(
      lines.includes("U heeft per woord maximaal 45 seconden bedenktijd."), JSON.stringify(lines));
  // A sentence the screen breaks over two rows is one.
  assert.ok(lines.includes(
      "De vertaling bestaat altijd uit één woord, waarvan de eerste en de laatste letter reeds " +
      "zijn ingevuld."));
  assert.ok(lines.includes("Esc. Terug naar hoofdmenu"));
  await page.keyboard.press("Escape");
  await waitFor(page, () => !kavor.text(24).includes("Terug"), "the menu again");
});

test("the word in German with its letters, the answer echoed, the verdicts told", async () => {
  const count = await saidCount();
  await page.keyboard.press("1");
  await fieldWaiting(page);
  const [german, dutch] = await askedPair(page, pairs);
  const template =
      dutch[0].toUpperCase() + ".".repeat(dutch.length - 2) + dutch.at(-1).toUpperCase();
  await waitFor(
      page, (t) => document.getElementById("typing").value === t, "the template", template);
  const answer = await field();
  assert.equal(answer.name, `Antwoord, ${dutch.length} letters`);
  assert.equal(await page.evaluate(() => document.getElementById("typing").readOnly), false);
  assert.equal(answer.value, template);
  // The word, marked as German, with what the template shows.
  const word =
      `In het Nederlands ${dutch.length} letters, van ${template[0]} tot ${template.at(-1)}.`;
  assert.deepEqual(
      await page.evaluate(
          () => [...document.querySelectorAll("#word [lang=de]")].map((e) => e.textContent)),
      [german]);
  assert.ok(
      (await tree())
          .some((n) => n.role === "paragraph" && n.text.includes(german) && n.text.includes(word)));
  assert.ok((await saidSince(count)).some((s) => s.includes(german) && s.includes(word)));

  // Each letter typed shows in the text field, as typed into it.
  await page.keyboard.type(dutch.slice(0, 2));
  await waitFor(
      page, (v) => document.getElementById("typing").value.startsWith(v), "the echo",
      dutch.slice(0, 2).toUpperCase());
  assert.equal(await page.evaluate(() => document.getElementById("typing").selectionStart), 2);
  await page.keyboard.type(dutch.slice(2));
  await page.keyboard.press("Enter");
  await showsText(page, 21, "GOED");
  await waitFor(page, () => window.__said.at(-1) === "Goed.", "the verdict told");

  await fieldWaiting(page);
  const [, next] = await askedPair(page, pairs);
  await page.keyboard.type("q".repeat(next.length));
  await page.keyboard.press("Enter");
  await showsText(page, 21, "FOUT");
  await waitFor(
      page, (right) => window.__said.at(-1) === `Fout. Het goede woord is ${right}.`,
      "the right word told", next.toUpperCase());
  assert.equal(await liveRegion(), `Fout. Het goede woord is ${next.toUpperCase()}.`);

  // The statistics when asked for: the mirror's button, with the keyboard.
  await page.focus("#tell-statistics");
  await page.keyboard.press("Enter");
  // The next word's field may be up already, and then the time left is told too.
  assert.match(
      await liveRegion(),
      /^2 woorden gehad, 1 goed, 1 fout, 50 procent goed\.( Nog 4\d seconden\.)?$/);
  assert.equal(await page.evaluate(() => document.activeElement.id), "typing");
});

test("the countdown is told at 30 seconds, not every second", async () => {
  await fieldWaiting(page);
  const count = await saidCount();
  await waitFor(
      page, () => Number(kavor.text(18).slice(65, 68)) <= 29, "29 seconds", undefined, 25000);
  const said = await saidSince(count);
  assert.deepEqual(said.filter((s) => s.startsWith("Nog")), ["Nog 30 seconden."]);

  // The time left whenever it is asked for, with the counts; typed keys stay the field's.
  const seconds = await page.evaluate(() => Number(kavor.text(18).slice(65, 68)));
  await page.focus("#tell-statistics");
  await page.keyboard.press("Enter");
  const told = await liveRegion();
  const match = told.match(/^2 woorden gehad, .* procent goed\. Nog (\d+) seconden\.$/);
  assert.ok(match && Math.abs(Number(match[1]) - seconds) <= 1, told);
  assert.equal(await page.evaluate(() => document.activeElement.id), "typing");
  await page.keyboard.press("Escape");
  await showsText(page, 9, "HOOFDMENU");
});

// The language of the element that holds the text in the tree: the lang attribute of the
// text's own element, as a reader that follows lang sees it, or null where it has none.
async function languageOfText(cdp, text) {
  const {nodes} = await cdp.send("Accessibility.getFullAXTree");
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const node =
      nodes.find((n) => !n.ignored && n.role?.value === "StaticText" && n.name?.value === text);
  assert.ok(node, `no "${text}" in the tree`);
  const holder = byId.get(node.parentId);
  const {node: element} =
      await cdp.send("DOM.describeNode", {backendNodeId: holder.backendDOMNodeId});
  const attributes = element.attributes ?? [];
  const at = attributes.indexOf("lang");
  return at >= 0 && at % 2 === 0 ? attributes[at + 1] : null;
}

// A game with the page's choices already made, at its first word: the word shown and the
// paragraph that tells it.
async function firstWordWith(choose) {
  const context = await shared.browser.newContext({viewport: {width: 900, height: 600}});
  const fresh = await context.newPage();
  const cdp = await context.newCDPSession(fresh);
  await fresh.goto(shared.server.url);
  await showsText(fresh, 10, "KAVOR");
  await choose(fresh);
  await fresh.keyboard.press("Enter");
  await showsText(fresh, 9, "HOOFDMENU");
  await fresh.keyboard.press("1");
  await fieldWaiting(fresh);
  const shown = await fresh.evaluate(() => kavor.text(8).slice(1, 38).trim());
  await waitFor(
      fresh, (w) => document.getElementById("word").textContent.includes(w), "the word told",
      shown);
  const told = await fresh.evaluate(() => document.getElementById("word").textContent);
  return {context, cdp, shown, told};
}

test("a reversed game marks the shown word Dutch and names German as the answer's", async () => {
  const {context, cdp, shown, told} = await firstWordWith(async (fresh) => {
    await fresh.evaluate(
        () => localStorage.setItem(
            "kavor.choices", JSON.stringify({listName: null, reverse: true, learn: false})));
    await Promise.all([fresh.waitForEvent("load"), fresh.reload()]);
    await showsText(fresh, 10, "KAVOR");
  });
  // A Dutch word may stand for more than one German one: the answer is one of them.
  const germans = pairs.filter(([, d]) => d.toUpperCase() === shown.toUpperCase()).map(([g]) => g);
  assert.ok(germans.length > 0, `"${shown}" is no Dutch word of the list`);
  assert.equal(await languageOfText(cdp, shown), "nl");
  const lengths = germans.map((g) => [...g].length);
  const match = told.match(/\. In het Duits (\d+) letters, van /);
  assert.ok(match && lengths.includes(Number(match[1])), `${told} (${germans.join(", ")})`);
  assert.doesNotMatch(told, /Nederlands/);
  await context.close();
});

test("an own list that names no languages marks none and says \"het antwoord\"", async () => {
  const {context, cdp, shown, told} = await firstWordWith(async (fresh) => {
    await fresh.click("#settings-button");
    await fresh.setInputFiles("#list-file", {
      name: "lijst.txt",
      mimeType: "text/plain",
      buffer: Buffer.from("Bär\tbeer\ngoede avond\tguten Abend\n"),
    });
    await waitFor(
        fresh, () => document.getElementById("list-state").textContent.includes("2 woordparen"),
        "the list read");
    await Promise.all([fresh.waitForEvent("load"), fresh.click("#settings-apply")]);
    await showsText(fresh, 10, "KAVOR");
  });
  assert.equal(await languageOfText(cdp, shown), null);
  assert.equal(
      await cdp
          .send("Runtime.evaluate", {
            expression: "document.querySelectorAll('#word [lang]').length",
            returnByValue: true,
          })
          .then((r) => r.result.value),
      0);
  const expected = shown === "Bär" ? "Het antwoord heeft 4 letters, van B tot R." :
                                     "Het antwoord heeft twee woorden en 10 letters, van G tot D.";
  assert.ok(told.includes(expected), told);
  await context.close();
});
