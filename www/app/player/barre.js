// The now-playing displays: the bar (title, artist, covers, backgrounds), the full-frame
// page that borrows the bar's own elements while it is open, the page's accent from the
// cover, the next-up thumbnails of the second theme, and the playing marks of the lists.
"use strict";

const DUREE_SORTIE_PAGE_LECTURE = 320;
const DUREE_TRANSITION_VUE_PAGE_LECTURE = 250;
const ECART_DEFILEMENT_TITRE_PX = 80;
const DEBORD_MIN_DEFILEMENT_PX = 2;
const NB_VIGNETTES_PL2 = 3;

const elBarreLecture = document.getElementById("lecteur-barre-lecture");
const elBarreLigne = document.getElementById("lecteur-barre-lecture-ligne");
const elBarreTitre = document.getElementById("lecteur-barre-titre");
const elBarreSoustitre = document.getElementById("lecteur-barre-soustitre");
const elBarreTitreSurvol = document.getElementById("lecteur-barre-titre-video-survol");
const elBarreVignette = document.getElementById("lecteur-barre-vignette");
const elBarreTemps = document.getElementById("lecteur-barre-temps");
const elBarreTempsRestant = document.getElementById("lecteur-barre-temps-restant");
const elPageLecture = document.getElementById("lecteur-page-pleine");
const elBarreFondVideo = document.getElementById("lecteur-barre-fond-video");
const elBarrePiste = document.getElementById("lecteur-barre-piste");
const elBarreSeek = document.getElementById("lecteur-barre-seek");
const elBarreControles = document.getElementById("lecteur-barre-controles");
const elVignetteGroupe = document.getElementById("lecteur-vignette-groupe");
const elBarrePisteTexte = document.getElementById("lecteur-barre-piste-texte");
const elPochetteCoin = document.getElementById("lecteur-video-pochette-coin");
const elScrim = elBarreLecture ? elBarreLecture.querySelector(".lecteur-barre-scrim") : null;
// Where the controls block goes back when the first theme's page closes.
const ancreRetourControles = elBarreControles ? elBarreControles.nextSibling : null;

let demandeAccentPageLectureCourante = 0;
let pl2ApercuActuel = [];
let minuteriePageLecture = null;

function pageLectureOuverte() {
  return !!elPageLecture && elPageLecture.classList.contains("ouvert");
}

function marquerEtCharger(el, fichier, grande, tresGrande) {
  if (!el) return;
  marquerJetonImage(el);
  if (!fichier) {
    el.style.backgroundImage = "none";
    return;
  }
  chargerMiniatureReelle(el, fichier, grande, true, tresGrande);
}

function rendreBarreLecture() {
  const actuel = fichierCourant();
  if (pageLectureOuverte()) appliquerAccentPageLecture(actuel);
  mettreAJourAccueilVide();
  if (!actuel) {
    verifierDefilementTexte(elBarreTitre, texteTraduit("lecteur.aucune_lecture", "Aucune lecture en cours"));
    if (elBarreTitreSurvol) elBarreTitreSurvol.textContent = "";
    if (elBarreSoustitre) elBarreSoustitre.textContent = texteTraduit("lecteur.choisir_morceau", "Choisissez un morceau dans Musiques");
    if (elBarreVignette) {
      marquerJetonImage(elBarreVignette);
      elBarreVignette.style.backgroundImage = "none";
      elBarreVignette.classList.remove("avec-image");
    }
    appliquerFondLecteur(null);
  } else {
    verifierDefilementTexte(elBarreTitre, actuel.nom || "");
    if (elBarreTitreSurvol) elBarreTitreSurvol.textContent = actuel.nom || "";
    if (elBarreSoustitre) {
      const duree = document.createElement("span");
      duree.className = "lecteur-barre-soustitre-duree";
      duree.textContent = " · " + formaterDuree(actuel.duree);
      elBarreSoustitre.replaceChildren(actuel.artiste || texteTraduit("lecteur.artiste_inconnu", "Artiste inconnu"), duree);
    }
    if (elBarreVignette) {
      elBarreVignette.classList.add("avec-image");
      marquerJetonImage(elBarreVignette);
      chargerMiniatureReelle(elBarreVignette, actuel, false, true);
    }
    appliquerFondLecteur(actuel);
  }
  rafraichirCompteurFavoris();
  rafraichirBoutonsFavoris();
  mettreAJourSeek();
  emettreEtatWidget();
  rafraichirVignettesPl2();
}

