// The placement of every floating menu, submenu and list of the page, the hover wiring of
// submenus and the closing of menus on an outside click or Escape: written once, so that
// they all open and close alike.
"use strict";

// How far inside the window a floating menu stays.
const MARGE_MENU_FENETRE = 8;
const DELAI_FERMETURE_SOUS_MENU_MS = 200;
// How long a pointer on its way to an open submenu may rest before the menu follows it
// elsewhere.
const DELAI_APPROCHE_SOUS_MENU_MS = 300;
// The narrowest a submenu is made to fit the room beside its menu.
const LARGEUR_MIN_SOUS_MENU = 90;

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

// -- the rule, along one axis ----------------------------------------------------------------

function dansLaFenetre(pos, taille, longueur) {
  return Math.max(MARGE_MENU_FENETRE, Math.min(pos, longueur - MARGE_MENU_FENETRE - taille));
}

// A box of `taille` before the segment [debut, fin] (`avant`) or after it, `ecart` away; on
// the other side when it does not fit on its own and the other side has more room. With
// `chevaucher` a box that fits on neither side slides over the segment, else it is capped to
// the room of its side (at least `minimum`) and scrolls. Answers its start and largest size.
function cote(debut, fin, taille, longueur, ecart, avant, chevaucher, minimum) {
  const place = [debut - ecart - MARGE_MENU_FENETRE, longueur - fin - ecart - MARGE_MENU_FENETRE];
  let i = avant ? 0 : 1;
  if (taille > place[i] && place[1 - i] > place[i]) i = 1 - i;
  const fenetre = Math.max(0, longueur - 2 * MARGE_MENU_FENETRE);
  const max = chevaucher ? fenetre : Math.min(fenetre, Math.max(place[i], Math.min(taille, minimum)));
  const t = Math.min(taille, max);
  return { pos: dansLaFenetre(i === 0 ? debut - ecart - t : fin + ecart, t, longueur), max: max };
}

// A box lined up with the start of [debut, fin] (its end with `depuisFin`), `decalage` beyond
// it, slid back inside the window when it would leave it.
function aligne(debut, fin, taille, longueur, depuisFin, decalage) {
  const max = Math.max(0, longueur - 2 * MARGE_MENU_FENETRE);
  const t = Math.min(taille, max);
  return { pos: dansLaFenetre(depuisFin ? fin + decalage - t : debut - decalage, t, longueur), max: max };
}

// Where a floating box of `largeur` x `hauteur` goes in a window of `fenetre` ({ largeur,
// hauteur }), in window coordinates, and the largest size it may take there (it scrolls
// beyond). `sorte` is:
// - "pointeur": a menu at a point or beside an anchor, above it and before it (left, right
//   to left: right) unless it does not fit there and the other side has more room;
// - "liste": a list under its button, on the button's starting edge (above it when there
//   is more room there);
// - "sous-menu": beside its menu on the menu's ending side (the other one when there is
//   more room), its first item level with the item that opens it: `ancre` spans the menu
//   across and the item up and down, `decalage` is the submenu's inner top (padding and
//   border).
// Every box stays `MARGE_MENU_FENETRE` inside the window.
function positionMenu(sorte, ancre, largeur, hauteur, fenetre, { rtl = false, decalage = 0 } = {}) {
  let h, v;
  if (sorte === "liste") {
    h = aligne(ancre.left, ancre.right, largeur, fenetre.largeur, rtl, 0);
    v = cote(ancre.top, ancre.bottom, hauteur, fenetre.hauteur, 4, false, false, 60);
  } else if (sorte === "sous-menu") {
    h = cote(ancre.left, ancre.right, largeur, fenetre.largeur, 2, rtl, false, LARGEUR_MIN_SOUS_MENU);
    v = aligne(ancre.top, ancre.bottom, hauteur, fenetre.hauteur, false, decalage);
  } else {
    h = cote(ancre.left, ancre.right, largeur, fenetre.largeur, 8, !rtl, true, 0);
    v = cote(ancre.top, ancre.bottom, hauteur, fenetre.hauteur, 4, true, true, 0);
  }
  return { left: h.pos, top: v.pos, largeurMax: h.max, hauteurMax: v.max };
}

// -- on the page ---------------------------------------------------------------------------

function pageDroiteAGauche() {
  return document.documentElement.getAttribute("dir") === "rtl";
}

