// The start-up sequence. This file is joined last: init() must start after every
// top-level statement of the page's script has run, and the dialogs are detached only
// once every handle to them has been taken.
"use strict";

// The test build shortens the long timers (4 s, 5 min, 10 min) through this factor.
const ECHELLE_MINUTERIES = Number(window.__ECHELLE_MINUTERIES__) > 0 ? Number(window.__ECHELLE_MINUTERIES__) : 1;

function attendreFichiersDemarrage() {
  const p1 = typeof promesseFichiersDemarrage !== "undefined" ? promesseFichiersDemarrage : null;
  const p2 = typeof promesseAjoutSeulDemarrage !== "undefined" ? promesseAjoutSeulDemarrage : null;
  return Promise.all([p1, p2].map(function (p) { return Promise.resolve(p).catch(function () {}); }));
}

function fichiersDemarrageTraites() {
  return (typeof desFichiersDemarrageTraites !== "undefined" && desFichiersDemarrageTraites)
    || (typeof unAjoutSeulTraite !== "undefined" && unAjoutSeulTraite);
}

function demarrerServicesDifferes() {
  demarrerStatistiques().catch(function () {});
  verifierAnnonce();
  verifierMiseAJourApp();
  setInterval(function () { verifierAnnonce(); }, 600000 * ECHELLE_MINUTERIES);
}

async function init() {
  try {
    dossierSortie = await lectureDemarrage("default_raduveva_dir");
    ["dossier", "dossier-playlist"].forEach(function (id) {
      const el = document.getElementById(id);
      if (el) el.textContent = dossierSortie;
    });
  } catch (e) {
    log("Erreur au demarrage : " + e);
  }

  try {
    const preferences = await lectureDemarrage("charger_preferences");
    await appliquerPreferencesChargees(preferences);
  } catch (e) {
    log("Impossible de charger les preferences : " + e);
  } finally {
    montrerPageSousChargement();
    initialisationTerminee = true;
    // A reload restarts the page but not the host: a browser view left visible by the
    // previous page would stay above every tab.
    invoquerSansAttendre("navigateur_masquer");
    await attendreFichiersDemarrage();
    if (!fichiersDemarrageTraites()) {
      const elAccueilLecteur = document.getElementById("chk-accueil-vantelor-player");
      basculerOnglet(elAccueilLecteur && elAccueilLecteur.checked ? "lecteur" : "navigateur");
    }
    masquerEcranChargement();
  }

  setTimeout(demarrerServicesDifferes, 4000 * ECHELLE_MINUTERIES);

  invoke("mode_developpement").then(function (developpement) {
    if (developpement === false) {
      const elJournalNav = document.querySelector('.nav-item[data-onglet="journal"]');
      if (elJournalNav) elJournalNav.hidden = true;
    }
  }, function () { /* the tab stays visible */ });

  verifierRappelSponsorblock();
  verifierRotationThemeAutomatique();
  setInterval(function () { verifierRotationThemeAutomatique(); }, 600000 * ECHELLE_MINUTERIES);

  await abonnerEvenementsProgres();
}

init();

elFondsModaux.forEach(function (fond) { fond.remove(); });
