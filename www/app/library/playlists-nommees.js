// Named playlists: the stored records, their pictograms and gradients, the name dialog
// (create, rename, create from files), the "Autres playlistes" list of the Playlist
// section with its row and header menus, and the hover submenu every floating menu uses.
// The files of a playlist are paths with the date each was added; sorting only reorders
// what is shown, the stored order stays the creation order.
"use strict";

const NOMS_ICONES_PLAYLIST = [
  "note", "etoile", "eclair", "flamme", "lune", "cafe", "casque", "montagne", "coeur", "livre", "avion", "velo", "ballon",
  "fleur", "plage", "neige", "globe", "fusee", "camera", "horloge", "cadeau", "ampoule", "drapeau", "cible", "soleil",
  "arbre", "diamant", "ancre",
];

const COULEURS_ICONES_PLAYLIST = {
  note: ["#2E3488", "#E61388"], etoile: ["#E71F28", "#FDD300"], eclair: ["#9E7608", "#FFFF00"], flamme: ["#8C0606", "#FF0000"],
  lune: ["#101231", "#3D61AD"], cafe: ["#5F2D0F", "#D8A641"], casque: ["#510129", "#EA4A47"], montagne: ["#028CD1", "#E2273A"],
  coeur: ["#FF0055", "#FF00E1"], livre: ["#131520", "#41505C"], avion: ["#DC3426", "#F89F58"], velo: ["#2A3071", "#4798D3"],
  ballon: ["#47121A", "#EE2F2A"], fleur: ["#BC1B55", "#F17090"], plage: ["#E5205D", "#40BF6D"], neige: ["#57575B", "#D9DADB"],
  globe: ["#2D2023", "#DB0088"], fusee: ["#7C00FF", "#00FF5B"], camera: ["#6559A6", "#FEDA7A"], horloge: ["#40014F", "#CD00FF"],
  cadeau: ["#A21E21", "#C6E5CD"], ampoule: ["#301900", "#824803"], drapeau: ["#004C4C", "#00C9CE"], cible: ["#A43651", "#DF9B8D"],
  soleil: ["#A52700", "#FF5B00"], arbre: ["#FFC200", "#046804"], diamant: ["#040456", "#0600FF"], ancre: ["#066003", "#19FF00"],
};

const ICONE_PLAYLIST_DEFAUT = "note";

