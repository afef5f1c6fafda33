// The main window's side of the floating widget: turning it on, from W among the player's
// shortcuts or from the options menu. The commands it sends back and the state it is
// answered with are the playback engine's (moteur.js).
"use strict";

async function activerWidget() {
  try {
    await invoke("activer_widget");
  } catch (e) {
    log("Widget flottant impossible : " + e);
  }
}

document.addEventListener("click", function (e) {
  if (e.target instanceof Element && e.target.closest("#menu-item-widget")) activerWidget();
});
