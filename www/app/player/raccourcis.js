// The player's direct controls in the main window: keyboard shortcuts, the wheel and the
// volume popover, the seek bar and ring, the options menu, the one tooltip and no system
// context menu (the floating menus' placement is common/menus.js).
"use strict";

const PAS_VOLUME = 0.05;
const DUREE_INDICATEUR_VOLUME_MS = 1200;
const MARGE_FLOTTANT = 8;

const elMenuOptions = document.getElementById("lecteur-menu-options");
const elSousMenuVitesse = document.getElementById("sousmenu-lecteur-vitesse");
const elVolumePopover = document.getElementById("volume-popover");
const elCurseurVolume = document.getElementById("curseur-volume-popover");
const elTooltipPartage = document.getElementById("infobulle-partagee");
const elIndicateurVolume = document.getElementById("lecteur-indicateur-volume");

let cibleTooltipPartage = null;
let glisserSeekLineaire = null;
let glisserSeekAnneau = null;
let minuterieIndicateurVolume = null;

// -- the shared tooltip -----------------------------------------------------------------------

// Every hint of the page shows here, a `title` too: the system's own tooltip is a window of
// its own that may outlive the pointer, the element removed under it or the window left. A
// `title` is held aside while its element has the tooltip, and given back when it hides.
const INTERVALLE_SUIVI_TOOLTIP_MS = 250;
let titreRetireTooltip = null;
// What showed it: "pointeur", "focus", or nothing for a hint the page shows by itself.
let sourceTooltipPartage = null;
let minuterieSuiviTooltip = null;

function rendreTitreTooltip() {
  const retire = titreRetireTooltip;
  titreRetireTooltip = null;
  if (retire && !retire.el.hasAttribute("title")) retire.el.setAttribute("title", retire.titre);
}

function positionnerTooltipPartage(cible, source) {
  if (!elTooltipPartage || !cible) return;
  if (cible !== cibleTooltipPartage) masquerTooltipPartage();
  if (!cible.dataset.tooltip && cible.hasAttribute("title")) {
    titreRetireTooltip = { el: cible, titre: cible.getAttribute("title") };
    cible.removeAttribute("title");
  }
  const texte = cible.dataset.tooltip || (titreRetireTooltip && titreRetireTooltip.el === cible ? titreRetireTooltip.titre : "");
  if (!texte) {
    masquerTooltipPartage();
    return;
  }
  cibleTooltipPartage = cible;
  sourceTooltipPartage = source || null;
  elTooltipPartage.textContent = texte;
  elTooltipPartage.hidden = false;
  elTooltipPartage.classList.add("visible");
  const l = elTooltipPartage.offsetWidth, h = elTooltipPartage.offsetHeight;
  const r = cible.getBoundingClientRect();
  let left, top;
  if (cible.dataset.tooltipPosition === "gauche") {
    left = r.left - l - MARGE_FLOTTANT;
    if (left < MARGE_FLOTTANT) left = r.right + MARGE_FLOTTANT;
    top = Math.min(Math.max(MARGE_FLOTTANT, r.top + r.height / 2 - h / 2), window.innerHeight - h - MARGE_FLOTTANT);
  } else {
    left = Math.min(Math.max(MARGE_FLOTTANT, r.left + r.width / 2 - l / 2), window.innerWidth - l - MARGE_FLOTTANT);
    top = r.top - h - MARGE_FLOTTANT;
    if (top < MARGE_FLOTTANT) top = r.bottom + MARGE_FLOTTANT;
  }
  elTooltipPartage.style.left = Math.round(left) + "px";
  elTooltipPartage.style.top = Math.round(top) + "px";
  // An element removed or moved away under a still pointer sends no event: it is looked at.
  if (minuterieSuiviTooltip === null) minuterieSuiviTooltip = setInterval(suivreTooltipPartage, INTERVALLE_SUIVI_TOOLTIP_MS);
}

function suivreTooltipPartage() {
  const cible = cibleTooltipPartage;
  if (!cible) return masquerTooltipPartage();
  const tenue = sourceTooltipPartage === "focus" ? document.activeElement === cible
    : sourceTooltipPartage !== "pointeur" || cible.matches(":hover");
  if (!cible.isConnected || !tenue) masquerTooltipPartage();
}

function masquerTooltipPartage() {
  cibleTooltipPartage = null;
  sourceTooltipPartage = null;
  rendreTitreTooltip();
  if (minuterieSuiviTooltip !== null) clearInterval(minuterieSuiviTooltip);
  minuterieSuiviTooltip = null;
  if (!elTooltipPartage) return;
  elTooltipPartage.classList.remove("visible");
  elTooltipPartage.hidden = true;
}