// A rectangle of no size at the pointer of a mouse event (at 0, 0 without one).
function ancrePointeur(e) {
  const x = e && typeof e.clientX === "number" ? e.clientX : 0;
  const y = e && typeof e.clientY === "number" ? e.clientY : 0;
  return { top: y, bottom: y, left: x, right: x, width: 0, height: 0 };
}

// Shows a floating box and places it, measured now after clearing the previous limits;
// the offset of a zero position is taken off, so it lands right whatever its containing
// block (a dialog's or a card's filter makes one of it).
function poserMenu(el, ancre, sorte, largeurParDefaut) {
  el.hidden = false;
  Object.assign(el.style, { maxWidth: "", maxHeight: "", left: "0px", top: "0px", right: "auto", bottom: "auto" });
  const origine = el.getBoundingClientRect();
  const style = getComputedStyle(el);
  const decalage = (parseFloat(style.paddingTop) || 0) + (parseFloat(style.borderTopWidth) || 0);
  const largeur = origine.width || largeurParDefaut || 0;
  const hauteur = origine.height;
  const p = positionMenu(sorte, ancre, largeur, hauteur, { largeur: window.innerWidth, hauteur: window.innerHeight },
    { rtl: pageDroiteAGauche(), decalage: decalage });
  if (largeur > p.largeurMax) el.style.maxWidth = p.largeurMax + "px";
  if (hauteur > p.hauteurMax) {
    el.style.maxHeight = p.hauteurMax + "px";
    el.style.overflowY = "auto";
  }
  el.style.left = Math.round(p.left - origine.left) + "px";
  el.style.top = Math.round(p.top - origine.top) + "px";
}

// A menu beside an anchor rectangle; `largeurParDefaut` stands for a width not measured yet.
function placerMenu(menu, ancre, largeurParDefaut) {
  poserMenu(menu, ancre, "pointeur", largeurParDefaut);
}

function placerMenuAuPointeur(menu, e, largeurParDefaut) {
  poserMenu(menu, ancrePointeur(e), "pointeur", largeurParDefaut);
}

// A list that drops from its button.
function placerListe(menu, bouton, largeurParDefaut) {
  poserMenu(menu, bouton.getBoundingClientRect(), "liste", largeurParDefaut);
}

// The item that opens each wired submenu, to find the menus a nested one opens from.
const OUVREURS_SOUS_MENUS = new WeakMap();

function menuDe(el) {
  return el.parentElement ? el.parentElement.closest(".menu-flottant, .lecteur-menu-options") : null;
}

// Beside the menus it opens from, all of them: a nested submenu that finds no room on its
// side goes past the whole cascade on the other, never over its menu's own menu.
function placerSousMenu(item, sousMenu) {
  const r = item.getBoundingClientRect();
  let gauche = r.left, droite = r.right;
  for (let menu = menuDe(item), n = 0; menu && n < 8; n++) {
    const cadre = menu.getBoundingClientRect();
    gauche = n === 0 ? cadre.left : Math.min(gauche, cadre.left);
    droite = n === 0 ? cadre.right : Math.max(droite, cadre.right);
    const ouvreur = OUVREURS_SOUS_MENUS.get(menu);
    menu = ouvreur ? menuDe(ouvreur) : null;
  }
  poserMenu(sousMenu, { left: gauche, right: droite, top: r.top, bottom: r.bottom, width: droite - gauche, height: r.height }, "sous-menu");
}

// -- on the way to a submenu -------------------------------------------------------------------

// The submenu whose item the pointer has just left, while the pointer may be on its way to
// it: moves inside the triangle from where it left to the submenu's near edge keep it open,
// and what the items crossed meanwhile would do waits (`apres`) until the pointer rests or
// has turned away for the closing delay.
let approcheSousMenu = null;

