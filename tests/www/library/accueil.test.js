// The Home page: the draws of each block from the library, their thresholds and empty
// states, the genre matching of the mood cards, "Plus comme" and the block menu.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerBibliotheque, fichier, appelsDe } = require("./aide");

const TRACES_ACCUEIL = `
for (const n of ["lireUnSeulFichier", "afficherAlbumParNom", "afficherDossierParNom", "ouvrirModalCreerPlaylist", "ajouterFichiersAPlaylist", "ouvrirPlaylistDetail"]) {
  window[n] = (...a) => { window.appels.push([n, ...a]); return 0; };
}`;

const js = (v) => JSON.parse(JSON.stringify(v === undefined ? null : v));
const egal = (a, b, message) => assert.deepStrictEqual(js(a), js(b), message);

async function accueil(fichiers, { prefs = {}, avant = "", playlists = [] } = {}) {
  const p = chargerBibliotheque({
    dossiers: { "/m": fichiers },
    // The playlists arrive as stored ones, read by their own screen.
    prefs: { playlists, ...prefs },
    avant,
    apres: TRACES_ACCUEIL,
  });
  await p.horloge.avancer(0);
  return p;
}

const $ = (p, sel) => p.document.querySelector(sel);
const $$ = (p, sel) => [...p.document.querySelectorAll(sel)];
const noms = (p, sel) => $$(p, sel).map((e) => e.textContent);
const carte = (p, cle) => $(p, `.lecteur-carte-rapide[data-carte-rapide="${cle}"]`);

test("bibliotheque vide: notes d'invitation, en-tetes caches, notes courtes des cartes, Plus comme cache", async () => {
  const p = await accueil([]);
  const invitation = "Rien pour l'instant. Ajoutez un dossier source dans les Paramètres d'Vantelor Player.";
  egal(noms(p, "#lecteur-selection-grille > .note"), [invitation]);
  egal(noms(p, "#lecteur-rangee-albums-aleatoires > .note"), [invitation]);
  egal(noms(p, "#lecteur-rangee-dossiers-aleatoires > .note"), [invitation]);
  assert.strictEqual($(p, "#lecteur-album-vedette-bouton").hidden, true);
  assert.strictEqual($(p, "#lecteur-dossier-vedette-bouton").hidden, true);
  assert.strictEqual($(p, "#lecteur-bloc-artistes-similaires").hidden, true);
  egal(noms(p, ".lecteur-carte-rapide-liste > .note"), Array(8).fill("Rien pour l'instant."));
  // The block sits in the player bar's row, beside the bar.
  assert.strictEqual($(p, "#lecteur-accueil-selection-mini").parentElement.id, "lecteur-barre-lecture-ligne");
});

test("Sélection: carres pour l'audio, colonnes de deux videos, dans l'ordre du tirage", async () => {
  const forme = (p) => [...$(p, "#lecteur-selection-grille").children].map((e) =>
    e.classList.contains("lecteur-selection-colonne") ? "colonne " + e.children.length : "carre");
  const audio = (n) => Array.from({ length: n }, (_, i) => fichier(`/m/a${i}.mp3`));
  const videos = (n) => Array.from({ length: n }, (_, i) => fichier(`/m/v${i}.mp4`));
  const cas = [
    [audio(3), ["carre", "carre", "carre"]],
    [[...audio(6), ...videos(8)], ["carre", "colonne 2", "carre", "colonne 2", "carre", "colonne 2", "carre"]],
    [[...audio(1), ...videos(3)], ["carre", "colonne 2", "colonne 1"]],
  ];
  for (const [fichiers, attendu] of cas) {
    const p = await accueil(fichiers);
    egal(forme(p), attendu);
    assert.strictEqual($$(p, "#lecteur-selection-grille input").length, 0, "tiles have no checkbox");
    const selection = p.page("selectionAccueilActuelle");
    $(p, "#btn-lire-tout-selection").click();
    const [liste] = appelsDe(p, "lireGroupeFichiers").at(-1);
    egal(liste.map((f) => f.chemin), selection.map((f) => f.chemin));
    const premier = $(p, "#lecteur-selection-grille .lecteur-selection-tuile");
    premier.click();
    assert.strictEqual(appelsDe(p, "lireUnSeulFichier").at(-1)[0].chemin, premier.dataset.chemin);
  }
});

test("genres: normalisation, sous-chaine, et la carte Redecouvertes prend tout l'audio", async () => {
  const p = await accueil([]);
  const normaliser = p.page("normaliserGenre");
  for (const [texte, attendu] of [["Hip-Hop", "hiphop"], ["Hip Hop", "hiphop"], ["hiphop", "hiphop"], ["Électro", "lectro"], ["R&B", "rb"], [null, ""]]) {
    assert.strictEqual(normaliser(texte), attendu, String(texte));
  }
  const fichiers = [
    fichier("/m/1.mp3", { genre: "Hip Hop/Rap" }),
    fichier("/m/2.mp3", { genre: "Trap" }),
    fichier("/m/3.mp3", { genre: "Pop" }),
    fichier("/m/4.mp4", { genre: "Rap" }),
  ];
  const q = await accueil(fichiers);
  const parCarte = (cle) => q.page(`fichiersCartesRapides[${JSON.stringify(cle)}]`).map((f) => f.chemin).sort();
  egal(parCarte("concentration"), ["/m/1.mp3"]);
  egal(parCarte("motivation"), ["/m/1.mp3", "/m/2.mp3"], "trap holds rap; videos never count");
  egal(parCarte("redecouvertes"), ["/m/1.mp3", "/m/2.mp3", "/m/3.mp3"]);
  egal(noms(q, '.lecteur-carte-rapide[data-carte-rapide="crepuscule"] .lecteur-carte-rapide-info'), ["Artiste inconnu · 3:20"]);
});

