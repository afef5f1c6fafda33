// The Player tab's frame: its section menu (a fixed column or a drawer), the section
// switch and the states of the bar it sets, the video frame's controls and display modes,
// full screen, window mode, the focus mode that hides the main menu, and the hide-bar button.
"use strict";

const LECTEUR_SECTIONS_AVEC_BARRE = new Set(["accueil", "musiques", "videos"]);
const MODES_AFFICHAGE_VIDEO = ["couvert", "ajuster", "etirer", "centrer"];
const LARGEUR_MIN_FENETRE_MENU_AFFICHE = 1085;
const LARGEUR_MIN_FENETRE_MENU_MASQUE = 868;
const HAUTEUR_MIN_FENETRE = 615;
const DUREE_CONTROLES_VIDEO_MS = 2500;
const DUREE_FERMETURE_PAGES_DETAIL_MS = 220;
const DELAI_REMAXIMISER_MS = 800;

const elLecteurAppCadre = document.getElementById("lecteur-app");
const elMenuLecteur = document.getElementById("lecteur-menu");
const elMenuLecteurFond = document.getElementById("lecteur-menu-fond");
const elMenuPrincipal = document.querySelector(".floating-sidebar");
const elBtnMasquerBarre = document.getElementById("btn-masquer-barre-lecture");
const elBtnModeAffichage = document.getElementById("btn-mode-affichage-video");

let menuVisibleAvantModeFenetre = true;
let dernierEtatMenuPrincipalApplique = null;
let menuLecteurPersistantActif = true;
let indiceMenuLecteurVu = false;
let timeoutMasquageControlesVideo = null;
let maximiseeAvantPleinEcran = false;

const ICONES_MODE_AFFICHAGE = {
  couvert: '<svg viewBox="0 0 24 24" width="17" height="17" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M7 3v14h14"/><path d="M3 7h14v14"/></svg>',
  ajuster: '<svg viewBox="0 0 24 24" width="17" height="17" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"><rect x="3" y="3" width="18" height="18" rx="2"/><rect x="7" y="8" width="10" height="8" rx="1"/></svg>',
  etirer: '<svg viewBox="0 0 24 24" width="17" height="17" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="6" y="7" width="12" height="10" rx="1"/><path d="M2 12h3M3.5 10.5L2 12l1.5 1.5M22 12h-3M20.5 10.5L22 12l-1.5 1.5"/></svg>',
  centrer: '<svg viewBox="0 0 24 24" width="17" height="17" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"><rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="3 2.5"/><rect x="9" y="9" width="6" height="6" rx="1"/></svg>',
};
const ICONE_PLEIN_ECRAN = '<svg viewBox="0 0 24 24" width="17" height="17" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5"/></svg>';
const ICONE_QUITTER_PLEIN_ECRAN = '<svg viewBox="0 0 24 24" width="17" height="17" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M9 4v5H4M15 4v5h5M9 20v-5H4M15 20v-5h5"/></svg>';
const ICONE_MODE_FENETRE = '<svg viewBox="0 0 24 24" width="17" height="17" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"><rect x="3" y="4" width="18" height="16" rx="2"/><path d="M3 8h18"/></svg>';
const ICONE_QUITTER_MODE_FENETRE = '<svg viewBox="0 0 24 24" width="17" height="17" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="3" y="4" width="18" height="16" rx="2"/><path d="M9 10l6 6M15 10l-6 6"/></svg>';
const ICONE_CADENAS_OUVERT = '<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="5" y="11" width="14" height="10" rx="2"/><path d="M8 11V7a4 4 0 0 1 7.5-2"/></svg>';
const ICONE_CADENAS_FERME = '<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="5" y="11" width="14" height="10" rx="2"/><path d="M8 11V7a4 4 0 0 1 8 0v4"/></svg>';
const ICONE_TIROIR = '<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round"><path d="M4 6h16M4 12h16M4 18h16"/></svg>';
const ICONE_OEIL_BARRE_LECTURE = '<svg viewBox="0 0 24 24" width="20" height="20" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/></svg>';
const ICONE_OEIL_BARRE_LECTURE_BARRE = '<svg viewBox="0 0 24 24" width="20" height="20" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M2 12s3.6-7 10-7c2 0 3.8.7 5.3 1.7M22 12s-3.6 7-10 7c-2 0-3.8-.7-5.3-1.7"/><path d="M3 3l18 18"/></svg>';

