// The playback engine: the queue's current entry in one of two media elements (the video
// element, and a hidden audio element that only serves as the second voice of a
// crossfade), the repeat, shuffle and speed rules, the reactions to each element's
// events, and the now-playing state pushed to the widget and the system media controls.
"use strict";

const elLecteurMediaPrincipal = document.getElementById("lecteur-media");
let elLecteurMedia = elLecteurMediaPrincipal;
let elLecteurMediaInactif = document.getElementById("lecteur-media-secondaire");

const MODES_REPETITION = ["off", "piste", "liste"];
const VITESSES_LECTURE = [0.75, 1, 1.25, 1.5, 2];

let modeRepetition = "off";
let lectureAleatoire = false;
// Entries already played in this shuffle round: next draws among the others, so that
// every entry plays once before any plays again.
let aleatoireVisites = new Set();
let vitesseLecture = 1;
let lectureAutoSuivant = true;
// The entry whose listen waits for its element's first "playing": a start that the
// element refuses, or that the user cuts before any sound, counts no listen.
let ecouteEnAttente = null;

const ICONE_LECTURE = '<svg viewBox="0 0 24 24" width="18" height="18" fill="currentColor"><path d="M8 5v14l11-7z"/></svg>';
const ICONE_PAUSE = '<svg viewBox="0 0 24 24" width="18" height="18" fill="currentColor"><rect x="6" y="5" width="4" height="14" rx="1"/><rect x="14" y="5" width="4" height="14" rx="1"/></svg>';
const ICONES_REPETITION = {
  off: '<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M17 2l4 4-4 4"/><path d="M3 11V9a3 3 0 0 1 3-3h15"/><path d="M7 22l-4-4 4-4"/><path d="M21 13v2a3 3 0 0 1-3 3H3"/><path d="M4 3l16 18"/></svg>',
  liste: '<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M17 2l4 4-4 4"/><path d="M3 11V9a3 3 0 0 1 3-3h15"/><path d="M7 22l-4-4 4-4"/><path d="M21 13v2a3 3 0 0 1-3 3H3"/></svg>',
  // The "1" is a stroke, so that it stays legible at 15 px.
  piste: '<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M17 2l4 4-4 4"/><path d="M3 11V9a3 3 0 0 1 3-3h15"/><path d="M7 22l-4-4 4-4"/><path d="M21 13v2a3 3 0 0 1-3 3H3"/><path d="M11 10l1.5-1v6"/></svg>',
};
const ICONE_ALEATOIRE = '<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M16 3h5v5"/><path d="M4 20L21 3"/><path d="M21 16v5h-5"/><path d="M15 15l6 6"/><path d="M4 4l5 5"/></svg>';
const ICONE_ALEATOIRE_INACTIF = '<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M16 3h5v5"/><path d="M4 20L21 3"/><path d="M21 16v5h-5"/><path d="M15 15l6 6"/><path d="M4 4l5 5"/><path d="M2 12h20" opacity="0.9"/></svg>';

function entreeCourante() {
  return indexLectureActuelle >= 0 && indexLectureActuelle < fileDattente.length ? fileDattente[indexLectureActuelle] : null;
}

function fichierCourant() {
  const entree = entreeCourante();
  return entree ? entree.fichier : null;
}

function estFichierAudio(fichier) {
  return !!fichier && fichier.typeMedia === "audio";
}

function estMatroska(chemin) {
  return String(chemin).toLowerCase().endsWith(".mkv");
}

// -- loading --------------------------------------------------------------------------

async function chargerFichierCourant(autoplay = true) {
  const entree = entreeCourante();
  effacerStatutLecture();
  if (!entree) {
    ecouteEnAttente = null;
    elLecteurMedia.pause();
    liberterSourceMedia(elLecteurMedia);
    poserSourceMedia(elLecteurMedia, null);
    return;
  }
  // A video never lands on the secondary element, whichever road asked for the load.
  assurerElementPrincipalPourVideo(entree.fichier);
  const chemin = entree.fichier.chemin;
  await chargerSourceEntree(entree, chemin, autoplay, 0, estMatroska(chemin) ? "copie" : null);
}