// The inside of each 24-unit pictogram, stroked in the current colour.
const TRACES_ICONES_PLAYLIST = {
  note: '<path d="M9 18V5l11-2v13"/><circle cx="6" cy="18" r="3"/><circle cx="17" cy="16" r="3"/>',
  etoile: '<path d="M12 3l2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1-4.4-4.3 6.1-.9z"/>',
  eclair: '<path d="M13 2L4 14h7l-1 8 9-12h-7z"/>',
  flamme: '<path d="M12 22c4 0 7-3 7-7 0-4-3-6-4-10-2 2-3 4-3 6-1-1-2-2-2-4-2 2-5 5-5 8 0 4 3 7 7 7z"/>',
  lune: '<path d="M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z"/>',
  cafe: '<path d="M4 10h13v5a5 5 0 0 1-5 5H9a5 5 0 0 1-5-5z"/><path d="M17 11h1.5a2.5 2.5 0 0 1 0 5H17"/><path d="M8 3v4M12 3v4"/>',
  casque: '<path d="M4 15v-3a8 8 0 0 1 16 0v3"/><rect x="3" y="14" width="4" height="6" rx="1.5"/><rect x="17" y="14" width="4" height="6" rx="1.5"/>',
  montagne: '<path d="M2 20l7-12 4 6 3-4 6 10z"/>',
  coeur: '<path d="M12 20s-7-4.4-7-10a4 4 0 0 1 7-2.6A4 4 0 0 1 19 10c0 5.6-7 10-7 10z"/>',
  livre: '<path d="M2 5h7a3 3 0 0 1 3 3v12a2 2 0 0 0-2-2H2z"/><path d="M22 5h-7a3 3 0 0 0-3 3v12a2 2 0 0 1 2-2h8z"/>',
  avion: '<path d="M22 2L11 13"/><path d="M22 2l-7 20-4-9-9-4z"/>',
  velo: '<circle cx="6" cy="16" r="4"/><circle cx="18" cy="16" r="4"/><path d="M6 16l4-8h6l2 8M10 8l3 8H6M14 5h3"/>',
  ballon: '<circle cx="12" cy="12" r="9"/><path d="M12 8l3.5 2.5-1.3 4h-4.4l-1.3-4z"/><path d="M12 3v5M15.5 10.5l5-1.5M14.2 14.5l2.8 4.5M9.8 14.5L7 19M8.5 10.5l-5-1.5"/>',
  fleur: '<circle cx="12" cy="8" r="2"/><path d="M12 3.5a2.5 2.5 0 0 1 4 3 2.5 2.5 0 0 1-1.5 4.5 2.5 2.5 0 0 1-5 0A2.5 2.5 0 0 1 8 6.5a2.5 2.5 0 0 1 4-3z"/><path d="M12 13v9M12 19c-2-3-5-3-6-2M12 17c2-2 5-2 6-1"/>',
  plage: '<path d="M2 18h20M6 22h12"/><path d="M7 18a5 5 0 0 1 10 0"/><path d="M12 6v3M4.9 10.9L7 13M19.1 10.9L17 13"/>',
  neige: '<path d="M12 2v20M3.3 7l17.4 10M20.7 7L3.3 17"/><path d="M9 4l3 2 3-2M9 20l3-2 3 2"/>',
  globe: '<circle cx="12" cy="12" r="9"/><path d="M3 12h18M12 3a14 14 0 0 1 0 18M12 3a14 14 0 0 0 0 18"/>',
  fusee: '<path d="M12 2c3 2 5 6 5 10l-2 4H9l-2-4c0-4 2-8 5-10z"/><circle cx="12" cy="9" r="1.8"/><path d="M9 16l-3 3v-4M15 16l3 3v-4M10 19l2 3 2-3"/>',
  camera: '<path d="M4 8h3l2-3h6l2 3h3v11H4z"/><circle cx="12" cy="13" r="3.5"/>',
  horloge: '<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 2"/>',
  cadeau: '<rect x="3" y="8" width="18" height="4" rx="1"/><path d="M5 12v9h14v-9M12 8v13"/><path d="M12 8c-1-3-5-4-5-1.5S10 8 12 8zM12 8c1-3 5-4 5-1.5S14 8 12 8z"/>',
  ampoule: '<path d="M9 18h6M10 21h4"/><path d="M8.5 14.5a6 6 0 1 1 7 0c-.8.7-1.5 1.7-1.5 3.5h-4c0-1.8-.7-2.8-1.5-3.5z"/>',
  drapeau: '<path d="M5 22V3"/><path d="M5 4h12l-2.5 4L17 12H5"/>',
  cible: '<circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="5"/><circle cx="12" cy="12" r="1.5"/>',
  soleil: '<circle cx="12" cy="12" r="4"/><path d="M12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"/>',
  arbre: '<path d="M12 2l6 8h-3l4 6H5l4-6H6z"/><path d="M12 16v6"/>',
  diamant: '<path d="M6 3h12l4 6-10 12L2 9z"/><path d="M2 9h20M9 3L7 9l5 12 5-12-2-6"/>',
  ancre: '<circle cx="12" cy="5" r="2"/><path d="M12 7v14M8 11h8"/><path d="M4 13a8 8 0 0 0 16 0"/>',
};

// The ids of the four automatic lists: a named playlist never takes one.
const IDS_SOURCES_PLAYLIST_AUTO = ["favoris", "derniers-ajouts", "dernieres-ecoutes", "les-plus-ecoutes"];
const LONGUEUR_MAX_NOM_PLAYLIST = 60;
const RE_COULEUR_PLAYLIST = /^#[0-9a-fA-F]{6}$/;

let playlistsNommees = [];

function entreeFichierPlaylist(entree, dateParDefaut) {
  if (typeof entree === "string") return { chemin: entree, dateAjout: dateParDefaut };
  if (!entree || typeof entree.chemin !== "string") return null;
  return { chemin: entree.chemin, dateAjout: typeof entree.dateAjout === "number" && Number.isFinite(entree.dateAjout) ? entree.dateAjout : dateParDefaut };
}

function couleurOuNull(c) { return typeof c === "string" && RE_COULEUR_PLAYLIST.test(c) ? c : null; }

function playlistDepuisStockee(p) {
  if (!p || typeof p !== "object" || typeof p.id !== "string" || p.id === "") return null;
  const dateCreation = typeof p.dateCreation === "number" && Number.isFinite(p.dateCreation) ? p.dateCreation : 0;
  const vus = new Set();
  const fichiers = [];
  for (const brute of Array.isArray(p.fichiers) ? p.fichiers : []) {
    const entree = entreeFichierPlaylist(brute, dateCreation);
    if (entree && !vus.has(entree.chemin)) { vus.add(entree.chemin); fichiers.push(entree); }
  }
  return {
    id: p.id, nom: typeof p.nom === "string" ? p.nom : "", icone: typeof p.icone === "string" ? p.icone : ICONE_PLAYLIST_DEFAUT,
    couleur1: couleurOuNull(p.couleur1), couleur2: couleurOuNull(p.couleur2), dateCreation: dateCreation, fichiers: fichiers,
  };
}

