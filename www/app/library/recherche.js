// The Search page of the player: plain case-insensitive substring matching over the
// library in memory and the named playlists, six typed sections under filter chips, a
// cap on each section while several show, and the page's play button and menu.
// A keystroke must stay cheap on a large library: the lower-cased texts and the name
// orders are worked out once per library change, so a search is one pass of `includes`
// and a sorted display is a filter of an order already made.
"use strict";

const FILTRES_RECHERCHE = Object.freeze(["pistes", "videos", "artistes", "albums", "playlists", "dossiers"]);
const CAP_RECHERCHE_MULTI = 6;
const DELAI_SAISIE_RECHERCHE_MS = 150;
// Joins a file's four searched texts: no typed query holds it, so no match spans two texts.
const SEPARATEUR_TEXTES_RECHERCHE = "\u0001";

let filtresRechercheActifs = new Set();
let dernierResultatsRecherche = resultatsRechercheVides();
let minuterieSaisieRecherche = null;

declarerPreferences({
  nom: "recherche",
  cles: { filtresRechercheActifs: { defaut: [], lire: function () { return [...filtresRechercheActifs]; } } },
  appliquer(v, stocke) {
    const lu = stocke ? stocke.filtresRechercheActifs : undefined;
    filtresRechercheActifs = new Set(Array.isArray(lu) ? lu.filter(function (x) { return FILTRES_RECHERCHE.includes(x); }) : []);
    rendreChipsFiltreRecherche();
  },
});

function resultatsRechercheVides() {
  return { pistes: [], videos: [], artistes: new Map(), albums: new Map(), playlists: [], dossiersMusiques: new Map(), dossiersVideos: new Map() };
}

function enMinuscules(v) { return typeof v === "string" ? v.toLowerCase() : ""; }

function listePlaylistsNommees() {
  return playlistsNommees;
}

// Groups as [name, files, lower-cased name] in first-seen order, and their names in the
// page's ascending order: the collator's, equal names in first-seen order.
function* etapesGroupesIndexes(groupes) {
  const entrees = [];
  for (const [nom, fichiers] of groupes) if (nom !== "") entrees.push([nom, fichiers, nom.toLowerCase()]);
  yield;
  const nomDe = function (e) { return e[0]; };
  const rangs = yield* etapesRangsDeTextes(entrees.map(nomDe));
  return { entrees: entrees, nomsTries: trierParRangs(entrees, rangs, nomDe, "asc").map(nomDe) };
}

// The model's groups without their catch-all: the search names only real albums and
// folders, and a real one of the catch-all's name keeps its own files.
function sansGroupeParDefaut(groupes, nomParDefaut, estReel) {
  const gardes = new Map();
  for (const [nom, fichiers] of groupes) {
    if (typeof nom !== "string") continue;
    if (nom !== nomParDefaut) gardes.set(nom, fichiers);
    else {
      const reels = fichiers.filter(estReel);
      if (reels.length > 0) gardes.set(nom, reels);
    }
  }
  return gardes;
}

// The index of the library's texts and name orders. Building it costs a pass over every
// record and a collator ordering of every group's name, some hundreds of milliseconds on a
// large library: it is built in steps of a few milliseconds, in the library's redraw after
// a scan or from the field's focus, and a search asked before its end finishes it at once.
function travailIndexRecherche() {
  return deriveeBibliotheque("index recherche en cours", texteArtisteInconnu() + "\u0001" + texteSansAlbum() + "\u0001" + texteSansDossier(),
    function () { return { etapes: etapesIndexRecherche(), fini: false, valeur: null }; });
}

// A step that throws leaves no half-built index: the next call starts again.
function avancerIndexRecherche(budgetMs) {
  const travail = travailIndexRecherche();
  try {
    return avancerTravailBibliotheque(travail, budgetMs);
  } catch (e) {
    oublierDeriveeBibliotheque("index recherche en cours");
    throw e;
  }
}

function indexRecherche() {
  avancerIndexRecherche(Infinity);
  return travailIndexRecherche().valeur;
}

// The finished index of the library as it is, or null while it is being built.
function indexRecherchePret() {
  const travail = travailIndexRecherche();
  return travail.fini ? travail.valeur : null;
}

const BUDGET_ETAPE_INDEX_RECHERCHE_MS = 8;

