// The crossfade between two audio tracks: the current element swaps to the other one at
// the very start, so that every display shows the new track at once, while the two
// volumes cross linearly over the set duration.
"use strict";

let fonduEnchaineActif = false;
let dureeFonduSecondes = 5;
let compteurJetonFondu = 0;
let fonduActuel = null;
let silenceVolumeApresFondu = false;
// The ramp's step when no animation frame comes.
const PAS_FONDU_SANS_IMAGE_MS = 100;

function peutFondreVersTransition(ancienneEntree, nouveauFichier) {
  return fonduEnchaineActif
    && modeRepetition !== "piste"
    && !!ancienneEntree
    && !elLecteurMedia.paused
    && estFichierAudio(ancienneEntree.fichier)
    && estFichierAudio(nouveauFichier);
}

// A track shorter than twice the fade gets a fade of half its length, so that it still
// fades in, and its own fade-out can start once that fade-in is over.
function dureeFonduBorneeSecondes(...durees) {
  let d = dureeFonduSecondes;
  for (const x of durees) if (Number.isFinite(x) && x > 0) d = Math.min(d, x / 2);
  return d;
}

function basculerElementsPourFondu(nouveauFichier) {
  const sortant = elLecteurMedia;
  const duree = dureeFonduBorneeSecondes(sortant.duration, nouveauFichier ? Number(nouveauFichier.duree) : NaN);
  elLecteurMedia = elLecteurMediaInactif;
  elLecteurMediaInactif = sortant;
  demarrerFondu(sortant, elLecteurMedia, duree * 1000);
}

function demarrerFondu(elSortant, elEntrant, dureeMs) {
  annulerFonduEnCours();
  // The record comes before any volume write, so that the volume events those writes
  // cause are recognised as the fade's own.
  const fondu = {
    jeton: ++compteurJetonFondu, elSortant: elSortant, elEntrant: elEntrant,
    debutMs: performance.now(), dureeMs: dureeMs, volumeCible: elSortant.volume, rafId: null, minuterieId: null,
  };
  fonduActuel = fondu;
  elEntrant.volume = 0;
  elEntrant.muted = elSortant.muted;
  // Each step reads the clock: frames make the ramp smooth while the window shows, and a
  // hidden window (the widget's mode) gets none, so a timer and the elements' time
  // updates keep it on schedule there.
  const pas = function () {
    if (!fonduActuel || fonduActuel.jeton !== fondu.jeton) return;
    const ratio = Math.min(1, (performance.now() - fondu.debutMs) / fondu.dureeMs);
    elSortant.volume = fondu.volumeCible * (1 - ratio);
    elEntrant.volume = fondu.volumeCible * ratio;
    if (ratio < 1) {
      if (fondu.rafId === null) fondu.rafId = requestAnimationFrame(image);
      return;
    }
    clearInterval(fondu.minuterieId);
    elSortant.pause();
    // The outgoing element may become current again for a video: never left at 0.
    elSortant.volume = fondu.volumeCible;
    silencerVolumeUnInstant();
    fonduActuel = null;
  };
  const image = function () {
    fondu.rafId = null;
    pas();
  };
  fondu.pas = pas;
  fondu.minuterieId = setInterval(pas, PAS_FONDU_SANS_IMAGE_MS);
  fondu.rafId = requestAnimationFrame(image);
}

function annulerFonduEnCours() {
  const fondu = fonduActuel;
  if (!fondu) return;
  if (fondu.rafId !== null) cancelAnimationFrame(fondu.rafId);
  clearInterval(fondu.minuterieId);
  fondu.elSortant.pause();
  fondu.elSortant.volume = fondu.volumeCible;
  fondu.elEntrant.volume = fondu.volumeCible;
  silencerVolumeUnInstant();
  fonduActuel = null;
}

function assurerElementPrincipalPourVideo(fichierCible) {
  if (estFichierAudio(fichierCible) || elLecteurMedia === elLecteurMediaPrincipal) return;
  annulerFonduEnCours();
  elLecteurMedia.pause();
  elLecteurMediaInactif = elLecteurMedia;
  elLecteurMedia = elLecteurMediaPrincipal;
}

// Volume events arrive as tasks queued after the writes: a timer queued after them ends
// the silence exactly when they have passed.
function silencerVolumeUnInstant() {
  silenceVolumeApresFondu = true;
  setTimeout(function () { silenceVolumeApresFondu = false; }, 0);
}

function appliquerDureeFondu(s) {
  const n = Math.trunc(Number(s));
  dureeFonduSecondes = n >= 2 && n <= 10 ? n : 5;
  document.querySelectorAll("#parametres-groupe-fondu-duree [data-duree-fondu]").forEach(function (p) {
    p.classList.toggle("active", Number(p.dataset.dureeFondu) === dureeFonduSecondes);
  });
}

// Near the end of a track, the next audio track starts fading in.
function verifierDebutFonduAnticipe() {
  if (fonduActuel || !fonduEnchaineActif || modeRepetition === "piste" || !lectureAutoSuivant) return;
  const duree = elLecteurMedia.duration;
  if (!Number.isFinite(duree) || duree <= 0) return;
  if (duree - elLecteurMedia.currentTime > dureeFonduBorneeSecondes(duree)) return;
  const suivant = calculerIndexSuivant();
  if (suivant === null) return;
  if (!peutFondreVersTransition(entreeCourante(), fileDattente[suivant].fichier)) return;
  preparerTransitionLecture(fileDattente[suivant].fichier);
  allerAIndex(suivant);
}

[elLecteurMediaPrincipal, elLecteurMediaInactif].forEach(function (el) {
  el.addEventListener("timeupdate", function () {
    if (fonduActuel) fonduActuel.pas();
    verifierDebutFonduAnticipe();
  });
});

cablerChamp("chk-fondu-enchaine", "change", function (e) {
  fonduEnchaineActif = !!e.target.checked;
  sauvegarderPreferences();
});
cablerBoutonsLecteur("#parametres-groupe-fondu-duree [data-duree-fondu]", function (b) {
  appliquerDureeFondu(b.dataset.dureeFondu);
  sauvegarderPreferences();
});

declarerPreferences({
  nom: "fondu enchaine",
  cles: {
    fonduEnchaineActif: { defaut: false, lire: function () { return fonduEnchaineActif; } },
    dureeFonduSecondes: { defaut: 5, min: 2, max: 10, lire: function () { return dureeFonduSecondes; } },
  },
  appliquer(v) {
    fonduEnchaineActif = v.fonduEnchaineActif === true;
    cocher("chk-fondu-enchaine", fonduEnchaineActif);
    appliquerDureeFondu(v.dureeFonduSecondes);
  },
});
