// The Home page of the player: a fresh mix of the user's own library at every library
// refresh (a "Sélection" of tracks and videos beside the player bar, eight mood cards by
// genre tag, "Plus comme" around a random artist, a random album and a random folder each
// featured over a row of further draws), and the four playlist shortcut cards. Nothing of
// a draw is stored: it lives until the next one.
"use strict";

const PLAFOND_ALBUMS_ALEATOIRES = 8;
const PLAFOND_DOSSIERS_ALEATOIRES = 8;
const PLAFOND_CARTE_RAPIDE_GENEREE = 10;
const PLAFOND_CARTE_RAPIDE_AFFICHEE = 4;
const PLAFOND_ARTISTES_SIMILAIRES = 10;
const SELECTION_AUDIO = 4;
const SELECTION_VIDEO = 6;

const CARTES_RAPIDES = Object.freeze([
  { cle: "concentration", titre: "accueil.carte_concentration", genre: "Hip Hop" },
  { cle: "crepuscule", titre: "accueil.carte_crepuscule", genre: "Pop" },
  { cle: "motivation", titre: "accueil.carte_motivation", genre: "Rap" },
  { cle: "redecouvertes", titre: "accueil.carte_redecouvertes", genre: null },
  { cle: "velours", titre: "accueil.carte_velours", genre: "R&B" },
  { cle: "vibrations", titre: "accueil.carte_vibrations", genre: "Dance" },
  { cle: "evasion", titre: "accueil.carte_evasion", genre: "Reggae" },
  { cle: "tendresse", titre: "accueil.carte_tendresse", genre: "African Music" },
]);

let selectionAccueilActuelle = [];
let albumVedetteActuel = null;
let albumsAleatoiresActuels = [];
const fichiersCartesRapides = {};
let dossierVedetteActuel = null;
let dossiersAleatoiresActuels = [];
let artisteVedetteActuel = null;
let artistesSimilairesActuels = [];
let contexteMenuBlocAccueil = null;

function melangerTableau(tableau) {
  const copie = Array.from(tableau);
  for (let i = copie.length - 1; i > 0; i--) {
    const j = Math.floor(Math.random() * (i + 1));
    const x = copie[i];
    copie[i] = copie[j];
    copie[j] = x;
  }
  return copie;
}

function tirer(liste, n) { return melangerTableau(liste).slice(0, n); }

// A library names few genres: each tag is worked out once, not once per file and per card.
const genresNormalises = new Map();

function normaliserGenre(texte) {
  let n = genresNormalises.get(texte);
  if (n === undefined) {
    n = String(texte === undefined || texte === null ? "" : texte).toLowerCase().replace(/[^a-z0-9]/g, "");
    if (genresNormalises.size >= 10000) genresNormalises.clear();
    genresNormalises.set(texte, n);
  }
  return n;
}

function fichiersParGenre(genre) {
  const audio = fichiersAudio();
  if (!genre) return audio.slice();
  const cherche = normaliserGenre(genre);
  return audio.filter(function (f) { return normaliserGenre(f.genre).includes(cherche); });
}

function genrePrincipalFichiers(fichiers) {
  const comptes = new Map();
  for (const f of fichiers) {
    const g = normaliserGenre(f && f.genre);
    if (g) comptes.set(g, (comptes.get(g) || 0) + 1);
  }
  let meilleur = null, max = 0;
  // Map order is first-met order: a strict > keeps the earliest of a tie.
  for (const [g, n] of comptes) if (n > max) { meilleur = g; max = n; }
  return meilleur;
}

function elAccueil(id) { return document.getElementById(id); }

function noteAccueil(conteneur, texte) {
  conteneur.appendChild(messageBibliothequeVide(texte));
}

function fondTeinte(el, fichier) {
  el.style.backgroundImage = degradeTeinte(teinteDepuisChaine(aUnTexte(fichier.album) ? fichier.album : fichier.chemin));
}

function ouvrirMenuFichierAccueil(e, fichier) {
  e.preventDefault();
  e.stopPropagation();
  ouvrirMenuContexte(e, fichier, "bibliotheque", null, null, {});
}