test("Tout lire d'une carte lit les 10 tires quand 4 se montrent; actualiser et menu ne touchent que la carte", async () => {
  const fichiers = Array.from({ length: 15 }, (_, i) => fichier(`/m/p${i}.mp3`, { genre: "Pop" }));
  const p = await accueil(fichiers);
  const elCarte = carte(p, "crepuscule");
  assert.strictEqual(elCarte.querySelectorAll(".lecteur-carte-rapide-ligne").length, 4);
  elCarte.querySelector('[data-action-carte-rapide="lire"]').click();
  const [liste, depart] = appelsDe(p, "lireGroupeFichiers").at(-1);
  assert.strictEqual(liste.length, 10);
  assert.strictEqual(depart, 0);
  egal(liste.slice(0, 4).map((f) => f.nom), noms(p, '.lecteur-carte-rapide[data-carte-rapide="crepuscule"] .lecteur-carte-rapide-nom'));

  const autre = p.page("fichiersCartesRapides.redecouvertes");
  elCarte.querySelector('[data-action-carte-rapide="actualiser"]').click();
  assert.strictEqual(p.page("fichiersCartesRapides.redecouvertes"), autre, "another card keeps its draw");

  // The block menu: regenerate, add to the queue, and the playlist submenu's three states.
  elCarte.querySelector('[data-action-carte-rapide="menu"]').click();
  const menu = $(p, "#menu-bloc-accueil");
  assert.strictEqual(menu.hidden, false);
  const sousMenu = $(p, "#sousmenu-bloc-accueil-ajouter-playliste");
  egal(noms(p, "#sousmenu-bloc-accueil-ajouter-playliste button"), ["Créer une playliste..."]);
  sousMenu.querySelector("button").click();
  assert.strictEqual(appelsDe(p, "ouvrirModalCreerPlaylist").length, 1);
  assert.strictEqual(menu.hidden, true);
  const tirage = p.page("fichiersCartesRapides.crepuscule");
  elCarte.querySelector('[data-action-carte-rapide="menu"]').click();
  $(p, "#bloc-accueil-menu-file").click();
  egal(appelsDe(p, "ajouterALaFile").at(-1)[0].map((f) => f.chemin), tirage.map((f) => f.chemin));
  elCarte.querySelector('[data-action-carte-rapide="menu"]').click();
  $(p, "#bloc-accueil-menu-regenerer").click();
  assert.notStrictEqual(p.page("fichiersCartesRapides.crepuscule"), tirage);
  assert.strictEqual(menu.hidden, true);

  const vide = await accueil([], { playlists: [{ id: "x", nom: "Soir", fichiers: [] }] });
  $(vide, "#btn-menu-selection").click();
  egal(noms(vide, "#sousmenu-bloc-accueil-ajouter-playliste .note"), ["Rien à ajouter pour l'instant."]);

  const avecListe = await accueil(fichiers, { playlists: [{ id: "x", nom: "Soir", fichiers: [] }] });
  carte(avecListe, "crepuscule").querySelector('[data-action-carte-rapide="menu"]').click();
  $(avecListe, "#sousmenu-bloc-accueil-ajouter-playliste button").click();
  const [playlist, ajoutes] = appelsDe(avecListe, "ajouterFichiersAPlaylist").at(-1);
  assert.strictEqual(playlist.id, "x");
  assert.strictEqual(ajoutes.length, 10);
});

test("albums: seuil, un seul album en vedette laisse la rangee vide; l'en-tete ouvre l'album", async () => {
  const fichiers = [
    fichier("/m/A/1.mp3", { album: "Seul", artiste: "Ana", duree: 3600 }),
    fichier("/m/A/2.mp3", { album: "Seul", artiste: "Ana", duree: 12 }),
    fichier("/m/B/3.mp3", { album: "Single" }),
  ];
  const p = await accueil(fichiers);
  assert.strictEqual($(p, "#lecteur-album-vedette-bouton").hidden, false);
  assert.strictEqual($(p, "#lecteur-album-vedette-nom").textContent, "Seul");
  assert.strictEqual($(p, "#lecteur-album-vedette-sous-titre").textContent, "Ana · 01h 00m 12s");
  egal(noms(p, "#lecteur-rangee-albums-aleatoires > .note"), ["Rien pour l'instant. Ajoutez un dossier source dans les Paramètres d'Vantelor Player."]);
  $(p, "#lecteur-album-vedette-bouton").click();
  egal(appelsDe(p, "afficherAlbumParNom"), [["Seul"]]);

  const dix = Array.from({ length: 12 }, (_, i) => [fichier(`/m/x${i}/1.mp3`, { album: "Al" + i }), fichier(`/m/x${i}/2.mp3`, { album: "Al" + i })]).flat();
  const q = await accueil(dix);
  assert.strictEqual($$(q, "#lecteur-rangee-albums-aleatoires .lecteur-carte-album").length, 8);
  const vedette = $(q, "#lecteur-album-vedette-nom").textContent;
  assert.ok(!noms(q, "#lecteur-rangee-albums-aleatoires .lecteur-carte-album-titre").includes(vedette), "a draw never repeats");
});

