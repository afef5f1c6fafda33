// Entry points of the screens that are not built yet: each function does nothing (or what
// the page did without the screen), and each preferencesEnAttente line names the stored
// keys the screen will declare, saved back meanwhile as they were stored. A screen that
// lands removes its lines and declares the names in its own folder; tests/www/shell/attentes
// fails on a name declared twice or called without a declaration.
"use strict";

// History
function rendreHistorique() {}
function verifierFichiersHistoriqueIntrouvables() {}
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
preferencesEnAttente("sousTitresActifs", "menuLecteurPersistantActif", "indiceMenuLecteurVu", "bandesEgaliseur",
  "boostVolumePourcentage", "lectureAutoSuivant", "reprendreLecture", "modeRepetition", "vitesseLecture", "volume",
  "fonduEnchaineActif", "dureeFonduSecondes", "dernierFichierLu", "dernierePositionLue");
function fermerTiroirLecteur() {}
function rendreBarreLecture() {}
function emettreEtatWidget() {}
function appliquerVisibiliteMenuPrincipal() {}
function rafraichirIndiceMenuLecteur() {}
// Toolbox
function extraireSecondesFfmpeg() { return null; }
// A busy button: disabled until its widget brings the spinner.
function definirBoutonChargement(bouton, enCours) { bouton.disabled = enCours; }
// Maker services
preferencesEnAttente("profilPseudo", "profilProfession", "profilPhoto");
