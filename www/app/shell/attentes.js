// Entry points of the screens that the shell calls but does not own. Each does nothing
// here; a screen's own declaration, joined later into the same script, takes its place
// (the last function declaration of a name wins). Remove a line when its screen lands.
"use strict";

// Playlists and history
function rendreHistorique() {}
// In-app browser
async function masquerNavigateurEnfantSansPause() {}
async function reafficherNavigateurEnfant() {}
function envoyerCouleursNavigateur() {}
function surNavigateurUrlChangee() {}
async function surNavigateurTelechargerDemande() {}
// Library
function verifierAccesLecteur() {}
function rendreDossiersSources() {}
function fusionnerBibliothequeReelle() {}
function rendreMorceaux() {}
function rendreAlbums() {}
function rendreArtistes() {}
function rendreDossiersMusiques() {}
function rendreVideos() {}
function rendreDossiersVideos() {}
// Player
function fermerTiroirLecteur() {}
function appliquerVisibiliteMenuPrincipal() {}
function rafraichirIndiceMenuLecteur() {}
// Toolbox
function extraireSecondesFfmpeg() { return null; }
// Themes
function verifierRotationThemeAutomatique() {}
// Maker services
async function obtenirEmpreinteMachine() { return ""; }
async function verifierAnnonce() {}
function verifierMiseAJourApp() {}
function signalerTelechargementReussi() {}
