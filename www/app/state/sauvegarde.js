// Saving the preferences: the whole record is rebuilt from the live state at each request
// and sent behind the previous save, so the host always ends with the newest state.
"use strict";

// Settings shared by the Settings tab and the downloads that read them.
let limiteTelechargementsParalleles = 1;
let qualiteDefaut = "best";
let dossierSortieDefaut = null;
let sponsorblockDerniereConfirmation = null;

let chaineSauvegardePreferences = Promise.resolve();

// The record as it was loaded, or null while none arrived. A key whose live source is
// not in the page (its screen has not landed) or whose apply failed is saved with this
// value, so that a save never writes built-in values over what the file held.
let preferencesStockees = null;
// Keys whose apply step threw, with the live value's text right after the apply: while
// the live value is still that one, the stored value is kept.
const clesNonAppliquees = new Map();
let sauvegardeSansRecordSignalee = false;

const SOURCE_ABSENTE = Symbol("source absente");

// A closed dialog is out of the document but its fields still hold their settings.
function elementParId(id) {
  const el = document.getElementById(id);
  if (el || typeof elFondsModaux === "undefined") return el;
  for (const fond of elFondsModaux) {
    const trouve = fond.id === id ? fond : fond.querySelector('[id="' + String(id).replace(/["\\]/g, "\\$&") + '"]');
    if (trouve) return trouve;
  }
  return null;
}

function caseCochee(id) {
  const el = elementParId(id);
  return el ? el.checked : SOURCE_ABSENTE;
}

function variableOuAbsente(lire) {
  try {
    return lire();
  } catch (e) {
    // A name of a screen that is not in the page yet.
    if (e instanceof ReferenceError) return SOURCE_ABSENTE;
    throw e;
  }
}

// A count typed in a field: an integer within the bounds the apply uses, so that a half
// typed value never makes the host refuse every later save.
function compteChamp(id, defaut, min, max) {
  const el = elementParId(id);
  if (!el) return SOURCE_ABSENTE;
  const n = Math.trunc(Number(el.value));
  if (!Number.isFinite(n) || n === 0) return defaut;
  return Math.min(max, Math.max(min, n));
}

function nombreOuNull(v) {
  return typeof v === "number" && Number.isFinite(v) ? v : null;
}

function elementMediaActifPourVolume() {
  if (typeof elementMediaActif === "function") return elementMediaActif();
  return elementParId("lecteur-media");
}

function listeFavoris() {
  const dates = typeof favorisDates !== "undefined" && favorisDates ? favorisDates : {};
  return Array.from(favorisSet, function (chemin) {
    const date = lireTable(dates, chemin);
    return { chemin: chemin, dateAjout: typeof date === "number" ? date : 0 };
  });
}

// The 67 keys the interface manages, in the order the record is built. Each reader
// answers SOURCE_ABSENTE when the page has no such state.
const SOURCES_PREFERENCES = [
  ["sponsorblockActif", function () { return caseCochee("chk-sponsorblock"); }],
  ["sponsorblockCategories", function () { return elementParId("chk-sponsorblock") ? sponsorCategoriesChoisies() : SOURCE_ABSENTE; }],
  ["sponsorblockDerniereConfirmation", function () { return nombreOuNull(sponsorblockDerniereConfirmation); }],
  ["notificationsToastActives", function () { return !!notificationsToastActives; }],
  ["notificationsWindowsActives", function () { return !!notificationsWindowsActives; }],
  ["telechargementsSimultanes", function () { return compteChamp("telechargements-simultanes", 2, 1, 8); }],
  ["telechargementsParalleles", function () { return limiteTelechargementsParalleles; }],
  ["numeroterFichiers", function () { return caseCochee("toggle-numerotation-playlist"); }],
  ["accueilVantelorPlayer", function () { return caseCochee("chk-accueil-vantelor-player"); }],
  ["themeMode", function () { return document.documentElement.getAttribute("data-mode") || "clair"; }],
  ["langue", function () { return document.documentElement.getAttribute("lang") || "fr"; }],
  ["themeSwatch", function () { return etatTheme.swatch; }],
  ["themeCouleurPerso", function () { return etatTheme.couleurPerso; }],
  ["themeFondPerso", function () { return etatTheme.fondPerso; }],
  ["themeFondGalerie", function () { return etatTheme.fondGalerie; }],
  ["themeOpacite", function () { return etatTheme.opacite; }],
  ["themeFlou", function () { return etatTheme.flou; }],
  ["themePolice", function () { return policeChoisie; }],
  ["rotationThemeActive", function () { return rotationThemeActive; }],
  ["rotationThemeIntervalleMs", function () { return rotationThemeIntervalleMs; }],
  ["rotationThemeDerniere", function () { return nombreOuNull(rotationThemeDerniere); }],
  ["themeEffetVerreActif", function () { return !!etatTheme.effetVerreActif; }],
  ["themeOpaciteAvantEffetVerre", function () { return nombreOuNull(etatTheme.opaciteAvantEffetVerre); }],
  ["themeFlouAvantEffetVerre", function () { return nombreOuNull(etatTheme.flouAvantEffetVerre); }],
  ["dossiersSources", function () { return dossiersSources; }],
  ["assistantPremierLancementVu", function () { return assistantPremierLancementVu; }],
  ["fondDynamiqueAudio", function () { return fondDynamiqueAudioActif; }],
  ["themeLecteurPageActuel", function () { return themeLecteurPageActuel; }],
  ["pageLectureFlouFond", function () { return flouPageLecture; }],
  ["pageLectureAssombrissementFond", function () { return assombrissementPageLecture; }],
  ["appFlouFond", function () { return flouApp; }],
  ["pageLectureFondSuitPochette", function () { return fondPageLectureSuitPochette; }],
  ["pageLectureVarianteDisque", function () { return pageLectureVarianteDisqueActif; }],
  ["pochetteCoinActive", function () { return pochetteCoinActive; }],
  ["pochetteFondAppActive", function () { return pochetteFondAppActive; }],
  ["sousTitresActifs", function () { return sousTitresActifs; }],
  ["albumMinTitres", function () { return compteChamp("parametres-album-min-titres", 2, 2, 9); }],
  ["dossierMusiquesMin", function () { return compteChamp("parametres-dossier-musiques-min", 2, 2, 9); }],
  ["dossierVideosMin", function () { return compteChamp("parametres-dossier-videos-min", 2, 2, 9); }],
  ["artisteMinTitres", function () { return compteChamp("parametres-artiste-min-titres", 1, 1, 9); }],
  ["menuLecteurPersistantActif", function () { return menuLecteurPersistantActif; }],
  ["indiceMenuLecteurVu", function () { return indiceMenuLecteurVu; }],
  ["bandesEgaliseur", function () { return bandesEgaliseur; }],
  ["boostVolumePourcentage", function () { return boostVolumePourcentage; }],
  ["adapterModeParPisteActif", function () { return adapterModeParPisteActif; }],
  ["favoris", listeFavoris],
  ["dernieresEcoutes", function () { return Array.from(dernieresEcoutesSet); }],
  ["nombreEcoutes", function () { return nombreEcoutesParChemin; }],
  ["triPreferences", function () { return preferencesTri; }],
  ["filtresRechercheActifs", function () { return Array.from(filtresRechercheActifs); }],
  ["playlists", function () { return playlistsNommees; }],
  ["historique", function () { return historique; }],
  ["lectureAutoSuivant", function () { return lectureAutoSuivant; }],
  ["reprendreLecture", function () { return reprendreLecture; }],
  ["modeRepetition", function () { return modeRepetition; }],
  ["vitesseLecture", function () { return nombreOuNull(vitesseLecture); }],
  ["volume", function () {
    const el = elementMediaActifPourVolume();
    return el ? el.volume : SOURCE_ABSENTE;
  }],
  ["fonduEnchaineActif", function () { return fonduEnchaineActif; }],
  ["dureeFonduSecondes", function () { return dureeFonduSecondes; }],
  ["dernierFichierLu", function () { return dernierFichierLuChemin; }],
  ["dernierePositionLue", function () { return dernierePositionLue; }],
  ["dossierSortieDefaut", function () { return dossierSortieDefaut; }],
  ["qualiteDefaut", function () { return qualiteDefaut; }],
  ["profilPseudo", function () { return etatProfil.pseudo; }],
  ["profilProfession", function () { return etatProfil.profession; }],
  ["profilPhoto", function () { return etatProfil.photo; }],
  ["derniereAnnonceVue", function () {
    // The announcement service may hand a number: the record takes only a text.
    const id = etatProfil.derniereAnnonceVue;
    return id === null || id === undefined ? null : String(id);
  }],
];

const LECTEURS_PREFERENCES = new Map(SOURCES_PREFERENCES);

function lireValeurVivante(cle) {
  const lire = LECTEURS_PREFERENCES.get(cle);
  if (!lire) return SOURCE_ABSENTE;
  const valeur = variableOuAbsente(lire);
  return valeur === undefined ? SOURCE_ABSENTE : valeur;
}

function texteValeur(valeur) {
  return valeur === SOURCE_ABSENTE ? "" : JSON.stringify(valeur);
}

// Called by the apply for the keys of a step that threw.
function retenirClesNonAppliquees(cles) {
  for (const cle of cles) {
    let texte = "";
    try { texte = texteValeur(lireValeurVivante(cle)); } catch (_) { /* compared as never changed */ }
    clesNonAppliquees.set(cle, texte);
  }
}

function instantanePreferences() {
  const instantane = {};
  for (const [cle] of SOURCES_PREFERENCES) {
    let valeur = lireValeurVivante(cle);
    if (clesNonAppliquees.has(cle)) {
      // Changed by the user since the failed apply: the live value is theirs.
      if (valeur !== SOURCE_ABSENTE && texteValeur(valeur) !== clesNonAppliquees.get(cle)) clesNonAppliquees.delete(cle);
      else valeur = SOURCE_ABSENTE;
    }
    if (valeur === SOURCE_ABSENTE) {
      // Without a stored value the key is left out and the host stores its default.
      if (preferencesStockees && Object.prototype.hasOwnProperty.call(preferencesStockees, cle)) {
        instantane[cle] = preferencesStockees[cle];
      }
      continue;
    }
    instantane[cle] = valeur;
  }
  return instantane;
}

function sauvegarderPreferences() {
  if (!initialisationTerminee) return;
  if (!preferencesStockees) {
    // The stored record never reached the page: a save would replace the history, the
    // playlists and the favourites of the file with an empty state.
    if (!sauvegardeSansRecordSignalee) log("Preferences non enregistrees : le fichier n'a pas pu etre lu au demarrage");
    sauvegardeSansRecordSignalee = true;
    return;
  }
  let instantane;
  try {
    instantane = instantanePreferences();
  } catch (e) {
    log("Impossible d'enregistrer les preferences : " + e);
    return;
  }
  chaineSauvegardePreferences = chaineSauvegardePreferences
    .then(function () { return invoke("sauvegarder_preferences", { preferences: instantane }); })
    .catch(function (e) { log("Impossible d'enregistrer les preferences : " + e); });
}
