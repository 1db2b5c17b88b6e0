// The program's 80x25 screen on a canvas: the cells as the program last presented them,
// drawn in the text mode's look, with its cursor, its blinking and the visible bell.
const Rows = 25, Columns = 80;
// A page opened with the fragment "#test" has hooks for its tests (web/page/hooks.js),
// and only such a page counts what only they read.
const Testing = location.hash === "#test";

// `room()` gives the CSS pixels the screen may take, from the page's layout; `bell` is the
// visible bell, whose flashes the hooks count.
// `side` is a canvas for the game's right panel, where the panels go one over the other.
function createScreen({frame, canvas, side, cursorBar, room, bell}) {
  const painter = createPainter(canvas.getContext("2d", {alpha: false}));
  // The model: character and attribute of every cell, as the program presented them.
  const cells = new Uint8Array(Rows * Columns * 2);
  let look = null;      // cell size, font, palette, glyphs and shapes, from the program
  let painted = false;  // the canvas holds the model
  let xEdges = [], yEdges = [];
  let scale = 1;  // device pixels per pixel of the 720x400 screen, vertically
  let cursor = {row: 1, column: 1, visible: false};
  let blinkOff = false, blinkTimer = null, cursorTimer = null;
  let presented = false;
  // Counted for the tests' hooks alone.
  const stats = Testing ? {presents: 0, cellsDrawn: 0, firstFrameAt: null} : null;

  function start(description) {
    look = description;
    painter.start(look);
    fit();
  }

  // The canvas is sized and placed in whole device pixels and its backing store matches
  // them one to one: the browser then copies it to the screen as it is, and a line one
  // pixel wide stays one pixel wide. Where a few pixels less make a length whole in CSS
  // pixels too, it is taken, so that a browser rounding in either unit lands on the same
  // pixels. A window moved to a screen of another pixel ratio fits it anew.
  //
  // Where the room is short (a soft keyboard up), `room().rows` may name the rows to show:
  // the screen is scaled so that those fill the room, and the rest are cut away.
  let ratioQuery = null;
  function fit() {
    if (!look) return;
    const width = Columns * look.cellWidth, height = Rows * look.cellHeight;
    const ratio = window.devicePixelRatio || 1;
    const whole = (limit) => {
      for (let n = limit; n >= 0 && n > limit - 12; n--) {
        if (Math.abs(n / ratio - Math.round(n / ratio)) < 1e-6) return n;
      }
      return limit;
    };
    const space = room();
    if (space.side) return fitPanels(space, ratio, whole);
    side.hidden = true;
    frame.style.width = frame.style.overflow = "";
    const [first, last] = space.rows ?? [1, Rows];
    const shown = last - first + 1;
    const roomWidth = Math.floor(space.width * ratio);
    const shownHeight = Math.max(shown, Math.floor(space.height * ratio));
    const roomHeight = Math.floor(shownHeight * Rows / shown);
    const fullWidth = Math.min(roomWidth, Math.floor(roomHeight * width / height));
    const deviceWidth = Math.max(Columns, whole(fullWidth));
    const deviceHeight =
        Math.max(Rows, whole(Math.min(roomHeight, Math.round(deviceWidth * height / width))));
    const left = whole(Math.max(0, Math.floor((roomWidth - deviceWidth) / 2))) / ratio;
    const cutHeight = Math.round(deviceHeight * shown / Rows);
    const top = whole(Math.max(0, Math.floor((shownHeight - cutHeight) / 2))) / ratio;
    canvas.style.width = deviceWidth / ratio + "px";
    canvas.style.height = deviceHeight / ratio + "px";
    sizeBackingStore(deviceWidth, deviceHeight);
    const above = yEdges[first - 1] / ratio, below = (canvas.height - yEdges[last]) / ratio;
    frame.style.left = space.left + left + "px";
    frame.style.top = space.top + top - above + "px";
    frame.style.clipPath = shown < Rows ? `inset(${above}px 0 ${below}px 0)` : "";
    if (ratioQuery) ratioQuery.removeEventListener("change", fit);
    ratioQuery = matchMedia(`(resolution: ${ratio}dppx)`);
    ratioQuery.addEventListener("change", fit);
  }

  // The game's two panels one over the other: the left one (the screen's own canvas, cut
  // to its columns and the game's rows) and under it the right one, copied from it.
  let panel = null;  // the right panel's rectangle on the canvas, in its pixels
  function fitPanels(space, ratio, whole) {
    const [first, last] = space.rows;
    const [sideColumn] = space.side.columns, [sideFirst, sideLast] = space.side.rows;
    const shown = last - first + 1 + sideLast - sideFirst + 1;
    const shape = look.cellHeight / look.cellWidth;
    const cellWidth = Math.min(space.width / (sideColumn - 1), space.height / shown / shape);
    const deviceWidth = whole(Math.floor(cellWidth * Columns * ratio));
    const deviceHeight =
        Math.round(deviceWidth * Rows * look.cellHeight / (Columns * look.cellWidth));
    canvas.style.width = deviceWidth / ratio + "px";
    canvas.style.height = deviceHeight / ratio + "px";
    sizeBackingStore(deviceWidth, deviceHeight);
    const above = yEdges[first - 1] / ratio, below = (canvas.height - yEdges[last]) / ratio;
    frame.style.left = space.left + "px";
    frame.style.top = space.top - above + "px";
    frame.style.clipPath = `inset(${above}px 0 ${below}px 0)`;
    // Cut to the left panel's width: a page wider than the window would widen a phone's
    // layout viewport.
    frame.style.width = xEdges[sideColumn - 1] / ratio + "px";
    frame.style.overflow = "hidden";
    panel = {
      x: xEdges[sideColumn - 1],
      y: yEdges[sideFirst - 1],
      width: canvas.width - xEdges[sideColumn - 1],
      height: yEdges[sideLast] - yEdges[sideFirst - 1],
    };
    side.width = panel.width;
    side.height = panel.height;
    Object.assign(side.style, {
      left: space.left + "px",
      top: space.top + (yEdges[last] - yEdges[first - 1]) / ratio + "px",
      width: panel.width / ratio + "px",
      height: panel.height / ratio + "px",
    });
    side.hidden = false;
    copyPanel();
  }
  // The right panel as the canvas shows it now.
  function copyPanel() {
    if (side.hidden || !panel) return;
    side.getContext("2d", {alpha: false})
        .drawImage(
            canvas, panel.x, panel.y, panel.width, panel.height, 0, 0, panel.width, panel.height);
  }

  function sizeBackingStore(deviceWidth, deviceHeight) {
    if (canvas.width === deviceWidth && canvas.height === deviceHeight && xEdges.length) return;
    canvas.width = deviceWidth;
    canvas.height = deviceHeight;
    xEdges = Array.from({length: Columns + 1}, (_, c) => Math.round(c * canvas.width / Columns));
    yEdges = Array.from({length: Rows + 1}, (_, r) => Math.round(r * canvas.height / Rows));
    scale = canvas.height / (Rows * look.cellHeight);
    painter.scaleTo(scale);
    painted = false;
    if (presented) {
      drawAll();
      placeCursor();
    }
  }

  // Where layout rounds the canvas a pixel off what was asked, the backing store follows
  // what the browser really shows. (Chromium's emulated pixel ratios report CSS pixels
  // here; those are no rounding and are left alone.)
  try {
    new ResizeObserver((entries) => {
      const box = entries[0].devicePixelContentBoxSize?.[0];
      if (!box || !look) return;
      const asked = parseFloat(canvas.style.width) * (window.devicePixelRatio || 1);
      if (Math.abs(box.inlineSize - asked) <= 1) sizeBackingStore(box.inlineSize, box.blockSize);
    }).observe(canvas, {box: "device-pixel-content-box"});
  } catch (error) {
    // A browser without that box keeps the sizes fit() asked for.
  }

  function drawCell(index) {
    const row = (index / Columns) | 0, column = index % Columns;
    const attr = cells[2 * index + 1];
    painter.paint(
        cells[2 * index], attr, xEdges[column], yEdges[row], xEdges[column + 1], yEdges[row + 1],
        (attr & 0x80) !== 0 && blinkOff);
    if (stats) stats.cellsDrawn++;
  }

  function drawAll() {
    for (let i = 0; i < Rows * Columns; i++) drawCell(i);
    painted = true;
  }

  function placeCursor() {
    const {row, column, visible} = cursor;
    // A cursor just past column 80 has no cell to stand under.
    if (!visible || row < 1 || row > Rows || column < 1 || column > Columns) {
      cursorBar.style.display = "none";
      clearInterval(cursorTimer);
      cursorTimer = null;
      return;
    }
    // A timer, not a CSS animation: that would have the browser draw frames all along.
    if (cursorTimer === null) {
      cursorTimer = setInterval(() => {
        cursorBar.style.visibility = cursorBar.style.visibility === "hidden" ? "" : "hidden";
      }, look.cursorBlinkMs);
    }
    const ratio = canvas.width / parseFloat(canvas.style.width);
    const attr = cells[2 * ((row - 1) * Columns + column - 1) + 1];
    const top = yEdges[row - 1] + Math.round(look.cursorTop * scale);
    Object.assign(cursorBar.style, {
      display: "block",
      left: xEdges[column - 1] / ratio + "px",
      top: top / ratio + "px",
      width: (xEdges[column] - xEdges[column - 1]) / ratio + "px",
      height: Math.max(1, Math.round(look.cursorHeight * scale)) / ratio + "px",
      background: look.palette[attr & 15],
    });
  }

  // Blinking text: a timer runs only while some cell blinks, and redraws only those. It
  // keeps its phase while other cells change, so the blinking stays even.
  let blinking = [];
  function updateBlinking() {
    blinking = [];
    for (let i = 0; i < Rows * Columns; i++) {
      if (cells[2 * i + 1] & 0x80) blinking.push(i);
    }
    if (blinking.length === 0 && blinkTimer !== null) {
      clearInterval(blinkTimer);
      blinkTimer = null;
      blinkOff = false;
    } else if (blinking.length > 0 && blinkTimer === null) {
      blinkTimer = setInterval(() => {
        blinkOff = !blinkOff;
        for (const i of blinking) drawCell(i);
        copyPanel();
      }, look.textBlinkMs);
    }
  }

  // The program hands over its cells with the runs of them that changed since its last
  // frame, [first, end) cell indices in pairs: it keeps the frame it showed, so the page
  // compares nothing and draws just those. The first frame is drawn whole.
  function present(view, changes, row, column, visible) {
    cells.set(view);
    if (!painted) {
      drawAll();
    } else {
      for (let k = 0; k < changes.length; k += 2) {
        for (let i = changes[k]; i < changes[k + 1]; i++) drawCell(i);
      }
    }
    if (changes.length > 0) updateBlinking();
    copyPanel();
    cursor = {row, column, visible};
    placeCursor();
    presented = true;
    if (stats) {
      stats.presents++;
      stats.firstFrameAt ??= performance.now();
    }
  }

  return {
    start,
    fit,
    present,
    // What the screen shows, for the page's hooks.
    cell: (row, column) => {
      const i = 2 * ((row - 1) * Columns + column - 1);
      return {ch: cells[i], attr: cells[i + 1]};
    },
    cells: () => Array.from(cells),
    glyph: painter.glyph,
    cursor: () => ({...cursor}),
    // A cell's rectangle on the canvas, in its pixels.
    cellBox: (row, column) => ({
      x: xEdges[column - 1],
      y: yEdges[row - 1],
      width: xEdges[column] - xEdges[column - 1],
      height: yEdges[row] - yEdges[row - 1],
    }),
    stats: () => ({...stats, flashes: bell.flashes()}),
  };
}