// Linux: the engine demuxes Matroska itself, so an .mkv is played as it is, and only one
// it refuses goes through a playable copy: its streams copied first, re-encoded when that
// copy is refused too. `secours` names that next step; without one, a refusal is told.
async function chargerSourceEntree(entree, cheminLu, autoplay, position, secours) {
  const el = elLecteurMedia;
  const refus = function () {
    if (entreeCourante() !== entree) return;
    if (secours) preparerCopieLecture(entree, autoplay, position, secours === "reencodage");
    else signalerFichierIllisible(entree.fichier);
  };
  let url;
  try {
    url = await urlMediaLisible(cheminLu, el, refus);
  } catch (e) {
    log("Lecture impossible : " + e);
    if (entreeCourante() === entree) signalerFichierIllisible(entree.fichier);
    return;
  }
  // A read takes a moment: a later choice of the user wins.
  if (entreeCourante() !== entree || elLecteurMedia !== el) return;
  poserSourceMedia(el, url, function () {
    if (entreeCourante() !== entree || elLecteurMedia !== el) return;
    el.loop = modeRepetition === "piste";
    el.playbackRate = vitesseLecture;
    el.defaultPlaybackRate = vitesseLecture;
    if (position) el.currentTime = position;
    appliquerSousTitresPisteCourante(entree.fichier.chemin);
    if (!autoplay) {
      ecouteEnAttente = null;
      return;
    }
    ecouteEnAttente = entree;
    demarrerLecture(el);
  });
}

async function preparerCopieLecture(entree, autoplay, position, reencoder) {
  afficherStatutLecture(texteTraduit("lecteur.preparation_fichier", "Préparation du fichier pour la lecture..."), false);
  let copie;
  try {
    copie = await invoke("remuxer_pour_lecture", { chemin: entree.fichier.chemin, reencoder: reencoder });
  } catch (e) {
    log("Lecture impossible : " + e);
    if (entreeCourante() === entree) signalerFichierIllisible(entree.fichier);
    return;
  }
  if (entreeCourante() !== entree) return;
  effacerStatutLecture();
  await chargerSourceEntree(entree, copie, autoplay, position, reencoder ? null : "reencodage");
}

function signalerFichierIllisible(fichier) {
  const texte = texteTraduit("lecteur.fichier_illisible", "Impossible de lire ce fichier : {{nom}}", { nom: fichier.nom });
  log("Lecture impossible : " + fichier.chemin);
  afficherStatutLecture(texte, true);
  afficherNotificationTemporaire(texte, 4000, { type: "erreur" });
}

// The bar's status line: the preparation of a copy, or the refusal of the current file,
// until the next load.
const elBarreStatut = document.getElementById("lecteur-barre-statut");

function afficherStatutLecture(texte, erreur) {
  if (!elBarreStatut) return;
  elBarreStatut.textContent = texte;
  // A narrow bar cuts the line: the whole text stays under the pointer.
  elBarreStatut.title = texte;
  elBarreStatut.classList.toggle("erreur", erreur);
  elBarreStatut.hidden = false;
}

function effacerStatutLecture() {
  if (!elBarreStatut) return;
  elBarreStatut.hidden = true;
  elBarreStatut.textContent = "";
}

// The page's own pause() calls on each element, told apart from the web view's.
const pausesDemandees = new Map();
[elLecteurMediaPrincipal, elLecteurMediaInactif].forEach(function (el) {
  const pause = el.pause;
  pausesDemandees.set(el, 0);
  el.pause = function () {
    pausesDemandees.set(el, pausesDemandees.get(el) + 1);
    return pause.call(el);
  };
});

// A play() aborted by a pause or by a newer source is no failure. The web view also
// pauses by itself an element whose source changed while it played, once the new one
// starts loading, which aborts the play() asked for that source: that start is asked again
// once.
function demarrerLecture(el, relance = false) {
  const source = el.getAttribute("src");
  const pauses = pausesDemandees.get(el);
  try {
    const p = el.play();
    if (p && typeof p.catch === "function") p.catch(function (e) {
      if (!e || e.name !== "AbortError") {
        log("Lecture impossible : " + e);
        return;
      }
      if (!relance && el === elLecteurMedia && el.paused && el.getAttribute("src") === source
        && pausesDemandees.get(el) === pauses) demarrerLecture(el, true);
    });
  } catch (e) {
    log("Lecture impossible : " + e);
  }
}

// -- moving in the queue --------------------------------------------------------------

function indexAleatoireDifferent() {
  let i;
  do { i = Math.floor(Math.random() * fileDattente.length); } while (i === indexLectureActuelle);
  return i;
}

