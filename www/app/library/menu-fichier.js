// The one file menu of the library: opened by every row, card, tile and detail page, it
// works out which files an action means (the clicked one, or the checked ones it belongs
// to), shows the items that make sense where it was opened, and runs them.
"use strict";

// The state of one opening. Closing clears only the file and the group: the handlers read
// the rest after the menu has gone.
let contexteMenuFichier = null;
let contexteMenuType = "bibliotheque";
let contexteMenuConteneur = null;
let contexteMenuConteneurForce = false;
let contexteMenuGroupe = [];
let contexteMenuGroupeInfo = null;
let contexteMenuEntreeHistorique = null;
let contexteMenuDepuisPageDetailType = null;
// A group opening is told apart from a file one even when the group is empty (an empty queue).
let contexteMenuEstGroupe = false;

const elMenuFichier = document.getElementById("menu-contexte-fichier");
const IDS_SOUS_MENUS_FICHIER = ["sousmenu-fichier-ouvrir", "sousmenu-fichier-ajouter", "sousmenu-fichier-selection",
  "sousmenu-fichier-afficher", "sousmenu-fichier-ajouter-playlist"];
const elsSousMenusFichier = IDS_SOUS_MENUS_FICHIER.map(function (id) { return document.getElementById(id); }).filter(Boolean);
// Each parent item and the sub-menu it opens.
const PARENTS_SOUS_MENUS_FICHIER = [
  ["menu-fichier-ouvrir", "sousmenu-fichier-ouvrir"], ["menu-fichier-ajouter", "sousmenu-fichier-ajouter"],
  ["menu-fichier-selection", "sousmenu-fichier-selection"], ["menu-fichier-afficher", "sousmenu-fichier-afficher"],
  ["menu-fichier-ajouter-playlist", "sousmenu-fichier-ajouter-playlist"],
];
const SVG_PLUS_MENU = '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"><path d="M12 5v14M5 12h14"/></svg>';

// -- which items show -------------------------------------------------------------------

// Item id -> shown, for one opening: `groupe` tells a group opening, `info` its tile record,
// `force` a detail page's Menu button, `depuis` the detail page the opener stands on,
// `cochesFile` the checked rows under the container.
function visibiliteMenuFichier({ fichier = null, groupe = false, info = null, contexte = "bibliotheque", force = false, depuis = null, cochesFile = 0 } = {}) {
  const type = groupe && info ? info.type : null;
  const file = type === "file-attente";
  const video = !groupe && !!fichier && fichier.typeMedia === "video";
  const v = {
    "menu-fichier-lire": true,
    "menu-fichier-lire-ensuite": true,
    "menu-fichier-ouvrir": file,
    "menu-fichier-plein-ecran": force,
    "menu-fichier-ajouter": true,
    "menu-fichier-favoris": true,
    "menu-fichier-ajouter-file": contexte !== "file" && !file,
    "menu-fichier-ajouter-playlist": true,
    "menu-fichier-enregistrer-playlist": file,
    "menu-fichier-selection": true,
    "menu-fichier-selectionner": !(groupe && force),
    "menu-fichier-tout-cocher": true,
    "menu-fichier-tout-decocher": true,
    "menu-fichier-afficher-album": depuis !== "album" && (groupe ? type === "album" : !video),
    "menu-fichier-afficher-dossier": depuis !== "dossier" && (groupe ? type === "dossier" : true),
    "menu-fichier-afficher-artiste": depuis !== "artiste",
    "menu-fichier-separateur-milieu": !groupe,
    "menu-fichier-conversion": true,
    "menu-fichier-emplacement": !groupe,
    "menu-fichier-modifier-metadonnees": groupe ? type === "album" : !video,
    "menu-fichier-proprietes": !groupe,
    "menu-fichier-supprimer-selection-file-attente": file && cochesFile > 0,
    "menu-fichier-supprimer": true,
  };
  v["menu-fichier-afficher"] = v["menu-fichier-afficher-album"] || v["menu-fichier-afficher-dossier"] || v["menu-fichier-afficher-artiste"];
  return v;
}

function montrerId(id, visible) { montrer(document.getElementById(id), visible); }

