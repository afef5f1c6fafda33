// Sort orders of the library views (one remembered key per view) and the comparators
// every list uses, the "..." menu of the six library cards, the additions from the disk
// straight to the play queue, and the selection kept in the checkboxes themselves.
"use strict";

const PREFERENCES_TRI_DEFAUT = Object.freeze({
  musiques: "nom-asc", album: "date-desc", artiste: "nom-asc", "dossiers-musiques": "nom-asc", videos: "date-desc",
  "dossiers-videos": "nom-asc", "playlistes-nommees": "date-desc", "detail-playlist": "date-desc",
  "dernieres-ecoutes": "recence-desc", "plus-ecoutes": "ecoutes-desc", recherche: "nom-asc",
});

let preferencesTri = Object.assign({}, PREFERENCES_TRI_DEFAUT);

declarerPreferences({
  nom: "tris",
  cles: { triPreferences: { defaut: {}, lire: function () { return Object.assign({}, preferencesTri); } } },
  appliquer(v, stocke) {
    // Laid over the defaults key by key: a view never sorted by hand keeps its default.
    const lu = stocke && stocke.triPreferences && typeof stocke.triPreferences === "object" ? stocke.triPreferences : {};
    preferencesTri = Object.assign({}, PREFERENCES_TRI_DEFAUT);
    for (const [vue, cle] of Object.entries(lu)) if (typeof cle === "string" && cle) preferencesTri[vue] = cle;
  },
});

function decouperCleTri(cle) {
  const texte = typeof cle === "string" && cle ? cle : "nom-asc";
  const i = texte.indexOf("-");
  return i < 0 ? [texte, "asc"] : [texte.slice(0, i), texte.slice(i + 1)];
}

// One collator for every sort: the web view's locale and default options, as
// localeCompare has them, without building the rules again at each comparison. It is
// built at the first sort: building it costs several milliseconds the start has no use for.
let collateurTri = null;

function comparerValeurs(a, b) {
  if (typeof a === "number") return a - b;
  if (!collateurTri) collateurTri = new Intl.Collator();
  return collateurTri.compare(String(a), String(b));
}

function comparerSelonSens(sens) {
  const signe = sens === "desc" ? -1 : 1;
  return function (a, b) {
    const r = comparerValeurs(a, b);
    // Infinity - Infinity is NaN: two undated groups are equal.
    return Number.isNaN(r) || r === 0 ? 0 : signe * r;
  };
}

function comparateurSur(cle, valeur) {
  const [champ, sens] = decouperCleTri(cle);
  const comparer = comparerSelonSens(sens);
  return function (x, y) { return comparer(valeur(champ, x), valeur(champ, y)); };
}

// The same order as sorting with comparateurSur, but each item's value is read once
// rather than at every comparison, for values that cost: a group's date walks its files.
function trierSelon(items, cle, valeur) {
  const [champ, sens] = decouperCleTri(cle);
  const comparer = comparerSelonSens(sens);
  const valeurs = items.map(function (x) { return valeur(champ, x); });
  const ordre = items.map(function (_, i) { return i; });
  // Array.prototype.sort is stable: equal items keep the order the caller built.
  ordre.sort(function (i, j) { return comparer(valeurs[i], valeurs[j]); });
  return ordre.map(function (i) { return items[i]; });
}

function nombreOu0(v) { return typeof v === "number" && Number.isFinite(v) ? v : 0; }

// Path -> its place in the recent plays (the first index, as indexOf gives it), built once
// per sort.
function rangsDernieresEcoutes() {
  const rangs = new Map();
  Array.from(dernieresEcoutesSet).forEach(function (chemin, i) { if (!rangs.has(chemin)) rangs.set(chemin, i); });
  return rangs;
}