// -- "Sélection" ------------------------------------------------------------------------

function tuileSelection(fichier, classe) {
  const tuile = nouvelElement("div", "lecteur-selection-tuile " + classe);
  tuile.dataset.chemin = fichier.chemin;
  const image = nouvelElement("div", "lecteur-selection-tuile-image");
  fondTeinte(image, fichier);
  tuile.appendChild(image);
  tuile.appendChild(Object.assign(nouvelElement("span", "lecteur-selection-tuile-nom", fichier.nom || ""), { dir: "auto" }));
  tuile.title = fichier.nom || "";
  const boutons = boutonsSurvol(tuile);
  tuile.addEventListener("click", function () { lireUnSeulFichier(fichier); });
  boutons.lire.addEventListener("click", function (e) { e.stopPropagation(); lireUnSeulFichier(fichier); });
  boutons.menu.addEventListener("click", function (e) { ouvrirMenuFichierAccueil(e, fichier); });
  tuile.addEventListener("contextmenu", function (e) { ouvrirMenuFichierAccueil(e, fichier); });
  marquerJetonImage(image);
  chargerMiniatureReelle(image, fichier);
  return tuile;
}

function rendreSelectionAccueil() {
  const grille = elAccueil("lecteur-selection-grille");
  if (!grille) return;
  grille.replaceChildren();
  if (selectionAccueilActuelle.length === 0) {
    noteAccueil(grille, texteMessageVideGroupes());
    return;
  }
  const audio = selectionAccueilActuelle.filter(function (f) { return f.typeMedia !== "video"; });
  const videos = selectionAccueilActuelle.filter(function (f) { return f.typeMedia === "video"; });
  let a = 0, v = 0;
  for (let tour = 0; tour < SELECTION_AUDIO; tour++) {
    if (a < audio.length) grille.appendChild(tuileSelection(audio[a++], "lecteur-selection-carree"));
    if (v < videos.length) {
      const colonne = nouvelElement("div", "lecteur-selection-colonne");
      colonne.appendChild(tuileSelection(videos[v++], "lecteur-selection-large"));
      if (v < videos.length) colonne.appendChild(tuileSelection(videos[v++], "lecteur-selection-large"));
      grille.appendChild(colonne);
    }
  }
}

function choisirEtRendreSelectionAccueil() {
  selectionAccueilActuelle = tirer(fichiersAudio(), SELECTION_AUDIO).concat(tirer(fichiersVideo(), SELECTION_VIDEO));
  rendreSelectionAccueil();
}

// -- mood cards -------------------------------------------------------------------------

function carteRapide(cle) {
  return document.querySelector('.lecteur-carte-rapide[data-carte-rapide="' + cle + '"]');
}

function rendreCarteRapide(cle) {
  const carte = carteRapide(cle);
  const liste = carte ? carte.querySelector(".lecteur-carte-rapide-liste") : null;
  if (!liste) return;
  liste.replaceChildren();
  const fichiers = fichiersCartesRapides[cle] || [];
  if (fichiers.length === 0) {
    noteAccueil(liste, texteTraduit("accueil.message_vide_court", "Rien pour l'instant."));
    return;
  }
  for (const fichier of fichiers.slice(0, PLAFOND_CARTE_RAPIDE_AFFICHEE)) {
    const li = nouvelElement("li", "lecteur-carte-rapide-ligne");
    li.dataset.chemin = fichier.chemin;
    const miniature = nouvelElement("div", "lecteur-carte-rapide-miniature");
    fondTeinte(miniature, fichier);
    const textes = nouvelElement("div", "lecteur-carte-rapide-textes");
    textes.appendChild(Object.assign(nouvelElement("div", "lecteur-carte-rapide-nom", fichier.nom || ""), { dir: "auto" }));
    textes.appendChild(Object.assign(nouvelElement("div", "lecteur-carte-rapide-info",
      (aUnTexte(fichier.artiste) ? fichier.artiste : texteArtisteInconnu()) + " · " + formaterDuree(fichier.duree)), { dir: "auto" }));
    li.append(miniature, textes);
    li.addEventListener("click", function () { lireUnSeulFichier(fichier); });
    li.addEventListener("contextmenu", function (e) { ouvrirMenuFichierAccueil(e, fichier); });
    liste.appendChild(li);
    marquerJetonImage(miniature);
    chargerMiniatureReelle(miniature, fichier);
  }
}

