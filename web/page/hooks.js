// The page's hooks for its tests and benchmarks: window.kavor, made only for a page
// opened with the address's fragment "#test", so that a learner's page has none.
//   kavor.cell(row, column)    {ch, attr} as the program presented it
//   kavor.cells()              all 2000 cells as [ch, attr, ch, attr...]
//   kavor.text(row)            the row's text as the page draws it
//   kavor.cursor()             {row, column, visible}
//   kavor.cellBox(row, column) the cell's rectangle in the canvas's pixels
//   kavor.stats()              {presents, cellsDrawn, firstFrameAt, flashes}
//   kavor.keys()               the last hundred keys handed to the program, {key, held}
//   kavor.ended(), kavor.hidden(), kavor.audio()   the program ended; the page hidden;
//                              the audio's state ("none" before the first key)
function exposeHooks({screen, keys, sound, hidden}) {
  if (!Testing) return;
  window.kavor = {
    cell: screen.cell,
    cells: screen.cells,
    text(row) {
      let text = "";
      for (let c = 1; c <= Columns; c++) text += screen.glyph(screen.cell(row, c).ch);
      return text;
    },
    cursor: screen.cursor,
    cellBox: screen.cellBox,
    stats: screen.stats,
    keys: keys.taken,
    ended: keys.ended,
    hidden,
    audio: sound.state,
  };
}