function appliquerFondLecteur(actuel) {
  if (!elBarreLecture) return;
  elBarreLecture.classList.toggle("lecteur-fond-video-reel", !!actuel && !estFichierAudio(actuel));
  marquerEtCharger(elBarreLecture.querySelector(".lecteur-barre-fond-image"), actuel, true, false);
  marquerEtCharger(elPochetteCoin, actuel, true, false);
  const fondApp = document.getElementById("fond-pochette-app");
  const visible = pochetteFondAppActive && !!actuel;
  if (fondApp) {
    fondApp.classList.toggle("pochette-fond-app-visible", visible);
    if (visible) marquerEtCharger(fondApp, actuel, false, true);
  }
  if (visible && adapterModeParPisteActif) adapterModeALaPiste(actuel);
  redimensionnerPochetteCoin();
}

async function adapterModeALaPiste(fichier) {
  try {
    const chemin = await invoke("generer_miniature", { chemin: fichier.chemin, typeMedia: fichier.typeMedia, grande: false, tresGrande: false });
    if (!chemin || fichierCourant() !== fichier) return;
    const r = await analyserImageDepuisChemin(chemin);
    if (fichierCourant() !== fichier) return;
    appliquerCouleurAccent(r.couleur);
    basculerMode(r.mode);
  } catch (_) { /* the current accent and mode stay */ }
}

// -- the title's marquee ----------------------------------------------------------------

function verifierDefilementTexte(el, texte) {
  if (!el) return;
  if (texte === undefined) texte = el.dataset.texteDefilement || "";
  else el.dataset.texteDefilement = texte;
  el.classList.remove("lecteur-texte-defile");
  el.textContent = texte;
  requestAnimationFrame(function () {
    // A second check before the frame finds the marquee that the first one set up: the
    // width would then be the two copies'.
    if (el.dataset.texteDefilement !== texte || el.classList.contains("lecteur-texte-defile")) return;
    if (el.scrollWidth - el.clientWidth <= DEBORD_MIN_DEFILEMENT_PX) return;
    const largeur = el.scrollWidth;
    const copie = function (cachee) {
      const s = document.createElement("span");
      s.className = "lecteur-texte-defile-copie";
      s.textContent = texte;
      if (cachee) s.setAttribute("aria-hidden", "true");
      return s;
    };
    el.replaceChildren(copie(false), copie(true));
    el.classList.add("lecteur-texte-defile");
    el.style.setProperty("--largeur-texte-defile", largeur + "px");
    el.style.setProperty("--duree-defilement", (Math.max(6, largeur / 25) + 3) + "s");
  });
}

if (elBarreTitre && typeof ResizeObserver === "function") {
  let largeurObservee = -1;
  new window.ResizeObserver(function (entrees) {
    const largeur = Math.round(entrees[0].contentRect.width);
    if (largeur === largeurObservee) return;
    largeurObservee = largeur;
    if (elBarreTitre.dataset.texteDefilement) verifierDefilementTexte(elBarreTitre);
  }).observe(elBarreTitre);
}

// -- the full-frame page ------------------------------------------------------------------

function slot(id) { return document.getElementById(id); }

function ouvrirPageLecture() {
  if (!elPageLecture) return;
  clearTimeout(minuteriePageLecture);
  remettreElementsDansLaBarre();
  const fond = slot("page-lecture-slot-fond");
  fond.append(elBarreFondVideo, elScrim);
  if (themeLecteurPageActuel === "2") {
    slot("page-lecture-slot-pochette-2").appendChild(elVignetteGroupe);
    slot("page-lecture-slot-texte-2").appendChild(elBarrePisteTexte);
    slot("page-lecture-slot-seek-2").appendChild(elBarreSeek);
  } else {
    slot("page-lecture-slot-pochette").appendChild(elBarrePiste);
    slot("page-lecture-slot-seek").appendChild(elBarreSeek);
    slot("page-lecture-slot-controles").appendChild(elBarreControles);
  }
  elPageLecture.dataset.themeOuvert = themeLecteurPageActuel;
  elPageLecture.classList.add("ouvert");
  elPageLecture.setAttribute("aria-hidden", "false");
  promouvoirAuPremierPlan(elPageLecture);
  verifierDefilementTexte(elBarreTitre);
  mettreAJourSeek();
  mettreAJourVisibiliteOptionsVideoMenu();
  appliquerAccentPageLecture(fichierCourant());
  mettreAJourAccueilVide();
}