function cibleTooltipDe(el) {
  return el instanceof Element ? el.closest("[data-tooltip], [title]") : null;
}

document.addEventListener("mouseover", function (e) {
  if (cibleTooltipPartage && cibleTooltipPartage.isConnected && e.target instanceof Node && cibleTooltipPartage.contains(e.target)) return;
  const cible = cibleTooltipDe(e.target);
  if (cible) positionnerTooltipPartage(cible, "pointeur");
  else if (cibleTooltipPartage && sourceTooltipPartage === "pointeur") masquerTooltipPartage();
}, true);
document.addEventListener("mouseout", function (e) {
  const cible = cibleTooltipPartage;
  if (!cible || sourceTooltipPartage === "focus") return;
  // A removed element says nothing more: any move ends its tooltip. Else only leaving it
  // does, for another element or out of the window (no related target).
  if (cible.isConnected && !(e.target instanceof Node && cible.contains(e.target))) return;
  if (cible.isConnected && e.relatedTarget instanceof Node && cible.contains(e.relatedTarget)) return;
  masquerTooltipPartage();
}, true);
document.addEventListener("focusin", function (e) {
  const cible = cibleTooltipDe(e.target);
  if (cible) positionnerTooltipPartage(cible, "focus");
}, true);
document.addEventListener("focusout", function (e) {
  if (cibleTooltipPartage && e.target === cibleTooltipPartage) masquerTooltipPartage();
}, true);
document.documentElement.addEventListener("mouseleave", function () { if (cibleTooltipPartage) masquerTooltipPartage(); });
window.addEventListener("blur", function () { if (cibleTooltipPartage) masquerTooltipPartage(); });
for (const type of ["scroll", "mousedown", "click", "wheel"]) {
  document.addEventListener(type, function () { if (cibleTooltipPartage) masquerTooltipPartage(); }, { capture: true, passive: true });
}

// -- the options menu ---------------------------------------------------------------------------

function ouvrirMenuOptions(bouton) {
  if (!elMenuOptions) return;
  mettreAJourVisibiliteOptionsVideoMenu();
  elMenuOptions.hidden = false;
  const r = bouton.getBoundingClientRect();
  elMenuOptions.style.top = topMenuFlottant(r, elMenuOptions.offsetHeight, MARGE_FLOTTANT) + "px";
  elMenuOptions.style.right = window.innerWidth - r.right + "px";
  // The page's accent follows the menu opened from it.
  const page = bouton.closest(".lecteur-page-pleine");
  elMenuOptions.style.setProperty("--accent-primary", page ? getComputedStyle(page).getPropertyValue("--accent-primary") : "");
}

function fermerMenuOptions() {
  [elMenuOptions, elSousMenuVitesse, document.getElementById("sousmenu-lecteur-ouvrir")].forEach(function (m) { if (m) m.hidden = true; });
}

function ouvrirSousMenuVitesse(item) {
  if (!elSousMenuVitesse) return;
  if (!elSousMenuVitesse.hidden) return;
  placerSousMenu(item, elSousMenuVitesse);
}

// -- moving in the track ----------------------------------------------------------------------

function seekRelatif(d) {
  if (deplacerRepriseDe(d)) return;
  const el = elLecteurMedia;
  const duree = el.duration > 0 ? el.duration : Infinity;
  el.currentTime = Math.min(Math.max((el.currentTime || 0) + d, 0), duree);
  mettreAJourSeek();
}

function deplacerLecture(d) {
  if (deplacerRepriseDe(d)) return;
  const el = elLecteurMedia;
  const duree = Number.isFinite(el.duration) ? el.duration : Infinity;
  el.currentTime = Math.min(Math.max((el.currentTime || 0) + d, 0), duree);
  mettreAJourSeek();
}

function chercherA(ratio) {
  if (deplacerRepriseEnAttente(function (_, duree) { return Math.min(1, Math.max(0, ratio)) * duree; })) return;
  const duree = elLecteurMedia.duration;
  if (!Number.isFinite(duree) || duree <= 0) return;
  elLecteurMedia.currentTime = Math.min(1, Math.max(0, ratio)) * duree;
  mettreAJourSeek();
}

function ratioLineaire(piste, x) {
  const r = piste.getBoundingClientRect();
  return r.width > 0 ? Math.min(1, Math.max(0, (x - r.left) / r.width)) : 0;
}