// The title bar's pill holds the drawer and focus buttons of this screen.
const elPastilleFocus = document.getElementById("pastille-focus-musical");
function boutonPastille(id) {
  const b = document.createElement("button");
  b.type = "button";
  b.className = "mode-btn";
  b.id = id;
  elPastilleFocus.appendChild(b);
  return b;
}
const elBtnTiroirLecteur = elPastilleFocus ? boutonPastille("btn-menu-lecteur-tiroir") : null;
const elBtnFocusMusical = elPastilleFocus ? boutonPastille("btn-focus-musical") : null;
if (elBtnTiroirLecteur) {
  elBtnTiroirLecteur.innerHTML = ICONE_TIROIR;
  elBtnTiroirLecteur.hidden = true;
  elBtnTiroirLecteur.setAttribute("aria-label", texteTraduit("lecteur.nav_menu_tiroir", "Menu du lecteur"));
}

// -- sections ---------------------------------------------------------------------------------

// A section is offered once its screen has brought its content block.
function sectionDisponible(section) {
  return !!document.querySelector('[data-lecteur-contenu="' + section + '"]');
}

function offrirSectionsDisponibles() {
  document.querySelectorAll(".lecteur-menu-item[data-lecteur-section]").forEach(function (b) {
    b.hidden = !sectionDisponible(b.dataset.lecteurSection);
  });
}

function appliquerSectionLecteur(section) {
  const barre = elBarreLecture;
  if (section !== "videos" && barre && barre.classList.contains("lecteur-mode-fenetre-actif")) quitterModeFenetre();
  const boutons = Array.from(document.querySelectorAll("[data-lecteur-section]"));
  const bouton = boutons.find(function (b) { return b.dataset.lecteurSection === section; }) || boutons[0];
  boutons.forEach(function (b) { b.classList.toggle("actif", b === bouton); });
  document.querySelectorAll("[data-lecteur-contenu]").forEach(function (el) { el.hidden = el.dataset.lecteurContenu !== section; });
  const etat = etatRacineActuel();
  if (section === "musiques") reinitialiserContenuMusiquesActif(etat.sousOngletMusiques);
  if (section === "videos") reinitialiserContenuVideosActif(etat.sousOngletVideos);
  const avecBarre = LECTEUR_SECTIONS_AVEC_BARRE.has(section);
  if (barre) barre.hidden = !avecBarre;
  if (elBarreLigne) elBarreLigne.hidden = !avecBarre;
  if (section === "videos") reinitialiserEnteteVideos();
  if (barre) {
    barre.classList.toggle("lecteur-barre-lecture-video", section === "videos");
    barre.classList.toggle("lecteur-barre-lecture-simple", section === "accueil" || section === "musiques");
  }
  redimensionnerPochetteCoin();
  if (elBarreLigne) elBarreLigne.classList.toggle("mode-accueil", section === "accueil");
  mettreAJourFondAudio();
  mettreAJourVisibiliteOptionsVideoMenu();
  if (section === "videos") afficherControlesVideoTemporairement();
  fermerTiroirLecteur();
  gererVisibiliteBoutonMasquerBarre();
  if (elBarreTitre && elBarreTitre.dataset.texteDefilement !== undefined) verifierDefilementTexte(elBarreTitre);
}

function choisirSectionLecteur(section) {
  const suite = function () {
    appliquerSectionLecteur(section);
    remplacerVueRacine("lecteur", etatRacineActuel());
  };
  const ouverte = pageLectureOuverte() || pageDetailOuverte();
  fermerToutesLesPagesDetail(undefined, true);
  if (pageLectureOuverte()) fermerPageLecture();
  if (ouverte) setTimeout(suite, DUREE_FERMETURE_PAGES_DETAIL_MS);
  else suite();
}

// -- the video frame --------------------------------------------------------------------------

function afficherControlesVideoTemporairement() {
  if (!elBarreLecture) return;
  elBarreLecture.classList.add("controles-visibles");
  clearTimeout(timeoutMasquageControlesVideo);
  timeoutMasquageControlesVideo = setTimeout(function () {
    if (elBarreLecture.classList.contains("lecteur-fond-video-reel")) elBarreLecture.classList.remove("controles-visibles");
  }, DUREE_CONTROLES_VIDEO_MS);
}

function libelleModeAffichage(mode) {
  return texteTraduit("lecteur.mode_" + mode, mode.charAt(0).toUpperCase() + mode.slice(1));
}

