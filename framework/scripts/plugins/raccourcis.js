// The browser's own shortcuts (find, reload, print, view source ...) and context menu are
// not the application's: their default actions are cancelled. The page's own handlers still
// see the events.
(function () {
  "use strict";
  // Modifiers in the order alt, ctrl, meta, shift, then the key in lower case; a
  // combination matches only with exactly these modifiers held.
  const BLOQUES = new Set([
    "f3", "ctrl+f", "ctrl+g", "ctrl+shift+g",
    "f7",
    "ctrl+shift+i",
    "ctrl+j",
    "shift+tab",
    "f5", "ctrl+f5", "shift+f5", "ctrl+r", "ctrl+shift+r",
    "ctrl+u",
    "ctrl+o",
    "ctrl+p", "ctrl+shift+p",
  ]);
  function combinaison(e) {
    const parties = [];
    if (e.altKey) parties.push("alt");
    if (e.ctrlKey) parties.push("ctrl");
    if (e.metaKey) parties.push("meta");
    if (e.shiftKey) parties.push("shift");
    // Some key maps leave Shift+Tab without a key name (ISO_Left_Tab); its code still says Tab.
    parties.push(String(e.key === "Unidentified" && e.code ? e.code : e.key).toLowerCase());
    return parties.join("+");
  }
  window.addEventListener("keydown", function (e) {
    if (BLOQUES.has(combinaison(e))) e.preventDefault();
  }, true);
  window.addEventListener("contextmenu", function (e) { e.preventDefault(); }, true);
})();