function playlistStockee(p) {
  return {
    id: p.id, nom: p.nom, icone: p.icone, couleur1: p.couleur1, couleur2: p.couleur2, dateCreation: p.dateCreation,
    fichiers: p.fichiers.map(function (e) { return { chemin: e.chemin, dateAjout: e.dateAjout }; }),
  };
}

// Playlist -> its stored text with the values it was written from. The playlists are
// changed in place from many places: a save compares each one's fields and entries with
// those values (no text built, no copy) and writes again only a playlist that differs.
const textesPlaylistsNommees = new WeakMap();
let textesPlaylistsSauvees = [];
let versionPlaylistsNommees = 0;

function textePlaylistNommee(p) {
  const f = p.fichiers;
  const connu = textesPlaylistsNommees.get(p);
  if (connu && connu.id === p.id && connu.nom === p.nom && connu.icone === p.icone && connu.couleur1 === p.couleur1 &&
      connu.couleur2 === p.couleur2 && Object.is(connu.dateCreation, p.dateCreation) && connu.fichiers === f &&
      connu.entrees.length === f.length) {
    let pareil = true;
    for (let i = 0; i < f.length && pareil; i++) {
      const e = f[i];
      pareil = e === connu.entrees[i] && e.chemin === connu.chemins[i] && Object.is(e.dateAjout, connu.dates[i]);
    }
    if (pareil) return connu.texte;
  }
  const texte = JSON.stringify(playlistStockee(p));
  textesPlaylistsNommees.set(p, {
    id: p.id, nom: p.nom, icone: p.icone, couleur1: p.couleur1, couleur2: p.couleur2, dateCreation: p.dateCreation, fichiers: f,
    entrees: f.slice(), chemins: f.map(function (e) { return e.chemin; }), dates: f.map(function (e) { return e.dateAjout; }), texte: texte,
  });
  return texte;
}

// Changes whenever a playlist's text or the list's order does.
function versionTextesPlaylists() {
  const textes = playlistsNommees.map(textePlaylistNommee);
  if (textes.length !== textesPlaylistsSauvees.length || textes.some(function (t, i) { return t !== textesPlaylistsSauvees[i]; })) {
    textesPlaylistsSauvees = textes;
    versionPlaylistsNommees++;
  }
  return versionPlaylistsNommees;
}

// About 5 ms of reading on an ordinary machine.
const FICHIERS_TRANCHE_PLAYLISTS = 2000;

declarerPreferences({
  nom: "playlists nommees",
  cles: {
    playlists: {
      defaut: [],
      lire: function () { return playlistsNommees.map(playlistStockee); },
      version: versionTextesPlaylists,
      // JSON.stringify's text of the list: its elements' texts joined.
      texte: function () {
        versionTextesPlaylists();
        return "[" + textesPlaylistsSauvees.join(",") + "]";
      },
    },
  },
  // Hundreds of playlists of hundreds of files are read (with the texts a save compares) a
  // slice at a time, each after a frame, and shown once all are read; one made meanwhile is
  // kept after them.
  async appliquer(v) {
    const stockees = Array.isArray(v.playlists) ? v.playlists : [];
    const lues = [];
    let fichiersTranche = 0;
    for (const stockee of stockees) {
      if (fichiersTranche >= FICHIERS_TRANCHE_PLAYLISTS) {
        await prochaineImage();
        fichiersTranche = 0;
      }
      fichiersTranche += 1 + (stockee && Array.isArray(stockee.fichiers) ? stockee.fichiers.length : 0);
      const playlist = playlistDepuisStockee(stockee);
      if (!playlist) continue;
      textePlaylistNommee(playlist);
      lues.push(playlist);
    }
    playlistsNommees = lues.concat(playlistsNommees);
    rendrePlaylistsAutres();
    // The start-up scan ran before the playlists were known: their files from outside the
    // source folders are looked up now.
    if (bibliothequeReelle.length > 0) resoudreFichiersPlaylistesManquants();
  },
});

// -- records ----------------------------------------------------------------------------

function genererIdPlaylist() {
  for (;;) {
    const id = Date.now().toString(36) + Math.random().toString(36).slice(2, 7);
    if (!IDS_SOURCES_PLAYLIST_AUTO.includes(id) && !playlistParId(id)) return id;
  }
}

function playlistParId(id) {
  return playlistsNommees.find(function (p) { return p.id === id; }) || null;
}