function rafraichirTitreModeAffichage() {
  if (!elBtnModeAffichage) return;
  const mode = elBtnModeAffichage.dataset.modeAffichage || "couvert";
  const texte = texteTraduit("lecteur.mode_affichage_titre", "Mode d'affichage : {{libelle}}", { libelle: libelleModeAffichage(mode) });
  elBtnModeAffichage.dataset.tooltip = texte;
  elBtnModeAffichage.setAttribute("aria-label", texte);
}

function appliquerModeAffichageVideo(mode) {
  if (!MODES_AFFICHAGE_VIDEO.includes(mode)) mode = "couvert";
  if (elBtnModeAffichage) {
    elBtnModeAffichage.dataset.modeAffichage = mode;
    elBtnModeAffichage.innerHTML = ICONES_MODE_AFFICHAGE[mode];
  }
  rafraichirTitreModeAffichage();
  if (!elBarreFondVideo) return;
  for (const m of MODES_AFFICHAGE_VIDEO) elBarreFondVideo.classList.toggle("mode-affichage-" + m, m === mode);
}

function redimensionnerPochetteCoin() {
  if (!elPochetteCoin || !elBarreLecture || !elBarreSeek) return;
  const barre = elBarreLecture.getBoundingClientRect();
  const seek = elBarreSeek.getBoundingClientRect();
  let hauteur = Math.max(0, Math.min(seek.top - barre.top - 32, 280));
  if (elBarreLecture.classList.contains("lecteur-mode-fenetre-actif")) hauteur *= 0.85;
  elPochetteCoin.style.height = hauteur + "px";
  elPochetteCoin.style.width = (hauteur * 6) / 5 + "px";
  elPochetteCoin.style.bottom = barre.bottom - seek.top + 16 + "px";
}

// -- full screen --------------------------------------------------------------------------------

function cibleCadrePleinEcran() {
  return pageLectureOuverte() || pageDetailOuverte() ? elLecteurAppCadre : elBarreLecture;
}

async function basculerPleinEcran() {
  if (document.fullscreenElement) {
    sansRetour(document.exitFullscreen());
    return;
  }
  if (document.body.classList.contains("fenetre-maximisee")) {
    // From a maximised window the web view's full screen would leave the taskbar over it.
    maximiseeAvantPleinEcran = true;
    try { await fenetreCourante.unmaximize(); } catch (_) { /* full screen still follows */ }
  }
  const cible = cibleCadrePleinEcran();
  try {
    await cible.requestFullscreen();
  } catch (e) {
    log("Plein ecran impossible : " + e);
  }
}

function rafraichirTitrePleinEcran() {
  const quitter = !!elBarreLecture && document.fullscreenElement === elBarreLecture;
  const nom = quitter ? texteTraduit("lecteur.quitter_plein_ecran", "Quitter le plein ecran") : texteTraduit("lecteur.plein_ecran", "Plein ecran");
  document.querySelectorAll(".lecteur-barre-plein-ecran").forEach(function (b) {
    if (quitter) b.innerHTML = ICONE_QUITTER_PLEIN_ECRAN;
    else b.innerHTML = ICONE_PLEIN_ECRAN;
    b.dataset.tooltip = nom + " (E)";
    b.setAttribute("aria-label", nom);
  });
}

const FLOTTANTS_PLEIN_ECRAN = ["lecteur-menu-options", "sousmenu-lecteur-vitesse", "volume-popover", "sousmenu-lecteur-ouvrir",
  "menu-contexte-fichier", "infobulle-partagee"];

// Asks the window every 50 ms, for 5 s at most; a window that cannot tell ends the wait.
async function attendreFenetreHorsPleinEcran() {
  if (typeof fenetreCourante.isFullscreen !== "function") return;
  for (let essais = 0; essais < 100; essais++) {
    let plein = false;
    try { plein = await fenetreCourante.isFullscreen(); } catch (_) { return; }
    if (!plein) return;
    await new Promise(function (fin) { setTimeout(fin, 50); });
  }
}

