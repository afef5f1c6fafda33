// The four personal lists over the library: favourites (the heart), recent additions,
// recent plays and the most played. The first three are stored with the preferences by
// path; a path the library no longer holds stays stored and reappears with its file.
"use strict";

const PLAFOND_DERNIERS_AJOUTS = 100;
const PLAFOND_DERNIERES_ECOUTES = 100;
const PLAFOND_LES_PLUS_ECOUTES = 200;

// Insertion order is the order the user marked them in; a removed and re-added path goes last.
let favorisSet = new Set();
// Path -> when it was marked, in milliseconds.
let favorisDates = new Map();
// Oldest first, newest last.
let dernieresEcoutesSet = new Set();
// Without a prototype: a path is only ever a key, never an inherited name.
let nombreEcoutesParChemin = Object.create(null);
// Changed with the favourites and with the counts: a save writes them again only then.
let versionFavoris = 0;
let versionNombreEcoutes = 0;

// The counts' JSON text, kept by blocks of paths in the counts' order (the order
// JSON.stringify writes them in): a play writes its block's text again, and a save joins
// the blocks. The blocks are built after the start's apply, a few at a time; until they
// are, the text is written whole.
const TAILLE_BLOC_ECOUTES = 256;
let blocsEcoutes = [];
// Path -> its block ({ chemins, texte }, texte null once one of its counts changed).
let blocEcoutesParChemin = new Map();
let blocsEcoutesPrets = false;
// An array index as a key is written before every other key: the blocks' order is then not
// JSON's, and the text is written whole.
let ecoutesAvecCleIndice = false;
let generationBlocsEcoutes = 0;
// Paths first played while the blocks are built, in that order.
let cheminsNouveauxPendantBlocs = [];

// The counts' changes since the apply, for a save that sends only those: { version, chemin }
// for each play, in order. `baseJournalEcoutes`, the version from which it tells every
// change; `correctionsBaseEcoutes`, what the apply changed in the loaded counts (the paths
// of counts it refused).
let journalEcoutes = [];
let baseJournalEcoutes = 0;
let correctionsBaseEcoutes = [];
const PLAFOND_JOURNAL_ECOUTES = 8192;

declarerPreferences({
  nom: "ecoutes",
  cles: {
    favoris: {
      defaut: [],
      version: function () { return versionFavoris; },
      lire: function () {
        return [...favorisSet].map(function (chemin) { return { chemin: chemin, dateAjout: favorisDates.get(chemin) || 0 }; });
      },
    },
    dernieresEcoutes: { defaut: [], lire: function () { return [...dernieresEcoutesSet]; } },
    nombreEcoutes: {
      defaut: {},
      version: function () { return versionNombreEcoutes; },
      lire: function () { return Object.assign({}, nombreEcoutesParChemin); },
      texte: texteJsonNombreEcoutes,
      changementsDepuis: changementsEcoutesDepuis,
    },
  },
  appliquer(v) {
    chargerFavoris(v.favoris);
    dernieresEcoutesSet = new Set(Array.isArray(v.dernieresEcoutes) ? v.dernieresEcoutes.filter(function (c) { return typeof c === "string"; }) : []);
    nombreEcoutesParChemin = Object.create(null);
    versionNombreEcoutes++;
    journalEcoutes = [];
    baseJournalEcoutes = versionNombreEcoutes;
    correctionsBaseEcoutes = [];
    if (v.nombreEcoutes && typeof v.nombreEcoutes === "object" && !Array.isArray(v.nombreEcoutes)) {
      for (const [chemin, n] of Object.entries(v.nombreEcoutes)) {
        if (typeof n === "number" && Number.isFinite(n) && n > 0) nombreEcoutesParChemin[chemin] = Math.trunc(n);
        if (nombreEcoutesParChemin[chemin] !== n) correctionsBaseEcoutes.push(chemin);
      }
    }
    preparerBlocsEcoutes();
    // The hearts and the counters look the files up in the library: they are drawn in a task
    // of their own, the values being all loaded in this one (a play counted in between is kept).
    setTimeout(rafraichirListesPersonnelles, 0);
  },
});