function choisirEtRendreCarteRapide(cle, genre) {
  fichiersCartesRapides[cle] = tirer(fichiersParGenre(genre), PLAFOND_CARTE_RAPIDE_GENEREE);
  rendreCarteRapide(cle);
}

function choisirEtRendreCartesRapides() {
  for (const carte of CARTES_RAPIDES) choisirEtRendreCarteRapide(carte.cle, carte.genre);
}

const ICONES_ACCUEIL = {
  actualiser: '<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M20 11a8 8 0 1 0-2.3 5.7"/><path d="M20 4v7h-7"/></svg>',
  menu: SVG_MENU_POINTS,
  gauche: '<svg viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="currentColor" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"><path d="M15 6l-6 6 6 6"/></svg>',
  droite: '<svg viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="currentColor" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"><path d="M9 6l6 6-6 6"/></svg>',
};

function outilsCarteRapide(carte) {
  const outils = carte.querySelector(".lecteur-carte-rapide-outils");
  if (!outils || outils.children.length > 0) return;
  const bouton = function (action, cle, defaut) {
    const b = nouvelElement("button", "lecteur-accueil-bouton-rond");
    b.type = "button";
    b.dataset.actionCarteRapide = action;
    b.dataset.tooltip = texteTraduit(cle, defaut);
    b.setAttribute("aria-label", texteTraduit(cle, defaut));
    b.setAttribute("data-i18n-tooltip", cle);
    b.innerHTML = ICONES_ACCUEIL[action];
    outils.appendChild(b);
  };
  bouton("actualiser", "commun.actualiser", "Actualiser");
  bouton("menu", "commun.menu", "Menu");
  const lire = nouvelElement("button", "lecteur-carte-rapide-tout-lire", texteTraduit("lecteur.tout_lire", "Tout lire"));
  lire.type = "button";
  lire.dataset.actionCarteRapide = "lire";
  lire.setAttribute("data-i18n", "lecteur.tout_lire");
  outils.appendChild(lire);
}

// -- featured header and rows -----------------------------------------------------------

function rendreEnteteVedette(prefixe, vedette, sousTitre, ouvrir) {
  const bouton = elAccueil(prefixe + "-vedette-bouton");
  if (!bouton) return;
  bouton.hidden = !vedette;
  bouton.onclick = vedette ? ouvrir : null;
  if (!vedette) return;
  const [nom, fichiers] = vedette;
  afficherTexte(prefixe + "-vedette-nom", nom);
  afficherTexte(prefixe + "-vedette-sous-titre", sousTitre);
  const vignette = elAccueil(prefixe + "-vedette-vignette");
  if (vignette) {
    vignette.style.backgroundImage = degradeTeinte(teinteDepuisChaine(nom));
    marquerJetonImage(vignette);
    chargerMiniatureReelle(vignette, fichiers[0]);
  }
}

function rendreRangeeGroupes(id, groupes, onOuvrir, estAlbum, carteClasse, choisirVignette) {
  const rangee = elAccueil(id);
  if (!rangee) return [];
  rangee.replaceChildren();
  rangee.classList.remove("cases-visibles");
  return rendreGrilleGroupes(rangee, new Map(groupes), onOuvrir, estAlbum, carteClasse, choisirVignette);
}

function artisteOuInconnu(fichiers) {
  return fichiers[0] && aUnTexte(fichiers[0].artiste) ? fichiers[0].artiste : texteArtisteInconnu();
}

// -- random albums ----------------------------------------------------------------------

function choisirEtRendreAlbumsAleatoiresAccueil() {
  const groupes = [...filtrerGroupes(groupesAlbums(), seuilAlbum())];
  const tires = tirer(groupes, PLAFOND_ALBUMS_ALEATOIRES + 1);
  albumVedetteActuel = tires[0] || null;
  albumsAleatoiresActuels = tires.slice(1);
  rendreAlbumsAleatoiresAccueil();
}

