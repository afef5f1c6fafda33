// The start-up sequence. This file is joined last: init() must start after every
// top-level statement of the page's script has run. The page is shown once the first
// screen's preferences are applied; the other screens (shell/suite.js) come after it, and
// the dialogs are detached once every handle to them has been taken.
"use strict";

// The test build shortens the long timers (4 s, 5 min, 10 min) through this factor.
const ECHELLE_MINUTERIES = Number(window.__ECHELLE_MINUTERIES__) > 0 ? Number(window.__ECHELLE_MINUTERIES__) : 1;

// The player's start-up files (player/fichiers-externes.js), once the suite has come.
function attendreFichiersDemarrage() {
  const promesses = suiteChargee ? [promesseFichiersDemarrage, promesseAjoutSeulDemarrage] : [null, null];
  return Promise.all(promesses.map(function (p) { return Promise.resolve(p).catch(function () {}); }));
}

function fichiersDemarrageTraites() {
  return suiteChargee && (desFichiersDemarrageTraites || unAjoutSeulTraite);
}

// Whether files were handed to this start (opened with the application, or added to its
// queue): the host's answers are asked as the page begins (common/pont.js), and read here
// without being taken, for the player's start-up to take them.
async function fichiersOuvertsAuDemarrage() {
  const listes = await Promise.all(["fichiers_demarrage", "fichiers_ajouter_file_demarrage"].map(function (commande) {
    return apercuLectureDemarrage(commande).catch(function () { return []; });
  }));
  return listes.some(function (l) { return Array.isArray(l) && l.length > 0; });
}

function demarrerServicesDifferes() {
  demarrerStatistiques().catch(function () {});
  verifierAnnonce();
  verifierMiseAJourApp();
  setInterval(function () { verifierAnnonce(); }, 600000 * ECHELLE_MINUTERIES);
}

async function init() {
  try {
    definirDossierSortie(await lectureDemarrage("default_raduveva_dir"));
    ["dossier", "dossier-playlist"].forEach(function (id) {
      const el = document.getElementById(id);
      if (el) el.textContent = dossierSortie;
    });
  } catch (e) {
    log("Erreur au demarrage : " + e);
  }

  try {
    const preferences = await lectureDemarrage("charger_preferences");
    marquerEtapeDemarrage("preferences-recues");
    await appliquerPreferencesChargees(preferences);
    marquerEtapeDemarrage("preferences-appliquees");
    await restaurerFileAttente();
    marquerEtapeDemarrage("file-restauree");
  } catch (e) {
    log("Impossible de charger les preferences : " + e);
  } finally {
    const elAccueilLecteur = document.getElementById("chk-accueil-vantelor-player");
    const accueilLecteur = !!(elAccueilLecteur && elAccueilLecteur.checked);
    // The player's screens are in the suite: a start that opens on them waits for it. A
    // page that holds it already (one joined script) lets its files' start-up go on.
    const suiteDAbord = suiteChargee || accueilLecteur || await fichiersOuvertsAuDemarrage();
    if (suiteDAbord) {
      await chargerSuite();
      terminerInitialisation();
    }
    montrerPageSousChargement();
    // A reload restarts the page but not the host: a browser view left visible by the
    // previous page would stay above every tab.
    invoquerSansAttendre("navigateur_masquer");
    await attendreFichiersDemarrage();
    if (!fichiersDemarrageTraites()) basculerOnglet(accueilLecteur ? "lecteur" : "navigateur");
    masquerEcranChargement();
    // The record's values of megabytes, left out of the first answer, come beside the suite.
    chargerPreferencesDifferees();
    await chargerSuite();
    // Every handle to the dialogs has been taken once the suite has run; one the start
    // opened (the first-launch assistant) stays.
    elFondsModaux.forEach(function (fond) { if (!fond.classList.contains("ouvert")) fermerModal(fond); });
    terminerInitialisation();
    document.documentElement.removeAttribute("data-demarrage");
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