// One step of the library's redraw; it asks for the next one until the index is done.
function etapeIndexRecherche() {
  if (!avancerIndexRecherche(BUDGET_ETAPE_INDEX_RECHERCHE_MS)) programmerEtapesBibliotheque([["index recherche", etapeIndexRecherche]]);
}

const FICHIERS_PAR_PAS_INDEX = 512;

function* etapesIndexRecherche() {
  const sansAlbum = texteSansAlbum();
  const sansDossier = texteSansDossier();
  // The groups come from the model's one pass; the texts of the records it leaves out
  // (of no media type) are searched all the same.
  const passe = passeBibliotheque();
  yield;
  const fichiers = bibliothequeReelle.filter(function (f) { return f && typeof f === "object"; });
  const nomDe = passe.nomDossierDe;
  const textes = new Array(fichiers.length);
  for (let i = 0; i < fichiers.length; i++) {
    const f = fichiers[i];
    textes[i] = enMinuscules(f.nom) + SEPARATEUR_TEXTES_RECHERCHE + enMinuscules(f.artiste) + SEPARATEUR_TEXTES_RECHERCHE +
      enMinuscules(f.album) + SEPARATEUR_TEXTES_RECHERCHE + nomDe(f).toLowerCase();
    if (i % FICHIERS_PAR_PAS_INDEX === FICHIERS_PAR_PAS_INDEX - 1) yield;
  }
  const dossierReel = function (f) { return nomDe(f) !== ""; };
  const albums = yield* etapesGroupesIndexes(sansGroupeParDefaut(passe.albums, sansAlbum, function (f) { return aUnTexte(f.album); }));
  const groupesArtistes = calculerGroupesArtistesBibliotheque();
  yield;
  const artistes = yield* etapesGroupesIndexes(groupesArtistes);
  const dossiersMusiques = yield* etapesGroupesIndexes(sansGroupeParDefaut(passe.dossiersMusiques, sansDossier, dossierReel));
  const dossiersVideos = yield* etapesGroupesIndexes(sansGroupeParDefaut(passe.dossiersVideos, sansDossier, dossierReel));
  // The titles' ranks are the Music tab's: a redraw has most often made them already.
  while (!avancerRangsTexteBibliotheque("nom", BUDGET_ETAPE_INDEX_RECHERCHE_MS / 2)) yield;
  // Places in `fichiers`, in the page's ascending name order.
  const ordreNoms = Int32Array.from(ordreNomsIndex(fichiers));
  return { fichiers: fichiers, textes: textes, ordreNoms: ordreNoms, albums: albums, artistes: artistes,
    dossiersMusiques: dossiersMusiques, dossiersVideos: dossiersVideos };
}

// Places in `fichiers` by ascending name, equal names in their order: by the library's
// name ranks, which the Music tab's sort shares.
function ordreNomsIndex(fichiers) {
  const places = fichiers.map(function (_, i) { return i; });
  const rangs = rangsTexteBibliotheque("nom");
  const tries = rangs ? trierParRangs(places, rangs, function (i) { return fichiers[i].nom || ""; }, "asc") : null;
  return tries || trierSelon(places, "nom-asc", function (_, i) { return fichiers[i].nom || ""; });
}

function groupesQuiContiennent(index, q) {
  const gardes = new Map();
  for (const [nom, fichiers, bas] of index.entrees) if (bas.includes(q)) gardes.set(nom, fichiers);
  return gardes;
}

function resultatsRecherche(requete) {
  const q = String(requete === undefined || requete === null ? "" : requete).trim().toLowerCase();
  const r = resultatsRechercheVides();
  if (q === "") return r;
  const index = indexRecherche();
  const { fichiers, textes } = index;
  // 1 for a matching track, 2 for a matching video, by place in the index: the sorted
  // display walks the name order over these marks instead of sorting again.
  const marques = new Uint8Array(fichiers.length);
  for (let i = 0; i < fichiers.length; i++) {
    if (!textes[i].includes(q)) continue;
    const video = fichiers[i].typeMedia === "video";
    (video ? r.videos : r.pistes).push(fichiers[i]);
    marques[i] = video ? 2 : 1;
  }
  r.playlists = listePlaylistsNommees().filter(function (p) { return p && enMinuscules(p.nom).includes(q); });
  r.albums = groupesQuiContiennent(index.albums, q);
  r.artistes = groupesQuiContiennent(index.artistes, q);
  r.dossiersMusiques = groupesQuiContiennent(index.dossiersMusiques, q);
  r.dossiersVideos = groupesQuiContiennent(index.dossiersVideos, q);
  // Which library the record was made from: a later change sorts it the slow way.
  Object.defineProperty(r, "index", { value: index, enumerable: false });
  Object.defineProperty(r, "marques", { value: marques, enumerable: false });
  return r;
}