// One cell in the text mode's look, on the canvas's context at the scale it is drawn:
// background, then a shade's tile, a drawn shape (lines, blocks), an accented capital or
// the font's glyph.
function createPainter(context) {
  let look = null;
  let glyphs = [];  // the text of every code-page byte
  let scale = 1;
  let squeezes = new Map(), marks = new Map(), patterns = new Map();

  function start(description) {
    look = description;
    glyphs = look.glyphs.map((codePoint) => String.fromCodePoint(codePoint));
    look.shapes =
        Object.fromEntries(Object.entries(look.shapes).map(([ch, rects]) => [Number(ch), rects]));
    look.shades =
        Object.fromEntries(Object.entries(look.shades).map(([ch, runs]) => [Number(ch), runs]));
  }

  function scaleTo(newScale) {
    scale = newScale;
    patterns = new Map();
    squeezes = new Map();
    marks = new Map();
    context.font = (look.fontSize * scale) + "px " + look.fontFamily;
    context.textAlign = "center";
    context.textBaseline = "alphabetic";
  }

  // `blinkedOff`: a blinking cell in the phase that shows its background alone.
  function paint(ch, attr, x0, y0, x1, y1, blinkedOff) {
    context.fillStyle = look.palette[(attr >> 4) & 7];
    context.fillRect(x0, y0, x1 - x0, y1 - y0);
    if (blinkedOff) return;
    if (look.shades[ch]) {
      context.fillStyle = shadePattern(ch, attr & 15);
      context.fillRect(x0, y0, x1 - x0, y1 - y0);
      return;
    }
    context.fillStyle = look.palette[attr & 15];
    const shape = look.shapes[ch];
    if (shape) {
      drawShape(shape, x0, y0, x1, y1);
      return;
    }
    const accent = look.accents[ch];
    if (accent) {
      drawGlyph(accent.letter, x0, y0, x1, y1);
      drawMark(accent, x0, y0, x1, y1);
    } else if (glyphs[ch] !== " ") {
      drawGlyph(glyphs[ch], x0, y0, x1, y1);
    }
  }

  // Pixel edges are rounded, so lines meet the next cell's lines exactly.
  function drawShape(shape, x0, y0, x1, y1) {
    const sx = (x1 - x0) / look.cellWidth, sy = (y1 - y0) / look.cellHeight;
    for (const [x, y, w, h] of shape) {
      const left = x0 + Math.round(x * sx), top = y0 + Math.round(y * sy);
      const right = Math.max(left + 1, x0 + Math.round((x + w) * sx));
      const bottom = Math.max(top + 1, y0 + Math.round((y + h) * sy));
      context.fillRect(left, top, right - left, bottom - top);
    }
  }

  function drawGlyph(text, x0, y0, x1, y1) {
    context.save();
    context.beginPath();
    context.rect(x0, y0, x1 - x0, y1 - y0);
    context.clip();
    const squeeze = squeezeOf(text);
    context.translate((x0 + x1) / 2, y0 + look.baseline * scale);
    if (squeeze < 1) context.scale(1, squeeze);
    context.fillText(text, 0, 0);
    context.restore();
  }

  // An accented capital's mark, in whole device pixels: above its letter in the rows that
  // the letter leaves clear, less one between them where there are two or more, in the top
  // row where the cell is too small to leave any; a cedilla from the letter's foot down,
  // over three quarters of the rows under it.
  function drawMark({letter, below, mark}, x0, y0, x1, y1) {
    let ink = marks.get(letter);
    if (ink === undefined) {
      ink = context.measureText(letter);
      marks.set(letter, ink);
    }
    const clear = below ?
        Math.max(1, y1 - y0 - Math.ceil(look.baseline * scale + ink.actualBoundingBoxDescent)) :
        Math.max(0, Math.floor(look.baseline * scale - ink.actualBoundingBoxAscent));
    const height = below ? Math.ceil(clear * 3 / 4) :
                           Math.max(1, clear - Math.max(clear >= 2 ? 1 : 0, Math.floor(clear / 3)));
    const from = below ? y1 - clear : y0;
    const sx = (x1 - x0) / look.cellWidth, rows = look.accentRows;
    for (const [x, y, w, h] of mark) {
      const left = x0 + Math.round(x * sx);
      const right = Math.max(left + 1, x0 + Math.round((x + w) * sx));
      const top = Math.floor(y * height / rows);
      const bottom = Math.min(height, Math.max(top + 1, Math.floor((y + h) * height / rows)));
      context.fillRect(left, from + top, right - left, bottom - top);
    }
  }

  // A browser's font may set a glyph's ink beyond the cell (the accented capitals are
  // drawn as their letter and a mark for that reason). A glyph whose ink would leave the
  // cell is squeezed upright about the baseline until it fits, half a pixel of the
  // 720x400 screen clear of the cell's top.
  function squeezeOf(text) {
    let squeeze = squeezes.get(text);
    if (squeeze === undefined) {
      const ink = context.measureText(text);
      const above = (look.baseline - 0.5) * scale;
      const below = (look.cellHeight - look.baseline) * scale;
      squeeze = Math.min(
          1, above / Math.max(ink.actualBoundingBoxAscent, 1e-3),
          below / Math.max(ink.actualBoundingBoxDescent, 1e-3));
      squeezes.set(text, squeeze);
    }
    return squeeze;
  }

  // A shade's tile in whole device pixels, repeated from the canvas's corner, so that it
  // runs on evenly from cell to cell at any scale.
  function shadePattern(ch, fg) {
    const key = ch * 16 + fg;
    let pattern = patterns.get(key);
    if (!pattern) {
      const size = Math.max(1, Math.round(scale));
      const tile = document.createElement("canvas");
      tile.width = 4 * size;
      tile.height = 2 * size;
      const tileContext = tile.getContext("2d");
      tileContext.fillStyle = look.palette[fg];
      for (const [x, y, w] of look.shades[ch]) {
        tileContext.fillRect(x * size, y * size, w * size, size);
      }
      pattern = context.createPattern(tile, "repeat");
      patterns.set(key, pattern);
    }
    return pattern;
  }

  return {start, scaleTo, paint, glyph: (ch) => glyphs[ch] || " "};
}

// The bell without sound: the screen inverted for 100 ms, or, for a learner who asks
// for less motion, a quiet border. At most three flashes a second: a bell that comes
// sooner waits for its turn, and bells that come while one waits are rung with it, so
// that a key held down stops flashing soon after it is let go.
function createBell(frame) {
  // A little over a third of a second apart, so that no second ever holds four.
  const FlashMs = 100, FlashGapMs = 350;
  const calm = matchMedia("(prefers-reduced-motion: reduce)");
  let lastFlash = -Infinity, flashWaits = false, flashes = 0;
  function flash() {
    if (flashWaits) return;
    const wait = lastFlash + FlashGapMs - performance.now();
    if (wait > 0) {
      flashWaits = true;
      setTimeout(() => {
        flashWaits = false;
        flash();
      }, Math.ceil(wait));
      return;
    }
    lastFlash = performance.now();
    if (Testing) flashes++;
    const cue = calm.matches ? "cue" : "bell";
    frame.classList.add(cue);
    setTimeout(() => frame.classList.remove(cue), FlashMs);
  }
  return {ring: flash, flashes: () => flashes};
}
