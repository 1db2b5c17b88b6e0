// Tab keeps to the game's stops, in one cycle: the answer field, the statistics button
// and the settings button (and a notice's button while one shows), Shift+Tab the other way
// round. The Tab key stays the browser's: its order is the stops' tabindex, and where it
// would go past the last stop or before the first, an empty stop hands the focus on.
function keepTabInGame({first, last, end, start}) {
  end.addEventListener("focus", () => first.focus());
  start.addEventListener("focus", () => last.focus());
}