// Puts back whatever the page still holds, in the bar's own order.
function remettreElementsDansLaBarre() {
  if (!elPageLecture || !elPageLecture.dataset.themeOuvert) return;
  const theme = elPageLecture.dataset.themeOuvert;
  delete elPageLecture.dataset.themeOuvert;
  elBarreLecture.insertBefore(elBarreFondVideo, elPochetteCoin);
  elBarreLecture.insertBefore(elScrim, elPochetteCoin);
  if (theme === "2") {
    elBarrePiste.append(elVignetteGroupe, elBarrePisteTexte);
    elBarreLecture.insertBefore(elBarreSeek, elBarreControles);
  } else {
    elBarreLecture.insertBefore(elBarrePiste, ancreRetourControles);
    elBarreLecture.insertBefore(elBarreSeek, ancreRetourControles);
    elBarreLecture.insertBefore(elBarreControles, ancreRetourControles);
  }
}

function fermerPageLecture() {
  if (!pageLectureOuverte()) return;
  const plein = document.fullscreenElement;
  if (plein && plein.id === "lecteur-app" && !pageDetailOuverte()) sansRetour(document.exitFullscreen());
  elPageLecture.classList.remove("ouvert");
  elPageLecture.setAttribute("aria-hidden", "true");
  elPageLecture.style.zIndex = "";
  clearTimeout(minuteriePageLecture);
  minuteriePageLecture = setTimeout(function () {
    remettreElementsDansLaBarre();
    mettreAJourVisibiliteOptionsVideoMenu();
    verifierDefilementTexte(elBarreTitre);
  }, DUREE_SORTIE_PAGE_LECTURE);
}

// The generic detail, artist and queue pages: their hidden flag is set at once.
function pageDetailOuverte() {
  return ["lecteur-page-detail-generique", "lecteur-page-detail-artiste", "lecteur-page-detail-file-attente"].some(function (id) {
    const el = document.getElementById(id);
    return !!el && !el.hidden;
  });
}

async function appliquerAccentPageLecture(fichier) {
  if (!elPageLecture) return;
  if (!fichier || !fichier.chemin) {
    elPageLecture.style.removeProperty("--accent-primary");
    elPageLecture.style.removeProperty("--accent-glow");
    elPageLecture.style.removeProperty("--accent-contraste");
    return;
  }
  const demande = ++demandeAccentPageLectureCourante;
  try {
    const chemin = await invoke("generer_miniature", { chemin: fichier.chemin, typeMedia: fichier.typeMedia, grande: false, tresGrande: false });
    if (!chemin || demande !== demandeAccentPageLectureCourante) return;
    const r = await analyserImageDepuisChemin(chemin);
    if (demande !== demandeAccentPageLectureCourante) return;
    appliquerAccentLocal(elPageLecture, r.couleur);
  } catch (e) {
    log("Analyse couleur pochette (page de lecture) impossible : " + e);
  }
}

const ICONE_OEIL = '<svg viewBox="0 0 24 24" width="18" height="18" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/></svg>';
const ICONE_OEIL_BARRE = '<svg viewBox="0 0 24 24" width="18" height="18" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M2 12s3.6-7 10-7c2 0 3.8.7 5.3 1.7M22 12s-3.6 7-10 7c-2 0-3.8-.7-5.3-1.7"/><path d="M3 3l18 18"/></svg>';
const ICONE_PAROLES = '<svg viewBox="0 0 24 24" width="18" height="18" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"><rect x="3" y="4" width="18" height="16" rx="3"/><path d="M7 9h10M7 13h10M7 17h6"/></svg>';
const ICONE_NOTE = '<svg viewBox="0 0 24 24" width="18" height="18" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M9 18V5l11-2v13"/><circle cx="6" cy="18" r="3"/><circle cx="17" cy="16" r="3"/></svg>';