function nombreResultatsRecherche(type, r) {
  switch (type) {
    case "pistes": return r.pistes.length;
    case "videos": return r.videos.length;
    case "artistes": return r.artistes.size;
    case "albums": return r.albums.size;
    case "playlists": return r.playlists.length;
    case "dossiers": return r.dossiersMusiques.size + r.dossiersVideos.size;
    default: return 0;
  }
}

function filtreRechercheActif(type) {
  return filtresRechercheActifs.size === 0 || filtresRechercheActifs.has(type);
}

// -- sorting ----------------------------------------------------------------------------

function cleTriRecherche() {
  return preferencesTri.recherche === "nom-desc" ? "nom-desc" : "nom-asc";
}

// A record made before the library's last change, or before a language change renamed
// its catch-all groups, is sorted the slow way.
function indexAJour(r) {
  return !!r.index && r.index === indexRecherchePret();
}

function selonSens(liste) {
  return cleTriRecherche() === "nom-desc" ? liste.reverse() : liste;
}

// The first `limite` (null: all) tracks or videos of the record in the page's order.
function fichiersTriesRecherche(r, type, limite) {
  if (!indexAJour(r)) {
    const tries = trierSelon(r[type], cleTriRecherche(), valeurTriFichier());
    return limite === null ? tries : tries.slice(0, limite);
  }
  const marque = type === "videos" ? 2 : 1;
  const { ordreNoms, fichiers } = r.index;
  const max = limite === null ? Infinity : limite;
  const liste = [];
  const n = ordreNoms.length;
  // Descending is the ascending order reversed as a whole, equal names included.
  const desc = cleTriRecherche() === "nom-desc";
  for (let k = 0; k < n && liste.length < max; k++) {
    const i = ordreNoms[desc ? n - 1 - k : k];
    if (r.marques[i] === marque) liste.push(fichiers[i]);
  }
  return liste;
}

function groupesTriesRecherche(r, groupes, cle) {
  if (!indexAJour(r)) return trierSelon([...groupes], cleTriRecherche(), valeurTriGroupe);
  const liste = [];
  for (const nom of r.index[cle].nomsTries) if (groupes.has(nom)) liste.push([nom, groupes.get(nom)]);
  return selonSens(liste);
}

// -- rendering --------------------------------------------------------------------------

const elChampRecherche = document.getElementById("recherche-champ");
const elListeRecherche = document.getElementById("lecteur-recherche-liste");
const elMessageRecherche = document.getElementById("recherche-message-vide");

const TITRES_SECTIONS_RECHERCHE = {
  pistes: ["commun.n_pistes", "{{count}} piste", "{{count}} pistes"],
  videos: ["commun.n_videos", "{{count}} vidéo", "{{count}} vidéos"],
  artistes: ["commun.n_artistes", "{{count}} artiste", "{{count}} artistes"],
  albums: ["lecteur.compte_albums", "{{count}} album", "{{count}} albums"],
  playlists: ["commun.n_playlists", "{{count}} playlist", "{{count}} playlists"],
  dossiers: ["commun.n_dossiers", "{{count}} dossier", "{{count}} dossiers"],
};

function sectionRecherche(type) { return document.getElementById("recherche-section-" + type); }

// One uncapped list may hold thousands of results: it is drawn by batches as the page
// nears its end, like the library's own lists.
let lotSuivantRecherche = null;

if (elListeRecherche) {
  elListeRecherche.addEventListener("scroll", function () {
    if (lotSuivantRecherche && resteSousLaVue(elListeRecherche) < MARGE_LOT_SUIVANT_PX) lotSuivantRecherche();
  }, { passive: true });
}

function remplirParLots(total, construireLot) {
  let affiches = 0;
  const suivant = function () {
    const fin = Math.min(total, affiches + MORCEAUX_TAILLE_PAGE);
    construireLot(affiches, fin);
    affiches = fin;
    if (affiches >= total) lotSuivantRecherche = null;
  };
  lotSuivantRecherche = suivant;
  suivant();
}