function iconeConnue(icone) { return Object.prototype.hasOwnProperty.call(COULEURS_ICONES_PLAYLIST, icone); }

function nomPlaylistNettoye(nom) { return String(nom === undefined || nom === null ? "" : nom).trim().slice(0, LONGUEUR_MAX_NOM_PLAYLIST); }

function creerPlaylist(nom, icone, couleur1, couleur2) {
  const playlist = {
    id: genererIdPlaylist(), nom: nomPlaylistNettoye(nom), icone: iconeConnue(icone) ? icone : ICONE_PLAYLIST_DEFAUT,
    couleur1: couleurOuNull(couleur1), couleur2: couleurOuNull(couleur2), dateCreation: Date.now(), fichiers: [],
  };
  playlistsNommees.push(playlist);
  sauvegarderPreferences();
  rendrePlaylistsAutres();
  return playlist;
}

function renommerPlaylist(id, nom, icone, couleur1, couleur2) {
  const playlist = playlistParId(id);
  if (!playlist) return;
  playlist.nom = nomPlaylistNettoye(nom);
  if (iconeConnue(icone)) playlist.icone = icone;
  playlist.couleur1 = couleurOuNull(couleur1);
  playlist.couleur2 = couleurOuNull(couleur2);
  sauvegarderPreferences();
  rendrePlaylistsAutres();
  rafraichirDetailPlaylisteOuverte();
}

// Only the records go: the files stay on disk and in the play queue.
function supprimerPlaylistes(ids) {
  const aRetirer = new Set(ids);
  playlistsNommees = playlistsNommees.filter(function (p) { return !aRetirer.has(p.id); });
  sauvegarderPreferences();
  rendrePlaylistsAutres();
}

function fichiersDePlaylist(playlist) {
  if (!playlist) return [];
  const table = bibliothequeParChemin();
  const liste = [];
  for (const entree of playlist.fichiers) {
    const f = table.get(entree.chemin);
    if (f) liste.push(Object.assign({}, f, { dateAjout: entree.dateAjout }));
  }
  return liste;
}

// Saving and drawing are the caller's: it may add to several playlists at once.
function ajouterFichiersAPlaylist(playlist, fichiers) {
  if (!playlist || !Array.isArray(fichiers)) return 0;
  const presents = new Set(playlist.fichiers.map(function (e) { return e.chemin; }));
  const maintenant = Date.now();
  let ajoutes = 0;
  for (const f of fichiers) {
    if (!f || typeof f.chemin !== "string" || presents.has(f.chemin)) continue;
    presents.add(f.chemin);
    playlist.fichiers.push({ chemin: f.chemin, dateAjout: maintenant });
    ajoutes++;
  }
  return ajoutes;
}

// -- look -------------------------------------------------------------------------------

function iconePlaylist(icone) { return iconeConnue(icone) ? icone : ICONE_PLAYLIST_DEFAUT; }

function degradeIconePlaylist(icone, couleur1, couleur2) {
  const defauts = COULEURS_ICONES_PLAYLIST[iconePlaylist(icone)];
  return "linear-gradient(155deg, " + (couleur1 || defauts[0]) + ", " + (couleur2 || defauts[1]) + ")";
}

// The pictogram, the two colours with the icon's defaults as fallback, and the gradient.
function resoudreApparencePlaylist(playlist) {
  const icone = iconePlaylist(playlist && playlist.icone);
  const defauts = COULEURS_ICONES_PLAYLIST[icone];
  const couleur1 = (playlist && playlist.couleur1) || defauts[0];
  const couleur2 = (playlist && playlist.couleur2) || defauts[1];
  return { icone: icone, couleur1: couleur1, couleur2: couleur2, degrade: degradeIconePlaylist(icone, couleur1, couleur2) };
}

const SVG_ICONE_PLAYLIST_VIDE = '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" ' +
  'stroke-linejoin="round" aria-hidden="true"></svg>';

// The element's content becomes the pictogram, drawn at the given size.
function poserIconePlaylist(el, icone, taille) {
  el.innerHTML = SVG_ICONE_PLAYLIST_VIDE;
  const svg = el.firstElementChild;
  svg.setAttribute("width", String(taille));
  svg.setAttribute("height", String(taille));
  svg.innerHTML = TRACES_ICONES_PLAYLIST[iconePlaylist(icone)];
}

// A square tile in the playlist's gradient with its pictogram, for rows and submenus.
function tuileIconePlaylist(playlist, taille, classe) {
  const apparence = resoudreApparencePlaylist(playlist);
  const tuile = nouvelElement("span", classe || "tuile-icone-playlist");
  tuile.style.backgroundImage = apparence.degrade;
  poserIconePlaylist(tuile, apparence.icone, taille);
  return tuile;
}

