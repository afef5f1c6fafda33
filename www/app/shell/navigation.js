// Tabs of the side menu, and the back-and-forward history of views inside a tab, kept in
// the web view's own page history (the address never changes, only the state).
"use strict";

if ("scrollRestoration" in history) history.scrollRestoration = "manual";

const RECONSTRUCTEURS_VUE_PAR_ZONE = new Map();

function enregistrerReconstructeurVue(zone, fonction) {
  RECONSTRUCTEURS_VUE_PAR_ZONE.set(zone, fonction);
}

function pousserVue(zone, etat) {
  history.pushState(Object.assign({}, etat, { zone: zone }), "", location.href);
}

function remplacerVueRacine(zone, etat) {
  history.replaceState(Object.assign({}, etat, { zone: zone }), "", location.href);
}

window.addEventListener("popstate", function (e) {
  const etat = e.state;
  if (!etat || !etat.zone) return;
  const reconstruire = RECONSTRUCTEURS_VUE_PAR_ZONE.get(etat.zone);
  if (reconstruire) reconstruire(etat);
});

function basculerOnglet(nom) {
  // Every tab but the browser's may show a screen of the suite: until it has come, the
  // switch waits for it.
  if (!suiteChargee && !suiteEchouee && nom !== "navigateur") {
    chargerSuite().then(function () { basculerOnglet(nom); });
    return;
  }
  const elPaneNavigateur = document.querySelector('.view-pane[data-vue="navigateur"]');
  const navigateurEtaitActif = !!elPaneNavigateur && elPaneNavigateur.classList.contains("active");

  document.querySelectorAll(".nav-item[data-onglet]").forEach(function (el) {
    el.classList.toggle("active", el.dataset.onglet === nom);
  });
  document.querySelectorAll(".view-pane[data-vue]").forEach(function (el) {
    el.classList.toggle("active", el.dataset.vue === nom);
  });
  const elCadre = document.getElementById("fenetre-principale");
  if (elCadre) elCadre.dataset.onglet = nom;

  // The in-app browser is a native view drawn above the whole page: it must be hidden
  // explicitly when its tab is left.
  if (navigateurEtaitActif && nom !== "navigateur") masquerNavigateurEnfantSansPause();
  if (nom === "navigateur") reafficherNavigateurEnfant();

  const elPastille = document.getElementById("pastille-focus-musical");
  if (elPastille) elPastille.hidden = !(nom === "lecteur" || (nom === "navigateur" && !estAndroid));
  const elTiroir = document.getElementById("btn-menu-lecteur-tiroir");
  if (elTiroir) {
    const persistant = ecransSuite.menuLecteurPersistantActif();
    elTiroir.hidden = !(nom === "lecteur" && !persistant);
  }
  if (nom !== "lecteur") ecransSuite.fermerTiroirLecteur();

  // Every switch ends the focus state that hid the menu.
  ecransSuite.appliquerVisibiliteMenuPrincipal(true);

  if (nom === "lecteur") {
    ecransSuite.verifierAccesLecteur();
    ecransSuite.rafraichirIndiceMenuLecteur();
  }
  if (nom === "reglages") ecransSuite.rafraichirTailleCacheAffichee();
  if (nom === "historique") ecransSuite.montrerHistorique();
}

// Narrow-screen drawer (never displayed on the desktop).
const elSidebar = document.querySelector(".floating-sidebar");
const elDrawerFond = document.getElementById("drawer-fond");

function fermerTiroirMenu() {
  if (elSidebar) elSidebar.classList.remove("sidebar-ouverte");
  if (elDrawerFond) elDrawerFond.classList.remove("drawer-fond-visible");
}

function basculerTiroirMenu() {
  if (!elSidebar) return;
  const ouvert = elSidebar.classList.toggle("sidebar-ouverte");
  if (elDrawerFond) elDrawerFond.classList.toggle("drawer-fond-visible", ouvert);
}

document.querySelectorAll(".nav-item[data-onglet]").forEach(function (el) {
  el.addEventListener("click", function () {
    basculerOnglet(el.dataset.onglet);
    fermerTiroirMenu();
  });
});

const elProfilCard = document.getElementById("profil-card");
if (elProfilCard) {
  elProfilCard.addEventListener("click", function () {
    basculerOnglet("profil");
    fermerTiroirMenu();
  });
}

const elBtnMenuMobile = document.getElementById("btn-menu-mobile");
if (elBtnMenuMobile) elBtnMenuMobile.addEventListener("click", basculerTiroirMenu);
if (elDrawerFond) elDrawerFond.addEventListener("click", fermerTiroirMenu);