// Under a cap only the rows shown are picked out; the whole sorted list, which a click
// plays, is made at the click.
function rendreFichiersRecherche(contenu, r, type, cap) {
  const affiches = fichiersTriesRecherche(r, type, cap);
  let tous = cap === null ? affiches : null;
  const total = affiches.length;
  const lire = function (fichier, index) {
    if (!tous) tous = fichiersTriesRecherche(r, type, null);
    lireGroupeFichiers(tous, index);
  };
  deleguerLignes(contenu);
  const construire = function (debut, fin) {
    const fragment = document.createDocumentFragment();
    for (let i = debut; i < fin; i++) {
      fragment.appendChild(rendrePisteFichier(affiches[i], lire, null, null, "bibliotheque", undefined, { index: i, listeDeleguee: true }));
    }
    contenu.appendChild(fragment);
  };
  if (cap === null) remplirParLots(total, construire);
  else construire(0, total);
}

function rendreGroupesRecherche(contenu, groupes, cap, onOuvrir, estAlbum, carteClasse, choisirVignette) {
  const liste = cap === null ? groupes : groupes.slice(0, cap);
  if (liste.length === 0) return [];
  return rendreGrilleGroupes(contenu, new Map(liste), onOuvrir, estAlbum, carteClasse, choisirVignette);
}

// A playlist's pictogram on its gradient.
function habillerIconePlaylist(el, playlist, taille) {
  el.style.background = degradeIconePlaylist(playlist.icone, playlist.couleur1, playlist.couleur2) || degradeTeinte(teinteDepuisChaine(playlist.nom));
  poserIconePlaylist(el, playlist.icone, taille);
}

function rendreLigneResultatPlaylist(playlist) {
  const li = nouvelElement("li", "ligne-video-playlist lecteur-recherche-ligne-playlist");
  const coche = caseACocher("ligne-case");
  coche.input.playlistAssociee = playlist;
  const icone = nouvelElement("div", "miniature-liste-playlist lecteur-recherche-icone-playlist");
  habillerIconePlaylist(icone, playlist, 20);
  const textes = nouvelElement("div", "ligne-video-playlist-textes");
  const n = Array.isArray(playlist.fichiers) ? playlist.fichiers.length : 0;
  textes.appendChild(Object.assign(nouvelElement("div", "ligne-video-playlist-titre", playlist.nom || ""), { dir: "auto" }));
  textes.appendChild(nouvelElement("div", "ligne-video-playlist-sous-titre",
    texteTraduit("lecteur.playliste_pistes", n < 2 ? "Playliste · {{count}} piste" : "Playliste · {{count}} pistes", { count: n })));
  li.append(coche.label, icone, textes);
  li.addEventListener("click", function () {
    appliquerSectionLecteur("playlist");
    ouvrirPlaylistDetail(playlist.id);
  });
  return li;
}

function vignetteGroupeRecherche(fichiers) {
  return fichiers.find(function (f) { return f.typeMedia === "audio" && aUnTexte(f.album); }) || fichiers[0];
}

function remplirSectionRecherche(type, r, cap, contenu) {
  switch (type) {
    case "pistes":
    case "videos":
      rendreFichiersRecherche(contenu, r, type, cap);
      break;
    case "artistes": {
      const cartes = rendreGroupesRecherche(contenu, groupesTriesRecherche(r, r.artistes, "artistes"), cap,
        function (nom, fichiers) { ouvrirPageArtiste(nom, fichiers); }, false, "", vignetteGroupeRecherche);
      chargerPhotosCartesArtistes(cartes);
      break;
    }
    case "albums":
      rendreGroupesRecherche(contenu, groupesTriesRecherche(r, r.albums, "albums"), cap,
        function (nom, fichiers) { ouvrirPageAlbum(nom, fichiers); }, true, "carte-album-vinyle");
      break;
    case "playlists": {
      const tries = trierSelon(r.playlists, cleTriRecherche(), function (_, p) { return p.nom || ""; });
      const fragment = document.createDocumentFragment();
      for (const p of cap === null ? tries : tries.slice(0, cap)) fragment.appendChild(rendreLigneResultatPlaylist(p));
      contenu.appendChild(fragment);
      break;
    }
    case "dossiers": {
      const musiques = groupesTriesRecherche(r, r.dossiersMusiques, "dossiersMusiques");
      const videos = groupesTriesRecherche(r, r.dossiersVideos, "dossiersVideos");
      const partMusiques = cap === null ? musiques : musiques.slice(0, cap);
      const partVideos = cap === null ? videos : videos.slice(0, Math.max(0, cap - partMusiques.length));
      rendreGroupesRecherche(contenu, partMusiques, null,
        function (nom, fichiers) { ouvrirPageDossierMusiques(nom, fichiers); }, false, "carte-dossier-modele");
      rendreGroupesRecherche(contenu, partVideos, null,
        function (nom, fichiers) { ouvrirPageDossierVideos(nom, fichiers); }, false, "carte-dossier-modele");
      break;
    }
  }
}