function surChangementPleinEcran() {
  const plein = document.fullscreenElement;
  document.body.classList.toggle("vrai-plein-ecran", !!plein);
  const toast = document.getElementById("lecteur-indicateur-volume");
  if (!plein && toast && toast.parentElement !== elLecteurAppCadre) elLecteurAppCadre.prepend(toast);
  if (elBarreLecture && elBarreLecture.classList.contains("lecteur-barre-lecture-video")) {
    appliquerModeAffichageVideo(plein || elBarreLecture.classList.contains("lecteur-mode-fenetre-actif") ? "ajuster" : "couvert");
  }
  const natif = Promise.resolve(fenetreCourante.setFullscreen(!!plein));
  sansRetour(natif);
  if (!plein && maximiseeAvantPleinEcran) {
    // A maximise sent with the leaving of full screen is lost in it, and the window's own
    // maximised flag lags behind: the request waits until the window manager has reported
    // the window out of full screen, and a while more, and goes through the toggle, which
    // reads the state the window manager reported. A loaded machine can take longer than
    // that while to report it.
    maximiseeAvantPleinEcran = false;
    sansRetour(natif.then(attendreFenetreHorsPleinEcran).then(function () {
      return new Promise(function (fin) { setTimeout(fin, DELAI_REMAXIMISER_MS); });
    }).then(function () { return fenetreCourante.toggleMaximize(); }));
  }
  rafraichirTitrePleinEcran();
  for (const id of FLOTTANTS_PLEIN_ECRAN) {
    const el = document.getElementById(id);
    if (el) (plein || document.body).appendChild(el);
  }
  const pageFile = document.getElementById("lecteur-page-detail-file-attente");
  if (pageFile && !pageFile.hidden) (plein || elLecteurAppCadre).appendChild(pageFile);
}

// -- window mode and the main menu --------------------------------------------------------------

function rafraichirTitreModeFenetre() {
  const actif = !!elBarreLecture && elBarreLecture.classList.contains("lecteur-mode-fenetre-actif");
  const nom = actif ? texteTraduit("lecteur.quitter_mode_fenetre", "Quitter le mode fenêtre") : texteTraduit("lecteur.mode_fenetre_titre", "Mode fenêtre");
  document.querySelectorAll(".lecteur-barre-mode-fenetre").forEach(function (b) {
    if (actif) b.innerHTML = ICONE_QUITTER_MODE_FENETRE;
    else b.innerHTML = ICONE_MODE_FENETRE;
    b.dataset.tooltip = nom + " (R)";
    b.setAttribute("aria-label", nom);
  });
}

function basculerModeFenetre() {
  if (!elBarreLecture) return;
  if (elBarreLecture.classList.contains("lecteur-mode-fenetre-actif")) {
    quitterModeFenetre();
    return;
  }
  menuVisibleAvantModeFenetre = !!elMenuPrincipal && !elMenuPrincipal.hidden;
  elBarreLecture.classList.add("lecteur-mode-fenetre-actif");
  appliquerVisibiliteMenuPrincipal(false);
  rafraichirTitreModeFenetre();
  if (elBtnFocusMusical) elBtnFocusMusical.hidden = true;
  appliquerModeAffichageVideo("ajuster");
  redimensionnerPochetteCoin();
}

function quitterModeFenetre() {
  if (!elBarreLecture) return;
  elBarreLecture.classList.remove("lecteur-mode-fenetre-actif");
  appliquerVisibiliteMenuPrincipal(menuVisibleAvantModeFenetre);
  rafraichirTitreModeFenetre();
  if (elBtnFocusMusical) elBtnFocusMusical.hidden = false;
  appliquerModeAffichageVideo("couvert");
  redimensionnerPochetteCoin();
}

function appliquerVisibiliteMenuPrincipal(visible) {
  visible = !!visible;
  if (elMenuPrincipal) elMenuPrincipal.hidden = !visible;
  if (elBtnFocusMusical) {
    if (visible) elBtnFocusMusical.innerHTML = ICONE_CADENAS_OUVERT;
    else elBtnFocusMusical.innerHTML = ICONE_CADENAS_FERME;
    const texte = visible ? texteTraduit("lecteur.focus_musical", "Focus musical (masquer le menu)")
      : texteTraduit("lecteur.vue_normale_afficher_menu", "Vue normale (afficher le menu)");
    elBtnFocusMusical.dataset.tooltip = texte;
    elBtnFocusMusical.setAttribute("aria-label", texte);
  }
  // Setting a minimum size takes a maximised window out of that state: only on a change.
  if (visible === dernierEtatMenuPrincipalApplique) return;
  dernierEtatMenuPrincipalApplique = visible;
  invoquerSansAttendre("ajuster_taille_min_fenetre", {
    largeurMin: visible ? LARGEUR_MIN_FENETRE_MENU_AFFICHE : LARGEUR_MIN_FENETRE_MENU_MASQUE, hauteurMin: HAUTEUR_MIN_FENETRE,
  });
}