function ratioAnneau(anneau, x, y) {
  const r = anneau.getBoundingClientRect();
  const dx = x - (r.left + r.width / 2), dy = y - (r.top + r.height / 2);
  let angle = (Math.atan2(dx, -dy) * 180) / Math.PI;
  if (angle < 0) angle += 360;
  return angle / 360;
}

document.addEventListener("mousedown", function (e) {
  if (e.button !== 0 || !(e.target instanceof Element)) return;
  const piste = e.target.closest(".lecteur-seek-piste");
  if (piste) {
    glisserSeekLineaire = piste;
    chercherA(ratioLineaire(piste, e.clientX));
    e.preventDefault();
    return;
  }
  const anneau = e.target.closest(".lecteur-vignette-anneau");
  if (anneau) {
    glisserSeekAnneau = anneau;
    chercherA(ratioAnneau(anneau, e.clientX, e.clientY));
    e.preventDefault();
  }
});
document.addEventListener("mousemove", function (e) {
  if (glisserSeekLineaire) chercherA(ratioLineaire(glisserSeekLineaire, e.clientX));
  else if (glisserSeekAnneau) chercherA(ratioAnneau(glisserSeekAnneau, e.clientX, e.clientY));
});
document.addEventListener("mouseup", function () {
  glisserSeekLineaire = null;
  glisserSeekAnneau = null;
});

// -- volume -------------------------------------------------------------------------------------

const ICONE_VOLUME = '<svg viewBox="0 0 24 24" width="17" height="17" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M4 9h4l5-4v14l-5-4H4z"/><path d="M16 9a4 4 0 0 1 0 6M18.5 6.5a7.5 7.5 0 0 1 0 11"/></svg>';
const ICONE_VOLUME_MUET = '<svg viewBox="0 0 24 24" width="17" height="17" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M4 9h4l5-4v14l-5-4H4z"/><path d="M3 3l18 18"/></svg>';

function estMuet() {
  return elLecteurMedia.muted || elLecteurMedia.volume === 0;
}

function rafraichirBoutonsVolume() {
  const muet = estMuet();
  const nom = muet ? texteTraduit("lecteur.reactiver_son", "Réactiver le son") : texteTraduit("lecteur.couper_son", "Couper le son");
  document.querySelectorAll(".lecteur-barre-volume").forEach(function (b) {
    if (muet) b.innerHTML = ICONE_VOLUME_MUET;
    else b.innerHTML = ICONE_VOLUME;
    b.dataset.tooltip = nom + " (M)";
    b.setAttribute("aria-label", nom);
  });
}

function synchroniserVolumeInactif() {
  copierVolumeVersInactif();
}

function appliquerVolumeEtBoost(valeur) {
  elLecteurMedia.volume = Math.min(1, Math.max(0, Number(valeur) / 100));
  synchroniserVolumeInactif();
}

function changerVolumeDe(delta) {
  elLecteurMedia.volume = Math.min(1, Math.max(0, Math.round((elLecteurMedia.volume + delta) * 100) / 100));
  synchroniserVolumeInactif();
  sauvegarderPreferences();
}

function afficherIndicateurVolume() {
  if (!elIndicateurVolume || fonduActuel || silenceVolumeApresFondu) return;
  elIndicateurVolume.textContent = estMuet() ? texteTraduit("lecteur.muet", "Muet")
    : texteTraduit("lecteur.volume_pourcentage", "Volume {{n}}%", { n: Math.round(elLecteurMedia.volume * 100) });
  const plein = document.fullscreenElement;
  if (plein && !plein.contains(elIndicateurVolume)) plein.appendChild(elIndicateurVolume);
  elIndicateurVolume.classList.add("visible");
  clearTimeout(minuterieIndicateurVolume);
  minuterieIndicateurVolume = setTimeout(function () { elIndicateurVolume.classList.remove("visible"); }, DUREE_INDICATEUR_VOLUME_MS);
}

function remplirCurseurVolume() {
  if (elCurseurVolume) elCurseurVolume.style.setProperty("--remplissage", elCurseurVolume.value + "%");
}

function ouvrirVolumePopover(bouton) {
  if (!elVolumePopover || !elCurseurVolume) return;
  elCurseurVolume.value = String(Math.round(elLecteurMedia.volume * 100));
  remplirCurseurVolume();
  const page = bouton.closest(".lecteur-page-pleine");
  elVolumePopover.classList.toggle("volume-popover-page-lecture", !!page);
  elVolumePopover.style.setProperty("--accent-primary", page ? getComputedStyle(page).getPropertyValue("--accent-primary") : "");
  elVolumePopover.hidden = false;
  const r = bouton.getBoundingClientRect();
  const l = elVolumePopover.offsetWidth;
  elVolumePopover.style.top = topMenuFlottant(r, elVolumePopover.offsetHeight, MARGE_FLOTTANT) + "px";
  elVolumePopover.style.left = Math.min(Math.max(MARGE_FLOTTANT, r.left + r.width / 2 - l / 2), window.innerWidth - l - MARGE_FLOTTANT) + "px";
}