function rafraichirListesPersonnelles() {
  rafraichirBoutonsFavoris();
  rafraichirCompteurFavoris();
  rafraichirCompteurDernieresEcoutes();
  rafraichirCompteurLesPlusEcoutes();
  rafraichirCompteurDerniersAjouts();
}

// Every date the interface records is in milliseconds. A favourite stored without one
// (a bare path, or a date of 0) is dated now, a second apart in stored order, so that its
// date never reads as a file's creation time in seconds and the newest-first order holds.
function chargerFavoris(entrees) {
  versionFavoris++;
  favorisSet = new Set();
  favorisDates = new Map();
  const liste = Array.isArray(entrees) ? entrees : [];
  const maintenant = Date.now();
  liste.forEach(function (entree, i) {
    const chemin = typeof entree === "string" ? entree : entree && typeof entree.chemin === "string" ? entree.chemin : null;
    if (chemin === null || favorisSet.has(chemin)) return;
    const date = entree && typeof entree.dateAjout === "number" && Number.isFinite(entree.dateAjout) && entree.dateAjout > 0
      ? entree.dateAjout : maintenant - (liste.length - i) * 1000;
    favorisSet.add(chemin);
    favorisDates.set(chemin, date);
  });
}

function ajouterFavori(chemin) {
  versionFavoris++;
  favorisSet.add(chemin);
  favorisDates.set(chemin, Date.now());
}

function retirerFavori(chemin) {
  versionFavoris++;
  favorisSet.delete(chemin);
  favorisDates.delete(chemin);
}

function estFavori(fichier) {
  return !!fichier && favorisSet.has(fichier.chemin);
}

function rafraichirBoutonsFavoris() {
  const actif = estFavori(fichierCourant());
  document.querySelectorAll(".lecteur-barre-favoris").forEach(function (bouton) { bouton.classList.toggle("favori-actif", actif); });
}

function basculerFavoriPisteActuelle() {
  const actuel = fichierCourant();
  if (!actuel) return;
  if (estFavori(actuel)) retirerFavori(actuel.chemin);
  else ajouterFavori(actuel.chemin);
  rafraichirBoutonsFavoris();
  rafraichirCompteurFavoris();
  rafraichirDetailSiOuvert("favoris");
  sauvegarderPreferences();
}

function rafraichirDetailSiOuvert(id) {
  if (detailPlaylistOuverte === id) rafraichirDetailPlaylisteOuverte();
}

function enregistrerEcoute(fichier) {
  if (!fichier) return;
  const chemin = fichier.chemin;
  dernieresEcoutesSet.delete(chemin);
  dernieresEcoutesSet.add(chemin);
  while (dernieresEcoutesSet.size > PLAFOND_DERNIERES_ECOUTES) dernieresEcoutesSet.delete(dernieresEcoutesSet.values().next().value);
  rafraichirCompteurDernieresEcoutes();
  rafraichirDetailSiOuvert("dernieres-ecoutes");
  nombreEcoutesParChemin[chemin] = (nombreEcoutesParChemin[chemin] || 0) + 1;
  versionNombreEcoutes++;
  noterEcouteDansBlocs(chemin);
  noterEcouteDansJournal(chemin);
  rafraichirCompteurLesPlusEcoutes();
  rafraichirDetailSiOuvert("les-plus-ecoutes");
  sauvegarderPreferences();
}

// -- the counts' changes -------------------------------------------------------------------

function noterEcouteDansJournal(chemin) {
  journalEcoutes.push({ version: versionNombreEcoutes, chemin: chemin });
  if (journalEcoutes.length <= PLAFOND_JOURNAL_ECOUTES) return;
  // The oldest half forgotten: every change after the last of them is still told.
  const oublies = journalEcoutes.splice(0, PLAFOND_JOURNAL_ECOUTES / 2);
  baseJournalEcoutes = oublies[oublies.length - 1].version;
  correctionsBaseEcoutes = [];
}