function indexAleatoireNonVisite() {
  let candidats = [];
  fileDattente.forEach(function (e, i) { if (i !== indexLectureActuelle && !aleatoireVisites.has(e)) candidats.push(i); });
  if (candidats.length === 0) {
    const courante = entreeCourante();
    aleatoireVisites = new Set(courante ? [courante] : []);
    candidats = fileDattente.map(function (_, i) { return i; }).filter(function (i) { return i !== indexLectureActuelle; });
  }
  return candidats[Math.floor(Math.random() * candidats.length)];
}

function marquerVisiteAleatoire() {
  const courante = entreeCourante();
  if (lectureAleatoire && courante) aleatoireVisites.add(courante);
}

function calculerIndexSuivant() {
  if (fileDattente.length === 0) return null;
  if (lectureAleatoire && fileDattente.length > 1) return indexAleatoireNonVisite();
  if (indexLectureActuelle + 1 < fileDattente.length) return indexLectureActuelle + 1;
  if (modeRepetition === "liste") return 0;
  return null;
}

function calculerIndexPrecedent() {
  if (fileDattente.length === 0) return null;
  if (lectureAleatoire && fileDattente.length > 1) return indexAleatoireDifferent();
  if (indexLectureActuelle - 1 >= 0) return indexLectureActuelle - 1;
  if (modeRepetition === "liste") return fileDattente.length - 1;
  return null;
}

function allerVersIndexTransition(index) {
  if (index === null) return;
  preparerTransitionLecture(fileDattente[index].fichier);
  allerAIndex(index);
}

function lirePisteSuivante() {
  allerVersIndexTransition(calculerIndexSuivant());
}

function lirePistePrecedente() {
  allerVersIndexTransition(calculerIndexPrecedent());
}

function preparerTransitionLecture(nouveauFichier) {
  if (peutFondreVersTransition(entreeCourante(), nouveauFichier)) basculerElementsPourFondu(nouveauFichier);
  else assurerElementPrincipalPourVideo(nouveauFichier);
}

function basculerLecturePause() {
  if (fileDattente.length === 0 || basculerRepriseEnAttente()) return;
  if (elLecteurMedia.paused) demarrerLecture(elLecteurMedia);
  else elLecteurMedia.pause();
}

// -- modes ----------------------------------------------------------------------------

function appliquerModeRepetition(mode) {
  modeRepetition = MODES_REPETITION.includes(mode) ? mode : "off";
  elLecteurMedia.loop = modeRepetition === "piste";
  const etat = texteTraduit(
    { off: "lecteur.etat_desactivee", piste: "lecteur.repetition_piste", liste: "lecteur.repetition_liste" }[modeRepetition],
    { off: "Desactivee", piste: "Piste seule", liste: "Liste entiere" }[modeRepetition]);
  document.querySelectorAll(".lecteur-barre-repeter").forEach(function (b) {
    b.title = texteTraduit("lecteur.repetition_titre", "Repetition : {{etat}}", { etat: etat });
    b.dataset.modeRepetition = modeRepetition;
    b.innerHTML = ICONES_REPETITION[modeRepetition];
  });
  document.querySelectorAll("#parametres-groupe-repetition [data-repetition]").forEach(function (p) {
    p.classList.toggle("active", p.dataset.repetition === modeRepetition);
  });
}

function basculerRepetition() {
  appliquerModeRepetition(MODES_REPETITION[(MODES_REPETITION.indexOf(modeRepetition) + 1) % MODES_REPETITION.length]);
  sauvegarderPreferences();
}

function rafraichirBoutonsAleatoire() {
  const etat = lectureAleatoire
    ? texteTraduit("lecteur.etat_activee", "Activee") : texteTraduit("lecteur.etat_desactivee", "Desactivee");
  document.querySelectorAll(".lecteur-barre-aleatoire").forEach(function (b) {
    b.title = texteTraduit("lecteur.aleatoire_titre", "Lecture aleatoire : {{etat}}", { etat: etat });
    if (lectureAleatoire) b.innerHTML = ICONE_ALEATOIRE;
    else b.innerHTML = ICONE_ALEATOIRE_INACTIF;
    b.dataset.aleatoire = String(lectureAleatoire);
  });
}

function basculerAleatoire() {
  lectureAleatoire = !lectureAleatoire;
  aleatoireVisites = new Set();
  marquerVisiteAleatoire();
  rafraichirBoutonsAleatoire();
}

