// Media files given by the file manager: opened (played as a new queue) or added to the
// queue. The file manager starts one process per file, so the files of one gesture come
// in waves: a cold start collects them by polling, a running application gathers them in
// a sliding window.
"use strict";

const NB_SONDAGES_FICHIERS_DEMARRAGE = 4;
const ECART_SONDAGE_FICHIERS_DEMARRAGE = 350;
const FENETRE_REGROUPEMENT_FICHIERS_EXTERNES = 700;
const DELAI_MAX_DEBUT_LECTURE_MS = 2000;
const PAS_ATTENTE_INITIALISATION_MS = 50;

let collecteDemarrageEnCours = false;
let desFichiersDemarrageTraites = false;
let unAjoutSeulTraite = false;
let lotFichiersExternes = [];
let minuterieLotFichiersExternes = null;

// The start's first pull is the answer the page asked for as it began (common/pont.js).
async function tirerFichiers(commande, auDemarrage) {
  try {
    const chemins = await (auDemarrage ? lectureDemarrage(commande) : invoke(commande));
    return Array.isArray(chemins) ? chemins : [];
  } catch (_) {
    return [];
  }
}

async function lireFichiersExternes(chemins) {
  if (!Array.isArray(chemins) || chemins.length === 0) return [];
  try {
    const fichiers = await invoke("fichiers_media_depuis_chemins", { chemins: chemins });
    lireGroupeFichiers(fichiers, 0);
    return fichiers;
  } catch (e) {
    log("Impossible de lire ces fichiers : " + e);
    return [];
  }
}

async function fichiersPourAjout(chemins) {
  try {
    return await invoke("fichiers_media_depuis_chemins", { chemins: chemins });
  } catch (e) {
    log("Impossible d'ajouter ces fichiers : " + e);
    return null;
  }
}

async function ajouterFichiersExternes(chemins) {
  if (!Array.isArray(chemins) || chemins.length === 0) return;
  const fichiers = await fichiersPourAjout(chemins);
  if (fichiers) ajouterALaFile(fichiers);
}

function regrouperEtTraiterFichiersExternes(chemins) {
  if (!Array.isArray(chemins) || chemins.length === 0) return Promise.resolve();
  return new Promise(function (resolve) {
    lotFichiersExternes.push({ chemins: chemins, resolve: resolve });
    clearTimeout(minuterieLotFichiersExternes);
    minuterieLotFichiersExternes = setTimeout(async function () {
      const lot = lotFichiersExternes;
      lotFichiersExternes = [];
      minuterieLotFichiersExternes = null;
      await lireFichiersExternes(lot.flatMap(function (v) { return v.chemins; }));
      lot.forEach(function (v) { v.resolve(); });
    }, FENETRE_REGROUPEMENT_FICHIERS_EXTERNES);
  });
}

function attendreDebutLecture(delaiMaxMs = DELAI_MAX_DEBUT_LECTURE_MS) {
  const el = elLecteurMedia;
  return new Promise(function (resolve) {
    let minuterie = null;
    const fin = function () {
      el.removeEventListener("playing", fin);
      clearTimeout(minuterie);
      resolve();
    };
    el.addEventListener("playing", fin);
    minuterie = setTimeout(fin, delaiMaxMs);
  });
}

function attendreInitialisationTerminee() {
  return new Promise(function (resolve) {
    const verifier = function () {
      if (initialisationTerminee) resolve();
      else setTimeout(verifier, PAS_ATTENTE_INITIALISATION_MS);
    };
    verifier();
  });
}

// The immersive view of a cold start: the now-playing page for music, the window mode of
// the video section as soon as one video is among the files.
async function ouvrirVueImmersive(fichiers) {
  basculerOnglet("lecteur");
  const toutAudio = fichiers.every(function (f) { return f.typeMedia === "audio"; });
  appliquerSectionLecteur(toutAudio ? "musiques" : "videos");
  remplacerVueRacine("lecteur", etatRacineActuel());
  // The menu is hidden before the window mode starts, so that leaving it keeps it hidden.
  appliquerVisibiliteMenuPrincipal(false);
  if (toutAudio) {
    ouvrirPageLecture();
    return;
  }
  basculerModeFenetre();
  await attendreDebutLecture();
}

async function ouvrirFichiersExternesAuDemarrage(chemins) {
  const fichiers = await lireFichiersExternes(chemins);
  if (fichiers.length === 0) return;
  await ouvrirVueImmersive(fichiers);
}

async function ajouterEtLireFichiersExternesAuDemarrage(chemins) {
  if (!Array.isArray(chemins) || chemins.length === 0) return;
  const fichiers = await fichiersPourAjout(chemins);
  if (!fichiers || fichiers.length === 0) return;
  const depart = fileDattente.length;
  ajouterALaFile(fichiers);
  allerAIndex(depart);
  await ouvrirVueImmersive(fichiers);
}

// A first pull that finds paths starts the polling: the later processes of the same
// selection hand theirs to the host meanwhile.
async function collecterFichiersDemarrage(commande, marquer, pendantLaCollecte) {
  const chemins = await tirerFichiers(commande, true);
  if (chemins.length === 0) return null;
  marquer();
  pendantLaCollecte(true);
  try {
    for (let i = 0; i < NB_SONDAGES_FICHIERS_DEMARRAGE; i++) {
      await new Promise(function (r) { setTimeout(r, ECART_SONDAGE_FICHIERS_DEMARRAGE); });
      chemins.push(...await tirerFichiers(commande));
    }
  } finally {
    pendantLaCollecte(false);
  }
  await attendreInitialisationTerminee();
  return chemins;
}

// Both are let: a start-up test stands in its own collections.
let promesseFichiersDemarrage = estAndroid ? Promise.resolve() : collecterFichiersDemarrage("fichiers_demarrage",
  function () { desFichiersDemarrageTraites = true; },
  function (enCours) { collecteDemarrageEnCours = enCours; })
  .then(function (chemins) { return chemins ? ouvrirFichiersExternesAuDemarrage(chemins) : undefined; })
  .catch(function (e) { log("Impossible de lire ces fichiers : " + e); });

let promesseAjoutSeulDemarrage = estAndroid ? Promise.resolve() : collecterFichiersDemarrage("fichiers_ajouter_file_demarrage",
  function () { unAjoutSeulTraite = true; },
  function () {})
  .then(function (chemins) { return chemins ? ajouterEtLireFichiersExternesAuDemarrage(chemins) : undefined; })
  .catch(function (e) { log("Impossible d'ajouter ces fichiers : " + e); });

if (!estAndroid) {
  listen("fichiers-ouverts-externe", async function () {
    if (collecteDemarrageEnCours) return;
    const chemins = await tirerFichiers("fichiers_demarrage");
    if (chemins.length > 0) regrouperEtTraiterFichiersExternes(chemins);
  });
  listen("fichiers-a-ajouter-externe", async function () {
    const chemins = await tirerFichiers("fichiers_ajouter_file_demarrage");
    if (chemins.length > 0) ajouterFichiersExternes(chemins);
  });
}
