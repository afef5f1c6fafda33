// Entry points of the screens that are not built yet: each function does nothing (or what
// the page did without the screen), and each preferencesEnAttente line names the stored
// keys the screen will declare, saved back meanwhile as they were stored. A screen that
// lands removes its lines and declares the names in its own folder; tests/www/shell/attentes
// fails on a name declared twice or called without a declaration.
"use strict";

// History
function rendreHistorique() {}
function verifierFichiersHistoriqueIntrouvables() {}
// In-app browser
async function masquerNavigateurEnfantSansPause() {}
async function reafficherNavigateurEnfant() {}
function envoyerCouleursNavigateur() {}
function surNavigateurUrlChangee() {}
async function surNavigateurTelechargerDemande() {}
// Library
preferencesEnAttente("dossiersSources", "assistantPremierLancementVu", "favoris", "dernieresEcoutes", "nombreEcoutes",
  "triPreferences", "filtresRechercheActifs", "playlists");
function verifierAccesLecteur() {}
function rendreDossiersSources() {}
function fusionnerBibliothequeReelle() {}
function rendreMorceaux() {}
function rendreAlbums() {}
function rendreArtistes() {}
function rendreDossiersMusiques() {}
function rendreVideos() {}
function rendreDossiersVideos() {}
// Player and widget
preferencesEnAttente("fondDynamiqueAudio", "themeLecteurPageActuel", "pageLectureFlouFond", "pageLectureAssombrissementFond",
  "appFlouFond", "pageLectureFondSuitPochette", "pageLectureVarianteDisque", "pochetteCoinActive", "pochetteFondAppActive",
  "sousTitresActifs", "menuLecteurPersistantActif", "indiceMenuLecteurVu", "bandesEgaliseur", "boostVolumePourcentage",
  "adapterModeParPisteActif", "lectureAutoSuivant", "reprendreLecture", "modeRepetition", "vitesseLecture", "volume",
  "fonduEnchaineActif", "dureeFonduSecondes", "dernierFichierLu", "dernierePositionLue");
function fermerTiroirLecteur() {}
function appliquerVisibiliteMenuPrincipal() {}
function rafraichirIndiceMenuLecteur() {}
// Themes
preferencesEnAttente("themeSwatch", "themeCouleurPerso", "themeFondPerso", "themeFondGalerie", "themeOpacite", "themeFlou",
  "themePolice", "rotationThemeActive", "rotationThemeIntervalleMs", "rotationThemeDerniere", "themeEffetVerreActif",
  "themeOpaciteAvantEffetVerre", "themeFlouAvantEffetVerre");
function verifierRotationThemeAutomatique() {}
// Maker services
preferencesEnAttente("profilPseudo", "profilProfession", "profilPhoto", "derniereAnnonceVue");
async function obtenirEmpreinteMachine() { return ""; }
async function verifierAnnonce() {}
function verifierMiseAJourApp() {}
function signalerTelechargementReussi() {}