function appliquerVitesseLecture(v) {
  vitesseLecture = VITESSES_LECTURE.includes(Number(v)) ? Number(v) : 1;
  elLecteurMedia.playbackRate = vitesseLecture;
  elLecteurMedia.defaultPlaybackRate = vitesseLecture;
  document.querySelectorAll("#parametres-groupe-vitesse [data-vitesse]").forEach(function (p) {
    p.classList.toggle("active", Number(p.dataset.vitesse) === vitesseLecture);
  });
  document.querySelectorAll(".lecteur-barre-menu-item-vitesse-option").forEach(function (item) {
    const libelle = item.dataset.vitesseMenu + "x";
    item.textContent = Number(item.dataset.vitesseMenu) === vitesseLecture ? "✓ " + libelle : libelle;
  });
}

// The inactive element follows the current one outside a crossfade, so that a swap never
// changes the level.
function copierVolumeVersInactif() {
  if (fonduActuel) return;
  elLecteurMediaInactif.volume = elLecteurMedia.volume;
  elLecteurMediaInactif.muted = elLecteurMedia.muted;
}

function appliquerVolumeStocke(volume) {
  const v = typeof volume === "number" && Number.isFinite(volume) ? Math.min(1, Math.max(0, volume)) : 1;
  elLecteurMedia.volume = v;
  copierVolumeVersInactif();
}

// -- the now-playing state ------------------------------------------------------------

function rafraichirBoutonsLecture() {
  const enPause = elLecteurMedia.paused;
  document.querySelectorAll(".lecteur-barre-play, .lecteur-page-detail-play").forEach(function (b) {
    if (enPause) b.innerHTML = ICONE_LECTURE;
    else b.innerHTML = ICONE_PAUSE;
    b.dataset.etat = enPause ? "pause" : "lecture";
  });
}