function valeurTriFichier() {
  let rangs = null;
  return function (champ, f) {
    switch (champ) {
      case "artiste": return f.artiste || "";
      case "duree": return nombreOu0(f.duree);
      case "date": return nombreOu0(f.dateAjout);
      case "ecoutes": return nombreEcoutesDe(f);
      case "recence": {
        if (!rangs) rangs = rangsDernieresEcoutes();
        const rang = rangs.get(f.chemin);
        return rang === undefined ? -1 : rang;
      }
      default: return f.nom || "";
    }
  };
}

function comparateurTriFichiers(cle) {
  return comparateurSur(cle, valeurTriFichier());
}

// Items are [name, files] pairs; a group's date is that of its oldest file.
function valeurTriGroupe(champ, [nom, fichiers]) {
  if (champ === "nombre") return fichiers.length;
  if (champ === "date") {
    let plusAncien = Infinity;
    for (const f of fichiers) if (typeof f.dateAjout === "number" && f.dateAjout < plusAncien) plusAncien = f.dateAjout;
    return plusAncien;
  }
  return nom;
}

function comparateurTriGroupes(cle) {
  return comparateurSur(cle, valeurTriGroupe);
}

function comparateurTriPlaylistes(cle) {
  return comparateurSur(cle, function (champ, p) {
    if (champ === "nombre") return (p.fichiers || []).length;
    if (champ === "date") return nombreOu0(p.dateCreation);
    return p.nom || "";
  });
}

// Array.prototype.sort is stable: equal items keep the order the caller built.
function trierFichiers(fichiers, vue) {
  return fichiers.slice().sort(comparateurTriFichiers(preferencesTri[vue]));
}

// Each distinct text of a field over the whole library, with its place in the collator's
// order, texts it finds equal sharing one place: a sort by name or artist then compares
// integers, the collator having ordered each text once rather than at every comparison,
// and both directions and the search share that work until the records change. Null where
// a record's value is not a text (the plain comparison then does as before).
// Ordering 20,000 titles with the collator costs some 60 ms: the work is a merge sort that
// stops every few hundred comparisons, so that the library's redraw can spread it over its
// slices (avancerRangsTexteBibliotheque); whoever needs the ranks at once finishes it.
function rangsTexteBibliotheque(champ) {
  return deriveeBibliotheque("rangs " + champ, "", function () {
    avancerRangsTexteBibliotheque(champ, Infinity);
    return travailRangsTexte(champ).valeur;
  });
}

function travailRangsTexte(champ) {
  return deriveeBibliotheque("rangs en cours " + champ, "", function () {
    return { etapes: etapesRangsTexte(champ, bibliothequeReelle), fini: false, valeur: null };
  });
}

function rangsTexteBibliothequePrets(champ) { return travailRangsTexte(champ).fini; }

// Runs the ranking of a field for about `budgetMs` of script; true once it is done. A
// failed ranking leaves the plain comparison to the sorts.
function avancerRangsTexteBibliotheque(champ, budgetMs) {
  return avancerTravailBibliotheque(travailRangsTexte(champ), budgetMs);
}

const COMPARAISONS_PAR_PAS_RANGS = 256;

function* etapesRangsTexte(champ, fichiers) {
  const valeur = valeurTriFichier();
  const distincts = new Set();
  let n = 0;
  for (const f of fichiers) {
    if (!f || typeof f !== "object") continue;
    const v = valeur(champ, f);
    if (typeof v !== "string") return null;
    distincts.add(v);
    if (++n % 4096 === 0) yield;
  }
  return yield* etapesRangsDeTextes([...distincts]);
}