// -- the name dialog --------------------------------------------------------------------

const elFondModalPlaylistNom = document.getElementById("fond-modal-playlist-nom");
const elTitreModalPlaylistNom = document.getElementById("titre-modal-playlist-nom");
const elChampNomPlaylist = document.getElementById("champ-nom-playlist");
const elGrilleIconesPlaylist = document.getElementById("grille-icones-playlist");
const elCouleur1Playlist = document.getElementById("couleur1-playlist");
const elCouleur2Playlist = document.getElementById("couleur2-playlist");
const elApercuIconePlaylist = document.getElementById("apercu-icone-playlist");
const elBtnValiderPlaylistNom = document.getElementById("btn-valider-playlist-nom");

let playlistEnRenommage = null;
let fichiersEnAttenteNouvellePlaylist = [];
let iconePlaylistChoisie = ICONE_PLAYLIST_DEFAUT;
let couleur1PlaylistChoisie = COULEURS_ICONES_PLAYLIST[ICONE_PLAYLIST_DEFAUT][0];
let couleur2PlaylistChoisie = COULEURS_ICONES_PLAYLIST[ICONE_PLAYLIST_DEFAUT][1];
let couleur1PlaylistPersonnalisee = false;
let couleur2PlaylistPersonnalisee = false;

function rendreGrilleIconesPlaylist() {
  if (!elGrilleIconesPlaylist) return;
  elGrilleIconesPlaylist.replaceChildren(...NOMS_ICONES_PLAYLIST.map(function (icone) {
    const bouton = nouvelElement("button", "pastille-icone-playlist" + (icone === iconePlaylistChoisie ? " selectionnee" : ""));
    bouton.type = "button";
    bouton.title = icone;
    bouton.dataset.icone = icone;
    bouton.style.backgroundImage = degradeIconePlaylist(icone, null, null);
    poserIconePlaylist(bouton, icone, 18);
    return bouton;
  }));
}

function rendreChampsCouleursPlaylist() {
  if (elCouleur1Playlist) elCouleur1Playlist.value = couleur1PlaylistChoisie.toLowerCase();
  if (elCouleur2Playlist) elCouleur2Playlist.value = couleur2PlaylistChoisie.toLowerCase();
  if (elApercuIconePlaylist) {
    elApercuIconePlaylist.style.backgroundImage = degradeIconePlaylist(iconePlaylistChoisie, couleur1PlaylistChoisie, couleur2PlaylistChoisie);
    poserIconePlaylist(elApercuIconePlaylist, iconePlaylistChoisie, 30);
  }
}

function choisirIconePlaylist(icone) {
  iconePlaylistChoisie = iconePlaylist(icone);
  const [defaut1, defaut2] = COULEURS_ICONES_PLAYLIST[iconePlaylistChoisie];
  if (!couleur1PlaylistPersonnalisee) couleur1PlaylistChoisie = defaut1;
  if (!couleur2PlaylistPersonnalisee) couleur2PlaylistChoisie = defaut2;
  rendreGrilleIconesPlaylist();
  rendreChampsCouleursPlaylist();
}

function ouvrirModalNomPlaylist(titreCle, titre, boutonCle, bouton, playlist) {
  playlistEnRenommage = playlist;
  iconePlaylistChoisie = iconePlaylist(playlist && playlist.icone);
  const [defaut1, defaut2] = COULEURS_ICONES_PLAYLIST[iconePlaylistChoisie];
  couleur1PlaylistPersonnalisee = !!(playlist && playlist.couleur1);
  couleur2PlaylistPersonnalisee = !!(playlist && playlist.couleur2);
  couleur1PlaylistChoisie = couleur1PlaylistPersonnalisee ? playlist.couleur1 : defaut1;
  couleur2PlaylistChoisie = couleur2PlaylistPersonnalisee ? playlist.couleur2 : defaut2;
  if (elTitreModalPlaylistNom) elTitreModalPlaylistNom.textContent = texteTraduit(titreCle, titre);
  if (elBtnValiderPlaylistNom) elBtnValiderPlaylistNom.textContent = texteTraduit(boutonCle, bouton);
  if (elChampNomPlaylist) elChampNomPlaylist.value = playlist ? playlist.nom : "";
  rendreGrilleIconesPlaylist();
  rendreChampsCouleursPlaylist();
  ouvrirModal(elFondModalPlaylistNom);
  if (elChampNomPlaylist) {
    elChampNomPlaylist.focus();
    if (playlist) elChampNomPlaylist.select();
  }
}

