// The settings' word list: the file chosen or dropped, read by the program, and what it
// said of it. `how()` gives the direction, the columns and the lesson chosen.
function createListChoice({program, listState, listErrors, how}) {
  // The list chosen: {name, bytes, size, reading}, its bytes null when too large to read.
  let pending = null;

  function read() {
    pending.reading = program.readList(pending.name, pending.bytes, pending.size, how());
  }

  function show() {
    listErrors.replaceChildren();
    if (!pending) {
      listState.textContent = "Nog geen eigen lijst gekozen.";
      return;
    }
    listState.textContent = pending.reading.state;
    for (const text of pending.reading.errors) {
      const item = document.createElement("li");
      item.textContent = text;
      listErrors.append(item);
    }
  }

  return {
    show,
    // A file, read unless it is larger than the program reads at all.
    async take(file) {
      const readable = file.size <= program.listLimit();
      const bytes = readable ? new Uint8Array(await file.arrayBuffer()) : null;
      pending = {name: file.name, bytes, size: file.size};
      read();
      show();
    },
    // The kept list, as the dialog opens on it.
    restore(name, bytes) {
      if (pending) return;
      pending = {name, bytes, size: bytes.length};
      read();
      show();
    },
    // Read again, for another direction, other columns or another lesson.
    reread() {
      if (pending) read();
      show();
    },
    forget() {
      pending = null;
    },
    chosen: () => pending,
    usable: () => Boolean(pending?.reading.usable),
  };
}
