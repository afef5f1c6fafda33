// The screens the first one does not need (the library, the player, the toolbox, the
// profile, the services: app-suite.js) come in a script of their own, once the first screen
// is shown, or before it when that screen is theirs. A page that already holds them (a
// single joined script) never loads them twice.
"use strict";

let suiteChargee = false;
let suiteEchouee = false;
let promesseSuite = null;
let arriveeSuite = null;

// Called by the suite's last line, once its every top-level statement has run.
function suiteArrivee() {
  suiteChargee = true;
  if (arriveeSuite) arriveeSuite();
}

// Resolves once the suite has run and its preference groups have been applied; never
// rejects: a suite that fails to load is logged, and the first screen stays usable.
function chargerSuite() {
  if (promesseSuite) return promesseSuite;
  promesseSuite = new Promise(function (resolve) {
    if (suiteChargee) return resolve();
    arriveeSuite = resolve;
    const script = document.createElement("script");
    script.src = "app-suite.js";
    script.onerror = function () {
      suiteEchouee = true;
      log("Impossible de charger les ecrans : app-suite.js");
      resolve();
    };
    document.body.appendChild(script);
  }).then(function () { return appliquerPreferencesTardives(); });
  return promesseSuite;
}

// A call into a screen of the suite from the first screen's code, by the function's name:
// nothing until the suite has come (the screen draws its own state when it arrives).
function siSuite(nom, ...args) {
  return suiteChargee ? globalThis[nom](...args) : undefined;
}