function dansTriangle(p, a, b, c) {
  const s = function (u, v, w) { return (u.x - w.x) * (v.y - w.y) - (v.x - w.x) * (u.y - w.y); };
  const d1 = s(p, a, b), d2 = s(p, b, c), d3 = s(p, c, a);
  return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

function versSousMenu(approche, x, y) {
  const r = approche.sousMenu.getBoundingClientRect();
  const depart = approche.depart;
  const aDroite = r.left >= depart.x;
  const bord = aDroite ? r.left : r.right;
  // The apex a little behind the point of departure: a hand's first wobble still counts.
  const sommet = { x: depart.x + (aDroite ? -8 : 8), y: depart.y };
  return dansTriangle({ x: x, y: y }, sommet, { x: bord, y: r.top - 8 }, { x: bord, y: r.bottom + 8 });
}

function relancerApproche(approche, delai) {
  clearTimeout(approche.minuterie);
  approche.minuterie = setTimeout(function () { finirApproche(approche); }, delai);
}

// The pointer did not go to the submenu: it closes, and what waited is done, for the items
// still under the pointer.
function finirApproche(approche) {
  if (approcheSousMenu !== approche) return;
  clearTimeout(approche.minuterie);
  approcheSousMenu = null;
  approche.cacher();
  const sous = typeof document.elementFromPoint === "function" && approche.dernier
    ? document.elementFromPoint(approche.dernier.x, approche.dernier.y) : null;
  for (const { item, action } of approche.apres) {
    if (item.closest("[hidden]")) continue;
    if (sous && !item.contains(sous)) continue;
    action();
  }
}

function annulerApproche(sousMenu) {
  if (!approcheSousMenu || (sousMenu && approcheSousMenu.sousMenu !== sousMenu)) return;
  clearTimeout(approcheSousMenu.minuterie);
  approcheSousMenu = null;
}

// What entering an item would do, kept for later while the pointer is on its way to a
// submenu; answers whether it was kept.
function differerPendantApprocheSousMenu(item, action) {
  if (!approcheSousMenu || approcheSousMenu.sousMenu.contains(item)) return false;
  approcheSousMenu.apres.push({ item: item, action: action });
  return true;
}

document.addEventListener("mousemove", function (e) {
  const approche = approcheSousMenu;
  if (!approche) return;
  approche.dernier = { x: e.clientX, y: e.clientY };
  if (approche.sousMenu.contains(e.target)) return;
  // Elsewhere, the delay that runs out closes it.
  if (versSousMenu(approche, e.clientX, e.clientY)) relancerApproche(approche, DELAI_APPROCHE_SOUS_MENU_MS);
}, true);

// Entering the item shows its submenu beside it; leaving the item or the submenu hides it
// after a short delay unless the pointer comes back, and a pointer on its way from the item
// to the submenu keeps it open.
function cablerSousMenuSurvol(item, sousMenu) {
  OUVREURS_SOUS_MENUS.set(sousMenu, item);
  let minuterie = null;
  const annuler = function () {
    if (minuterie !== null) clearTimeout(minuterie);
    minuterie = null;
  };
  const ouvert = function () { return !sousMenu.hidden && sousMenu.classList.contains("visible"); };
  const cacher = function () {
    annuler();
    sousMenu.classList.remove("visible");
    sousMenu.hidden = true;
  };
  const montrer = function () {
    annuler();
    annulerApproche(sousMenu);
    if (ouvert()) return;
    sousMenu.hidden = false;
    sousMenu.classList.add("visible");
    placerSousMenu(item, sousMenu);
  };
  const cacherBientot = function () {
    annuler();
    minuterie = setTimeout(cacher, DELAI_FERMETURE_SOUS_MENU_MS);
  };
  item.addEventListener("mouseenter", function () {
    if (approcheSousMenu && approcheSousMenu.sousMenu !== sousMenu && differerPendantApprocheSousMenu(item, montrer)) return;
    montrer();
  });
  item.addEventListener("mouseleave", function (e) {
    if (!ouvert()) return;
    annuler();
    if (approcheSousMenu) finirApproche(approcheSousMenu);
    const approche = { sousMenu: sousMenu, depart: { x: e.clientX, y: e.clientY }, dernier: null, apres: [], minuterie: null, cacher: cacher };
    approcheSousMenu = approche;
    relancerApproche(approche, DELAI_FERMETURE_SOUS_MENU_MS);
  });
  sousMenu.addEventListener("mouseenter", function () {
    annuler();
    annulerApproche(sousMenu);
  });
  sousMenu.addEventListener("mouseleave", cacherBientot);
}

// -- closing on an outside click or Escape ---------------------------------------------------

// The open-or-not menus that close alike: a click anywhere outside the menu closes it, and so
// does Escape. One document listener of each kind serves them all, in the order they came.
const MENUS_FERMES_DEHORS = [];

function fermerMenuDehors(menu, fermer) {
  if (MENUS_FERMES_DEHORS.length === 0) {
    document.addEventListener("click", function (e) {
      for (const m of MENUS_FERMES_DEHORS) if (!m.menu.contains(e.target)) m.fermer();
    });
    document.addEventListener("keydown", function (e) {
      if (e.key === "Escape") for (const m of MENUS_FERMES_DEHORS) m.fermer();
    });
  }
  MENUS_FERMES_DEHORS.push({ menu, fermer });
}