function fermerVolumePopover() {
  if (elVolumePopover) elVolumePopover.hidden = true;
}

function ajusterVolumeMolette(e) {
  changerVolumeDe(e.deltaY < 0 ? PAS_VOLUME : -PAS_VOLUME);
  e.preventDefault();
}

function molettePermise(e) {
  if (!(e.target instanceof Element)) return false;
  if (e.target.closest(".lecteur-page-pleine")) return pageLectureOuverte();
  if (!e.target.closest("#lecteur-barre-lecture")) return false;
  return !pageLectureOuverte() && !pageDetailOuverte();
}

[elLecteurMediaPrincipal, elLecteurMediaInactif].forEach(function (el) {
  el.addEventListener("volumechange", function () {
    rafraichirBoutonsVolume();
    afficherIndicateurVolume();
  });
});
document.addEventListener("wheel", function (e) { if (molettePermise(e)) ajusterVolumeMolette(e); }, { passive: false });
if (elCurseurVolume) {
  elCurseurVolume.addEventListener("input", function () {
    appliquerVolumeEtBoost(elCurseurVolume.value);
    remplirCurseurVolume();
  });
  elCurseurVolume.addEventListener("change", function () { sauvegarderPreferences(); });
}

// -- the keyboard -------------------------------------------------------------------------------

function cibleSaisie(el) {
  return el instanceof Element && (el.isContentEditable || ["INPUT", "TEXTAREA", "SELECT", "BUTTON"].includes(el.tagName));
}

function basculerMuet() {
  elLecteurMedia.muted = !elLecteurMedia.muted;
  synchroniserVolumeInactif();
}

// Through the names, so that a screen that lands later replaces what a key does.
const ACTIONS_LETTRES = {
  m: basculerMuet,
  e: function () { basculerPleinEcran(); },
  r: basculerModeFenetre,
  c: function () { capturerImageVideo(); },
  f: function () { basculerFavoriPisteActuelle(); },
  w: function () { activerWidget(); },
};

function gererRaccourciClavier(e) {
  if (cibleSaisie(e.target)) return;
  const k = e.key;
  if (k === "ArrowRight" || k === "ArrowLeft") {
    const sens = k === "ArrowRight" ? 1 : -1;
    e.preventDefault();
    if (e.ctrlKey && e.shiftKey) deplacerLecture(300 * sens);
    else if (e.ctrlKey) (sens > 0 ? lirePisteSuivante : lirePistePrecedente)();
    else if (e.shiftKey) deplacerLecture(3 * sens);
    else if (e.altKey) deplacerLecture(60 * sens);
    else deplacerLecture(10 * sens);
    return;
  }
  if (k === " " || k === "Spacebar") {
    e.preventDefault();
    basculerLecturePause();
    return;
  }
  if (k === "ArrowUp" || k === "ArrowDown") {
    e.preventDefault();
    changerVolumeDe(k === "ArrowUp" ? PAS_VOLUME : -PAS_VOLUME);
    return;
  }
  const action = ACTIONS_LETTRES[String(k).toLowerCase()];
  if (action && k.length === 1) action();
}

document.addEventListener("keydown", gererRaccourciClavier);
document.addEventListener("keydown", function (e) {
  if (e.key !== "Escape") return;
  if (elMenuOptions && !elMenuOptions.hidden) fermerMenuOptions();
  if (elVolumePopover && !elVolumePopover.hidden) fermerVolumePopover();
});

// -- clicks -------------------------------------------------------------------------------------

document.addEventListener("click", function (e) {
  const t = e.target instanceof Element ? e.target : null;
  const optionsBouton = t && t.closest(".lecteur-barre-menu");
  if (optionsBouton) {
    e.stopPropagation();
    if (elMenuOptions && !elMenuOptions.hidden) fermerMenuOptions();
    else ouvrirMenuOptions(optionsBouton);
    return;
  }
  const volumeBouton = t && t.closest(".lecteur-barre-volume");
  if (volumeBouton) {
    e.stopPropagation();
    if (elVolumePopover && !elVolumePopover.hidden) fermerVolumePopover();
    else ouvrirVolumePopover(volumeBouton);
    return;
  }
  if (elMenuOptions && !elMenuOptions.hidden && !(t && t.closest("#lecteur-menu-options, #sousmenu-lecteur-vitesse"))) fermerMenuOptions();
  if (elVolumePopover && !elVolumePopover.hidden && !(t && t.closest("#volume-popover"))) fermerVolumePopover();
}, true);

