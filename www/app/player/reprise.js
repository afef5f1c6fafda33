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
  const t = elLecteurMedia.currentTime;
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
  fileDattente = [{ fichier: fichier, manuel: false }];
  const position = dernierePositionLue;
  const el = estFichierAudio(fichier) ? elLecteurMedia : elLecteurMediaPrincipal;
  el.addEventListener("loadedmetadata", function () {
    el.currentTime = position;
    mettreAJourSeek();
  }, { once: true });
  allerAIndex(0, false);
  return true;
}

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