function afficherMessageRecherche(texte) {
  if (!elMessageRecherche) return;
  elMessageRecherche.textContent = texte;
  elMessageRecherche.hidden = false;
}

function rafraichirAffichageRecherche() {
  if (!elListeRecherche) return;
  const texte = elChampRecherche ? elChampRecherche.value.trim() : "";
  lotSuivantRecherche = null;
  const r = dernierResultatsRecherche;
  const visibles = texte === "" ? [] :
    FILTRES_RECHERCHE.filter(function (type) { return filtreRechercheActif(type) && nombreResultatsRecherche(type, r) > 0; });
  // A section shown by the last keystroke and by this one stays shown: each change of
  // `hidden` costs the web view a style pass over the page.
  for (const type of FILTRES_RECHERCHE) {
    const section = sectionRecherche(type);
    if (section && !visibles.includes(type)) section.hidden = true;
  }
  if (texte === "") {
    afficherMessageRecherche(texteTraduit("recherche.message_invite", "Tapez un mot-clé pour voir apparaître des résultats."));
    return;
  }
  if (visibles.length === 0) {
    afficherMessageRecherche(texteTraduit("recherche.aucun_resultat", "Aucun résultat pour \"{{requete}}\".", { requete: texte }));
    return;
  }
  if (elMessageRecherche) elMessageRecherche.hidden = true;
  const cap = visibles.length > 1 ? CAP_RECHERCHE_MULTI : null;
  for (const type of visibles) {
    const section = sectionRecherche(type);
    if (!section) continue;
    const n = nombreResultatsRecherche(type, r);
    const [cle, un, plusieurs] = TITRES_SECTIONS_RECHERCHE[type];
    section.querySelector(".lecteur-recherche-section-titre").textContent = texteTraduit(cle, n < 2 ? un : plusieurs, { count: n });
    section.querySelector(".lecteur-recherche-voir-plus").hidden = !(cap !== null && n > cap);
    const contenu = section.querySelector(".lecteur-recherche-section-contenu");
    contenu.replaceChildren();
    contenu.classList.remove("cases-visibles");
    section.hidden = false;
    remplirSectionRecherche(type, r, cap, contenu);
  }
  rafraichirIndicateursLecture();
}

function lancerRecherche() {
  dernierResultatsRecherche = resultatsRecherche(elChampRecherche ? elChampRecherche.value : "");
  rafraichirAffichageRecherche();
}

function rendreChipsFiltreRecherche() {
  document.querySelectorAll(".chip-filtre-recherche[data-filtre-recherche]").forEach(function (chip) {
    const type = chip.dataset.filtreRecherche;
    chip.classList.toggle("actif", type === "tout" ? filtresRechercheActifs.size === 0 : filtresRechercheActifs.has(type));
  });
}

function choisirFiltreRecherche(type) {
  if (type === "tout") filtresRechercheActifs.clear();
  else if (filtresRechercheActifs.has(type)) filtresRechercheActifs.delete(type);
  else if (FILTRES_RECHERCHE.includes(type)) filtresRechercheActifs.add(type);
  rendreChipsFiltreRecherche();
  sauvegarderPreferences();
  rafraichirAffichageRecherche();
}

function voirPlusRecherche(type) {
  filtresRechercheActifs = new Set([type]);
  rendreChipsFiltreRecherche();
  sauvegarderPreferences();
  rafraichirAffichageRecherche();
  if (elListeRecherche) elListeRecherche.scrollTop = 0;
}

