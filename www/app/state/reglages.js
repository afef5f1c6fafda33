// The Settings tab: every control acts on the live state at once and saves the whole
// record; there is no confirm button.
"use strict";

const elReglagesQualiteDefaut = document.getElementById("reglages-qualite-defaut");
const elReglagesQualiteChips = document.getElementById("reglages-qualite-defaut-chips");
const elReglagesParalleles = document.getElementById("reglages-telechargements-paralleles");
const elChkSponsorblock = document.getElementById("chk-sponsorblock");
const elCategoriesSponsorblock = document.getElementById("categories-sponsorblock");
const elReglagesTailleCache = document.getElementById("reglages-taille-cache");
const elBtnViderCache = document.getElementById("btn-reglages-vider-cache");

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
    limiteTelechargementsParalleles = limiteParallelesSaisie(elReglagesParalleles.value);
    elReglagesParalleles.value = String(limiteTelechargementsParalleles);
    sauvegarderPreferences();
    // A raised limit starts waiting entries at once.
    appelerEcran("avancerFileAttenteSiPossible");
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
  notificationsToastActives = e.target.checked;
  sauvegarderPreferences();
});
cablerChamp("chk-notifications-windows", "change", function (e) {
  notificationsWindowsActives = e.target.checked;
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
    dossierSortie = chemin;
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
    dossierSortie = chemin;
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
  dossierSortie = dossier;
  afficherDossierSortie(true);
  sauvegarderPreferences();
}

cablerChamp("btn-reglages-choisir-dossier", "click", choisirDossierSortieDefaut);
cablerChamp("btn-reglages-reinitialiser-dossier", "click", reinitialiserDossierSortieDefaut);
cablerChamp("btn-choisir-dossier", "click", choisirDossierSortie);
cablerChamp("btn-choisir-dossier-playlist", "click", choisirDossierSortie);

async function rafraichirTailleCacheAffichee() {
  if (!elReglagesTailleCache) return;
  elReglagesTailleCache.textContent = "...";
  try {
    elReglagesTailleCache.textContent = String(await invoke("taille_cache_disque"));
  } catch (_) {
    elReglagesTailleCache.textContent = "?";
  }
}

function boutonOccupe(bouton, enCours) {
  if (typeof definirBoutonChargement === "function") definirBoutonChargement(bouton, enCours, bouton.textContent);
  else bouton.disabled = enCours;
}

if (elBtnViderCache) {
  elBtnViderCache.addEventListener("click", async function () {
    boutonOccupe(elBtnViderCache, true);
    try {
      await invoke("vider_cache_disque");
      await rafraichirTailleCacheAffichee();
    } catch (e) {
      log("Impossible de vider le cache : " + e);
    } finally {
      boutonOccupe(elBtnViderCache, false);
    }
  });
}