test("dossiers: le seuil suit le genre du dossier, un dossier video ouvre la page video", async () => {
  const fichiers = [
    fichier("/m/Mixte/a.mp3"), fichier("/m/Mixte/1.mp4"), fichier("/m/Mixte/2.mp4"), fichier("/m/Mixte/3.mp4"),
    fichier("/m/Clips/1.mp4"), fichier("/m/Clips/2.mp4"), fichier("/m/Clips/3.mp4"),
  ];
  const p = await accueil(fichiers);
  p.document.getElementById("parametres-dossier-musiques-min").value = "5";
  p.document.getElementById("parametres-dossier-videos-min").value = "2";
  p.page("choisirEtRendreDossiersAleatoiresAccueil()");
  assert.strictEqual($(p, "#lecteur-dossier-vedette-nom").textContent, "Clips");
  assert.strictEqual($(p, "#lecteur-dossier-vedette-sous-titre").textContent, "3 titres · 10m 00s");
  $(p, "#lecteur-dossier-vedette-bouton").click();
  egal(appelsDe(p, "afficherDossierParNom"), [["Clips", "video"]]);
});

test("Plus comme: deux artistes, l'un en vedette propose l'autre; sans tag d'artiste jamais; meme genre d'abord", async () => {
  const p = await accueil([
    fichier("/m/1.mp3", { artiste: "Ana" }), fichier("/m/2.mp3", { artiste: "Bob" }), fichier("/m/3.mp3"), fichier("/m/4.mp3"),
  ]);
  assert.strictEqual($(p, "#lecteur-bloc-artistes-similaires").hidden, false);
  const vedette = $(p, "#lecteur-artiste-similaire-nom").textContent;
  const propose = noms(p, "#lecteur-rangee-artistes-similaires .lecteur-carte-album-titre");
  egal([vedette, ...propose].sort(), ["Ana", "Bob"]);
  $(p, "#lecteur-artiste-similaire-vedette").click();
  assert.strictEqual(appelsDe(p, "ouvrirPageArtiste").at(-1)[0], vedette);

  const seul = await accueil([fichier("/m/1.mp3", { artiste: "Ana" }), fichier("/m/3.mp3")]);
  assert.strictEqual($(seul, "#lecteur-bloc-artistes-similaires").hidden, true, "Artiste inconnu is not an artist");

  const genres = await accueil([]);
  const principal = genres.page("genrePrincipalFichiers");
  assert.strictEqual(principal([{ genre: "Rock" }, { genre: "pop" }, { genre: "POP" }, { genre: "" }]), "pop");
  assert.strictEqual(principal([{ genre: "Rock" }, { genre: "Pop" }]), "rock", "a tie goes to the first met");
  assert.strictEqual(principal([{ genre: null }]), null);

  // Math.random held at 0: the first artist is featured, same-genre ones lead the suggestions.
  const artistes = [["Ana", "Jazz"], ["Bob", "Rock"], ["Cid", "Jazz"], ["Dan", "Rock"], ["Eve", "Jazz"]];
  const q = await accueil(artistes.map(([a, g], i) => fichier(`/m/${i}.mp3`, { artiste: a, genre: g })),
    { avant: "Math.random = () => 0;" });
  assert.strictEqual($(q, "#lecteur-artiste-similaire-nom").textContent, "Ana");
  const suite = noms(q, "#lecteur-rangee-artistes-similaires .lecteur-carte-album-titre");
  egal(suite.slice(0, 2).sort(), ["Cid", "Eve"]);
  egal(suite.slice(2).sort(), ["Bob", "Dan"]);
});

test("melangerTableau: une copie, chaque element une fois, l'entree intacte", async () => {
  const p = await accueil([]);
  const entree = [1, 2, 3, 4, 5, 6];
  const sortie = p.page("melangerTableau")(entree);
  egal(entree, [1, 2, 3, 4, 5, 6]);
  egal([...sortie].sort(), [1, 2, 3, 4, 5, 6]);
  assert.notStrictEqual(sortie, entree);
});

test("raccourcis de playlist: une carte ouvre la page de sa source", async () => {
  const p = await accueil([]);
  $(p, '#lecteur-accueil-raccourcis-playlist [data-playlist-id="favoris"]').click();
  egal(appelsDe(p, "ouvrirPlaylistDetail"), [["favoris"]]);
});