function basculerFocusMusical() {
  appliquerVisibiliteMenuPrincipal(!!elMenuPrincipal && elMenuPrincipal.hidden);
}

// -- the hide-bar button ----------------------------------------------------------------------

function rafraichirIconeMasquerBarreLecture() {
  if (!elBtnMasquerBarre) return;
  const masquee = !!elBarreLigne && elBarreLigne.classList.contains("barre-masquee-manuellement");
  if (masquee) elBtnMasquerBarre.innerHTML = ICONE_OEIL_BARRE_LECTURE_BARRE;
  else elBtnMasquerBarre.innerHTML = ICONE_OEIL_BARRE_LECTURE;
  const texte = masquee ? texteTraduit("lecteur.afficher_barre_lecture", "Afficher la barre de lecture")
    : texteTraduit("lecteur.masquer_barre_lecture", "Masquer la barre de lecture");
  elBtnMasquerBarre.dataset.tooltip = texte;
  elBtnMasquerBarre.setAttribute("aria-label", texte);
}

function basculerMasquageBarreLecture() {
  if (elBarreLigne) elBarreLigne.classList.toggle("barre-masquee-manuellement");
  rafraichirIconeMasquerBarreLecture();
}

function gererVisibiliteBoutonMasquerBarre() {
  if (!elBtnMasquerBarre) return;
  const section = sectionLecteurActuelle();
  const offert = (section === "musiques" || section === "videos") && !pageDetailOuverte();
  if (section !== "musiques" && section !== "videos" && elBarreLigne) elBarreLigne.classList.remove("barre-masquee-manuellement");
  elBtnMasquerBarre.hidden = !offert;
  requestAnimationFrame(function () { elBtnMasquerBarre.classList.toggle("visible", offert); });
  rafraichirIconeMasquerBarreLecture();
}

// -- the drawer ---------------------------------------------------------------------------------

function tiroirOuvert() {
  return !!elMenuLecteur && elMenuLecteur.classList.contains("ouvert");
}

function poserTiroir(ouvert) {
  if (elMenuLecteur) elMenuLecteur.classList.toggle("ouvert", ouvert);
  if (elMenuLecteurFond) elMenuLecteurFond.classList.toggle("visible", ouvert);
  if (elBtnTiroirLecteur) elBtnTiroirLecteur.classList.toggle("active", ouvert);
  rafraichirIndiceMenuLecteur();
}

function fermerTiroirLecteur() { poserTiroir(false); }
function basculerTiroirLecteur() { poserTiroir(!tiroirOuvert()); }

function rafraichirIndiceMenuLecteur() {
  if (!elBtnTiroirLecteur) return;
  const indice = !elBtnTiroirLecteur.hidden && !menuLecteurPersistantActif && !tiroirOuvert();
  elBtnTiroirLecteur.classList.toggle("indice-menu-lecteur-pulse", indice);
  if (indice && !indiceMenuLecteurVu) {
    elBtnTiroirLecteur.dataset.tooltip = texteTraduit("lecteur.indice_menu_navigation", "Cliquez ici pour ouvrir le menu et naviguer");
    positionnerTooltipPartage(elBtnTiroirLecteur);
    indiceMenuLecteurVu = true;
    sauvegarderPreferences();
    return;
  }
  delete elBtnTiroirLecteur.dataset.tooltip;
  if (cibleTooltipPartage === elBtnTiroirLecteur) masquerTooltipPartage();
}

function appliquerMenuLecteurPersistant(actif) {
  menuLecteurPersistantActif = !!actif;
  if (elLecteurAppCadre) elLecteurAppCadre.classList.toggle("lecteur-menu-persistant", menuLecteurPersistantActif);
  cocher("chk-menu-lecteur-persistant", menuLecteurPersistantActif);
  if (elBtnTiroirLecteur) {
    const onglet = document.querySelector('.view-pane[data-vue="lecteur"]');
    elBtnTiroirLecteur.hidden = menuLecteurPersistantActif || !onglet || !onglet.classList.contains("active");
  }
  fermerTiroirLecteur();
}

// -- wiring -------------------------------------------------------------------------------------

