// The Settings tab: every control acts on the live state at once and saves the whole
// record; there is no confirm button.
"use strict";

// Settings shared by the Settings tab and the downloads that read them.
let qualiteDefaut = "best";
let dossierSortieDefaut = null;
let sponsorblockDerniereConfirmation = null;

const elReglagesQualiteDefaut = document.getElementById("reglages-qualite-defaut");
const elReglagesQualiteChips = document.getElementById("reglages-qualite-defaut-chips");
const elReglagesParalleles = document.getElementById("reglages-telechargements-paralleles");
const elChkSponsorblock = document.getElementById("chk-sponsorblock");
const elCategoriesSponsorblock = document.getElementById("categories-sponsorblock");

function sponsorCategoriesChoisies() {
  if (!elChkSponsorblock || !elChkSponsorblock.checked) return "";
  return Array.from(document.querySelectorAll(".cat-sponsorblock"))
    .filter(function (boite) { return boite.checked; })
    .map(function (boite) { return boite.value; })
    .join(",");
}

function construireChipsQualiteDefaut() {
  if (!elReglagesQualiteDefaut || !elReglagesQualiteChips) return;
  elReglagesQualiteChips.replaceChildren();
  for (const option of elReglagesQualiteDefaut.options) {
    const chip = document.createElement("button");
    chip.type = "button";
    chip.className = "chip-single";
    chip.textContent = option.textContent;
    chip.dataset.valeur = option.value;
    if (option.value === elReglagesQualiteDefaut.value) chip.classList.add("selectionne");
    chip.addEventListener("click", function () {
      elReglagesQualiteDefaut.value = option.value;
      elReglagesQualiteDefaut.dispatchEvent(new Event("change"));
      elReglagesQualiteChips.querySelectorAll(".chip-single").forEach(function (c) { c.classList.remove("selectionne"); });
      chip.classList.add("selectionne");
    });
    elReglagesQualiteChips.appendChild(chip);
  }
}

construireChipsQualiteDefaut();

if (elReglagesQualiteDefaut) {
  // The default is read when a link is analysed: an open download card keeps its own.
  elReglagesQualiteDefaut.addEventListener("change", function () {
    qualiteDefaut = elReglagesQualiteDefaut.value;
    sauvegarderPreferences();
  });
}

// One digit only: "12" typed in a row leaves 1, as the field holds 1 to 8.
function limiteParallelesSaisie(texte) {
  const chiffres = String(texte).replace(/\D/g, "");
  const n = chiffres ? Number(chiffres[0]) : 1;
  return borner(n || 1, 1, 8);
}

if (elReglagesParalleles) {
  elReglagesParalleles.addEventListener("input", function () {
    definirLimiteTelechargementsParalleles(limiteParallelesSaisie(elReglagesParalleles.value));
    elReglagesParalleles.value = String(limiteTelechargementsParalleles);
    sauvegarderPreferences();
    // A raised limit starts waiting entries at once.
    avancerFileAttenteSiPossible();
  });
}

if (elChkSponsorblock) {
  elChkSponsorblock.addEventListener("change", function () {
    if (elCategoriesSponsorblock) elCategoriesSponsorblock.hidden = !elChkSponsorblock.checked;
    sponsorblockDerniereConfirmation = Date.now();
    sauvegarderPreferences();
  });
}

if (elCategoriesSponsorblock) {
  elCategoriesSponsorblock.addEventListener("change", function (e) {
    if (!e.target.classList || !e.target.classList.contains("cat-sponsorblock")) return;
    sponsorblockDerniereConfirmation = Date.now();
    sauvegarderPreferences();
  });
}

const SPONSORBLOCK_DELAI_RAPPEL_MS = 7 * 24 * 60 * 60 * 1000;

// Once per start: a removal left on for more than a week is recalled, then the week restarts.
function verifierRappelSponsorblock() {
  if (!elChkSponsorblock || !elChkSponsorblock.checked) return;
  const maintenant = Date.now();
  if (!sponsorblockDerniereConfirmation) {
    sponsorblockDerniereConfirmation = maintenant;
    sauvegarderPreferences();
    return;
  }
  if (maintenant - sponsorblockDerniereConfirmation <= SPONSORBLOCK_DELAI_RAPPEL_MS) return;
  afficherNotificationTemporaire("SponsorBlock est toujours actif depuis plus d'une semaine - un rappel, au cas ou vous l'auriez oublie.", 6000);
  sponsorblockDerniereConfirmation = maintenant;
  sauvegarderPreferences();
}

cablerChamp("chk-notifications-toast", "change", function (e) {
  definirNotificationsActives(e.target.checked, notificationsWindowsActives);
  sauvegarderPreferences();
});
cablerChamp("chk-notifications-windows", "change", function (e) {
  definirNotificationsActives(notificationsToastActives, e.target.checked);
  sauvegarderPreferences();
});
// Read by init() at the next start.
cablerChamp("chk-accueil-vantelor-player", "change", function () { sauvegarderPreferences(); });