function ouvrirModalCreerPlaylist() {
  fichiersEnAttenteNouvellePlaylist = [];
  ouvrirModalNomPlaylist("lecteur.nouvelle_playliste", "Nouvelle playliste", "commun.creer", "Créer", null);
}

function ouvrirModalRenommerPlaylist(playlist) {
  if (!playlist) return;
  fichiersEnAttenteNouvellePlaylist = [];
  ouvrirModalNomPlaylist("lecteur.renommer_playliste", "Renommer la playliste", "lecteur.renommer", "Renommer", playlist);
}

function ouvrirModalCreerPlaylistDepuisFichiers(fichiers) {
  ouvrirModalCreerPlaylist();
  fichiersEnAttenteNouvellePlaylist = Array.isArray(fichiers) ? fichiers.slice() : [];
}

function fermerModalNomPlaylist() {
  fichiersEnAttenteNouvellePlaylist = [];
  playlistEnRenommage = null;
  fermerModal(elFondModalPlaylistNom);
}

function confirmerModalNomPlaylist() {
  const nom = nomPlaylistNettoye(elChampNomPlaylist ? elChampNomPlaylist.value : "");
  if (nom === "") return;
  const couleur1 = couleur1PlaylistPersonnalisee ? couleur1PlaylistChoisie : null;
  const couleur2 = couleur2PlaylistPersonnalisee ? couleur2PlaylistChoisie : null;
  if (playlistEnRenommage) {
    renommerPlaylist(playlistEnRenommage.id, nom, iconePlaylistChoisie, couleur1, couleur2);
  } else {
    const playlist = creerPlaylist(nom, iconePlaylistChoisie, couleur1, couleur2);
    if (fichiersEnAttenteNouvellePlaylist.length > 0) {
      ajouterFichiersAPlaylist(playlist, fichiersEnAttenteNouvellePlaylist);
      sauvegarderPreferences();
      rendrePlaylistsAutres();
    }
  }
  fermerModalNomPlaylist();
}

if (elGrilleIconesPlaylist) {
  elGrilleIconesPlaylist.addEventListener("click", function (e) {
    const pastille = e.target.closest("[data-icone]");
    if (pastille) choisirIconePlaylist(pastille.dataset.icone);
  });
}
[[elCouleur1Playlist, 1], [elCouleur2Playlist, 2]].forEach(function ([champ, rang]) {
  if (!champ) return;
  champ.addEventListener("input", function () {
    const valeur = couleurOuNull(champ.value);
    if (!valeur) return;
    if (rang === 1) { couleur1PlaylistChoisie = valeur; couleur1PlaylistPersonnalisee = true; }
    else { couleur2PlaylistChoisie = valeur; couleur2PlaylistPersonnalisee = true; }
    rendreChampsCouleursPlaylist();
  });
});
if (elChampNomPlaylist) {
  elChampNomPlaylist.addEventListener("keydown", function (e) {
    if (e.key === "Enter") { e.preventDefault(); confirmerModalNomPlaylist(); }
  });
}
cablerClic("btn-valider-playlist-nom", confirmerModalNomPlaylist);
cablerClic("btn-fermer-modal-playlist-nom", fermerModalNomPlaylist);
if (elFondModalPlaylistNom) {
  elFondModalPlaylistNom.addEventListener("click", function (e) { if (e.target === elFondModalPlaylistNom) fichiersEnAttenteNouvellePlaylist = []; });
}

// -- deletion confirmation --------------------------------------------------------------

const elFondModalSuppressionPlaylist = document.getElementById("fond-modal-confirmation-suppression-playlist");
let playlistesASupprimer = [];

function demanderSuppressionPlaylistes(playlists) {
  if (playlists.length === 0) return;
  playlistesASupprimer = playlists.slice();
  const texte = playlists.length === 1
    ? texteTraduit("lecteur.suppression_playlist_unique", "Supprimer définitivement la playliste \"{{nom}}\" ? Les fichiers qu'elle contient restent sur votre ordinateur.",
      { nom: playlists[0].nom })
    : texteTraduit("lecteur.suppression_playlists", "Supprimer définitivement ces {{count}} playlistes ? Les fichiers qu'elles contiennent restent sur votre ordinateur.",
      { count: playlists.length });
  afficherTexte("texte-confirmation-suppression-playlist", texte);
  ouvrirModal(elFondModalSuppressionPlaylist);
}

function fermerConfirmationSuppressionPlaylist() {
  playlistesASupprimer = [];
  fermerModal(elFondModalSuppressionPlaylist);
}

