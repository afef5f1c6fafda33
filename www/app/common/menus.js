// The placement of every floating menu, submenu and list of the page, and the hover
// wiring of submenus: written once, so that they all open alike.
"use strict";

// How far inside the window a floating menu stays.
const MARGE_MENU_FENETRE = 8;
const DELAI_FERMETURE_SOUS_MENU_MS = 200;

function topMenuFlottant(ancre, hauteur, ecart) {
  const dessus = ancre.top;
  const dessous = window.innerHeight - ancre.bottom;
  if (hauteur > dessus && dessous > dessus) return ancre.bottom + ecart;
  return Math.max(MARGE_MENU_FENETRE, ancre.top - hauteur - ecart);
}

function leftMenuFlottant(ancre, largeur, ecart) {
  const gauche = ancre.left;
  const droite = window.innerWidth - ancre.right;
  if (largeur > gauche && droite > gauche) return ancre.right + ecart;
  return Math.max(MARGE_MENU_FENETRE, ancre.left - largeur - ecart);
}

// A rectangle of no size at the pointer of a mouse event (at 0, 0 without one).
function ancrePointeur(e) {
  const x = e && typeof e.clientX === "number" ? e.clientX : 0;
  const y = e && typeof e.clientY === "number" ? e.clientY : 0;
  return { top: y, bottom: y, left: x, right: x, width: 0, height: 0 };
}

// Shows a menu beside an anchor rectangle (4 px above or below, 8 px before or after it),
// measured now; `largeurParDefaut` stands for a width not measured yet.
function placerMenu(menu, ancre, largeurParDefaut) {
  menu.hidden = false;
  const rect = menu.getBoundingClientRect();
  menu.style.top = topMenuFlottant(ancre, rect.height, 4) + "px";
  menu.style.left = leftMenuFlottant(ancre, rect.width || largeurParDefaut, 8) + "px";
}

function placerMenuAuPointeur(menu, e, largeurParDefaut) {
  placerMenu(menu, ancrePointeur(e), largeurParDefaut);
}

// Where a hover submenu goes beside its item, in window coordinates: on the left (or
// above) unless it does not fit there and the other side has more room, its size capped
// to the room of the chosen side, and held 8 px inside the window.
function positionSousMenu(ancre, largeur, hauteur) {
  const aDroite = largeur > ancre.left && window.innerWidth - ancre.right > ancre.left;
  const enDessous = hauteur > ancre.top && window.innerHeight - ancre.bottom > ancre.top;
  const largeurMax = Math.max(90, (aDroite ? window.innerWidth - ancre.right : ancre.left) - 16);
  const hauteurMax = Math.max(60, (enDessous ? window.innerHeight - ancre.bottom : ancre.top) - 16);
  const l = Math.min(largeur, largeurMax);
  const h = Math.min(hauteur, hauteurMax);
  const dans = function (v, taille, fenetre) { return Math.max(MARGE_MENU_FENETRE, Math.min(v, fenetre - taille - MARGE_MENU_FENETRE)); };
  return {
    left: dans(leftMenuFlottant(ancre, l, 8), l, window.innerWidth),
    top: dans(topMenuFlottant(ancre, h, 8), h, window.innerHeight),
    largeurMax: largeurMax, hauteurMax: hauteurMax,
  };
}

// Measured each time after clearing the previous limits; the offset of a zero position is
// taken off, so the submenu lands right whatever its containing block.
function placerSousMenu(item, sousMenu) {
  Object.assign(sousMenu.style, { maxWidth: "", maxHeight: "", left: "0px", top: "0px", right: "auto", bottom: "auto" });
  const origine = sousMenu.getBoundingClientRect();
  const position = positionSousMenu(item.getBoundingClientRect(), origine.width, origine.height);
  sousMenu.style.maxWidth = position.largeurMax + "px";
  sousMenu.style.maxHeight = position.hauteurMax + "px";
  sousMenu.style.overflowY = "auto";
  sousMenu.style.left = (position.left - origine.left) + "px";
  sousMenu.style.top = (position.top - origine.top) + "px";
}

function cablerSousMenuSurvol(item, sousMenu) {
  let minuterie = null;
  const annuler = function () {
    if (minuterie !== null) clearTimeout(minuterie);
    minuterie = null;
  };
  const montrer = function () {
    annuler();
    if (!sousMenu.hidden && sousMenu.classList.contains("visible")) return;
    sousMenu.hidden = false;
    sousMenu.classList.add("visible");
    placerSousMenu(item, sousMenu);
  };
  const cacherBientot = function () {
    annuler();
    minuterie = setTimeout(function () {
      minuterie = null;
      sousMenu.classList.remove("visible");
      sousMenu.hidden = true;
    }, DELAI_FERMETURE_SOUS_MENU_MS);
  };
  item.addEventListener("mouseenter", montrer);
  item.addEventListener("mouseleave", cacherBientot);
  sousMenu.addEventListener("mouseenter", annuler);
  sousMenu.addEventListener("mouseleave", cacherBientot);
}