function rafraichirTitrePageLectureMasquerControles() {
  const masques = !!elPageLecture && elPageLecture.classList.contains("controles-masques");
  const texte = masques ? texteTraduit("lecteur.afficher_commandes", "Afficher les commandes") : texteTraduit("lecteur.masquer_commandes", "Masquer les commandes");
  document.querySelectorAll(".pl-btn-masquer-controles").forEach(function (b) {
    if (masques) b.innerHTML = ICONE_OEIL_BARRE;
    else b.innerHTML = ICONE_OEIL;
    b.dataset.tooltip = texte;
    b.setAttribute("aria-label", texte);
  });
}

function vuesPageLecture() {
  return themeLecteurPageActuel === "2"
    ? [elPageLecture.querySelector(".pl2-vue-chanson"), elPageLecture.querySelector(".pl2-vue-paroles")]
    : [elPageLecture.querySelector(".page-lecture-vue-chanson"), elPageLecture.querySelector(".page-lecture-vue-paroles")];
}

function rafraichirBoutonPageLectureBasculerVue() {
  if (!elPageLecture) return;
  const paroles = !vuesPageLecture()[1].hidden;
  const texte = paroles ? texteTraduit("lecteur.aller_chanson", "Voir la chanson") : texteTraduit("lecteur.aller_paroles", "Voir les paroles");
  document.querySelectorAll(".pl-btn-basculer-vue").forEach(function (b) {
    if (paroles) b.innerHTML = ICONE_NOTE;
    else b.innerHTML = ICONE_PAROLES;
    b.dataset.tooltip = texte;
    b.setAttribute("aria-label", texte);
  });
}

function basculerVuePageLecture() {
  const [chanson, paroles] = vuesPageLecture();
  const depart = paroles.hidden ? chanson : paroles;
  const arrivee = depart === chanson ? paroles : chanson;
  depart.style.opacity = "0";
  setTimeout(function () {
    depart.hidden = true;
    depart.style.opacity = "";
    arrivee.style.opacity = "0";
    arrivee.hidden = false;
    requestAnimationFrame(function () {
      arrivee.style.opacity = "1";
      rafraichirBoutonPageLectureBasculerVue();
    });
  }, DUREE_TRANSITION_VUE_PAGE_LECTURE);
}

// -- the second theme's next-up thumbnails ----------------------------------------------------

// The list's elements in a random order, drawn one at a time: the few thumbnails taken
// from a library of thousands shuffle only as far as they need.
function* dansUnOrdreAleatoire(liste) {
  const l = liste.slice();
  for (let i = l.length - 1; i >= 0; i--) {
    const j = Math.floor(Math.random() * (i + 1));
    [l[i], l[j]] = [l[j], l[i]];
    yield l[i];
  }
}

function calculerApercuFileAttentePl2() {
  const actuel = fichierCourant();
  const choisis = [];
  const prendre = function (f) {
    if (choisis.length >= NB_VIGNETTES_PL2 || !f || f === actuel || choisis.includes(f)) return;
    if (actuel && f.chemin === actuel.chemin) return;
    if (choisis.some(function (c) { return c.chemin === f.chemin; })) return;
    choisis.push(f);
  };
  const prendreAuHasard = function (liste) {
    for (const f of dansUnOrdreAleatoire(liste)) {
      if (choisis.length >= NB_VIGNETTES_PL2) return;
      prendre(f);
    }
  };
  if (lectureAleatoire) {
    prendreAuHasard(fileDattente.map(function (e) { return e.fichier; }));
  } else {
    let i = indexLectureActuelle;
    for (let pas = 0; pas < fileDattente.length + 1 && choisis.length < NB_VIGNETTES_PL2; pas++) {
      i++;
      if (i >= fileDattente.length) {
        if (modeRepetition !== "liste") break;
        i = 0;
      }
      prendre(fileDattente[i].fichier);
    }
  }
  // Then the same artist's tracks, those of the same folder, any track: each list only
  // while thumbnails are missing.
  const manque = function () { return choisis.length < NB_VIGNETTES_PL2; };
  const audios = manque() ? (bibliothequeReelle || []).filter(estFichierAudio) : [];
  if (manque() && actuel && actuel.artiste) prendreAuHasard(audios.filter(function (f) { return f.artiste === actuel.artiste; }));
  if (manque() && actuel) {
    const dossier = dossierParent(actuel.chemin);
    prendreAuHasard(audios.filter(function (f) { return dossierParent(f.chemin) === dossier; }));
  }
  if (manque()) prendreAuHasard(audios);
  return choisis;
}