// Answers the chosen folder, or null when the dialog was cancelled.
async function demanderDossier(depart) {
  const dialogue = window.__CADRE__.dialog;
  if (!dialogue || typeof dialogue.open !== "function") throw new Error("selecteur de dossier indisponible");
  const choix = await dialogue.open({ directory: true, multiple: false, defaultPath: depart });
  const chemin = Array.isArray(choix) ? choix[0] : choix;
  return typeof chemin === "string" && chemin !== "" ? chemin : null;
}

// The download popups' "Parcourir...": this session only, never saved.
async function choisirDossierSortie() {
  try {
    const chemin = await demanderDossier(dossierSortie);
    if (!chemin) return;
    definirDossierSortie(chemin);
    afficherDossierSortie(false);
  } catch (e) {
    log("Impossible d'ouvrir le selecteur de dossier : " + e);
  }
}

async function choisirDossierSortieDefaut() {
  try {
    const chemin = await demanderDossier(dossierSortie);
    if (!chemin) return;
    dossierSortieDefaut = chemin;
    definirDossierSortie(chemin);
    afficherDossierSortie(true);
    sauvegarderPreferences();
  } catch (e) {
    log("Impossible d'ouvrir le selecteur de dossier : " + e);
  }
}

async function reinitialiserDossierSortieDefaut() {
  let dossier;
  try {
    dossier = await invoke("default_raduveva_dir");
  } catch (e) {
    // The folder stays as it was rather than becoming a guess.
    log("Impossible de reinitialiser le dossier de sortie : " + e);
    return;
  }
  dossierSortieDefaut = null;
  definirDossierSortie(dossier);
  afficherDossierSortie(true);
  sauvegarderPreferences();
}

cablerChamp("btn-reglages-choisir-dossier", "click", choisirDossierSortieDefaut);
cablerChamp("btn-reglages-reinitialiser-dossier", "click", reinitialiserDossierSortieDefaut);
cablerChamp("btn-choisir-dossier", "click", choisirDossierSortie);
cablerChamp("btn-choisir-dossier-playlist", "click", choisirDossierSortie);

function afficherDossierSortie(avecReglages) {
  afficherTexte("dossier", dossierSortie);
  afficherTexte("dossier-playlist", dossierSortie);
  if (avecReglages) afficherTexte("reglages-dossier-sortie-defaut", dossierSortie);
}

declarerPreferences({
  nom: "langue",
  cles: { langue: { defaut: "fr", lire: function () { return document.documentElement.getAttribute("lang") || "fr"; } } },
  appliquer(v) { appliquerLangue(v.langue); },
});

declarerPreferences({
  nom: "passages sponsorises",
  cles: {
    sponsorblockActif: { defaut: false, lire: function () { return caseCochee("chk-sponsorblock"); } },
    sponsorblockCategories: {
      defaut: "sponsor,selfpromo,intro,outro,preview,interaction",
      lire: function () { return elementParId("chk-sponsorblock") ? sponsorCategoriesChoisies() : SOURCE_ABSENTE; },
    },
    sponsorblockDerniereConfirmation: { defaut: null, lire: function () { return nombreOuNull(sponsorblockDerniereConfirmation); } },
  },
  appliquer(v) {
    cocher("chk-sponsorblock", v.sponsorblockActif);
    const categories = elementParId("categories-sponsorblock");
    if (categories) categories.hidden = !v.sponsorblockActif;
    sponsorblockDerniereConfirmation = v.sponsorblockDerniereConfirmation;
    const liste = v.sponsorblockCategories.split(",");
    document.querySelectorAll(".cat-sponsorblock").forEach(function (boite) { boite.checked = liste.includes(boite.value); });
  },
});

declarerPreferences({
  nom: "accueil",
  cles: { accueilVantelorPlayer: { defaut: false, lire: function () { return caseCochee("chk-accueil-vantelor-player"); } } },
  appliquer(v) { cocher("chk-accueil-vantelor-player", v.accueilVantelorPlayer); },
});

declarerPreferences({
  nom: "dossier de sortie",
  cles: { dossierSortieDefaut: { defaut: null, lire: function () { return dossierSortieDefaut; } } },
  appliquer(v) {
    dossierSortieDefaut = v.dossierSortieDefaut;
    if (dossierSortieDefaut) definirDossierSortie(dossierSortieDefaut);
    afficherDossierSortie(true);
  },
});

declarerPreferences({
  nom: "qualite",
  cles: { qualiteDefaut: { defaut: "best", lire: function () { return qualiteDefaut; } } },
  appliquer(v) {
    qualiteDefaut = v.qualiteDefaut;
    const select = elementParId("reglages-qualite-defaut");
    if (select) select.value = qualiteDefaut;
    marquerChip("reglages-qualite-defaut-chips", qualiteDefaut);
    const qualite = elementParId("qualite");
    if (qualite) qualite.value = qualiteDefaut;
    marquerChip("format-playlist-chips", qualiteDefaut);
  },
});
