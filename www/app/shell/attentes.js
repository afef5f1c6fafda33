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
preferencesEnAttente("filtresRechercheActifs");
function ouvrirMenuContexte() {}
function rendreSousMenuAjouterPlaylist() {}
function lireEnsuite() {}
function ouvrirPageAlbum() {}
function ouvrirPageArtiste() {}
function ouvrirPageDossierMusiques() {}
function ouvrirPageDossierVideos() {}
function ouvrirPageFileAttente() {}
function fermerToutesLesPagesDetail() {}
function ouvrirPlaylistDetail() {}
function rafraichirDetailPlaylisteOuverte() {}
function choisirEtRendreSelectionAccueil() {}
function choisirEtRendreAlbumsAleatoiresAccueil() {}
function choisirEtRendreCartesRapides() {}
function choisirEtRendreDossiersAleatoiresAccueil() {}
function choisirEtRendreArtistesSimilairesAccueil() {}
function remplirContenuVueFileAttente() { rendreFileDattenteDansConteneur(document.getElementById("lecteur-file-liste")); }
function chargerFondPageDetail() {}
function promouvoirAuPremierPlan() {}
function sourceDetailPlaylist() { return []; }
// Player and widget
preferencesEnAttente("bandesEgaliseur", "boostVolumePourcentage");