function rafraichirVignettesPl2() {
  const vignettes = document.querySelectorAll(".pl2-vignette");
  if (vignettes.length === 0) return;
  pl2ApercuActuel = calculerApercuFileAttentePl2();
  vignettes.forEach(function (v) {
    const f = pl2ApercuActuel[Number(v.dataset.pl2Vignette)] || null;
    v.dataset.tooltip = f ? f.nom || "" : "";
    marquerEtCharger(v, f, false, false);
  });
}

function jouerVignettePl2(fichier) {
  if (!fichier) return;
  const index = fileDattente.findIndex(function (e) { return e.fichier.chemin === fichier.chemin; });
  if (index >= 0) {
    allerVersIndexTransition(index);
    return;
  }
  const position = indexLectureActuelle + 1;
  fileDattente.splice(position, 0, { fichier: fichier, manuel: true });
  allerVersIndexTransition(position);
}

// -- playing states and marks ---------------------------------------------------------------

function mettreAJourAccueilVide() {
  const enPause = elLecteurMedia.paused;
  if (elBarreLigne) elBarreLigne.classList.toggle("lecteur-accueil-vide", enPause);
  [elBarreLecture, elPageLecture].forEach(function (el) { if (el) el.classList.toggle("lecteur-lecture-active", !enPause); });
}

function rafraichirIndicateursLecture() {
  const actuel = fichierCourant();
  const enPause = elLecteurMedia.paused;
  document.querySelectorAll(".ligne-video-playlist[data-chemin]").forEach(function (ligne) {
    const courante = !!actuel && ligne.dataset.chemin === actuel.chemin;
    ligne.classList.toggle("piste-en-cours", courante);
    ligne.classList.toggle("piste-en-pause", courante && enPause);
  });
  const cheminsFile = new Set(fileDattente.map(function (e) { return e.fichier.chemin; }));
  // Each source once per call, and only one that may hold the current file: building a
  // list copies or sorts the library, and a long library has hundreds of cards.
  const joues = new Map();
  const sourceJouee = function (id) {
    if (!actuel || !sourcePeutContenir(id, actuel, cheminsFile.size)) return false;
    const source = sourceDetailPlaylist(id);
    const fichiers = source ? source.fichiers : [];
    return fichiers.length > 0 && fichiers.every(function (f) { return cheminsFile.has(f.chemin); })
      && fichiers.some(function (f) { return f.chemin === actuel.chemin; });
  };
  document.querySelectorAll("[data-playlist-id]").forEach(function (el) {
    const id = el.dataset.playlistId;
    if (!joues.has(id)) joues.set(id, sourceJouee(id));
    el.classList.toggle(el.classList.contains("lecteur-raccourci-carte") ? "playlist-en-cours" : "piste-en-cours", joues.get(id));
  });
}

// false only when the source's list cannot be the queue's and hold this file, from what is
// known without building the list (an automatic list's files are distinct).
function sourcePeutContenir(id, fichier, tailleFile) {
  if (id === "favoris") return favorisSet.has(fichier.chemin);
  if (id === "dernieres-ecoutes") return dernieresEcoutesSet.has(fichier.chemin);
  if (id === "derniers-ajouts") return Math.min(bibliothequeReelle.length, PLAFOND_DERNIERS_AJOUTS) <= tailleFile;
  if (id === "les-plus-ecoutes") {
    if (nombreEcoutesDe(fichier) <= 0) return false;
    let n = 0;
    for (const f of bibliothequeReelle) if (nombreEcoutesDe(f) > 0 && ++n > tailleFile) return false;
    return true;
  }
  const playlist = playlisteNommeeParId(id);
  if (playlist) return playlist.fichiers.some(function (e) { return e.chemin === fichier.chemin; });
  return true;
}

