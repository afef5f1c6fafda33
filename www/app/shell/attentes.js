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
function pauserNavigateurVideo() {}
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
let bibliothequeReelle = [];
const MORCEAUX_TAILLE_PAGE = 100;
function enregistrerEcoute() {}
function remplirContenuVueFileAttente() { rendreFileDattenteDansConteneur(document.getElementById("lecteur-file-liste")); }
function rendrePisteFichier(f, clic) { const l = document.createElement("div"); l.className = "ligne-video-playlist"; l.dataset.chemin = f.chemin; l.textContent = f.nom || f.chemin; l.addEventListener("click", clic); return l; }
function messageBibliothequeVide(texte) { const p = document.createElement("p"); p.className = "note"; p.textContent = texte; return p; }
function chargerFondPageDetail() {}
function promouvoirAuPremierPlan() {}
// Player and widget
preferencesEnAttente("fondDynamiqueAudio", "themeLecteurPageActuel", "pageLectureFlouFond", "pageLectureAssombrissementFond",
  "appFlouFond", "pageLectureFondSuitPochette", "pageLectureVarianteDisque", "pochetteCoinActive", "pochetteFondAppActive",
  "menuLecteurPersistantActif", "indiceMenuLecteurVu", "bandesEgaliseur", "boostVolumePourcentage",
  "adapterModeParPisteActif");
function fermerTiroirLecteur() {}
function rafraichirIndicateursLecture() {}
function appliquerSectionLecteur() {}
function etatRacineActuel() { return {}; }
function ouvrirPageLecture() {}
function basculerModeFenetre() {}
function appliquerVisibiliteMenuPrincipal() {}
function rafraichirIndiceMenuLecteur() {}
// Toolbox
function extraireSecondesFfmpeg() { return null; }
// A busy button: disabled until its widget brings the spinner.
function definirBoutonChargement(bouton, enCours) { bouton.disabled = enCours; }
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