// Every media file the chips allow, in result order, each path once; playlists bring none.
function fichiersVisiblesRecherche() {
  const r = dernierResultatsRecherche;
  const vus = new Set();
  const liste = [];
  const ajouter = function (fichiers) {
    for (const f of fichiers) if (f && !vus.has(f.chemin)) { vus.add(f.chemin); liste.push(f); }
  };
  const groupes = function (map) { for (const fichiers of map.values()) ajouter(fichiers); };
  if (filtreRechercheActif("pistes")) ajouter(r.pistes);
  if (filtreRechercheActif("videos")) ajouter(r.videos);
  if (filtreRechercheActif("albums")) groupes(r.albums);
  if (filtreRechercheActif("artistes")) groupes(r.artistes);
  if (filtreRechercheActif("dossiers")) { groupes(r.dossiersMusiques); groupes(r.dossiersVideos); }
  return liste;
}

// -- the page menu ----------------------------------------------------------------------

const elMenuRecherche = document.getElementById("menu-recherche");

function elementRecherche(id) { return document.getElementById(id); }

function playlistesCocheesRecherche() {
  if (!elListeRecherche) return [];
  const cochees = [];
  elListeRecherche.querySelectorAll("input[type=checkbox]").forEach(function (input) {
    if (input.playlistAssociee && input.checked && input.offsetParent !== null) cochees.push(input.playlistAssociee);
  });
  return cochees;
}

function journalAjoutPlaylist(playlist, ajoutes) {
  log(ajoutes === 0 ? "Ces fichiers etaient deja dans la playliste."
    : ajoutes + " fichier(s) ajoute(s) a la playliste \"" + (playlist.nom || "") + "\".");
}

// The submenu of the named playlists, shared with the Home page's block menu: `fichiers`
// is asked for at the click, `fermer` closes the menu that holds it.
function remplirSousMenuPlaylists(sousMenu, fichiers, noteVide, fermer) {
  sousMenu.replaceChildren();
  if (fichiers().length === 0) {
    sousMenu.appendChild(messageBibliothequeVide(noteVide));
    return;
  }
  const listes = listePlaylistsNommees();
  if (listes.length === 0) {
    const creer = nouvelElement("button", "lecteur-barre-menu-item", texteTraduit("lecteur.creer_playlist_ellipsis", "Créer une playliste..."));
    creer.type = "button";
    creer.addEventListener("click", function (e) {
      e.stopPropagation();
      fermer();
      ouvrirModalCreerPlaylist();
    });
    sousMenu.appendChild(creer);
    return;
  }
  for (const playlist of listes) {
    const bouton = nouvelElement("button", "lecteur-barre-menu-item lecteur-menu-item-playlist");
    bouton.type = "button";
    const pastille = nouvelElement("span", "lecteur-menu-playlist-pastille");
    habillerIconePlaylist(pastille, playlist, 13);
    bouton.append(pastille, Object.assign(nouvelElement("span", "lecteur-menu-playlist-nom", playlist.nom || ""), { dir: "auto" }));
    bouton.addEventListener("click", function (e) {
      e.stopPropagation();
      const ajoutes = ajouterFichiersAPlaylist(playlist, fichiers());
      sauvegarderPreferences();
      rendrePlaylistsAutres();
      journalAjoutPlaylist(playlist, Number(ajoutes) || 0);
      fermer();
    });
    sousMenu.appendChild(bouton);
  }
}

function ouvrirMenuRecherche(e) {
  if (!elMenuRecherche) return;
  e.preventDefault();
  e.stopPropagation();
  const fichiersCoches = fichiersCochesVisibles(elListeRecherche);
  const playlistesCochees = playlistesCocheesRecherche();
  elementRecherche("recherche-menu-supprimer-selection").hidden = fichiersCoches.length === 0 && playlistesCochees.length === 0;
  elementRecherche("recherche-menu-conversion").hidden = fichiersCoches.length === 0;
  remplirSousMenuPlaylists(elementRecherche("sousmenu-recherche-ajouter-playliste"),
    function () { return fichiersCochesVisibles(elListeRecherche); },
    texteTraduit("recherche.cochez_dabord", "Cochez d'abord des morceaux/vidéos."), fermerMenuRecherche);
  elMenuRecherche.querySelectorAll("[data-tri-recherche]").forEach(function (item) {
    item.classList.toggle("active", item.dataset.triRecherche === cleTriRecherche());
  });
  rafraichirEtatToutCocherDecocher(elListeRecherche, elementRecherche("recherche-menu-tout-cocher"), elementRecherche("recherche-menu-tout-decocher"));
  placerMenuAuPointeur(elMenuRecherche, e, 240);
}

