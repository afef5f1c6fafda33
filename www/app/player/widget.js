// The main window's side of the floating widget: turning it on. The commands it sends back
// and the state it is answered with are the playback engine's (moteur.js).
"use strict";

async function activerWidget() {
  try {
    await invoke("activer_widget");
  } catch (e) {
    log("Widget flottant impossible : " + e);
  }
}

// W turns the widget on, unless the key is typed into a field.
document.addEventListener("keydown", function (e) {
  if (e.key !== "w" && e.key !== "W") return;
  if (e.ctrlKey || e.altKey || e.metaKey || e.repeat) return;
  const cible = e.target;
  if (cible instanceof Element && (cible.isContentEditable || cible.closest("input, textarea, select"))) return;
  activerWidget();
});

document.addEventListener("click", function (e) {
  if (e.target instanceof Element && e.target.closest("#menu-item-widget")) activerWidget();
});