const ACTIONS_MENU_OPTIONS = {
  "menu-item-mode-fenetre": basculerModeFenetre,
  "menu-item-plein-ecran": function () { basculerPleinEcran(); },
  "menu-item-widget": ACTIONS_LETTRES.w,
  "menu-item-file-attente": function () { ouvrirPageFileAttente(); },
  "menu-item-pochette-coin": basculerPochetteCoin,
};

if (elMenuOptions) {
  elMenuOptions.addEventListener("click", function (e) {
    const item = e.target instanceof Element ? e.target.closest(".lecteur-barre-menu-item") : null;
    if (!item) return;
    if (item.id === "menu-item-vitesse") {
      ouvrirSousMenuVitesse(item);
      return;
    }
    if (item.dataset.seek) seekRelatif(Number(item.dataset.seek));
    else if (ACTIONS_MENU_OPTIONS[item.id]) ACTIONS_MENU_OPTIONS[item.id]();
    fermerMenuOptions();
  });
  const itemVitesse = document.getElementById("menu-item-vitesse");
  if (itemVitesse) itemVitesse.addEventListener("mouseenter", function () { ouvrirSousMenuVitesse(itemVitesse); });
}
if (elSousMenuVitesse) elSousMenuVitesse.addEventListener("click", function () { setTimeout(fermerMenuOptions, 0); });

// The web view's own menu never shows; the interface's menus open from their own listeners.
document.addEventListener("contextmenu", function (e) { e.preventDefault(); });

// -- labels that carry a shortcut ---------------------------------------------------------------

function avecRaccourci(cle, defaut, raccourci) {
  return texteTraduit(cle, defaut) + " (" + raccourci + ")";
}

function rafraichirTooltipsRaccourcisStatiques() {
  const ctrl = texteTraduit("parametres.touche_ctrl", "Ctrl");
  const textes = {
    ".lecteur-barre-play": ["lecteur.lecture", "Lecture", texteTraduit("parametres.touche_espace", "Espace")],
    ".lecteur-barre-favoris": ["lecteur.favoris", "Favoris", "F"],
    ".lecteur-barre-capture": ["lecteur.capturer_image", "Capturer l'image", "C"],
    ".lecteur-barre-suivant": ["lecteur.suivant", "Suivant", ctrl + " + →"],
    ".lecteur-barre-precedent": ["lecteur.precedent", "Precedent", ctrl + " + ←"],
  };
  for (const [selecteur, [cle, defaut, raccourci]] of Object.entries(textes)) {
    // Read aloud by the action's name, without the shortcut.
    const nom = texteTraduit(cle, defaut);
    document.querySelectorAll(selecteur).forEach(function (b) {
      b.dataset.tooltip = avecRaccourci(cle, defaut, raccourci);
      b.setAttribute("aria-label", nom);
    });
  }
}

function rafraichirLibellesRaccourcisMenu() {
  const libelles = [
    ["#menu-item-plein-ecran", "lecteur.plein_ecran", "Plein ecran", "E"],
    ["#menu-item-mode-fenetre", "lecteur.mode_fenetre", "Mode fenetre", "R"],
    ["#menu-item-widget", "lecteur.widget_flottant", "Widget flottant", "W"],
    ['[data-seek="-10"]', "lecteur.reculer_10s", "Reculer de 10s", "←"],
    ['[data-seek="10"]', "lecteur.avancer_10s", "Avancer de 10s", "→"],
  ];
  for (const [selecteur, cle, defaut, raccourci] of libelles) {
    const item = elMenuOptions ? elMenuOptions.querySelector(selecteur + " .menu-item-libelle") : null;
    if (item) item.textContent = avecRaccourci(cle, defaut, raccourci);
  }
}

function rafraichirVerbeMenuWindowsAjouterFile() {
  if (estAndroid) return;
  invoquerSansAttendre("definir_libelle_verbe_ajouter_file", {
    libelle: texteTraduit("systeme.verbe_ajouter_file", "Ajouter à la file d'attente de Vantelor Player"),
  });
}

rafraichirBoutonsVolume();
rafraichirTooltipsRaccourcisStatiques();
rafraichirLibellesRaccourcisMenu();