function fermerMenuRecherche() {
  if (!elMenuRecherche || elMenuRecherche.hidden) return;
  elMenuRecherche.hidden = true;
  elMenuRecherche.querySelectorAll(".sous-menu-flottant").forEach(function (s) { s.hidden = true; s.classList.remove("visible"); });
}

function supprimerSelectionRecherche() {
  const fichiers = fichiersCochesVisibles(elListeRecherche);
  const playlistes = playlistesCocheesRecherche();
  if (fichiers.length > 0 && playlistes.length > 0) {
    log("Decochez soit les fichiers, soit les playlistes - la suppression groupee ne gere qu'un seul type a la fois pour l'instant.");
    return;
  }
  if (fichiers.length > 0) retirerOuSupprimerFichiers(fichiers, "bibliotheque");
  else if (playlistes.length > 0) demanderSuppressionPlaylistes(playlistes);
}

function trierRecherche(cle) {
  preferencesTri.recherche = cle;
  sauvegarderPreferences();
  rafraichirAffichageRecherche();
}

function lireToutRecherche() {
  const fichiers = fichiersVisiblesRecherche();
  if (fichiers.length > 0) lireGroupeFichiers(fichiers, 0);
}

const ACTIONS_MENU_RECHERCHE = {
  "recherche-menu-lire": lireToutRecherche,
  "recherche-menu-tout-cocher": function () { toutCocherVisibles(elListeRecherche, true); },
  "recherche-menu-tout-decocher": function () { toutCocherVisibles(elListeRecherche, false); },
  "recherche-menu-supprimer-selection": supprimerSelectionRecherche,
  "recherche-menu-conversion": function () { envoyerFichiersVersConversion(fichiersCochesVisibles(elListeRecherche)); },
  "recherche-menu-reinitialiser": function () { trierRecherche(PREFERENCES_TRI_DEFAUT.recherche); },
};

if (elMenuRecherche) {
  elMenuRecherche.addEventListener("click", function (e) {
    const item = e.target.closest("[data-tri-recherche], button[id]");
    if (!item) return;
    if (item.dataset.triRecherche) trierRecherche(item.dataset.triRecherche);
    else if (ACTIONS_MENU_RECHERCHE[item.id]) ACTIONS_MENU_RECHERCHE[item.id]();
    else return;
    fermerMenuRecherche();
  });
  [["recherche-menu-selection", "sousmenu-recherche-selection"], ["recherche-menu-ajouter-playliste", "sousmenu-recherche-ajouter-playliste"],
    ["recherche-menu-trier", "sousmenu-recherche-trier"]].forEach(function ([item, sousMenu]) {
    const elItem = elementRecherche(item), elSousMenu = elementRecherche(sousMenu);
    if (elItem && elSousMenu) cablerSousMenuSurvol(elItem, elSousMenu);
  });
  fermerMenuDehors(elMenuRecherche, fermerMenuRecherche);
}

// -- wiring -----------------------------------------------------------------------------

if (elChampRecherche) {
  elChampRecherche.addEventListener("input", function () {
    if (minuterieSaisieRecherche !== null) clearTimeout(minuterieSaisieRecherche);
    minuterieSaisieRecherche = setTimeout(function () {
      minuterieSaisieRecherche = null;
      lancerRecherche();
    }, DELAI_SAISIE_RECHERCHE_MS);
  });
  elChampRecherche.addEventListener("keydown", function (e) { if (e.key === "Enter") lancerRecherche(); });
  // The library's texts are indexed once the user comes to search, before the first key.
  elChampRecherche.addEventListener("focus", function () { if (!indexRecherchePret()) etapeIndexRecherche(); });
}
cablerClic("btn-lancer-recherche", lancerRecherche);
cablerClic("btn-recherche-controles-play", function () {
  jouerOuBasculerPageDetail({ fichiersActuels: fichiersVisiblesRecherche() });
});
cablerClic("btn-menu-recherche", ouvrirMenuRecherche);
document.querySelectorAll(".chip-filtre-recherche[data-filtre-recherche]").forEach(function (chip) {
  chip.addEventListener("click", function () { choisirFiltreRecherche(chip.dataset.filtreRecherche); });
});
FILTRES_RECHERCHE.forEach(function (type) {
  const section = sectionRecherche(type);
  const bouton = section ? section.querySelector(".lecteur-recherche-voir-plus") : null;
  if (bouton) bouton.addEventListener("click", function () { voirPlusRecherche(type); });
});
rafraichirAffichageRecherche();