// The current draw, in the interface's language (again after a language change).
function rendreAlbumsAleatoiresAccueil() {
  rendreEnteteVedette("lecteur-album", albumVedetteActuel,
    albumVedetteActuel ? artisteOuInconnu(albumVedetteActuel[1]) + " · " + formaterDureeTotale(dureeTotaleFichiers(albumVedetteActuel[1])) : "",
    function () { afficherAlbumParNom(albumVedetteActuel[0]); });
  rendreRangeeGroupes("lecteur-rangee-albums-aleatoires", albumsAleatoiresActuels,
    function (nom) { afficherAlbumParNom(nom); }, true, "carte-album-vinyle");
}

// -- random folders ---------------------------------------------------------------------

function typeDossierAccueil(fichiers) {
  return fichiers.some(function (f) { return f.typeMedia === "audio"; }) ? "audio" : "video";
}

function groupesDossiersAccueil() {
  const groupes = groupesDossiersMedias();
  const musiques = seuilDossierMusiques(), videos = seuilDossierVideos();
  return [...groupes].filter(function ([, fichiers]) {
    return fichiers.length >= (typeDossierAccueil(fichiers) === "audio" ? musiques : videos);
  });
}

function choisirEtRendreDossiersAleatoiresAccueil() {
  const tires = tirer(groupesDossiersAccueil(), PLAFOND_DOSSIERS_ALEATOIRES + 1);
  dossierVedetteActuel = tires[0] || null;
  dossiersAleatoiresActuels = tires.slice(1);
  rendreDossiersAleatoiresAccueil();
}

function rendreDossiersAleatoiresAccueil() {
  const vedette = dossierVedetteActuel;
  rendreEnteteVedette("lecteur-dossier", vedette,
    vedette ? texteCompteTitres(vedette[1].length) + " · " + formaterDureeTotale(dureeTotaleFichiers(vedette[1])) : "",
    function () { afficherDossierParNom(vedette[0], typeDossierAccueil(vedette[1])); });
  rendreRangeeGroupes("lecteur-rangee-dossiers-aleatoires", dossiersAleatoiresActuels,
    function (nom, fichiers) { afficherDossierParNom(nom, typeDossierAccueil(fichiers)); }, false, "carte-dossier-modele");
}

// -- "Plus comme" -----------------------------------------------------------------------

function vignetteArtisteAccueil(fichiers) {
  return fichiers.find(function (f) { return f.typeMedia === "audio" && aUnTexte(f.album); }) || fichiers[0];
}

function choisirEtRendreArtistesSimilairesAccueil() {
  const inconnu = texteArtisteInconnu();
  const seuil = seuilArtiste();
  const artistes = [...calculerGroupesArtistesBibliotheque()].filter(function ([nom, fichiers]) {
    return nom !== inconnu && fichiers.length >= seuil;
  });
  if (artistes.length < 2) {
    artisteVedetteActuel = null;
    artistesSimilairesActuels = [];
    rendreArtistesSimilairesAccueil();
    return;
  }
  const vedette = artistes[Math.floor(Math.random() * artistes.length)];
  const genre = genrePrincipalFichiers(vedette[1]);
  const memeGenre = [], autres = [];
  for (const artiste of artistes) {
    if (artiste === vedette) continue;
    (genre !== null && genrePrincipalFichiers(artiste[1]) === genre ? memeGenre : autres).push(artiste);
  }
  artisteVedetteActuel = vedette;
  artistesSimilairesActuels = melangerTableau(memeGenre).concat(melangerTableau(autres)).slice(0, PLAFOND_ARTISTES_SIMILAIRES);
  rendreArtistesSimilairesAccueil();
}