function appliquerVisibiliteMenuFichier() {
  const file = contexteMenuEstGroupe && !!contexteMenuGroupeInfo && contexteMenuGroupeInfo.type === "file-attente";
  const visibles = visibiliteMenuFichier({
    fichier: contexteMenuFichier, groupe: contexteMenuEstGroupe, info: contexteMenuGroupeInfo, contexte: contexteMenuType,
    force: contexteMenuConteneurForce, depuis: contexteMenuDepuisPageDetailType,
    cochesFile: file ? fichiersCochesVisibles(contexteMenuConteneur).length : 0,
  });
  for (const [id, visible] of Object.entries(visibles)) montrerId(id, visible);
  afficherTexte("menu-fichier-supprimer-texte", file
    ? texteTraduit("menu.vider_file_attente", "Vider la file d'attente") : texteTraduit("menu.supprimer", "Supprimer"));
  const retirer = !contexteMenuEstGroupe && estFavori(contexteMenuFichier);
  afficherTexte("menu-fichier-favoris-texte", retirer
    ? texteTraduit("menu.retirer_favoris", "Retirer des favoris") : texteTraduit("menu.ajouter_favoris", "Ajouter aux favoris"));
}

// -- opening and closing ----------------------------------------------------------------

function conteneurDeLEvenement(e) {
  const cible = e && e.target && typeof e.target.closest === "function" ? e.target : null;
  const porteur = cible ? cible.closest(".lot-lignes-liste > li, li, .lecteur-carte-video, .lecteur-carte-album") : null;
  if (!porteur) return null;
  // A long list keeps its rows in one block per batch: the container is the list itself.
  const parent = porteur.parentElement;
  return parent.classList.contains("lot-lignes-liste") ? parent.parentElement.parentElement : parent;
}

function ouvrirMenuContexte(e, fichier, contexte, groupe, groupeInfo, options) {
  if (e) {
    if (typeof e.preventDefault === "function") e.preventDefault();
    if (typeof e.stopPropagation === "function") e.stopPropagation();
  }
  if (!elMenuFichier) return;
  const opts = options || {};
  contexteMenuEntreeHistorique = null;
  contexteMenuType = contexte || "bibliotheque";
  contexteMenuFichier = fichier || null;
  contexteMenuEstGroupe = !fichier;
  contexteMenuGroupe = !fichier && Array.isArray(groupe) ? groupe : [];
  contexteMenuGroupeInfo = !fichier && groupeInfo ? groupeInfo : null;
  contexteMenuDepuisPageDetailType = opts.depuisPageDetailType || null;
  contexteMenuConteneurForce = !!opts.conteneurForce;
  contexteMenuConteneur = opts.conteneurForce || conteneurDeLEvenement(e);

  fermerSousMenusFichier();
  appliquerVisibiliteMenuFichier();
  // Over a full-screen element only its own subtree shows.
  const plein = document.fullscreenElement;
  if (plein && !plein.contains(elMenuFichier)) {
    plein.appendChild(elMenuFichier);
    for (const s of elsSousMenusFichier) plein.appendChild(s);
  }
  rafraichirEtatMenuFichierToutCocherDecocher();

  placerMenuAuPointeur(elMenuFichier, e, 220);
}

// The history's entry the open menu acts on, set by the history once the menu is open.
function retenirEntreeHistoriqueMenu(entree) {
  contexteMenuEntreeHistorique = entree;
}

function fermerSousMenusFichier(sauf) {
  for (const s of elsSousMenusFichier) {
    if (sauf && sauf.includes(s)) continue;
    s.hidden = true;
    s.classList.remove("visible");
  }
}

function fermerMenuContexte() {
  if (!elMenuFichier) return;
  elMenuFichier.hidden = true;
  fermerSousMenusFichier();
  contexteMenuFichier = null;
  contexteMenuGroupe = [];
  if (elMenuFichier.parentElement !== document.body) {
    document.body.appendChild(elMenuFichier);
    for (const s of elsSousMenusFichier) document.body.appendChild(s);
  }
}

// The sub-menus of an item and its parents: entering any other item closes the rest.
function chaineSousMenus(item) {
  const chaine = [];
  for (let el = item; el; ) {
    const paire = PARENTS_SOUS_MENUS_FICHIER.find(function (p) { return p[0] === el.id; });
    const conteneur = el.closest(".sous-menu-fichier");
    if (paire) chaine.push(document.getElementById(paire[1]));
    if (!conteneur) break;
    chaine.push(conteneur);
    const parent = PARENTS_SOUS_MENUS_FICHIER.find(function (p) { return p[1] === conteneur.id; });
    el = parent ? document.getElementById(parent[0]) : null;
  }
  return chaine.filter(Boolean);
}

