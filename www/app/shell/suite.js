// The screens the first one does not need (the library, the player, the toolbox, the
// profile, the services: app-suite.js) come in a script of their own, once the first screen
// is shown, or before it when that screen is theirs. A page that already holds them (a
// single joined script) never loads them twice.
"use strict";

let suiteChargee = false;
let suiteEchouee = false;
let promesseSuite = null;
let arriveeSuite = null;

// The suite's markup opens its script, as MARQUAGE_SUITE (the packager takes it out of
// index.html, where an empty template keeps each group's place): the start neither parses nor
// holds the screens it does not show. It is put in the page's language before it goes in.
function insererMarquageSuite() {
  for (const place of document.querySelectorAll("template[data-marquage-suite]")) {
    const modele = document.createElement("template");
    modele.innerHTML = MARQUAGE_SUITE[Number(place.dataset.marquageSuite)];
    const contenu = modele.content;
    if (typeof traduireMarquageArrive === "function") traduireMarquageArrive(contenu);
    retenirFondsModaux(contenu);
    place.replaceWith(contenu);
  }
  // The texts live on as the page's nodes: the script's copies go.
  MARQUAGE_SUITE.length = 0;
  document.dispatchEvent(new Event("marquage-suite-arrive"));
}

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

// The suite's screens as the first screen's code reaches them, through the shell: each
// entry does nothing (or answers what the page has without the screen) until the suite has
// come; the screen draws its own state when it arrives.
const ecransSuite = {
  fermerTiroirLecteur() { if (suiteChargee) fermerTiroirLecteur(); },
  appliquerVisibiliteMenuPrincipal(visible) { if (suiteChargee) appliquerVisibiliteMenuPrincipal(visible); },
  montrerHistorique() { if (suiteChargee) montrerHistorique(); },
  rendreHistorique() { if (suiteChargee) rendreHistorique(); },
  retirerDeLaVueHistorique(ids) { if (suiteChargee) retirerDeLaVueHistorique(ids); },
  redessinerCarteHistorique(entree) { if (suiteChargee) redessinerCarteHistorique(entree); },
  rafraichirDetailPlaylistHistorique() { if (suiteChargee) rafraichirDetailPlaylistHistorique(); },
  emettreEtatWidget() { if (suiteChargee) emettreEtatWidget(); },
  rendreBarreLecture() { if (suiteChargee) rendreBarreLecture(); },
  signalerTelechargementReussi() { if (suiteChargee) signalerTelechargementReussi(); },
  sectionLecteurActuelle() { return suiteChargee ? sectionLecteurActuelle() : undefined; },
  // The player's state the first screen reads.
  sousTitresActifs() { return suiteChargee ? sousTitresActifs : false; },
  menuLecteurPersistantActif() { return suiteChargee ? menuLecteurPersistantActif : true; },
  elLecteurMedia() { return suiteChargee ? elLecteurMedia : null; },
  progresLocalActifs() { return suiteChargee ? progresLocalActifs : null; },
};