// The counts changed since `version`, or null before the journal's base.
function changementsEcoutesDepuis(version) {
  if (typeof version !== "number" || version < baseJournalEcoutes || version > versionNombreEcoutes) return null;
  // Without a prototype: a path such as "__proto__" is a member like any other.
  const changees = Object.create(null);
  const retirees = [];
  for (let i = journalEcoutes.length - 1; i >= 0 && journalEcoutes[i].version > version; i--) {
    const chemin = journalEcoutes[i].chemin;
    if (!(chemin in changees)) changees[chemin] = nombreEcoutesParChemin[chemin];
  }
  if (version === baseJournalEcoutes) {
    for (const chemin of correctionsBaseEcoutes) {
      if (chemin in changees) continue;
      if (chemin in nombreEcoutesParChemin) changees[chemin] = nombreEcoutesParChemin[chemin];
      else retirees.push(chemin);
    }
  }
  return { changees: changees, retirees: retirees };
}

// -- the counts' text by blocks ------------------------------------------------------------

function estIndiceTableau(cle) {
  return /^(?:0|[1-9][0-9]{0,9})$/.test(cle) && Number(cle) < 4294967295;
}

function ajouterCheminBlocs(chemin) {
  let bloc = blocsEcoutes[blocsEcoutes.length - 1];
  if (!bloc || bloc.chemins.length >= TAILLE_BLOC_ECOUTES) blocsEcoutes.push(bloc = { chemins: [], texte: null });
  bloc.chemins.push(chemin);
  bloc.texte = null;
  blocEcoutesParChemin.set(chemin, bloc);
  if (estIndiceTableau(chemin)) ecoutesAvecCleIndice = true;
}

function noterEcouteDansBlocs(chemin) {
  const bloc = blocEcoutesParChemin.get(chemin);
  if (bloc) bloc.texte = null;
  else if (blocsEcoutesPrets) ajouterCheminBlocs(chemin);
  else cheminsNouveauxPendantBlocs.push(chemin);
}

function texteBlocEcoutes(bloc) {
  if (bloc.texte === null) {
    bloc.texte = bloc.chemins.map(function (c) { return JSON.stringify(c) + ":" + JSON.stringify(nombreEcoutesParChemin[c]); }).join(",");
  }
  return bloc.texte;
}

// The same text as JSON.stringify(nombreEcoutesParChemin).
function texteJsonNombreEcoutes() {
  if (!blocsEcoutesPrets || ecoutesAvecCleIndice) return JSON.stringify(nombreEcoutesParChemin);
  return "{" + blocsEcoutes.map(texteBlocEcoutes).join(",") + "}";
}

// The blocks of the counts as loaded, built in steps of a few milliseconds; a path first
// played meanwhile is added after them, where the counts have it.
const BUDGET_BLOCS_ECOUTES_MS = 4;
function preparerBlocsEcoutes() {
  const generation = ++generationBlocsEcoutes;
  blocsEcoutes = [];
  blocEcoutesParChemin = new Map();
  blocsEcoutesPrets = false;
  ecoutesAvecCleIndice = false;
  cheminsNouveauxPendantBlocs = [];
  // Taken at the first step: a path first played before it is among them, in its place.
  let chemins = null;
  let i = 0;
  const etape = function () {
    if (generation !== generationBlocsEcoutes) return;
    const debut = performance.now();
    if (!chemins) chemins = Object.keys(nombreEcoutesParChemin);
    while (i < chemins.length) {
      const bloc = blocsEcoutes[blocsEcoutes.length - 1];
      ajouterCheminBlocs(chemins[i++]);
      // A block filled is written at once: a play then writes only its own again.
      if (bloc && bloc !== blocsEcoutes[blocsEcoutes.length - 1]) texteBlocEcoutes(bloc);
      if ((i & 63) === 0 && performance.now() - debut >= BUDGET_BLOCS_ECOUTES_MS) {
        setTimeout(etape, 0);
        return;
      }
    }
    for (const chemin of cheminsNouveauxPendantBlocs) if (!blocEcoutesParChemin.has(chemin)) ajouterCheminBlocs(chemin);
    cheminsNouveauxPendantBlocs = [];
    blocsEcoutesPrets = true;
  };
  setTimeout(etape, 0);
}

