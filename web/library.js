// The imports of the browser backend (web/web_machine.cpp). Each hands its work to
// the page's object, Module.page, defined in index.html.
mergeInto(LibraryManager.library, {
  kavor_start: function(look) {
    Module.page.start(JSON.parse(UTF8ToString(look)));
  },
  // The cells, and the runs of them that changed, in pairs of [first, end) indices.
  kavor_present: function(cells, changes, changeCount, cursorRow, cursorColumn, cursorVisible) {
    Module.page.present(
        HEAPU8.subarray(cells, cells + 4000),
        HEAP32.subarray(changes >> 2, (changes >> 2) + changeCount), cursorRow, cursorColumn,
        cursorVisible !== 0);
  },
  // The program's one wait: it sleeps until the timeout or the next key; a timeout of
  // Infinity is passed on as it is, a wait for a key alone.
  kavor_wait__deps: ["$Asyncify"],
  kavor_wait: function(milliseconds) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.page.wait(milliseconds, wakeUp);
    });
  },
  kavor_next_key: function(name, capacity) {
    var key = Module.page.nextKey();
    if (!key) return -1;
    stringToUTF8(key.key, name, capacity);
    return key.held;
  },
  kavor_tone: function(frequency, start, seconds, now) {
    Module.page.tone(frequency, start, seconds, now);
  },
  kavor_audible: function() {
    return Module.page.audible() ? 1 : 0;
  },
  kavor_bell: function() {
    Module.page.bell();
  },
  kavor_end: function() {
    Module.page.end();
  },
  // Seconds the page has been hidden in all, the present stretch included.
  kavor_hidden_seconds: function() {
    return Module.page.hiddenSeconds();
  },
  // What a screen reader is to be told of the screen (web/screen_reading.h), as JSON.
  kavor_reading: function(description) {
    Module.page.reading(JSON.parse(UTF8ToString(description)));
  },
  kavor_fail: function(message) {
    Module.page.fail(UTF8ToString(message));
  },
  // The store (web/browser_storage.h): each operation waits for the browser; failures
  // give -1, and kavor_store_error says why.
  kavor_store_read__deps: ["$Asyncify"],
  kavor_store_read: function(name, bytes, length) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.page.store.read(UTF8ToString(name))
          .then(
              function(text) {
                if (text === null) return wakeUp(0);
                var copy = _malloc(text.length || 1);
                HEAPU8.set(text, copy);
                HEAP32[bytes >> 2] = copy;
                HEAP32[length >> 2] = text.length;
                wakeUp(1);
              },
              function() {
                wakeUp(-1);
              });
    });
  },
  kavor_store_write__deps: ["$Asyncify"],
  kavor_store_write: function(name, bytes, length, append) {
    var text = HEAPU8.slice(bytes, bytes + length);
    var key = UTF8ToString(name);
    return Asyncify.handleSleep(function(wakeUp) {
      Module.page.store.write(key, text, append !== 0)
          .then(
              function() {
                wakeUp(0);
              },
              function() {
                wakeUp(-1);
              });
    });
  },
  // 1 waits for the lock, 2 asks without waiting (1 back when another tab holds it), 0
  // lets go.
  kavor_store_lock__deps: ["$Asyncify"],
  kavor_store_lock: function(hold) {
    return Asyncify.handleSleep(function(wakeUp) {
      (hold ? Module.page.store.lock(hold === 1) : Module.page.store.unlock())
          .then(
              function(had) {
                wakeUp(hold && !had ? 1 : 0);
              },
              function() {
                wakeUp(-1);
              });
    });
  },
  // The text's stamp, its length given back; 0 for no text.
  kavor_store_stamp__deps: ["$Asyncify"],
  kavor_store_stamp: function(name, stamp, capacity) {
    var key = UTF8ToString(name);
    return Asyncify.handleSleep(function(wakeUp) {
      Module.page.store.stamp(key).then(
          function(text) {
            wakeUp(text === null ? 0 : stringToUTF8(text, stamp, capacity));
          },
          function() {
            wakeUp(-1);
          });
    });
  },
  kavor_store_error: function(message, capacity) {
    return stringToUTF8(Module.page.store.error(), message, capacity);
  },
  kavor_store_today: function() {
    return Module.page.store.today();
  },
  // The settings' choices: -1 when none were made, else 1 own list, 2 reverse, 4 learn;
  // `numbers` gets the answer's seconds, the two columns and the new pairs a day, -1 (0 for
  // a column) where none was chosen.
  kavor_choices: function(listName, nameCapacity, lesson, lessonCapacity, numbers) {
    var choices = Module.page.settings.choices();
    if (!choices) return -1;
    stringToUTF8(choices.listName || "", listName, nameCapacity);
    stringToUTF8(choices.lesson || "", lesson, lessonCapacity);
    var columns = choices.columns || [0, 0];
    var given = function(value) {
      return typeof value === "number" ? value : -1;
    };
    HEAP32.set(
        [given(choices.seconds), columns[0] | 0, columns[1] | 0, given(choices.newPerDay)],
        numbers >> 2);
    return (choices.listName ? 1 : 0) | (choices.reverse ? 2 : 0) | (choices.learn ? 4 : 0);
  },
  // A notice for the learner, in the program's words.
  kavor_notice: function(text) {
    Module.page.notice(UTF8ToString(text));
  },
  // What the learner is to know while the program runs, "" once it no longer holds.
  kavor_note: function(text) {
    Module.page.note(UTF8ToString(text));
  },
});