// -- the files an action means ----------------------------------------------------------

function fichiersCiblesGroupe(conteneurGrille, groupeClique) {
  if (!conteneurGrille) return groupeClique;
  const coche = casesSelectionnables(conteneurGrille, false).some(function (input) {
    return input.checked && input.fichiersGroupe === groupeClique;
  });
  return coche ? fichiersCochesVisibles(conteneurGrille) : groupeClique;
}

function fichiersCiblesMenu() {
  if (!contexteMenuConteneur) return contexteMenuEstGroupe ? contexteMenuGroupe : (contexteMenuFichier ? [contexteMenuFichier] : []);
  if (contexteMenuEstGroupe) return fichiersCiblesGroupe(contexteMenuConteneur, contexteMenuGroupe);
  const coches = fichiersCochesVisibles(contexteMenuConteneur);
  return coches.includes(contexteMenuFichier) ? coches : [contexteMenuFichier];
}

// A detail page's Menu button converts (or saves) the checked rows when there are some.
function fichiersCiblesConversion() {
  if (contexteMenuEstGroupe && contexteMenuConteneurForce) {
    const coches = fichiersCochesVisibles(contexteMenuConteneur);
    if (coches.length > 0) return coches;
  }
  return fichiersCiblesMenu();
}

function decocherConteneurMenu() {
  if (contexteMenuConteneur) toutCocherVisibles(contexteMenuConteneur, false);
}

// -- what other screens use -------------------------------------------------------------

function lireEnsuite(fichier) {
  lireEnsuiteFichiers([fichier]);
}

function afficherAlbumParNom(nom) {
  ouvrirPageAlbum(nom, fichiersPourAlbum(nom));
}

function afficherDossierParNom(nom, typeMedia) {
  if (typeMedia === "video") ouvrirPageDossierVideos(nom, fichiersPourDossierVideos(nom));
  else ouvrirPageDossierMusiques(nom, fichiersPourDossierMusiques(nom));
}

function afficherArtisteParNom(nom) {
  ouvrirPageArtiste(nom, fichiersPourArtiste(nom));
}

// The artist key the library gives the record (the one its album page shows).
function cleArtisteFichier(fichier) {
  const index = deriveeBibliotheque("index cles artistes", texteArtisteInconnu(), function () {
    const { fichiers, cles } = calculerCleArtistePourBibliotheque();
    const parFichier = new Map();
    fichiers.forEach(function (f, i) { parFichier.set(f, cles[i]); });
    return parFichier;
  });
  if (index.has(fichier)) return index.get(fichier);
  return (aUnTexte(fichier.artiste) && nettoyerNomArtiste(fichier.artiste)) || texteArtisteInconnu();
}

function nomEntreGuillemets(f) { return "\"" + (f && f.nom ? f.nom : "") + "\""; }

function journalRetrait(fichiers, un, plusieurs) {
  log(fichiers.length === 1 ? nomEntreGuillemets(fichiers[0]) + un : fichiers.length + plusieurs);
}

function retirerDeLaFileParChemins(fichiers) {
  const chemins = new Set(fichiers.map(function (f) { return f.chemin; }));
  // From the end: each removal leaves the indices before it valid.
  for (let i = fileDattente.length - 1; i >= 0; i--) {
    if (chemins.has(fileDattente[i].fichier.chemin)) retirerDeLaFileDattente(i);
  }
}

function retirerDeLaFileEtJournal(fichiers) {
  if (fichiers.length === 0) return;
  retirerDeLaFileParChemins(fichiers);
  journalRetrait(fichiers, " retire de la file d'attente.", " fichiers retires de la file d'attente.");
}

function retirerDesDernieresEcoutes(chemins) {
  for (const c of chemins) dernieresEcoutesSet.delete(c);
}