cablerClic("btn-confirmer-suppression-playlist", function () {
  const ids = playlistesASupprimer.map(function (p) { return p.id; });
  fermerConfirmationSuppressionPlaylist();
  supprimerPlaylistes(ids);
});
cablerClic("btn-annuler-suppression-playlist", fermerConfirmationSuppressionPlaylist);

// -- the "Autres playlistes" list -------------------------------------------------------

const elListePlaylistsAutres = document.getElementById("lecteur-playlist-autres-liste");

function rendreLignePlaylist(playlist) {
  const li = nouvelElement("li", "ligne-video-playlist ligne-playlist-nommee");
  li.dataset.playlistId = playlist.id;
  const coche = caseACocher("ligne-case");
  coche.input.playlistAssociee = playlist;
  const textes = nouvelElement("div", "ligne-video-playlist-textes");
  textes.appendChild(Object.assign(nouvelElement("div", "ligne-video-playlist-titre", playlist.nom), { dir: "auto" }));
  const n = playlist.fichiers.length;
  textes.appendChild(nouvelElement("div", "ligne-video-playlist-sous-titre", texteTraduit("commun.n_pistes", n < 2 ? "{{count}} piste" : "{{count}} pistes", { count: n })));
  const marqueur = nouvelElement("span", "ligne-video-playlist-en-cours");
  marqueur.append(nouvelElement("i"), nouvelElement("i"), nouvelElement("i"));
  const menu = boutonIcone("carte-fermer", texteTraduit("lecteur.plus_options", "Plus d'options"), "menu");
  li.append(coche.label, tuileIconePlaylist(playlist, 18, "miniature-liste-playlist tuile-icone-playlist"), textes, marqueur, menu);
  const ouvrirMenu = function (e) { ouvrirMenuLignePlaylist(e, playlist); };
  menu.addEventListener("click", ouvrirMenu);
  li.addEventListener("contextmenu", ouvrirMenu);
  li.addEventListener("click", function () { ouvrirPlaylistDetail(playlist.id); });
  return li;
}

function rendrePlaylistsAutres() {
  if (elListePlaylistsAutres) {
    elListePlaylistsAutres.classList.remove("cases-visibles");
    if (playlistsNommees.length === 0) {
      elListePlaylistsAutres.replaceChildren(messageBibliothequeVide(
        texteTraduit("lecteur.aucune_playlist_pour_linstant", "Aucune playliste pour l'instant - ouvrez le menu pour en créer une.")));
    } else {
      const triees = playlistsNommees.slice().sort(comparateurTriPlaylistes(preferencesTri["playlistes-nommees"]));
      elListePlaylistsAutres.replaceChildren(...triees.map(rendreLignePlaylist));
    }
  }
  rendreSousMenuAjouterPlaylist();
  rafraichirIndicateursLecture();
}

function playlistesCocheesVisibles(racine) {
  return casesSelectionnables(racine || elListePlaylistsAutres, true)
    .filter(function (c) { return c.checked && c.playlistAssociee; })
    .map(function (c) { return c.playlistAssociee; });
}

// -- floating menus ---------------------------------------------------------------------

const elMenuLignePlaylist = document.getElementById("menu-ligne-playlist");
const elMenuEntetePlaylistes = document.getElementById("menu-entete-playlistes");
let contexteMenuLignePlaylist = null;

function fermerMenuPlaylist(menu) {
  if (!menu || menu.hidden) return;
  menu.hidden = true;
  menu.querySelectorAll(".sous-menu-flottant").forEach(function (s) { s.hidden = true; s.classList.remove("visible"); });
  if (menu === elMenuLignePlaylist) contexteMenuLignePlaylist = null;
}

function rafraichirToutCocherMenu(menu) {
  rafraichirEtatToutCocherDecocher(elListePlaylistsAutres, menu.querySelector('[data-action-playlist="tout-cocher"]'),
    menu.querySelector('[data-action-playlist="tout-decocher"]'));
}

function ciblesMenuLignePlaylist() {
  if (!contexteMenuLignePlaylist) return [];
  const cochees = playlistesCocheesVisibles();
  return cochees.includes(contexteMenuLignePlaylist) ? cochees : [contexteMenuLignePlaylist];
}

function ouvrirMenuLignePlaylist(e, playlist) {
  e.preventDefault();
  e.stopPropagation();
  if (!elMenuLignePlaylist) return;
  fermerMenuPlaylist(elMenuEntetePlaylistes);
  contexteMenuLignePlaylist = playlist;
  const plusieurs = ciblesMenuLignePlaylist().length > 1;
  elMenuLignePlaylist.querySelectorAll("[data-seule-cible]").forEach(function (item) { item.hidden = plusieurs; });
  rafraichirToutCocherMenu(elMenuLignePlaylist);
  placerMenuAuPointeur(elMenuLignePlaylist, e, 180);
}