// A stable bottom-up merge sort by the collator: the same order as Array.prototype.sort
// with comparerValeurs, stopping every COMPARAISONS_PAR_PAS_RANGS comparisons or so.
function* etapesRangsDeTextes(textes) {
  if (!collateurTri) collateurTri = new Intl.Collator();
  // Every item is a text: the collator's own comparison, as comparerValeurs makes it.
  const comparer = collateurTri.compare;
  const n = textes.length;
  // Short segments: an insertion sort's comparisons grow with the square of its length.
  const SEGMENT = 8;
  let src = textes.slice(), dst = new Array(n);
  for (let debut = 0; debut < n; debut += SEGMENT) {
    // Insertion sort of each segment: stable, and fewer comparisons than merging so few.
    const fin = Math.min(n, debut + SEGMENT);
    for (let i = debut + 1; i < fin; i++) {
      const x = src[i];
      let j = i - 1;
      while (j >= debut && comparer(src[j], x) > 0) { src[j + 1] = src[j]; j--; }
      src[j + 1] = x;
    }
    if (debut % (32 * SEGMENT) === 0) yield;
  }
  let compte = 0;
  for (let largeur = SEGMENT; largeur < n; largeur *= 2) {
    for (let debut = 0; debut < n; debut += 2 * largeur) {
      const milieu = Math.min(n, debut + largeur), fin = Math.min(n, debut + 2 * largeur);
      let i = debut, j = milieu, k = debut;
      // Two halves already in order (a library scanned in name order) are copied as they are.
      if (j < fin && comparer(src[j - 1], src[j]) <= 0) i = j = fin;
      while (i < milieu && j < fin) {
        // The left item first on a tie: equal texts keep their order.
        dst[k++] = comparer(src[i], src[j]) <= 0 ? src[i++] : src[j++];
        if (++compte % COMPARAISONS_PAR_PAS_RANGS === 0) yield;
      }
      if (i === fin) for (let m = debut; m < fin; m++) dst[m] = src[m];
      while (i < milieu) dst[k++] = src[i++];
      while (j < fin) dst[k++] = src[j++];
    }
    const t = src; src = dst; dst = t;
  }
  const rangs = new Map();
  let rang = 0;
  for (let i = 0; i < n; i++) {
    if (i > 0 && comparer(src[i - 1], src[i]) !== 0) rang++;
    rangs.set(src[i], rang);
    if (i % COMPARAISONS_PAR_PAS_RANGS === 0) yield;
  }
  return rangs;
}

// The same order as a stable sort of `items` by their ranks (the greatest first for
// "desc"), in one counting pass; null when an item's key has no rank.
function trierParRangs(items, rangs, cleDe, sens) {
  const n = items.length;
  const r = new Int32Array(n);
  let max = -1;
  for (let i = 0; i < n; i++) {
    const rang = rangs.get(cleDe(items[i]));
    if (rang === undefined) return null;
    r[i] = rang;
    if (rang > max) max = rang;
  }
  if (sens === "desc") for (let i = 0; i < n; i++) r[i] = max - r[i];
  const debuts = new Int32Array(max + 2);
  for (let i = 0; i < n; i++) debuts[r[i] + 1]++;
  for (let k = 1; k < debuts.length; k++) debuts[k] += debuts[k - 1];
  const sortie = new Array(n);
  for (let i = 0; i < n; i++) sortie[debuts[r[i]]++] = items[i];
  return sortie;
}

// The same order as trierSelon(fichiers, cle, valeurTriFichier()), by the library's ranks
// for a text field.
function trierFichiersSelonRangs(fichiers, cle) {
  const [champ, sens] = decouperCleTri(cle);
  const valeur = valeurTriFichier();
  const rangs = champ === "nom" || champ === "artiste" ? rangsTexteBibliotheque(champ) : null;
  const tries = rangs ? trierParRangs(fichiers, rangs, function (f) { return valeur(champ, f); }, sens) : null;
  return tries || trierSelon(fichiers, cle, valeur);
}