async function pochetteUrlPourWidget(fichier) {
  if (!fichier) return null;
  try {
    const chemin = await invoke("generer_miniature", { chemin: fichier.chemin, typeMedia: fichier.typeMedia, grande: false, tresGrande: false });
    if (!chemin) return null;
    return window.__CADRE__.core.convertFileSrc(chemin).replace(/'/g, "%27");
  } catch (e) {
    log("Pochette widget introuvable pour " + fichier.nom + " : " + e);
    return null;
  }
}

function mettreAJourMediaSessionMetadata(actuel, pochette) {
  if (!("mediaSession" in navigator)) return;
  if (!actuel) {
    navigator.mediaSession.metadata = null;
    return;
  }
  if (typeof window.MediaMetadata !== "function") return;
  navigator.mediaSession.metadata = new window.MediaMetadata({
    title: actuel.nom || "",
    artist: actuel.artiste || texteTraduit("lecteur.artiste_inconnu", "Artiste inconnu"),
    album: actuel.album || "",
    artwork: pochette ? [{ src: pochette, sizes: "512x512", type: "image/jpeg" }] : [],
  });
}

function etatLectureMediaSession(etat) {
  if ("mediaSession" in navigator) {
    try { navigator.mediaSession.playbackState = etat; } catch (_) { /* older engines lack it */ }
  }
}

// Each state waits for its cover: one that a later call overtook is dropped, so that a
// slow cover never brings back the previous track.
let jetonEtatWidget = 0;

async function emettreEtatWidget() {
  const jeton = ++jetonEtatWidget;
  const actuel = fichierCourant();
  const pochette = actuel ? await pochetteUrlPourWidget(actuel) : null;
  if (jeton !== jetonEtatWidget) return;
  const accent = getComputedStyle(document.documentElement).getPropertyValue("--accent-primary").trim();
  const etat = {
    titre: actuel ? actuel.nom : texteTraduit("lecteur.aucune_lecture", "Aucune lecture en cours"),
    sousTitre: actuel ? (actuel.artiste || texteTraduit("lecteur.artiste_inconnu", "Artiste inconnu")) : "",
    pochette: pochette,
    enLecture: !elLecteurMedia.paused,
    modeRepetition: modeRepetition,
    accentColor: accent || "#7B1FA2",
  };
  invoquerSansAttendre("plugin:event|emit", { event: "widget-etat", payload: etat });
  mettreAJourMediaSessionMetadata(actuel, pochette);
}

// -- each element's reactions ---------------------------------------------------------

function cablerEvenementsPlaybackPourElement(el) {
  el.addEventListener("play", function () {
    if (el !== elLecteurMedia) return;
    rafraichirBoutonsLecture();
    etatLectureMediaSession("playing");
    emettreEtatWidget();
    rafraichirIndicateursLecture();
    if (!estAndroid) pauserNavigateurVideo();
  });
  el.addEventListener("playing", function () {
    if (el !== elLecteurMedia) return;
    const entree = entreeCourante();
    if (ecouteEnAttente && ecouteEnAttente === entree) {
      ecouteEnAttente = null;
      enregistrerEcoute(entree.fichier);
    }
  });
  el.addEventListener("pause", function () {
    if (el !== elLecteurMedia) return;
    rafraichirBoutonsLecture();
    etatLectureMediaSession("paused");
    rafraichirIndicateursLecture();
    emettreEtatWidget();
  });
  el.addEventListener("ended", function () {
    if (el !== elLecteurMedia) return;
    if (fonduActuel) {
      // A track shorter than its own fade-in ends during the ramp: the fade stops short
      // and the queue goes on, instead of resting on a finished track.
      if (fonduActuel.elEntrant !== el) return;
      annulerFonduEnCours();
    }
    if (lectureAutoSuivant) lirePisteSuivante();
  });
}

// -- wiring ---------------------------------------------------------------------------

function cablerBoutonsLecteur(selecteur, action) {
  document.addEventListener("click", function (e) {
    const bouton = e.target instanceof Element ? e.target.closest(selecteur) : null;
    if (bouton) action(bouton);
  });
}

cablerEvenementsPlaybackPourElement(elLecteurMediaPrincipal);
cablerEvenementsPlaybackPourElement(elLecteurMediaInactif);
cablerBoutonsLecteur(".lecteur-barre-play", basculerLecturePause);
cablerBoutonsLecteur(".lecteur-barre-suivant", lirePisteSuivante);
cablerBoutonsLecteur(".lecteur-barre-precedent", lirePistePrecedente);
cablerBoutonsLecteur(".lecteur-barre-repeter", basculerRepetition);
cablerBoutonsLecteur(".lecteur-barre-aleatoire", basculerAleatoire);
cablerBoutonsLecteur("#parametres-groupe-repetition [data-repetition]", function (b) {
  appliquerModeRepetition(b.dataset.repetition);
  sauvegarderPreferences();
});
cablerBoutonsLecteur("#parametres-groupe-vitesse [data-vitesse], .lecteur-barre-menu-item-vitesse-option", function (b) {
  appliquerVitesseLecture(Number(b.dataset.vitesse || b.dataset.vitesseMenu));
  sauvegarderPreferences();
});
appliquerVitesseLecture(1);
appliquerModeRepetition("off");
rafraichirBoutonsAleatoire();
rafraichirBoutonsLecture();

if ("mediaSession" in navigator) {
  try {
    navigator.mediaSession.setActionHandler("play", basculerLecturePause);
    navigator.mediaSession.setActionHandler("pause", basculerLecturePause);
    navigator.mediaSession.setActionHandler("previoustrack", lirePistePrecedente);
    navigator.mediaSession.setActionHandler("nexttrack", lirePisteSuivante);
  } catch (_) { /* an engine without some action keeps the others */ }
}

listen("widget-commande", function (e) {
  const actions = { suivant: lirePisteSuivante, precedent: lirePistePrecedente, "lecture-pause": basculerLecturePause, repeter: basculerRepetition };
  const action = actions[e.payload];
  if (action) action();
  emettreEtatWidget();
});

declarerPreferences({
  nom: "lecture",
  cles: {
    lectureAutoSuivant: { defaut: true, lire: function () { return lectureAutoSuivant; } },
    modeRepetition: { defaut: "off", lire: function () { return modeRepetition; } },
    vitesseLecture: { defaut: null, nombre: true, lire: function () { return vitesseLecture; } },
    volume: { defaut: null, nombre: true, lire: function () { return elLecteurMedia.volume; } },
  },
  appliquer(v, stocke) {
    lectureAutoSuivant = stocke.lectureAutoSuivant !== false;
    appliquerModeRepetition(v.modeRepetition);
    appliquerVitesseLecture(typeof v.vitesseLecture === "number" ? v.vitesseLecture : 1);
    appliquerVolumeStocke(v.volume);
  },
});