function retirerOuSupprimerFichiers(fichiers, contexte) {
  if (!Array.isArray(fichiers) || fichiers.length === 0) return;
  const chemins = new Set(fichiers.map(function (f) { return f.chemin; }));
  if (contexte === "favoris") {
    for (const f of fichiers) retirerFavori(f.chemin);
    rafraichirBoutonsFavoris();
    rafraichirCompteurFavoris();
    sauvegarderPreferences();
    rafraichirDetailPlaylisteOuverte();
    journalRetrait(fichiers, " retire des favoris - le fichier reste sur votre ordinateur.",
      " fichiers retires des favoris - ils restent sur votre ordinateur.");
  } else if (contexte === "dernieres-ecoutes") {
    retirerDesDernieresEcoutes(chemins);
    rafraichirCompteurDernieresEcoutes();
    sauvegarderPreferences();
    rafraichirDetailPlaylisteOuverte();
    journalRetrait(fichiers, " retire des dernieres ecoutes - le fichier reste sur votre ordinateur.",
      " fichiers retires des dernieres ecoutes - ils restent sur votre ordinateur.");
  } else if (contexte === "playlist-nommee") {
    const playlist = playlisteNommeeDetailOuverte();
    if (!playlist) return;
    playlist.fichiers = (playlist.fichiers || []).filter(function (e) {
      return !chemins.has(typeof e === "string" ? e : e && e.chemin);
    });
    sauvegarderPreferences();
    rendrePlaylistsAutres();
    rafraichirDetailPlaylisteOuverte();
    const nomPlaylist = "\"" + (playlist.nom || "") + "\"";
    journalRetrait(fichiers, " retire de " + nomPlaylist + " - le fichier reste sur votre ordinateur.",
      " fichiers retires de " + nomPlaylist + " - ils restent sur votre ordinateur.");
  } else {
    demanderSuppressionFichier(fichiers);
  }
}

// The "Ajouter a une playlist" sub-menu, redrawn with the list of named playlists.
function rendreSousMenuAjouterPlaylist() {
  const sousMenu = document.getElementById("sousmenu-fichier-ajouter-playlist");
  if (!sousMenu) return;
  sousMenu.replaceChildren();
  const listes = playlistsNommees;
  if (listes.length === 0) {
    const item = nouvelElement("button", "lecteur-barre-menu-item menu-fichier-creer-playlist");
    item.type = "button";
    item.innerHTML = SVG_PLUS_MENU;
    item.appendChild(nouvelElement("span", "menu-item-libelle", "Creer une playliste..."));
    item.addEventListener("click", function () {
      fermerMenuContexte();
      ouvrirModalCreerPlaylist();
    });
    sousMenu.appendChild(item);
    return;
  }
  for (const playlist of listes) {
    const item = nouvelElement("button", "lecteur-barre-menu-item menu-fichier-item-playlist");
    item.type = "button";
    const badge = nouvelElement("span", "menu-fichier-badge-playlist");
    badge.style.background = degradeIconePlaylist(playlist.icone, playlist.couleur1, playlist.couleur2);
    poserIconePlaylist(badge, playlist.icone, 12);
    item.append(badge, nouvelElement("span", "menu-item-libelle", playlist.nom || ""));
    item.addEventListener("click", function () { ajouterCiblesAPlaylist(playlist); });
    sousMenu.appendChild(item);
  }
}

function ajouterCiblesAPlaylist(playlist) {
  const cibles = fichiersCiblesMenu();
  ajouterFichiersAPlaylist(playlist, cibles);
  sauvegarderPreferences();
  rendrePlaylistsAutres();
  const nomPlaylist = "\"" + (playlist.nom || "") + "\"";
  journalRetrait(cibles, " ajoute a la playliste " + nomPlaylist, " fichiers ajoutes a la playliste " + nomPlaylist);
  decocherConteneurMenu();
  fermerMenuContexte();
}

// The look of the menu's "Tout cocher" / "Tout decocher" pair.
function rafraichirEtatMenuFichierToutCocherDecocher() {
  const elCocher = document.getElementById("menu-fichier-tout-cocher");
  const elDecocher = document.getElementById("menu-fichier-tout-decocher");
  if (contexteMenuEntreeHistorique) {
    const visibles = historiqueFiltreeEtTriee();
    const coches = visibles.filter(function (e) { return historiqueSelection.has(e.id); }).length;
    appliquerEtatVisuelToutCocherDecocher(elCocher, elDecocher, visibles.length, coches);
  } else if (contexteMenuConteneur) {
    rafraichirEtatToutCocherDecocher(contexteMenuConteneur, elCocher, elDecocher);
  } else {
    appliquerEtatVisuelToutCocherDecocher(elCocher, elDecocher, 0, 0);
  }
}

// -- the actions ------------------------------------------------------------------------

function premierFichierMenu() {
  return contexteMenuFichier || contexteMenuGroupe[0] || null;
}

