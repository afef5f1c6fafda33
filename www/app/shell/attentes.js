// Entry points of the screens that are not built yet: each function does nothing (or what
// the page did without the screen), and each preferencesEnAttente line names the stored
// keys the screen will declare, saved back meanwhile as they were stored. A screen that
// lands removes its lines and declares the names in its own folder; tests/www/shell/attentes
// fails on a name declared twice or called without a declaration.
"use strict";

// Library
preferencesEnAttente("favoris", "dernieresEcoutes", "nombreEcoutes", "filtresRechercheActifs", "playlists");
function ouvrirMenuContexte() {}
let contexteMenuEntreeHistorique = null;
function lireEnsuite() {}
function ouvrirPageAlbum() {}
function ouvrirPageArtiste() {}
function ouvrirPageDossierMusiques() {}
function ouvrirPageDossierVideos() {}
function ouvrirPageFileAttente() {}
function fermerToutesLesPagesDetail() {}
function ouvrirPlaylistDetail() {}
function rendrePlaylistsAutres() {}
function rafraichirDetailPlaylisteOuverte() {}
function rafraichirCompteurFavoris() {}
function rafraichirCompteurDerniersAjouts() {}
function rafraichirCompteurDernieresEcoutes() {}
function rafraichirCompteurLesPlusEcoutes() {}
function nombreEcoutesDe() { return 0; }
function basculerFavoriPisteActuelle() {}
function choisirEtRendreSelectionAccueil() {}
function choisirEtRendreAlbumsAleatoiresAccueil() {}
function choisirEtRendreCartesRapides() {}
function choisirEtRendreDossiersAleatoiresAccueil() {}
function choisirEtRendreArtistesSimilairesAccueil() {}
// A hover submenu: opens over its item until the page's shared one lands.
function cablerSousMenuSurvol(item, sousMenu) { item.addEventListener("mouseenter", function () { sousMenu.hidden = false; }); }
function enregistrerEcoute() {}
function remplirContenuVueFileAttente() { rendreFileDattenteDansConteneur(document.getElementById("lecteur-file-liste")); }
function chargerFondPageDetail() {}
function promouvoirAuPremierPlan() {}
function sourceDetailPlaylist() { return []; }
// Player and widget
preferencesEnAttente("bandesEgaliseur", "boostVolumePourcentage");
