// The last file played and the position in it, written into the preferences while it
// plays, and put back paused at the next start.
"use strict";

let reprendreLecture = true;
let dernierFichierLuChemin = null;
let dernierePositionLue = 0;
let dernierePositionEcrite = -Infinity;
// Set once the stored record's keys are applied: before that, a null path only means
// "not read yet", and the library's refresh must try again.
let repriseLectureAppliquee = false;
// Throttles the writes: a playing track is written about every this many seconds, and
// any jump of as much at once.
const ECART_ECRITURE_POSITION_S = 5;

function sauvegarderPositionLecture() {
  const entree = entreeCourante();
  if (!reprendreLecture || !entree) return;
  dernierFichierLuChemin = entree.fichier.chemin;
  const attente = repriseEnAttenteCourante();
  const t = attente ? attente.position : elLecteurMedia.currentTime;
  dernierePositionLue = Number.isFinite(t) ? t : 0;
  sauvegarderPreferences();
}

// true once the restore is done or has nothing to do, false while it waits for the stored
// record or for the file in the library.
function restaurerLecture() {
  if (!repriseLectureAppliquee) return false;
  if (!reprendreLecture || !dernierFichierLuChemin) return true;
  // A queue built meanwhile (files opened from outside, a click) is the user's: a late
  // resume gives way to it.
  if (fileDattente.length > 0) return true;
  const fichier = (bibliothequeReelle || []).find(function (f) { return f && f.chemin === dernierFichierLuChemin; });
  if (!fichier) return false;
  const entree = { fichier: fichier, manuel: false };
  fileDattente = [entree];
  repriseEnAttente = { entree: entree, position: dernierePositionLue, source: false, jouer: false };
  // Drawn in a task of its own: the library's refresh or the stored groups' apply that led
  // here may have used much of this one. A queue the user made in between is theirs.
  setTimeout(function () {
    if (fileDattente.length !== 1 || fileDattente[0] !== entree || indexLectureActuelle !== -1) return;
    allerAIndex(0, false, false);
    programmerSourceReprise();
  }, 0);
  return true;
}

// -- the resumed track's source ---------------------------------------------------------

// The web view sets up its media engine the first time an element gets a source, which
// holds the page for a few hundred milliseconds: the resumed track gets its source once
// the start is over and the page idle, or as soon as the user reaches for the player (the
// pointer over it, a play, a seek). Meanwhile, and until its metadata is read, the bar
// shows the track at the position it resumes from.
// { entree, position, source (set already), jouer (play once loaded) }, while it waits.
let repriseEnAttente = null;
const DELAI_SOURCE_REPRISE_MS = 1000;

// The waiting resume, while its entry is still the current one.
function repriseEnAttenteCourante() {
  return repriseEnAttente && repriseEnAttente.entree === entreeCourante() ? repriseEnAttente : null;
}

function chargerSourceReprise() {
  const attente = repriseEnAttenteCourante();
  if (!attente || attente.source) return;
  attente.source = true;
  const el = estFichierAudio(attente.entree.fichier) ? elLecteurMedia : elLecteurMediaPrincipal;
  el.addEventListener("loadedmetadata", function () {
    if (repriseEnAttente === attente) repriseEnAttente = null;
    if (entreeCourante() !== attente.entree) return;
    el.currentTime = attente.position;
    mettreAJourSeek();
    if (attente.jouer) demarrerLecture(el);
  }, { once: true });
  chargerFichierCourant(false);
}

function programmerSourceReprise() {
  attendreInitialisationTerminee().then(function () {
    setTimeout(function () {
      if (typeof window.requestIdleCallback === "function") window.requestIdleCallback(chargerSourceReprise, { timeout: DELAI_SOURCE_REPRISE_MS });
      else chargerSourceReprise();
    }, DELAI_SOURCE_REPRISE_MS);
  });
}

// Play or pause asked while the resumed track waits: it plays once loaded, or not. false
// when no resume waits.
function basculerRepriseEnAttente() {
  const attente = repriseEnAttenteCourante();
  if (!attente) return false;
  attente.jouer = !attente.source || !attente.jouer;
  chargerSourceReprise();
  return true;
}

// A seek asked while the resumed track waits moves the position it starts from:
// `nouvelle(position, duree)` answers it (duree is the library's, NaN when unknown). false
// when no resume waits.
function deplacerRepriseEnAttente(nouvelle) {
  const attente = repriseEnAttenteCourante();
  if (!attente) return false;
  const duree = Number(attente.entree.fichier.duree);
  const position = nouvelle(attente.position, Number.isFinite(duree) && duree > 0 ? duree : NaN);
  if (Number.isFinite(position)) attente.position = Math.max(0, position);
  mettreAJourSeek();
  chargerSourceReprise();
  return true;
}

function deplacerRepriseDe(d) {
  return deplacerRepriseEnAttente(function (t, duree) { return Math.min(t + d, Number.isFinite(duree) ? duree : Infinity); });
}

["lecteur-barre-lecture", "lecteur-page-pleine"].forEach(function (id) {
  const el = document.getElementById(id);
  if (el) el.addEventListener("pointerenter", chargerSourceReprise);
});

[elLecteurMediaPrincipal, elLecteurMediaInactif].forEach(function (el) {
  el.addEventListener("timeupdate", function () {
    const t = elLecteurMedia.currentTime;
    if (Math.abs(t - dernierePositionEcrite) < ECART_ECRITURE_POSITION_S) return;
    dernierePositionEcrite = t;
    sauvegarderPositionLecture();
  });
  el.addEventListener("pause", sauvegarderPositionLecture);
});

declarerPreferences({
  nom: "reprise de la lecture",
  cles: {
    reprendreLecture: { defaut: true, lire: function () { return reprendreLecture; } },
    dernierFichierLu: { defaut: null, lire: function () { return dernierFichierLuChemin; } },
    dernierePositionLue: { defaut: 0, nombre: true, lire: function () { return dernierePositionLue; } },
  },
  appliquer(v, stocke) {
    reprendreLecture = stocke.reprendreLecture !== false;
    dernierFichierLuChemin = typeof v.dernierFichierLu === "string" && v.dernierFichierLu ? v.dernierFichierLu : null;
    dernierePositionLue = v.dernierePositionLue;
    repriseLectureAppliquee = true;
    // The library may have been refreshed already: it would not ask again.
    tenterRestaurationLecture();
  },
});