function selectionnerElementMenu() {
  if (contexteMenuEntreeHistorique) {
    historiqueSelection.add(contexteMenuEntreeHistorique.id);
    rendreHistorique();
    return;
  }
  if (!contexteMenuConteneur) return;
  const groupe = contexteMenuEstGroupe ? contexteMenuGroupe : null;
  const fichier = contexteMenuFichier;
  const input = Array.from(contexteMenuConteneur.querySelectorAll("input[type=checkbox]")).find(function (c) {
    return groupe ? c.fichiersGroupe === groupe : c.fichierAssocie === fichier;
  });
  if (!input) return;
  input.checked = true;
  marquerListeAvecCoches(input);
}

function toutCocherMenu(valeur) {
  if (contexteMenuEntreeHistorique) {
    if (valeur) for (const e of historiqueFiltreeEtTriee()) historiqueSelection.add(e.id);
    else historiqueSelection.clear();
    rendreHistorique();
    return;
  }
  if (contexteMenuConteneur) toutCocherVisibles(contexteMenuConteneur, valeur);
}

function basculerFavorisMenu() {
  const cibles = fichiersCiblesMenu();
  if (cibles.length === 0) return;
  if (cibles.length === 1) {
    if (estFavori(cibles[0])) retirerFavori(cibles[0].chemin);
    else ajouterFavori(cibles[0].chemin);
  } else {
    for (const f of cibles) ajouterFavori(f.chemin);
  }
  rafraichirBoutonsFavoris();
  rafraichirCompteurFavoris();
  sauvegarderPreferences();
}

function lireEnsuiteMenu() {
  lireEnsuiteFichiers(fichiersCiblesMenu());
}

function afficherAlbumMenu() {
  if (contexteMenuEstGroupe && contexteMenuGroupeInfo) { afficherAlbumParNom(contexteMenuGroupeInfo.nom); return; }
  const f = premierFichierMenu();
  if (f) afficherAlbumParNom(aUnTexte(f.album) ? f.album : texteSansAlbum());
}

function afficherDossierMenu() {
  if (contexteMenuEstGroupe && contexteMenuGroupeInfo) {
    afficherDossierParNom(contexteMenuGroupeInfo.nom, contexteMenuGroupeInfo.typeMedia);
    return;
  }
  const f = premierFichierMenu();
  if (f) afficherDossierParNom(nomDossier(dossierParent(f.chemin)), f.typeMedia);
}

function afficherArtisteMenu() {
  if (contexteMenuEstGroupe && contexteMenuGroupeInfo && contexteMenuGroupeInfo.type === "artiste") {
    afficherArtisteParNom(contexteMenuGroupeInfo.nom);
    return;
  }
  const f = premierFichierMenu();
  if (f) afficherArtisteParNom(cleArtisteFichier(f));
}

function modifierMetadonneesMenu() {
  if (contexteMenuEstGroupe) {
    if (contexteMenuGroupeInfo && contexteMenuGroupeInfo.type === "album") ouvrirModalMetadonneesGroupe(contexteMenuGroupe, contexteMenuGroupeInfo.nom);
  } else if (contexteMenuFichier) {
    ouvrirModalMetadonnees(contexteMenuFichier);
  }
}

function ouvrirEmplacementMenu() {
  if (!contexteMenuFichier) return;
  Promise.resolve(invoke("emplacement_fichier", { chemin: contexteMenuFichier.chemin })).catch(function (e) {
    log("Impossible d'ouvrir l'emplacement : " + e);
  });
}

function supprimerMenu() {
  if (contexteMenuEntreeHistorique) {
    retirerEntreeHistorique(contexteMenuEntreeHistorique);
    return;
  }
  const cibles = fichiersCiblesMenu();
  const pageFile = contexteMenuEstGroupe && !!contexteMenuGroupeInfo && contexteMenuGroupeInfo.type === "file-attente";
  if (contexteMenuType === "file" || pageFile) retirerDeLaFileEtJournal(cibles);
  else retirerOuSupprimerFichiers(cibles, contexteMenuType);
}