function fichiersDesPlaylists(playlists) {
  const fichiers = [];
  for (const p of playlists) for (const f of fichiersDePlaylist(p)) fichiers.push(f);
  return fichiers;
}

const ACTIONS_MENU_LIGNE_PLAYLIST = {
  lire: function (cibles) { lireGroupeFichiers(fichiersDesPlaylists(cibles), 0); },
  "lire-ensuite": function (cibles) { lireEnsuiteFichiers(fichiersDesPlaylists(cibles)); },
  "ajouter-file": function (cibles) { ajouterALaFile(fichiersDesPlaylists(cibles)); },
  ouvrir: function (_, playlist) { ouvrirPlaylistDetail(playlist.id); },
  renommer: function (_, playlist) { ouvrirModalRenommerPlaylist(playlist); },
  "selectionner-element": function (_, playlist) {
    const input = [...elListePlaylistsAutres.querySelectorAll("input[type=checkbox]")].find(function (c) { return c.playlistAssociee === playlist; });
    if (!input) return;
    input.checked = true;
    marquerListeAvecCoches(input);
  },
  "tout-cocher": function () { toutCocherVisibles(elListePlaylistsAutres, true); },
  "tout-decocher": function () { toutCocherVisibles(elListePlaylistsAutres, false); },
  supprimer: function (cibles) { demanderSuppressionPlaylistes(cibles); },
};

function ouvrirMenuEntetePlaylistes(e) {
  e.preventDefault();
  e.stopPropagation();
  if (!elMenuEntetePlaylistes) return;
  fermerMenuPlaylist(elMenuLignePlaylist);
  const aucune = playlistesCocheesVisibles().length === 0;
  elMenuEntetePlaylistes.querySelectorAll('[data-action-playlist="supprimer-selection"]').forEach(function (item) { item.hidden = aucune; });
  const cle = preferencesTri["playlistes-nommees"];
  elMenuEntetePlaylistes.querySelectorAll("[data-tri-playlistes]").forEach(function (item) {
    item.classList.toggle("active", item.dataset.triPlaylistes === cle);
  });
  rafraichirToutCocherMenu(elMenuEntetePlaylistes);
  placerMenuAuPointeur(elMenuEntetePlaylistes, e, 220);
}

function trierPlaylistesNommees(cle) {
  preferencesTri["playlistes-nommees"] = cle;
  sauvegarderPreferences();
  rendrePlaylistsAutres();
}

const ACTIONS_MENU_ENTETE_PLAYLISTES = {
  creer: function () { ouvrirModalCreerPlaylist(); },
  "tout-cocher": ACTIONS_MENU_LIGNE_PLAYLIST["tout-cocher"],
  "tout-decocher": ACTIONS_MENU_LIGNE_PLAYLIST["tout-decocher"],
  "supprimer-selection": function () { demanderSuppressionPlaylistes(playlistesCocheesVisibles()); },
  "reinitialiser-tri": function () { trierPlaylistesNommees(PREFERENCES_TRI_DEFAUT["playlistes-nommees"]); },
};

function cablerMenuPlaylist(menu, actions) {
  if (!menu) return;
  menu.addEventListener("click", function (e) {
    const item = e.target.closest("[data-action-playlist], [data-tri-playlistes]");
    if (!item) return;
    const cibles = menu === elMenuLignePlaylist ? ciblesMenuLignePlaylist() : [];
    const clique = contexteMenuLignePlaylist;
    fermerMenuPlaylist(menu);
    if (item.dataset.triPlaylistes) trierPlaylistesNommees(item.dataset.triPlaylistes);
    else if (actions[item.dataset.actionPlaylist]) actions[item.dataset.actionPlaylist](cibles, clique);
  });
  menu.querySelectorAll("[data-sous-menu]").forEach(function (item) {
    const sousMenu = document.getElementById(item.dataset.sousMenu);
    if (sousMenu) cablerSousMenuSurvol(item, sousMenu);
  });
  fermerMenuDehors(menu, function () { fermerMenuPlaylist(menu); });
}

cablerMenuPlaylist(elMenuLignePlaylist, ACTIONS_MENU_LIGNE_PLAYLIST);
cablerMenuPlaylist(elMenuEntetePlaylistes, ACTIONS_MENU_ENTETE_PLAYLISTES);
cablerClic("btn-menu-entete-playlistes", ouvrirMenuEntetePlaylistes);

// The four shortcut cards above the list are opened by the playlist page's own click handler.
