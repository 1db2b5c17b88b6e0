// The program's answers to the settings (web/main.cpp): plain calls, safe while the
// program sleeps, each with its texts in Dutch. The page asks, and shows what it is told.
function createProgram() {
  const decoder = new TextDecoder(), encoder = new TextEncoder();
  // Bytes, or a text, into the program's memory, ended by a zero.
  function copyIn(value) {
    const bytes = typeof value === "string" ? encoder.encode(value) : value;
    const at = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    return at;
  }
  function answer(pointer) {
    const end = Module.HEAPU8.indexOf(0, pointer);
    const text = decoder.decode(Module.HEAPU8.slice(pointer, end));
    Module._free(pointer);
    return JSON.parse(text);
  }
  // Calls `work` with each value's place in the program's memory, and frees them.
  function withCopies(values, work) {
    const pointers = values.map(copyIn);
    try {
      return answer(work(...pointers));
    } finally {
      pointers.forEach((p) => Module._free(p));
    }
  }
  const none = new Uint8Array(0);

  return {
    listLimit: () => Module._kavor_list_limit(),
    lockPatience: () => Module._kavor_lock_patience(),
    textLimit: () => Module._kavor_text_limit(),
    // {seconds: [plain, fewest, most], newPerDay: [plain, fewest, most]}
    choiceBounds: () => withCopies([], () => Module._kavor_choice_bounds()),
    // {usable, state, errors, errorCount}: `bytes` is null for a file that was too large to
    // read. `how` is {reverse, columns: [shown, answer] (0 for the first two), lesson}.
    readList: (name, bytes, size, {reverse, columns, lesson}) => withCopies(
        [name, bytes ?? none, lesson],
        (n, b, l) => Module._kavor_read_list(
            n, b, bytes ? bytes.length : size, reverse ? 1 : 0, columns[0], columns[1], l)),
    // {text}: the report, or why there is none. `progress` is null where none is kept.
    report: ({progress, list, listName, reverse, columns, lesson, newPerDay}) => withCopies(
        [progress ?? none, list ?? none, listName ?? "", lesson],
        (p, l, n, s) => Module._kavor_report(
            p, progress ? progress.length : -1, l, list ? list.length : 0, list ? 1 : 0,
            reverse ? 1 : 0, n, columns[0], columns[1], s, newPerDay)),
    // {text}: the file compacted, or {error}.
    progressFile: (bytes, name) =>
        withCopies([bytes, name], (b, n) => Module._kavor_progress_file(b, bytes.length, n)),
    asideName: (day, n) => withCopies([], () => Module._kavor_aside_name(day, n)),
  };
}
