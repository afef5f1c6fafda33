// The frame the page draws for its undecorated window: buttons, resize handles, the
// maximised state read back from the window, and the colour-mode switch.
"use strict";

const fenetreCourante = window.__CADRE__.window.getCurrentWindow();

function sansRetour(promesse) {
  // The window calls' failures are not shown.
  if (promesse && typeof promesse.catch === "function") promesse.catch(function () {});
}

const elBtnFenetreFermer = document.getElementById("btn-fenetre-fermer");
const elBtnFenetreReduire = document.getElementById("btn-fenetre-reduire");
const elBtnFenetreAgrandir = document.getElementById("btn-fenetre-agrandir");
if (elBtnFenetreFermer) elBtnFenetreFermer.addEventListener("click", function () { sansRetour(fenetreCourante.close()); });
if (elBtnFenetreReduire) elBtnFenetreReduire.addEventListener("click", function () { sansRetour(fenetreCourante.minimize()); });
if (elBtnFenetreAgrandir) elBtnFenetreAgrandir.addEventListener("click", function () { sansRetour(fenetreCourante.toggleMaximize()); });

// Always read back from the window manager, never guessed from the dimensions: a window
// resized by hand to cover the screen is not maximised.
async function mettreAJourEtatFenetreMaximisee() {
  try {
    const maximisee = await fenetreCourante.isMaximized();
    document.body.classList.toggle("fenetre-maximisee", !!maximisee);
  } catch (_) { /* the class stays as it was */ }
}

mettreAJourEtatFenetreMaximisee();
sansRetour(fenetreCourante.onResized(function () { mettreAJourEtatFenetreMaximisee(); }));

document.querySelectorAll(".poignee-redim").forEach(function (el) {
  if (estAndroid) {
    el.remove();
    return;
  }
  el.addEventListener("mousedown", function (e) {
    if (e.button !== 0) return;
    e.preventDefault();
    sansRetour(fenetreCourante.startResizeDragging(el.dataset.direction));
  });
});

function basculerMode(mode) {
  document.documentElement.setAttribute("data-mode", mode);
  document.querySelectorAll(".mode-btn[data-cible-mode]").forEach(function (el) {
    el.classList.toggle("active", el.dataset.cibleMode === mode);
  });
  sauvegarderPreferences();
  envoyerCouleursNavigateur();
}

document.querySelectorAll(".mode-btn[data-cible-mode]").forEach(function (el) {
  el.addEventListener("click", function () { basculerMode(el.dataset.cibleMode); });
});

basculerMode("clair");

declarerPreferences({
  nom: "mode",
  cles: { themeMode: { defaut: "clair", lire: function () { return document.documentElement.getAttribute("data-mode") || "clair"; } } },
  appliquer(v) {
    document.documentElement.setAttribute("data-mode", v.themeMode);
    document.querySelectorAll(".mode-btn[data-cible-mode]").forEach(function (el) {
      el.classList.toggle("active", el.dataset.cibleMode === v.themeMode);
    });
    appliquerFondEcranChargement(v.themeMode);
  },
});