document.querySelectorAll(".lecteur-menu-item[data-lecteur-section]").forEach(function (b) {
  b.addEventListener("click", function () { choisirSectionLecteur(b.dataset.lecteurSection); });
});
if (elMenuLecteurFond) elMenuLecteurFond.addEventListener("click", fermerTiroirLecteur);
if (elBtnTiroirLecteur) elBtnTiroirLecteur.addEventListener("click", basculerTiroirLecteur);
if (elBtnFocusMusical) elBtnFocusMusical.addEventListener("click", basculerFocusMusical);
if (elBtnMasquerBarre) elBtnMasquerBarre.addEventListener("click", basculerMasquageBarreLecture);
if (elBtnModeAffichage) {
  elBtnModeAffichage.addEventListener("click", function () {
    const i = MODES_AFFICHAGE_VIDEO.indexOf(elBtnModeAffichage.dataset.modeAffichage);
    appliquerModeAffichageVideo(MODES_AFFICHAGE_VIDEO[(i + 1) % MODES_AFFICHAGE_VIDEO.length]);
  });
}
cablerBoutonsLecteur(".lecteur-barre-plein-ecran", basculerPleinEcran);
cablerBoutonsLecteur(".lecteur-barre-mode-fenetre", basculerModeFenetre);
cablerChamp("chk-menu-lecteur-persistant", "change", function (e) {
  appliquerMenuLecteurPersistant(e.target.checked);
  sauvegarderPreferences();
});
document.addEventListener("fullscreenchange", surChangementPleinEcran);
document.addEventListener("keydown", function (e) {
  if (e.key === "Escape" && elBarreLecture && elBarreLecture.classList.contains("lecteur-mode-fenetre-actif")) quitterModeFenetre();
});

if (elBarreLecture) {
  ["mousemove", "mouseenter"].forEach(function (type) {
    elBarreLecture.addEventListener(type, function () {
      if (elBarreLecture.classList.contains("lecteur-barre-lecture-video") && elBarreLecture.classList.contains("lecteur-fond-video-reel")) {
        afficherControlesVideoTemporairement();
      }
    });
  });
  elBarreLecture.addEventListener("dblclick", function (e) {
    if (!elBarreLecture.classList.contains("lecteur-barre-lecture-video")) return;
    if (e.target instanceof Element && e.target.closest(".lecteur-barre-seek, .lecteur-barre-controles, .lecteur-barre-piste")) return;
    basculerPleinEcran();
  });
  elBarreLecture.addEventListener("contextmenu", function (e) {
    if (pageLectureOuverte()) return;
    if (e.target instanceof Element && e.target.closest(".lecteur-barre-seek, .lecteur-barre-controles, .lecteur-barre-piste")) return;
    const bouton = elBarreLecture.querySelector(".lecteur-barre-menu");
    if (bouton) ouvrirMenuOptions(bouton);
  });
  if (typeof ResizeObserver === "function") new window.ResizeObserver(redimensionnerPochetteCoin).observe(elBarreLecture);
}
if (elBarreSoustitre) {
  elBarreSoustitre.addEventListener("click", function (e) {
    const actuel = fichierCourant();
    if (!actuel || !actuel.artiste) return;
    e.stopPropagation();
    ouvrirPageArtiste(actuel.artiste, fichiersPourArtiste(actuel.artiste));
  });
}

// The player's settings cards join the library's in the Parametres section.
const elParametresLecteur = document.getElementById("lecteur-parametres-lecteur");
const elSectionParametres = document.querySelector('[data-lecteur-contenu="parametres"]');
if (elParametresLecteur && elSectionParametres) {
  elSectionParametres.append(...elParametresLecteur.children);
  elParametresLecteur.remove();
}

offrirSectionsDisponibles();
appliquerModeAffichageVideo("couvert");
rafraichirTitrePleinEcran();
rafraichirTitreModeFenetre();
appliquerSectionLecteur(sectionDisponible("accueil") ? "accueil" : "musiques");

declarerPreferences({
  nom: "ecran du lecteur",
  cles: {
    menuLecteurPersistantActif: { defaut: true, lire: function () { return menuLecteurPersistantActif; } },
    indiceMenuLecteurVu: { defaut: false, lire: function () { return indiceMenuLecteurVu; } },
  },
  appliquer(v, stocke) {
    appliquerMenuLecteurPersistant(stocke.menuLecteurPersistantActif !== false);
    indiceMenuLecteurVu = stocke.indiceMenuLecteurVu === true;
  },
});
