// The screens the first one does not need (the library, the player, the toolbox, the
// profile, the services: app-suite.js and the scripts it names) come once the first screen is
// shown, or before it when that screen is theirs. A page that already holds them (a
// single joined script) never loads them twice.
"use strict";

let suiteChargee = false;
let suiteEchouee = false;
let promesseSuite = null;
let arriveeSuite = null;
// The texts of the suite's markup groups, from its first script until they are in.
const MARQUAGE_SUITE = [];

// Calls `suite` in a task of its own once the page has drawn a frame (and answered what came
// meanwhile). Under the loading screen, which a start that opens on the suite's screens
// keeps until it has come, no frame is waited for.
function apresImageSuite(suite) {
  if (document.documentElement.hasAttribute("data-sous-chargement")) setTimeout(suite, 0);
  else apresProchaineImage(suite);
}

// A group of the suite's markup goes in at its empty template's place (the packager takes it
// out of index.html): the start neither parses nor holds the screens it does not show. It is
// put in the page's language before it goes in.
function insererGroupeSuite(place) {
  const modele = document.createElement("template");
  modele.innerHTML = MARQUAGE_SUITE[Number(place.dataset.marquageSuite)];
  const contenu = modele.content;
  if (typeof traduireMarquageArrive === "function") traduireMarquageArrive(contenu);
  retenirFondsModaux(contenu);
  place.replaceWith(contenu);
}

function echecSuite(nom) {
  suiteEchouee = true;
  log("Impossible de charger les ecrans : " + nom);
  if (arriveeSuite) arriveeSuite();
}

// `fini` runs once the script has run.
function chargerScriptSuite(nom, fini) {
  const script = document.createElement("script");
  script.src = nom;
  script.onload = fini;
  script.onerror = function () { echecSuite(nom); };
  document.body.appendChild(script);
}

// The call of app-suite.js, the suite's first script: the texts of its markup groups, and the
// names of its other scripts. Each group goes in, then each script runs, in order, each in a
// task of its own a frame apart, so that the page draws and answers between them; the last
// one ends on suiteArrivee(). The screens' handles are taken by their scripts' top level,
// once their markup is in.
function arriverSuite(groupes, scripts) {
  MARQUAGE_SUITE.push(...groupes);
  const places = Array.from(document.querySelectorAll("template[data-marquage-suite]"));
  const marquageArrive = function () {
    // The texts live on as the page's nodes: the script's copies go.
    MARQUAGE_SUITE.length = 0;
    document.dispatchEvent(new Event("marquage-suite-arrive"));
  };
  const etapes = places.map(function (place, n) {
    return function (fini) {
      insererGroupeSuite(place);
      if (n === places.length - 1) marquageArrive();
      fini();
    };
  });
  if (!places.length) marquageArrive();
  scripts.forEach(function (nom) { etapes.push(function (fini) { chargerScriptSuite(nom, fini); }); });
  (function suivante() {
    const etape = etapes.shift();
    if (etape) etape(function () { apresImageSuite(suivante); });
  })();
}

// Called by the suite's last line, once its every top-level statement has run. Loaded in
// slices, the suite's preference groups begin in a task of their own, and the first screen's
// code reaches its screens from then on; a page that holds the suite from the start has it
// at once.
function suiteArrivee() {
  if (!arriveeSuite) {
    suiteChargee = true;
    return;
  }
  apresImageSuite(function () {
    suiteChargee = true;
    arriveeSuite();
  });
}

// Resolves once the suite has run and its preference groups have been applied; never
// rejects: a suite that fails to load is logged, and the first screen stays usable.
function chargerSuite() {
  if (promesseSuite) return promesseSuite;
  promesseSuite = new Promise(function (resolve) {
    if (suiteChargee) return resolve();
    arriveeSuite = resolve;
    chargerScriptSuite("app-suite.js", function () {});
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
  // A tab switch once a suite that failed to load is given up on reaches these too.
  verifierAccesLecteur() { if (suiteChargee) verifierAccesLecteur(); },
  rafraichirIndiceMenuLecteur() { if (suiteChargee) rafraichirIndiceMenuLecteur(); },
  rafraichirTailleCacheAffichee() { if (suiteChargee) rafraichirTailleCacheAffichee(); },
  // The player's state the first screen reads.
  sousTitresActifs() { return suiteChargee ? sousTitresActifs : false; },
  menuLecteurPersistantActif() { return suiteChargee ? menuLecteurPersistantActif : true; },
  elLecteurMedia() { return suiteChargee ? elLecteurMedia : null; },
  progresLocalActifs() { return suiteChargee ? progresLocalActifs : null; },
};