function rendreArtistesSimilairesAccueil() {
  const bloc = elAccueil("lecteur-bloc-artistes-similaires");
  const vedette = artisteVedetteActuel;
  if (!bloc) return;
  bloc.hidden = vedette === null;
  if (!vedette) return;
  afficherTexte("lecteur-artiste-similaire-nom", vedette[0]);
  const avatar = elAccueil("lecteur-artiste-similaire-avatar");
  if (avatar) {
    avatar.style.backgroundImage = degradeTeinte(teinteDepuisChaine(vedette[0]));
    delete avatar.dataset.photoArtiste;
    marquerJetonImage(avatar);
    chargerMiniatureReelle(avatar, vignetteArtisteAccueil(vedette[1]));
    chargerPhotoArtiste(avatar, vedette[0]);
  }
  const cartes = rendreRangeeGroupes("lecteur-rangee-artistes-similaires", artistesSimilairesActuels,
    function (nom, fichiers) { ouvrirPageArtiste(nom, fichiers); }, false, "", vignetteArtisteAccueil);
  chargerPhotosCartesArtistes(cartes);
}

// -- the block menu ---------------------------------------------------------------------

const elMenuBlocAccueil = elAccueil("menu-bloc-accueil");

function ouvrirMenuBlocAccueil(e, contexte) {
  if (!elMenuBlocAccueil) return;
  e.preventDefault();
  e.stopPropagation();
  contexteMenuBlocAccueil = contexte;
  const sousMenu = elAccueil("sousmenu-bloc-accueil-ajouter-playliste");
  if (sousMenu) {
    remplirSousMenuPlaylists(sousMenu, contexte.fichiers,
      texteTraduit("accueil.message_vide_ajouter", "Rien à ajouter pour l'instant."), fermerMenuBlocAccueil);
  }
  placerMenuAuPointeur(elMenuBlocAccueil, e, 240);
}

function fermerMenuBlocAccueil() {
  if (!elMenuBlocAccueil || elMenuBlocAccueil.hidden) return;
  elMenuBlocAccueil.hidden = true;
  elMenuBlocAccueil.querySelectorAll(".sous-menu-flottant").forEach(function (s) { s.hidden = true; s.classList.remove("visible"); });
  contexteMenuBlocAccueil = null;
}

if (elMenuBlocAccueil) {
  elMenuBlocAccueil.addEventListener("click", function (e) {
    const item = e.target.closest("#bloc-accueil-menu-regenerer, #bloc-accueil-menu-file");
    if (!item || !contexteMenuBlocAccueil) return;
    if (item.id === "bloc-accueil-menu-regenerer") contexteMenuBlocAccueil.redessiner();
    else ajouterALaFile(contexteMenuBlocAccueil.fichiers());
    fermerMenuBlocAccueil();
  });
  const itemAjouterPlayliste = elAccueil("bloc-accueil-menu-ajouter-playliste");
  const sousMenuAjouterPlayliste = elAccueil("sousmenu-bloc-accueil-ajouter-playliste");
  if (itemAjouterPlayliste && sousMenuAjouterPlayliste) cablerSousMenuSurvol(itemAjouterPlayliste, sousMenuAjouterPlayliste);
  fermerMenuDehors(elMenuBlocAccueil, fermerMenuBlocAccueil);
}

// -- horizontal rows --------------------------------------------------------------------

function cablerDefilementHorizontal(conteneur) {
  if (!conteneur || conteneur.dataset.defilementCable === "1") return;
  conteneur.dataset.defilementCable = "1";
  const enveloppe = nouvelElement("div", "lecteur-defilement-enveloppe");
  conteneur.parentNode.insertBefore(enveloppe, conteneur);
  // The buttons stand at the row's inline start and end: right to left, the end is on the
  // left, where scrollLeft goes negative.
  const sensLigne = function () { return getComputedStyle(conteneur).direction === "rtl" ? -1 : 1; };
  const fleche = function (cote, sens) {
    const b = nouvelElement("button", "lecteur-defilement-bouton-" + cote);
    b.type = "button";
    b.innerHTML = ICONES_ACCUEIL[cote];
    b.addEventListener("click", function (e) {
      e.stopPropagation();
      conteneur.scrollBy({ left: sens * sensLigne() * Math.round(conteneur.clientWidth * 0.8), behavior: "smooth" });
    });
    return b;
  };
  enveloppe.append(fleche("gauche", -1), conteneur, fleche("droite", 1));
  // Which sides hide cards, for the style's arrows and fades: after a scroll, a resize, a
  // new render or a change of direction.
  const marquerBords = function () {
    const parcouru = Math.abs(conteneur.scrollLeft);
    const reste = conteneur.scrollWidth - conteneur.clientWidth - parcouru;
    enveloppe.classList.toggle("defile-debut", parcouru > 1);
    enveloppe.classList.toggle("defile-fin", reste > 1);
  };
  conteneur.addEventListener("scroll", marquerBords, { passive: true });
  if (typeof ResizeObserver === "function") new ResizeObserver(marquerBords).observe(conteneur);
  if (typeof MutationObserver === "function") {
    new MutationObserver(marquerBords).observe(conteneur, { childList: true });
    new MutationObserver(marquerBords).observe(document.documentElement, { attributes: true, attributeFilter: ["dir"] });
  }
  marquerBords();
}

