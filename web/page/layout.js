// Where the screen and the key row go: in the part of the window the learner can see
// (a soft keyboard may lie over the rest), the key row under the screen or beside it,
// whichever leaves the screen larger. While a soft keyboard is up the key row keeps only
// the keys that keyboard lacks, and in a game a screen whose cells would come out too
// small to read shows only the rows that the game needs; on a narrow touch screen its two
// panels one over the other, keyboard up or down.
function createLayout({touchBar, keyRow, typing, side}) {
  const ReadableCell = 11;  // CSS px: the height below which a game's cells are cut to size
  const NarrowCell = 7;     // CSS px: the width below which a game's panels go one over the other
  let gameRows = null;      // [first, last]: the game's rows that must show, from the look
  let sidePanel = null;     // the game's right panel, {columns, rows}, from the look
  let whole = false;        // the learner asked for the whole screen
  let inGame = false;
  let room = {left: 0, top: 0, width: window.innerWidth, height: window.innerHeight};
  let fit = () => {};
  let cellShape = 16 / 9;     // a cell's height over its width, from the look
  const tallest = new Map();  // the tallest visible height seen at each width

  // The part of the layout viewport that shows. Pinch-zoomed, the learner is looking
  // closer on purpose, and the page keeps its layout.
  function visible() {
    const view = window.visualViewport;
    if (!view || Math.abs(view.scale - 1) > 0.01) {
      return {left: 0, top: 0, width: window.innerWidth, height: window.innerHeight};
    }
    return {left: view.offsetLeft, top: view.offsetTop, width: view.width, height: view.height};
  }

  // A soft keyboard is up where the text field has the focus on a touch screen and much of
  // the height it had at this width has gone, laid over the page or taken from it.
  function keyboardUp(view) {
    const width = Math.round(view.width);
    tallest.set(width, Math.max(tallest.get(width) ?? 0, view.height));
    return getComputedStyle(touchBar).display !== "none" && document.activeElement === typing &&
        view.height < 0.75 * tallest.get(width);
  }

  // The CSS height of a cell when the screen, or its rows [first, last], fill `space`.
  const cellHeight = (space, [first, last]) =>
      Math.min(space.height / (last - first + 1), space.width / Columns * cellShape);

  // The rows to show in `space`: all, unless a game's cells would be too small to read and
  // its own rows come out larger.
  function rowsFor(space) {
    const all = [1, Rows];
    if (!inGame || !gameRows || cellHeight(space, all) >= ReadableCell) return all;
    return cellHeight(space, gameRows) > cellHeight(space, all) ? gameRows : all;
  }

  function placeKeys(view, beside) {
    touchBar.classList.toggle("beside", beside);
    Object.assign(
        touchBar.style,
        beside ? {width: "", height: view.height + "px"} : {width: view.width + "px", height: ""});
    if (beside) {
      // As many keys to a column as the height holds.
      const button = [...keyRow.querySelectorAll("button")].find((b) => b.offsetHeight > 0);
      const step = (button?.offsetHeight ?? 44) + 4;
      keyRow.style.setProperty("--rows", Math.max(1, Math.floor((view.height - 8) / step)));
    }
    const width = touchBar.offsetWidth, height = touchBar.offsetHeight;
    touchBar.style.left = view.left + (beside ? view.width - width : 0) + "px";
    touchBar.style.top = view.top + (beside ? 0 : view.height - height) + "px";
    return beside ? {...view, width: view.width - width} : {...view, height: view.height - height};
  }

  // On a touch screen too narrow for 80 readable columns (a phone held upright), a game's
  // two panels go one over the other, their cells as large as the room allows, with the
  // soft keyboard up or down, unless the learner asked for the whole screen. Other screens
  // stay whole: they are read once, not played against the clock.
  function splitFor(view) {
    return inGame && !whole && sidePanel && getComputedStyle(touchBar).display !== "none" &&
        view.width / Columns < NarrowCell;
  }

  function arrange() {
    const view = visible();
    touchBar.classList.toggle("keyboard", keyboardUp(view));
    let space = view;
    const split = splitFor(view);
    if (split) {
      space = placeKeys(view, false);
    } else if (getComputedStyle(touchBar).display !== "none") {
      const under = placeKeys(view, false);
      const beside = placeKeys(view, true);
      const cell = (s) => cellHeight(s, rowsFor(s));
      space = cell(beside) > cell(under) ? beside : placeKeys(view, false);
    }
    room = split ? {...space, rows: sidePanel.leftRows, side: sidePanel} :
                   {...space, rows: rowsFor(space)};
    fit();
  }

  return {
    // `fitScreen` fits the screen to room().
    start(look, fitScreen) {
      gameRows = look.gameRows;
      sidePanel = look.side;
      // A tap on the right panel shows the whole screen, and another the panels again.
      side.addEventListener("click", () => {
        whole = true;
        arrange();
      });
      document.getElementById("frame").addEventListener("click", () => {
        if (!whole || !inGame) return;
        whole = false;
        arrange();
      });
      cellShape = look.cellHeight / look.cellWidth;
      fit = fitScreen;
      window.addEventListener("resize", arrange);
      window.visualViewport?.addEventListener("resize", arrange);
      window.visualViewport?.addEventListener("scroll", arrange);
      matchMedia("(pointer: coarse)").addEventListener("change", arrange);
      typing.addEventListener("focus", arrange);
      typing.addEventListener("blur", arrange);
      arrange();
    },
    room: () => room,
    // Again, after the key row has changed its size.
    arrange,
    game(on) {
      if (on === inGame) return;
      inGame = on;
      whole = false;
      arrange();
    },
  };
}