function mettreAJourVisibiliteOptionsVideoMenu() {
  const section = sectionLecteurActuelle();
  const montrerId = function (id, visible) { const el = document.getElementById(id); if (el) el.hidden = !visible; };
  montrerId("menu-item-mode-fenetre", section === "videos");
  montrerId("menu-item-pochette-coin", section === "videos");
  montrerId("menu-item-ouvrir", section === "musiques" || section === "videos");
  montrerId("menu-item-plein-ecran", section === "videos" || pageLectureOuverte());
}

function mettreAJourSeek() {
  const el = elLecteurMedia;
  const attente = repriseEnAttenteCourante();
  const duree = attente ? Number(attente.entree.fichier.duree) : el.duration;
  const position = attente ? attente.position : el.currentTime || 0;
  const ratio = duree > 0 ? Math.min(position / duree, 1) : 0;
  const ecoule = formaterDuree(position);
  const restant = Number.isFinite(duree) && duree > 0 ? "-" + formaterDuree(Math.max(0, duree - position)) : "--:--";
  const pourcent = ratio * 100;
  document.querySelectorAll(".lecteur-seek-remplissage").forEach(function (r) { r.style.width = pourcent + "%"; });
  document.querySelectorAll(".lecteur-seek-poignee").forEach(function (p) { p.style.left = pourcent + "%"; });
  if (elBarreTemps) elBarreTemps.textContent = ecoule;
  if (elBarreTempsRestant) elBarreTempsRestant.textContent = restant;
  afficherTexte("pl2-temps-ecoule", ecoule);
  afficherTexte("pl2-temps-restant", restant);
  [elBarreLecture, elPageLecture].forEach(function (cible) {
    if (!cible) return;
    cible.style.setProperty("--progression-pourcent", String(pourcent));
    cible.style.setProperty("--angle-poignee", ratio * 360 + "deg");
  });
}

[elLecteurMediaPrincipal, elLecteurMediaInactif].forEach(function (el) {
  el.addEventListener("timeupdate", function () { if (el === elLecteurMedia) mettreAJourSeek(); });
  el.addEventListener("loadedmetadata", function () { if (el === elLecteurMedia) mettreAJourSeek(); });
  el.addEventListener("play", function () { if (el === elLecteurMedia) mettreAJourAccueilVide(); });
  el.addEventListener("pause", function () { if (el === elLecteurMedia) mettreAJourAccueilVide(); });
});

// -- wiring ---------------------------------------------------------------------------------

[elVignetteGroupe && elVignetteGroupe.querySelector(".lecteur-barre-vignette"), elBarrePisteTexte].forEach(function (el) {
  if (!el) return;
  el.addEventListener("click", function () { if (!pageLectureOuverte()) ouvrirPageLecture(); });
});
cablerClic("btn-fermer-page-lecture", fermerPageLecture);
cablerClic("btn-pl2-fermer", fermerPageLecture);
cablerClic("btn-page-reculer-10s", function () { seekRelatif(-10); });
cablerClic("btn-page-avancer-10s", function () { seekRelatif(10); });
cablerBoutonsLecteur(".pl-btn-masquer-controles", function () {
  elPageLecture.classList.toggle("controles-masques");
  rafraichirTitrePageLectureMasquerControles();
});
cablerBoutonsLecteur(".pl-btn-basculer-vue", basculerVuePageLecture);
cablerBoutonsLecteur(".pl2-vignette", function (b) { jouerVignettePl2(pl2ApercuActuel[Number(b.dataset.pl2Vignette)] || null); });
cablerBoutonsLecteur(".lecteur-barre-repeter, .lecteur-barre-aleatoire, #parametres-groupe-repetition [data-repetition]", rafraichirVignettesPl2);
if (elPageLecture) {
  elPageLecture.addEventListener("dblclick", function (e) {
    if (e.target instanceof Element && e.target.closest("button, input")) return;
    basculerPleinEcran();
  });
}

rafraichirTitrePageLectureMasquerControles();
rafraichirBoutonPageLectureBasculerVue();
