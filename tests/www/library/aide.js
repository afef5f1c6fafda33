// A page whose source folders answer given records, with the player's entry points traced.
"use strict";
const { chargerPage, HOTE_DEFAUT } = require("../page");

// jsdom lays nothing out: a box counts as laid out unless it or an ancestor is hidden.
const MISE_EN_PAGE = `
Object.defineProperty(HTMLElement.prototype, "offsetParent", { configurable: true, get() {
  for (let e = this; e; e = e.parentElement) if (e.hidden || (e.style && e.style.display === "none")) return null;
  return this.parentElement;
} });`;

const TRACES_DEFAUT = ["lireGroupeFichiers", "ajouterALaFile", "ouvrirPageLecture", "ouvrirPageAlbum", "ouvrirPageArtiste",
  "ouvrirMenuContexte", "ouvrirPageDossierVideos", "ouvrirPageDossierMusiques", "rafraichirIndicateursLecture"];
const traces = (noms) => `
window.appels = [];
for (const n of ${JSON.stringify(noms)}) {
  window[n] = (...a) => { window.appels.push([n, ...a]); };
}`;

// dossiers: folder -> records, or a function(args) answering them (or throwing).
// tracees: the entry points replaced by a trace (the pages' tests keep the real openers).
function chargerBibliotheque({ dossiers = {}, prefs = {}, reponses = {}, avant = "", apres = "", tracees = TRACES_DEFAUT } = {}) {
  const scanner = (args) => {
    const r = dossiers[args.dossier];
    if (r === undefined) throw "Dossier introuvable : " + args.dossier;
    return typeof r === "function" ? r(args) : r;
  };
  return chargerPage({
    reponses: {
      charger_preferences: { ...HOTE_DEFAUT.charger_preferences, dossiersSources: Object.keys(dossiers), ...prefs },
      scanner_dossier_source: scanner,
      ...reponses,
    },
    avant: MISE_EN_PAGE + avant,
    apres: traces(tracees) + apres,
  });
}

let compteur = 0;
// A media record as the host builds it; `dateAjout` grows with each one made.
function fichier(chemin, champs = {}) {
  const nom = chemin.split("/").pop().replace(/\.[^.]*$/, "");
  const typeMedia = /\.(mp4|mkv|webm|mov|avi)$/.test(chemin) ? "video" : "audio";
  return { chemin, nom, artiste: null, album: null, typeMedia, duree: 200, dateAjout: 1000 + ++compteur, genre: null, ...champs };
}

function appelsDe(p, nom) {
  return p.window.appels.filter((a) => a[0] === nom).map((a) => a.slice(1));
}

// The file menu's tests: favourites kept in a plain set, and the page in the Music section
// (the Player tab opens on Home).
const FAVORIS_SIMPLES = `
window.favorisTest = new Set();
window.ajouterFavori = (c) => { favorisTest.add(c); };
window.retirerFavori = (c) => { favorisTest.delete(c); };
window.estFavori = (f) => !!f && favorisTest.has(f.chemin);`;

async function bibliothequeMenu(fichiers, tracees, options = {}) {
  const p = chargerBibliotheque({ dossiers: { "/b": fichiers }, tracees, apres: FAVORIS_SIMPLES, ...options });
  await p.horloge.avancer(0);
  p.page("appliquerSectionLecteur('musiques')");
  return p;
}

module.exports = { chargerBibliotheque, fichier, appelsDe, TRACES_DEFAUT, FAVORIS_SIMPLES, bibliothequeMenu };