// -- wiring -----------------------------------------------------------------------------

// The "Sélection" sits beside the player bar, in the row the bar shares with it on Home.
const elSelectionMini = elAccueil("lecteur-accueil-selection-mini");
const elLigneBarreAccueil = elAccueil("lecteur-barre-lecture-ligne");
if (elSelectionMini && elLigneBarreAccueil) elLigneBarreAccueil.appendChild(elSelectionMini);

["lecteur-selection-grille", "lecteur-rangee-albums-aleatoires", "lecteur-rangee-selection-rapide",
  "lecteur-rangee-dossiers-aleatoires", "lecteur-rangee-artistes-similaires"].forEach(function (id) {
  cablerDefilementHorizontal(elAccueil(id));
});

cablerClic("btn-actualiser-selection", choisirEtRendreSelectionAccueil);
cablerClic("btn-lire-tout-selection", function () { lireGroupeFichiers(selectionAccueilActuelle, 0); });
cablerClic("btn-menu-selection", function (e) {
  ouvrirMenuBlocAccueil(e, { fichiers: function () { return selectionAccueilActuelle; }, redessiner: choisirEtRendreSelectionAccueil });
});
cablerClic("btn-actualiser-albums-aleatoires", choisirEtRendreAlbumsAleatoiresAccueil);
cablerClic("btn-actualiser-dossiers-aleatoires", choisirEtRendreDossiersAleatoiresAccueil);
cablerClic("btn-actualiser-artistes-similaires", choisirEtRendreArtistesSimilairesAccueil);
cablerClic("lecteur-artiste-similaire-vedette", function () {
  if (artisteVedetteActuel) ouvrirPageArtiste(artisteVedetteActuel[0], artisteVedetteActuel[1]);
});

for (const definition of CARTES_RAPIDES) {
  const carte = carteRapide(definition.cle);
  if (!carte) continue;
  outilsCarteRapide(carte);
  carte.addEventListener("click", function (e) {
    const bouton = e.target.closest("[data-action-carte-rapide]");
    if (!bouton) return;
    e.stopPropagation();
    const redessiner = function () { choisirEtRendreCarteRapide(definition.cle, definition.genre); };
    const fichiers = function () { return fichiersCartesRapides[definition.cle] || []; };
    if (bouton.dataset.actionCarteRapide === "actualiser") redessiner();
    else if (bouton.dataset.actionCarteRapide === "lire") lireGroupeFichiers(fichiers(), 0);
    else ouvrirMenuBlocAccueil(e, { fichiers: fichiers, redessiner: redessiner });
  });
}

// A shortcut card shows the Playlist section first without a navigation entry of its own,
// so that Back from the playlist page returns here.
document.querySelectorAll("#lecteur-accueil-raccourcis-playlist [data-playlist-id]").forEach(function (carte) {
  carte.addEventListener("click", function () {
    appliquerSectionLecteur("playlist");
    ouvrirPlaylistDetail(carte.dataset.playlistId);
  });
});

rendreSelectionAccueil();
choisirEtRendreAlbumsAleatoiresAccueil();
choisirEtRendreCartesRapides();
choisirEtRendreDossiersAleatoiresAccueil();
choisirEtRendreArtistesSimilairesAccueil();
