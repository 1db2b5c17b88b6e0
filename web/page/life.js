// The page's life: it starts the program's half (web/library.js calls Module.page),
// lets the program sleep until its deadline or the next key, stops its clock while the
// page is hidden, asks before a game is left, and shows how the program ended.
const frame = document.getElementById("frame");
const typing = document.getElementById("typing");
const touchBar = document.getElementById("touch");
const errorLine = document.getElementById("error");

const bell = createBell(frame);
const side = document.getElementById("screen-side");
const layout = createLayout({touchBar, keyRow: document.getElementById("keys"), typing, side});
const screen = createScreen({
  frame,
  canvas: document.getElementById("screen"),
  side,
  cursorBar: document.getElementById("cursor"),
  bell,
  room: layout.room,
});
const sound = createSound();
const notice = createNotice(document.getElementById("notice"));
const settings = createSettings({
  button: document.getElementById("settings-button"),
  dialog: document.getElementById("settings"),
  notice,
  typing,
  program: createProgram(),
});

// Whether the program takes a key event, asked of it at once (web/main.cpp). A plain
// call is safe while the program sleeps in its wait (ccall is not: it would wait for the
// sleep to end), and so is its allocator, which the sleep never interrupts.
const encoder = new TextEncoder();
function programTakes(key, held) {
  const bytes = encoder.encode(key);
  const name = Module._malloc(bytes.length + 1);
  try {
    Module.HEAPU8.set(bytes, name);
    Module.HEAPU8[name + bytes.length] = 0;
    return Module._kavor_takes_key(name, held) !== 0;
  } finally {
    Module._free(name);
  }
}
const keys = createKeys({
  typing,
  buttons: [document.getElementById("tell-statistics"), document.getElementById("settings-button")],
  keyRow: document.getElementById("keys"),
  help: document.getElementById("keys-help"),
  helpButton: document.getElementById("keys-help-button"),
  onLayout: layout.arrange,
  takes: programTakes,
  onKey() {
    sound.start();
    wake();
  },
});
const reader = createReader({
  lines: document.getElementById("lines"),
  word: document.getElementById("word"),
  statistics: document.getElementById("statistics"),
  said: document.getElementById("said"),
  tellButton: document.getElementById("tell-statistics"),
  typing,
});

// ---- Waiting: the program sleeps until its deadline or the next key ----
let waker = null, waitTimer = null;
function wake() {
  if (waker === null) return;
  clearTimeout(waitTimer);
  const resume = waker;
  waker = null;
  resume();
}

// ---- A hidden page: the program's clock, its countdown and its tones stand still ----
let hiddenMs = 0;        // the page's hidden stretches before the present one
let hiddenSince = null;  // performance.now() when the page was hidden, while it is
function onVisibilityChange() {
  if (document.visibilityState === "hidden") {
    if (hiddenSince !== null) return;
    hiddenSince = performance.now();
    // The program sleeps on until the page shows again: its deadlines are on its clock,
    // which now stands still.
    clearTimeout(waitTimer);
    sound.hide();
  } else if (hiddenSince !== null) {
    hiddenMs += performance.now() - hiddenSince;
    hiddenSince = null;
    sound.show();
    wake();
  }
}
function hiddenSeconds() {
  return (hiddenMs + (hiddenSince === null ? 0 : performance.now() - hiddenSince)) / 1000;
}

// Leaving or reloading the page in the middle of a game asks first.
function onBeforeUnload(event) {
  event.preventDefault();
  event.returnValue = "";
}

let shows = "other";
function reading(description) {
  if (description.screen !== shows) {
    shows = description.screen;
    const inGame = shows === "game";
    sound.keepAwake(inGame);
    layout.game(inGame);
    if (inGame)
      window.addEventListener("beforeunload", onBeforeUnload);
    else
      window.removeEventListener("beforeunload", onBeforeUnload);
  }
  settings.screen(description.screen);
  keys.show(description.screen, description.answer, description.caret, description.insert);
  reader.read(description);
}

// ---- The program's calls (web/library.js) ----
const page = {
  settings,
  store: settings.store,
  notice: notice.show,
  note: notice.note,
  start(look) {
    screen.start(look);
    layout.start(look, screen.fit);
    document.addEventListener("visibilitychange", onVisibilityChange);
    keys.listen();
    reader.listen();
    settings.listen();
    onVisibilityChange();
    window.focus();
  },
  present: screen.present,
  wait(milliseconds, resume) {
    waker = resume;
    if (hiddenSince !== null) return;  // the clock stands still; showing the page wakes it
    // Rounded up, as timers count whole milliseconds: one rounded down ends the wait just
    // short of its deadline, and the program has to wait again. An endless wait (Infinity)
    // sets no timer: only a key ends it.
    waitTimer = Number.isFinite(milliseconds) ? setTimeout(wake, Math.ceil(milliseconds)) : null;
  },
  hiddenSeconds,
  reading,
  nextKey: keys.next,
  tone: sound.tone,
  audible: () => sound.audible() || hiddenSince !== null,
  bell: bell.ring,
  end() {
    keys.end();
    sound.close();
  },
  fail(message) {
    console.error("kavor: " + message);
    // The reason is for the browser's console, as the terminal's is for standard error;
    // the learner is told in Dutch what to do.
    errorLine.textContent = "KAVOR is gestopt door een fout. Druk op Enter of laad de pagina " +
        "opnieuw om opnieuw te beginnen.";
    errorLine.hidden = false;
    keys.end();
  },
};

keepTabInGame({
  first: typing,
  last: document.getElementById("settings-button"),
  end: document.getElementById("tab-end"),
  start: document.getElementById("tab-start"),
});
exposeHooks({screen, keys, sound, hidden: () => hiddenSince !== null});

window.Module = {
  page,
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onAbort: (reason) => page.fail(String(reason)),
};

// The program's WebAssembly is in the page compressed and in base64 (web/pack_program.mjs):
// unpacked, it is handed to the program's script, which then runs as the page's own.
async function startProgram() {
  // The program's elements follow this script's in the page.
  if (document.readyState === "loading") {
    await new Promise((parsed) => document.addEventListener("DOMContentLoaded", parsed));
  }
  const packed = atob(document.getElementById("program-code").textContent);
  const bytes = Uint8Array.from(packed, (c) => c.charCodeAt(0));
  const code = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
  Module.wasmBinary = new Uint8Array(await new Response(code).arrayBuffer());
  const script = document.createElement("script");
  script.textContent = document.getElementById("program-script").textContent;
  document.body.append(script);
}
startProgram().catch((error) => page.fail("the program could not be loaded: " + error));