function nombreEcoutesDe(fichier) {
  return (fichier && nombreEcoutesParChemin[fichier.chemin]) || 0;
}

// -- the lists as media records ---------------------------------------------------------

// Path -> the library's record (the first one, should a path be listed twice).
function bibliothequeParChemin() {
  return deriveeBibliotheque("par chemin", "", function () {
    const table = new Map();
    for (const f of bibliothequeReelle) if (f && !table.has(f.chemin)) table.set(f.chemin, f);
    return table;
  });
}

function fichiersFavoris() {
  const table = bibliothequeParChemin();
  const liste = [];
  for (const chemin of [...favorisSet].reverse()) {
    const f = table.get(chemin);
    if (f) liste.push(Object.assign({}, f, { dateAjout: favorisDates.get(chemin) }));
  }
  return liste;
}

function fichiersDerniersAjouts() {
  return deriveeBibliotheque("derniers ajouts", "", function () {
    return trierSelon(bibliothequeReelle, "date-desc", function (_, f) { return nombreOu0(f.dateAjout); }).slice(0, PLAFOND_DERNIERS_AJOUTS);
  }).slice();
}

function fichiersDernieresEcoutes() {
  const table = bibliothequeParChemin();
  return [...dernieresEcoutesSet].reverse().map(function (chemin) { return table.get(chemin); }).filter(Boolean);
}

// Cut on the play count first: the detail page's own sort then orders these 200.
function fichiersLesPlusEcoutes() {
  const joues = bibliothequeReelle.filter(function (f) { return nombreEcoutesDe(f) > 0; });
  return trierSelon(joues, "ecoutes-desc", function (_, f) { return nombreEcoutesDe(f); }).slice(0, PLAFOND_LES_PLUS_ECOUTES);
}

// -- counters on the shortcut cards -----------------------------------------------------

function ecrireCompteurs(classe, n) {
  const texte = texteTraduit("commun.n_fichiers", n < 2 ? "{{count}} fichier" : "{{count}} fichiers", { count: n });
  document.querySelectorAll("." + classe).forEach(function (el) { el.textContent = texte; });
}

// The counters count without building the lists: a play or a heart must not sort or copy
// the whole library.
function rafraichirCompteurFavoris() {
  const table = bibliothequeParChemin();
  let n = 0;
  for (const chemin of favorisSet) if (table.has(chemin)) n++;
  ecrireCompteurs("lecteur-favoris-compteur", n);
}
function rafraichirCompteurDerniersAjouts() {
  ecrireCompteurs("lecteur-derniers-ajouts-compteur", Math.min(bibliothequeReelle.length, PLAFOND_DERNIERS_AJOUTS));
}
function rafraichirCompteurDernieresEcoutes() { ecrireCompteurs("lecteur-dernieres-ecoutes-compteur", fichiersDernieresEcoutes().length); }
function rafraichirCompteurLesPlusEcoutes() {
  let n = 0;
  for (const f of bibliothequeReelle) if (nombreEcoutesDe(f) > 0 && ++n >= PLAFOND_LES_PLUS_ECOUTES) break;
  ecrireCompteurs("lecteur-plus-ecoutes-compteur", n);
}

// Every heart of the player bar and of the full-page player, present or drawn later.
document.addEventListener("click", function (e) {
  if (e.target instanceof Element && e.target.closest(".lecteur-barre-favoris")) basculerFavoriPisteActuelle();
});