// The first `nombre` items of trierSelon(items, cle, valeur) in one pass: each item is
// weighed against the last one kept, and goes in after those it equals, as the stable sort
// would put it.
function premiersSelon(items, cle, valeur, nombre) {
  const [champ, sens] = decouperCleTri(cle);
  const comparer = comparerSelonSens(sens);
  const gardes = [], valeurs = [];
  for (const x of items) {
    const v = valeur(champ, x);
    if (gardes.length >= nombre && comparer(v, valeurs[valeurs.length - 1]) >= 0) continue;
    let bas = 0, haut = gardes.length;
    while (bas < haut) {
      const m = (bas + haut) >> 1;
      if (comparer(v, valeurs[m]) < 0) haut = m; else bas = m + 1;
    }
    gardes.splice(bas, 0, x);
    valeurs.splice(bas, 0, v);
    if (gardes.length > nombre) { gardes.pop(); valeurs.pop(); }
  }
  return gardes;
}

// A library view's whole sorted list, kept until the records change; play counts and recent
// plays change without them, so those two orders are worked out at each render.
function fichiersTriesBibliotheque(nom, fichiers, vue) {
  const cle = preferencesTri[vue];
  const champ = decouperCleTri(cle)[0];
  if (champ === "ecoutes" || champ === "recence") return trierFichiers(fichiers(), vue);
  return deriveeBibliotheque("tri " + nom, cle, function () { return trierFichiersSelonRangs(fichiers(), cle); });
}

// -- the card menu ----------------------------------------------------------------------

const RENDUS_PAR_CARTE = {
  musiques: function () { rendreMorceaux(); },
  album: function () { rendreAlbums(); },
  artiste: function () { rendreArtistes(); },
  "dossiers-musiques": function () { rendreDossiersMusiques(); },
  videos: function () { rendreVideos(); },
  "dossiers-videos": function () { rendreDossiersVideos(); },
};

const elMenuCarte = document.getElementById("menu-carte");
let typeMenuCarte = null;

function appliquerTri(type, cle) {
  if (!Object.prototype.hasOwnProperty.call(RENDUS_PAR_CARTE, type)) return;
  preferencesTri[type] = cle;
  sauvegarderPreferences();
  RENDUS_PAR_CARTE[type]();
}

function ouvrirMenuCarte(e, type) {
  e.preventDefault();
  e.stopPropagation();
  if (!elMenuCarte) return;
  typeMenuCarte = type;
  elMenuCarte.querySelectorAll("[data-tri-cle]").forEach(function (item) {
    const types = (item.dataset.triTypes || "").split(/\s+/);
    item.hidden = !types.includes(type);
    item.classList.toggle("active", item.dataset.triCle === preferencesTri[type]);
  });
  placerMenuAuPointeur(elMenuCarte, e, 220);
}

function fermerMenuCarte() {
  if (!elMenuCarte || elMenuCarte.hidden) return;
  elMenuCarte.hidden = true;
  elMenuCarte.querySelectorAll(".sous-menu-flottant").forEach(function (s) { s.hidden = true; });
  typeMenuCarte = null;
}

if (elMenuCarte) {
  elMenuCarte.addEventListener("click", function (e) {
    const item = e.target.closest("[data-tri-cle], [data-action-carte]");
    if (!item || !typeMenuCarte) return;
    const type = typeMenuCarte;
    if (item.dataset.triCle) appliquerTri(type, item.dataset.triCle);
    else if (item.dataset.actionCarte === "reinitialiser") appliquerTri(type, PREFERENCES_TRI_DEFAUT[type]);
    fermerMenuCarte();
  });
  const elTrier = elMenuCarte.querySelector(".menu-carte-trier");
  const elSousMenu = document.getElementById("sousmenu-carte-trier");
  if (elTrier && elSousMenu) cablerSousMenuSurvol(elTrier, elSousMenu);
  fermerMenuDehors(elMenuCarte, fermerMenuCarte);
}

document.querySelectorAll(".lecteur-raccourci-menu[data-menu-carte]").forEach(function (bouton) {
  bouton.addEventListener("click", function (e) { ouvrirMenuCarte(e, bouton.dataset.menuCarte); });
});