// Item id -> its action; `selection` marks the actions after which the checked boxes clear.
const ACTIONS_MENU_FICHIER = {
  "menu-fichier-lire": { selection: true, faire() { lireGroupeFichiers(fichiersCiblesMenu(), 0); } },
  "menu-fichier-lire-ensuite": { selection: true, faire: lireEnsuiteMenu },
  "menu-fichier-favoris": { selection: true, faire: basculerFavorisMenu },
  "menu-fichier-ajouter-file": { selection: true, faire() { ajouterALaFile(fichiersCiblesMenu()); } },
  "menu-fichier-enregistrer-playlist": { selection: true, faire() {
    const fichiers = fichiersCiblesConversion();
    if (fichiers.length > 0) ouvrirModalCreerPlaylistDepuisFichiers(fichiers.slice());
  } },
  "menu-fichier-ouvrir-fichier": { avantFermeture: true, faire() { ouvrirUnFichier(); } },
  "menu-fichier-ouvrir-fichiers": { avantFermeture: true, faire() { ouvrirPlusieursFichiers(); } },
  "menu-fichier-ouvrir-dossier": { avantFermeture: true, faire() { ouvrirUnDossier(); } },
  "menu-fichier-plein-ecran": { faire() { basculerPleinEcran(); } },
  "menu-fichier-selectionner": { faire: selectionnerElementMenu },
  "menu-fichier-tout-cocher": { faire() { toutCocherMenu(true); } },
  "menu-fichier-tout-decocher": { faire() { toutCocherMenu(false); } },
  "menu-fichier-afficher-album": { faire: afficherAlbumMenu },
  "menu-fichier-afficher-dossier": { faire: afficherDossierMenu },
  "menu-fichier-afficher-artiste": { faire: afficherArtisteMenu },
  "menu-fichier-conversion": { faire() { envoyerFichiersVersConversion(fichiersCiblesConversion()); } },
  "menu-fichier-emplacement": { faire: ouvrirEmplacementMenu },
  "menu-fichier-modifier-metadonnees": { faire: modifierMetadonneesMenu },
  "menu-fichier-proprietes": { faire() { if (contexteMenuFichier) afficherProprietesFichier(contexteMenuFichier); } },
  "menu-fichier-supprimer": { faire: supprimerMenu },
  "menu-fichier-supprimer-selection-file-attente": { faire() { retirerDeLaFileEtJournal(fichiersCochesVisibles(contexteMenuConteneur)); } },
};

function executerActionMenuFichier(id) {
  const action = ACTIONS_MENU_FICHIER[id];
  if (!action) return;
  if (action.avantFermeture) {
    fermerMenuContexte();
    action.faire();
    return;
  }
  // The file and group are read before the menu closes and clears them.
  try {
    action.faire();
    if (action.selection) decocherConteneurMenu();
  } finally {
    fermerMenuContexte();
  }
}

if (elMenuFichier) {
  for (const el of [elMenuFichier, ...elsSousMenusFichier]) {
    el.addEventListener("click", function (e) {
      const item = e.target.closest("button[id]");
      if (item && ACTIONS_MENU_FICHIER[item.id]) executerActionMenuFichier(item.id);
    });
    // Entering an item keeps open only the sub-menus it leads to or stands in; one crossed
    // on the way to an open sub-menu does so only if the pointer stops there.
    el.addEventListener("mouseover", function (e) {
      const item = e.target.closest(".lecteur-barre-menu-item");
      if (!item) return;
      const fermer = function () { fermerSousMenusFichier(chaineSousMenus(item)); };
      if (!differerPendantApprocheSousMenu(item, fermer)) fermer();
    });
  }
  for (const [idItem, idSousMenu] of PARENTS_SOUS_MENUS_FICHIER) {
    const item = document.getElementById(idItem);
    const sousMenu = document.getElementById(idSousMenu);
    if (!item || !sousMenu) continue;
    cablerSousMenuSurvol(item, sousMenu);
  }
  // WebKitGTK's automation ends a right click with a click of its own, which no press
  // preceded: a click that follows a right click without a new press does not close the menu.
  // Seen while capturing, so that no handler that stops the click keeps the menu open.
  let clicDuClicDroit = false;
  document.addEventListener("contextmenu", function () { clicDuClicDroit = true; }, true);
  document.addEventListener("mousedown", function () { clicDuClicDroit = false; }, true);
  document.addEventListener("click", function (e) {
    const ignorer = clicDuClicDroit;
    clicDuClicDroit = false;
    if (elMenuFichier.hidden || ignorer) return;
    if (elMenuFichier.contains(e.target) || elsSousMenusFichier.some(function (s) { return s.contains(e.target); })) return;
    fermerMenuContexte();
  }, true);
  document.addEventListener("keydown", function (e) { if (e.key === "Escape" && !elMenuFichier.hidden) fermerMenuContexte(); });
}
