// The settings button goes in a corner of the window that neither the screen nor a key of
// the key row covers; where every corner is covered it waits unseen in the first, and
// shows while a pointer moves or a finger touches the page, or while it has the focus.
function placeSettingsButton(button) {
  const Size = 48;  // the button (44 CSS px, a finger's target) and its gap to the edge
  const place = () => {
    const covered =
        [document.getElementById("screen"), ...document.querySelectorAll("#keys button")]
            .map((element) => element.getBoundingClientRect())
            .filter((box) => box.width > 0 && box.height > 0);
    const width = window.innerWidth, height = window.innerHeight;
    const corners = [[0, 0], [width - Size, 0], [0, height - Size], [width - Size, height - Size]];
    const free = corners.find(
        ([x, y]) => covered.every(
            (box) =>
                box.right <= x || box.left >= x + Size || box.bottom <= y || box.top >= y + Size));
    const [x, y] = free ?? corners[0];
    button.style.left = x + 4 + "px";
    button.style.top = y + 4 + "px";
    button.classList.toggle("tucked", !free);
  };
  const placeSoon = () => requestAnimationFrame(place);
  const watch = new ResizeObserver(placeSoon);
  watch.observe(document.getElementById("screen"));
  watch.observe(document.getElementById("touch"));
  window.addEventListener("resize", placeSoon);
  window.visualViewport?.addEventListener("resize", placeSoon);
  let awake = null;
  const wake = () => {
    button.classList.add("awake");
    clearTimeout(awake);
    awake = setTimeout(() => button.classList.remove("awake"), 3000);
  };
  window.addEventListener("pointermove", wake);
  window.addEventListener("pointerdown", wake);
  placeSoon();
}

// A file dropped anywhere on the page is handed to `onFile`.
function takeDroppedFiles(onFile) {
  let dragging = 0;
  const files = (event) => [...(event.dataTransfer?.types ?? [])].includes("Files");
  window.addEventListener("dragenter", (event) => {
    if (!files(event)) return;
    dragging++;
    document.body.classList.add("dropping");
  });
  window.addEventListener("dragleave", () => {
    if (--dragging <= 0) document.body.classList.remove("dropping");
  });
  window.addEventListener("dragover", (event) => {
    if (files(event)) event.preventDefault();
  });
  window.addEventListener("drop", (event) => {
    dragging = 0;
    document.body.classList.remove("dropping");
    const file = event.dataTransfer?.files?.[0];
    if (!file) return;
    event.preventDefault();
    onFile(file);
  });
}
