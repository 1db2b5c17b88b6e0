// The learner's keys: key events, a soft keyboard's text and the on-screen key row, in
// the order they come, for the program to take one by one. Which keys are the program's
// is the program's to say (`takes`, web/browser_keys.cpp); the rest stay the browser's.
const Shift = 1, Alt = 2, Ctrl = 4, Meta = 8;

// `help` is the key row's help, which its button `helpButton` shows and hides; `onLayout`
// is told when that changes the row's size.
// `buttons` are the game's other Tab stops.
function createKeys({typing, buttons, keyRow, help, helpButton, takes, onKey, onLayout}) {
  const queue = [];
  // The keys handed to the program, the last hundred, kept for the tests' hooks alone.
  const taken = Testing ? [] : null;
  let ended = false;
  let screen = "other";  // the screen that shows, as the program's readings name it

  // The modifier bits of a key event (web/browser_keys.h), without AltGraph: AltGr
  // reports Ctrl and Alt too.
  function heldOf(event) {
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    return (event.shiftKey ? Shift : 0) | (event.altKey && !altGraph ? Alt : 0) |
        (event.ctrlKey && !altGraph ? Ctrl : 0) | (event.metaKey ? Meta : 0);
  }

  function onKeyDown(event) {
    // A key for a button of the page (the mirror's, the key row's) is that button's; a
    // key that composes text is the input method's, and its text comes at the end.
    // On the game's other Tab stops (the statistics and settings buttons) the keys are
    // the program's all the same, but for those that press the button.
    const target = event.target;
    const stop = buttons.includes(target);
    if (stop && (event.key === "Enter" || event.key === " ")) return;
    if (!stop && target !== typing && target !== document.body &&
        target !== document.documentElement) {
      return;
    }
    if (event.isComposing) return;
    // An ended (or failed) program is asked nothing more: only Enter, to start anew.
    if (ended) {
      if (event.key === "Enter") location.reload();
      return;
    }
    const key = {key: event.key, held: heldOf(event)};
    if (!takes(key.key, key.held)) return;
    event.preventDefault();
    take(key);
    // A key for the game brings the focus back to its field, for the keys after it.
    if (stop) typing.focus();
  }

  function take(key) {
    if (ended) {
      if (key.key === "Enter") location.reload();
      return;
    }
    queue.push(key);
    if (taken) {
      taken.push(key);
      if (taken.length > 100) taken.shift();
    }
    onKey();
  }

  // Soft keyboards: Android's send most keys as "Unidentified" (229) and the text in the
  // field's input events; composed text (a dead key, an IME) comes at its end. The text
  // becomes the program's keys, and the field is put back as the program shows it.
  let fieldValue = "";
  let composed = null;  // text just taken at a composition's end
  function onInput(event) {
    if (event.isComposing) return;
    const type = event.inputType || "";
    // Some browsers send the composed text once more, after the composition.
    if (composed !== null && event.data === composed) {
      composed = null;
      restoreField();
      return;
    }
    if (type.startsWith("delete")) {
      take({key: type.endsWith("Forward") ? "Delete" : "Backspace", held: 0});
    } else if (type === "insertLineBreak" || type === "insertParagraph") {
      take({key: "Enter", held: 0});
    } else if (event.data) {
      for (const character of event.data) take({key: character, held: 0});
    }
    restoreField();
  }
  function onCompositionEnd(event) {
    for (const character of event.data || "") take({key: character, held: 0});
    composed = event.data || null;
    setTimeout(() => {
      composed = null;
    }, 0);
    restoreField();
  }
  function restoreField() {
    if (typing.value !== fieldValue) typing.value = fieldValue;
  }

  // A writable text field with the focus blinks its caret, unseen but a frame to compose
  // twice a second. It is writable where typing is echoed, in the game's answer field,
  // and wherever a finger or a pen has touched the page, for the soft keyboard; elsewhere
  // the keys come from the keydown events all the same.
  let touched = false;
  function writableField() {
    typing.readOnly = !(touched || screen === "game");
  }
  function onPointerDown(event) {
    if (event.pointerType === "mouse" || touched) return;
    touched = true;
    writableField();
  }

  // The on-screen keys hand the program their key and leave the focus in the text field,
  // so that a soft keyboard stays up.
  function onKeyButton(event) {
    const button = event.target.closest("button[data-key]");
    if (!button) return;
    take({key: button.dataset.key, held: Number(button.dataset.held || 0)});
  }

  function listen() {
    window.addEventListener("keydown", onKeyDown);
    typing.addEventListener("input", onInput);
    typing.addEventListener("compositionend", onCompositionEnd);
    keyRow.addEventListener("click", onKeyButton);
    helpButton.addEventListener("click", () => {
      help.hidden = !help.hidden;
      helpButton.setAttribute("aria-expanded", String(!help.hidden));
      onLayout();
    });
    keyRow.addEventListener("pointerdown", (event) => event.preventDefault());
    keyRow.addEventListener("mousedown", (event) => event.preventDefault());
    window.addEventListener("pointerdown", onPointerDown, {capture: true});
    writableField();
    typing.focus();
  }

  return {
    listen,
    next: () => queue.shift(),
    // The screen that shows, the answer field's text and caret and whether it inserts,
    // from the program.
    show(name, answer, caret, insert) {
      const button = keyRow.querySelector("button[data-key=Insert]");
      if (button.getAttribute("aria-pressed") !== String(insert)) {
        button.setAttribute("aria-pressed", String(insert));
        button.textContent = insert ? "Invoegen aan" : "Invoegen uit";
      }
      if (name !== screen) {
        screen = name;
        writableField();
      }
      fieldValue = answer;
      restoreField();
      if (document.activeElement === typing && typing.selectionStart !== caret) {
        typing.setSelectionRange(caret, caret);
      }
    },
    end() {
      ended = true;
      queue.length = 0;
    },
    ended: () => ended,
    taken: () => (taken ?? []).map(({key, held}) => ({key, held})),
  };
}