// -- adding from the disk to the queue --------------------------------------------------

const FILTRES_MEDIA = [{ name: "Musique/Video", extensions: ["mp3", "m4a", "wav", "flac", "aac", "ogg", "wma", "opus", "mp4", "webm", "mov", "avi", "mkv"] }];

function dialogueFichiers(options) {
  const dialogue = window.__CADRE__.dialog;
  if (!dialogue || typeof dialogue.open !== "function") return Promise.reject(new Error("selecteur de fichiers indisponible"));
  return dialogue.open(options);
}

async function ouvrirUnFichier() {
  try {
    const choix = await dialogueFichiers({ multiple: false, filters: FILTRES_MEDIA });
    const chemin = Array.isArray(choix) ? choix[0] : choix;
    if (!chemin) return;
    ajouterALaFile(await invoke("fichiers_media_depuis_chemins", { chemins: [chemin] }));
  } catch (e) {
    log("Impossible d'ajouter ce fichier : " + e);
  }
}

async function ouvrirPlusieursFichiers() {
  try {
    const choix = await dialogueFichiers({ multiple: true, filters: FILTRES_MEDIA });
    const chemins = Array.isArray(choix) ? choix : choix ? [choix] : [];
    if (chemins.length === 0) return;
    ajouterALaFile(await invoke("fichiers_media_depuis_chemins", { chemins: chemins }));
  } catch (e) {
    log("Impossible d'ajouter ces fichiers : " + e);
  }
}

// The folder joins the queue only: it is not a source folder.
async function ouvrirUnDossier() {
  try {
    const choix = await dialogueFichiers({ directory: true, multiple: false });
    const dossier = Array.isArray(choix) ? choix[0] : choix;
    if (!dossier) return;
    ajouterALaFile(await invoke("scanner_dossier_source", { dossier: dossier }));
  } catch (e) {
    log("Impossible d'ajouter ce dossier : " + e);
  }
}

// -- selection --------------------------------------------------------------------------

function casesSelectionnables(racine, avecPlaylists) {
  if (!racine) return [];
  const cases = [];
  // Visibility is read for every box before any box is written.
  racine.querySelectorAll("input[type=checkbox]").forEach(function (input) {
    if (input.offsetParent === null) return;
    if (input.fichierAssocie || input.fichiersGroupe || (avecPlaylists && input.playlistAssociee)) cases.push(input);
  });
  return cases;
}

function fichiersCochesVisibles(racine) {
  const fichiers = [];
  for (const input of casesSelectionnables(racine, false)) {
    if (!input.checked) continue;
    if (input.fichierAssocie) fichiers.push(input.fichierAssocie);
    else for (const f of input.fichiersGroupe) fichiers.push(f);
  }
  return fichiers;
}

function toutCocherVisibles(racine, valeur) {
  const cases = casesSelectionnables(racine, true);
  for (const input of cases) input.checked = valeur;
  // One look-up per list, not per box.
  const listes = new Set();
  for (const input of cases) {
    const liste = input.closest(".liste-avec-cases");
    if (liste && !listes.has(liste)) {
      listes.add(liste);
      marquerListeAvecCoches(input);
    }
  }
}

function rafraichirEtatToutCocherDecocher(racine, elCocher, elDecocher) {
  const cases = casesSelectionnables(racine, true);
  appliquerEtatVisuelToutCocherDecocher(elCocher, elDecocher, cases.length, cases.filter(function (c) { return c.checked; }).length);
}

function rafraichirBoutonAjouterFileMusiques() {}
function rafraichirBoutonAjouterFileVideos() {}

// A list shows its boxes only while one of them is checked.
function marquerListeAvecCoches(input) {
  const liste = input.closest(".liste-avec-cases");
  if (!liste) return;
  liste.classList.toggle("cases-visibles", !!liste.querySelector("input[type=checkbox]:checked"));
}
