// The file menu: which items show where, which files an action means, play next, the
// favourites, the queue removals, the playlists sub-menu and the navigation items.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { fichier, appelsDe, TRACES_DEFAUT, FAVORIS_SIMPLES, bibliothequeMenu } = require("./aide");

const TRACES = [...TRACES_DEFAUT.filter((n) => n !== "ouvrirMenuContexte"), "envoyerFichiersVersConversion",
  "ouvrirModalCreerPlaylistDepuisFichiers", "ouvrirModalCreerPlaylist", "ouvrirModalMetadonnees", "ouvrirModalMetadonneesGroupe",
  "chargerFichierCourant", "ajouterFichiersAPlaylist"];

const bibliotheque = (fichiers, options) => bibliothequeMenu(fichiers, TRACES, options);

function clicDroit(p, el, x = 300, y = 200) {
  el.dispatchEvent(new p.window.MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: x, clientY: y }));
}
const choisir = (p, id) => p.document.getElementById(id).click();
const lignes = (p, id = "lecteur-liste-morceaux") => [...p.document.querySelectorAll(`#${id} .ligne-video-playlist`)];
const cocher = (li) => { li.querySelector("input").checked = true; };
const noms = (liste) => Array.from(liste, (f) => f.nom);
const queue = (p) => Array.from(p.page("fileDattente"), (e) => e.fichier.nom);
const journal = (p) => p.document.getElementById("journal").textContent.trim().split("\n");
const affiche = (p, id) => !p.document.getElementById(id).hidden;

test("the visibility of every item follows where the menu was opened", async () => {
  const p = await bibliotheque([]);
  const visibilite = p.page("visibiliteMenuFichier");
  const audio = { typeMedia: "audio" }, video = { typeMedia: "video" };
  const album = { nom: "A", type: "album" }, dossier = { nom: "D", type: "dossier", typeMedia: "audio" };
  const artiste = { nom: "X", type: "artiste" }, file = { nom: "F", type: "file-attente" };
  // [case, opening, the items it shows (true) or hides (false)]
  const cas = [
    ["an audio row", { fichier: audio }, { "menu-fichier-afficher-album": true, "menu-fichier-modifier-metadonnees": true,
      "menu-fichier-emplacement": true, "menu-fichier-proprietes": true, "menu-fichier-separateur-milieu": true,
      "menu-fichier-ouvrir": false, "menu-fichier-plein-ecran": false, "menu-fichier-enregistrer-playlist": false,
      "menu-fichier-ajouter-file": true, "menu-fichier-supprimer-selection-file-attente": false, "menu-fichier-selectionner": true }],
    ["a video row", { fichier: video }, { "menu-fichier-afficher-album": false, "menu-fichier-modifier-metadonnees": false,
      "menu-fichier-afficher-dossier": true, "menu-fichier-afficher": true }],
    ["a queue row", { fichier: audio, contexte: "file" }, { "menu-fichier-ajouter-file": false }],
    ["a row of an album page", { fichier: audio, depuis: "album" }, { "menu-fichier-afficher-album": false, "menu-fichier-afficher-dossier": true }],
    ["an album tile", { groupe: true, info: album }, { "menu-fichier-afficher-album": true, "menu-fichier-afficher-dossier": false,
      "menu-fichier-modifier-metadonnees": true, "menu-fichier-emplacement": false, "menu-fichier-proprietes": false,
      "menu-fichier-separateur-milieu": false, "menu-fichier-selectionner": true }],
    ["a folder tile", { groupe: true, info: dossier }, { "menu-fichier-afficher-album": false, "menu-fichier-afficher-dossier": true,
      "menu-fichier-modifier-metadonnees": false }],
    ["an artist page's Menu button", { groupe: true, info: artiste, force: true, depuis: "artiste" }, {
      "menu-fichier-afficher-artiste": false, "menu-fichier-afficher-album": false, "menu-fichier-afficher-dossier": false,
      "menu-fichier-afficher": false, "menu-fichier-plein-ecran": true, "menu-fichier-selectionner": false }],
    ["a history playlist (a group without tile)", { groupe: true }, { "menu-fichier-afficher-artiste": true,
      "menu-fichier-afficher-album": false, "menu-fichier-modifier-metadonnees": false }],
    ["the queue page, nothing checked", { groupe: true, info: file, force: true, depuis: "file-attente" }, {
      "menu-fichier-ouvrir": true, "menu-fichier-enregistrer-playlist": true, "menu-fichier-ajouter-file": false,
      "menu-fichier-supprimer-selection-file-attente": false, "menu-fichier-supprimer": true }],
    ["the queue page, two checked", { groupe: true, info: file, force: true, cochesFile: 2 }, {
      "menu-fichier-supprimer-selection-file-attente": true }],
  ];
  for (const [nom, ouverture, attendu] of cas) {
    const v = visibilite(ouverture);
    for (const [id, montre] of Object.entries(attendu)) assert.strictEqual(v[id], montre, `${nom}: ${id}`);
  }
});

test("a right click opens the menu at the pointer, Escape and a click outside close it; the page's items follow the row", async () => {
  const p = await bibliotheque([fichier("/b/a.mp3"), fichier("/b/v.mp4")]);
  const menu = p.document.getElementById("menu-contexte-fichier");
  clicDroit(p, lignes(p)[0], 500, 400);
  assert.ok(!menu.hidden);
  assert.match(menu.style.top, /^\d+px$/);
  assert.match(menu.style.left, /^\d+px$/);
  assert.strictEqual(p.page("contexteMenuFichier.chemin"), "/b/a.mp3");
  assert.strictEqual(p.page("contexteMenuConteneur.id"), "lecteur-liste-morceaux");
  assert.strictEqual(p.document.getElementById("menu-fichier-supprimer-texte").textContent, "Supprimer");
  p.document.dispatchEvent(new p.window.KeyboardEvent("keydown", { key: "Escape" }));
  assert.ok(menu.hidden);
  assert.strictEqual(p.page("contexteMenuFichier"), null);
  assert.strictEqual(p.page("contexteMenuType"), "bibliotheque", "closing keeps what the handlers read");

  p.page("appliquerSectionLecteur('videos'); appliquerSousOngletVideos('videos')");
  clicDroit(p, p.document.querySelector("#lecteur-grille-videos .lecteur-carte-video"));
  assert.ok(!menu.hidden);
  assert.ok(!affiche(p, "menu-fichier-afficher-album"), "a video has no album");
  assert.ok(!affiche(p, "menu-fichier-modifier-metadonnees"));
  // A click outside, pressed as a real one is; the click of the right press itself does not close.
  p.document.body.click();
  assert.ok(!menu.hidden);
  p.document.body.dispatchEvent(new p.window.MouseEvent("mousedown", { bubbles: true }));
  p.document.body.click();
  assert.ok(menu.hidden);
});

test("a right click on a checked row acts on every checked row of its list, on an unchecked row on that row only", async () => {
  const p = await bibliotheque([fichier("/b/a.mp3"), fichier("/b/b.mp3"), fichier("/b/c.mp3"), fichier("/b/d.mp3"), fichier("/b/v.mp4")]);
  // A checked video card in the hidden Videos section never joins.
  p.page("appliquerSectionLecteur('videos'); appliquerSousOngletVideos('videos')");
  p.document.querySelector("#lecteur-grille-videos input").checked = true;
  p.page("appliquerSectionLecteur('musiques')");
  let [a, b, c] = lignes(p);
  cocher(a);
  cocher(c);
  clicDroit(p, c);
  choisir(p, "menu-fichier-lire");
  assert.deepStrictEqual(noms(appelsDe(p, "lireGroupeFichiers")[0][0]), ["a", "c"]);
  assert.ok(!a.querySelector("input").checked, "the selection is consumed");

  cocher(a);
  cocher(c);
  clicDroit(p, b);
  choisir(p, "menu-fichier-ajouter-file");
  assert.deepStrictEqual(noms(appelsDe(p, "ajouterALaFile")[0][0]), ["b"]);

  // Conversion and properties: the same rules, the properties for the clicked file.
  [a, b, c] = lignes(p);
  cocher(a);
  cocher(b);
  clicDroit(p, a);
  choisir(p, "menu-fichier-conversion");
  assert.deepStrictEqual(noms(appelsDe(p, "envoyerFichiersVersConversion")[0][0]), ["a", "b"]);
});

test("tiles: a checked tile acts on the whole tile selection, a tile outside it on itself", async () => {
  const p = await bibliotheque([
    fichier("/b/1.mp3", { album: "Un" }), fichier("/b/2.mp3", { album: "Un" }),
    fichier("/b/3.mp3", { album: "Deux" }), fichier("/b/4.mp3", { album: "Deux" }),
    fichier("/b/5.mp3", { album: "Trois" }), fichier("/b/6.mp3", { album: "Trois" }),
  ]);
  p.page("appliquerSousOngletMusiques('album')");
  const grille = p.document.getElementById("lecteur-grille-albums");
  const tuile = (nom) => [...grille.children].find((t) => t.querySelector(".lecteur-carte-album-titre").textContent === nom);
  tuile("Un").querySelector("input").checked = true;
  tuile("Deux").querySelector("input").checked = true;
  clicDroit(p, tuile("Deux"));
  choisir(p, "menu-fichier-lire");
  assert.deepStrictEqual(noms(appelsDe(p, "lireGroupeFichiers")[0][0]).sort(), ["1", "2", "3", "4"]);

  tuile("Un").querySelector("input").checked = true;
  clicDroit(p, tuile("Trois"));
  choisir(p, "menu-fichier-lire");
  assert.deepStrictEqual(noms(appelsDe(p, "lireGroupeFichiers")[1][0]), ["5", "6"]);
  assert.ok(!tuile("Un").querySelector("input").checked);

  // "Selectionner cet element" checks this very tile; "Afficher l'album" opens it by the tile's name.
  clicDroit(p, tuile("Trois"));
  choisir(p, "menu-fichier-selectionner");
  assert.ok(tuile("Trois").querySelector("input").checked);
  assert.ok(grille.classList.contains("cases-visibles"));
  clicDroit(p, tuile("Deux"));
  choisir(p, "menu-fichier-afficher-album");
  const [nom, fichiers] = appelsDe(p, "ouvrirPageAlbum")[0];
  assert.deepStrictEqual([nom, noms(fichiers)], ["Deux", ["3", "4"]]);
  clicDroit(p, tuile("Deux"));
  choisir(p, "menu-fichier-modifier-metadonnees");
  assert.deepStrictEqual(noms(appelsDe(p, "ouvrirModalMetadonneesGroupe")[0][0]), ["3", "4"]);
  assert.strictEqual(appelsDe(p, "ouvrirModalMetadonneesGroupe")[0][1], "Deux");
});

test("Lire ensuite: A, B, C checked while T plays give T, A, B, C, then the rest; with nothing playing they go to the end", async () => {
  const p = await bibliotheque([fichier("/b/a.mp3"), fichier("/b/b.mp3"), fichier("/b/c.mp3"), fichier("/b/t.mp3"), fichier("/b/x.mp3")]);
  const [a, b, c] = lignes(p);
  p.page("fileDattente = [{ fichier: bibliothequeReelle[3], manuel: false }, { fichier: bibliothequeReelle[4], manuel: false }]; indexLectureActuelle = 0;");
  [a, b, c].forEach(cocher);
  clicDroit(p, b);
  const rafraichis = appelsDe(p, "rafraichirIndicateursLecture").length;
  choisir(p, "menu-fichier-lire-ensuite");
  assert.deepStrictEqual(queue(p), ["t", "a", "b", "c", "x"]);
  assert.strictEqual(appelsDe(p, "rafraichirIndicateursLecture").length - rafraichis, 1, "one refresh for the three files");
  assert.strictEqual(p.page("indexLectureActuelle"), 0);
  assert.ok(p.page("fileDattente.slice(1, 4).every((e) => e.manuel)"));

  p.page("indexLectureActuelle = -1");
  [a, b].forEach(cocher);
  clicDroit(p, a);
  choisir(p, "menu-fichier-lire-ensuite");
  assert.deepStrictEqual(queue(p), ["t", "a", "b", "c", "x", "a", "b"], "in their order at the end; duplicates stay");
});

test("favourites: one target toggles, several are only added; the item says which", async () => {
  const p = await bibliotheque([fichier("/b/a.mp3"), fichier("/b/b.mp3")]);
  const [a, b] = lignes(p);
  const favoris = () => [...p.window.favorisTest].sort();
  clicDroit(p, a);
  assert.strictEqual(p.document.getElementById("menu-fichier-favoris-texte").textContent, "Ajouter aux favoris");
  choisir(p, "menu-fichier-favoris");
  assert.deepStrictEqual(favoris(), ["/b/a.mp3"]);
  clicDroit(p, a);
  assert.strictEqual(p.document.getElementById("menu-fichier-favoris-texte").textContent, "Retirer des favoris");
  choisir(p, "menu-fichier-favoris");
  assert.deepStrictEqual(favoris(), []);

  p.window.favorisTest.add("/b/a.mp3").add("/b/b.mp3");
  cocher(a);
  cocher(b);
  clicDroit(p, b);
  choisir(p, "menu-fichier-favoris");
  assert.deepStrictEqual(favoris(), ["/b/a.mp3", "/b/b.mp3"], "a selection only adds");
  await p.horloge.avancer(1000);
  assert.ok(p.commandes().includes("sauvegarder_preferences"));
});

test("the queue: a row's Supprimer drops every entry of its path; the page's menu saves, removes or empties", async () => {
  const p = await bibliotheque([fichier("/b/a.mp3"), fichier("/b/b.mp3"), fichier("/b/c.mp3")]);
  p.page("fileDattente = [0, 1, 0, 2].map((i) => ({ fichier: bibliothequeReelle[i], manuel: false })); indexLectureActuelle = 1; rendreFileDattente();");
  p.page("ouvrirPageFileAttente()");
  clicDroit(p, lignes(p, "lecteur-file-attente-detail-liste")[0]);
  assert.ok(!affiche(p, "menu-fichier-ajouter-file"));
  choisir(p, "menu-fichier-supprimer");
  assert.deepStrictEqual(queue(p), ["b", "c"]);
  assert.strictEqual(p.page("indexLectureActuelle"), 0, "the current track stays current");
  assert.strictEqual(appelsDe(p, "chargerFichierCourant").length, 0);
  assert.strictEqual(journal(p).pop(), "\"a\" retire de la file d'attente.");

  p.page("fileDattente = [0, 1, 2].map((i) => ({ fichier: bibliothequeReelle[i], manuel: false })); rendreFileDattente();");
  const liste = p.document.getElementById("lecteur-file-attente-detail-liste");
  const ouvrirPage = () => p.page(`ouvrirMenuContexte(null, null, "groupe", fileDattente.map((e) => e.fichier),
    { nom: "File d'attente", type: "file-attente" }, { conteneurForce: document.getElementById("lecteur-file-attente-detail-liste"), depuisPageDetailType: "file-attente" })`);
  const [, lb, lc] = lignes(p, "lecteur-file-attente-detail-liste");
  cocher(lb);
  cocher(lc);
  ouvrirPage();
  assert.ok(affiche(p, "menu-fichier-supprimer-selection-file-attente"));
  assert.ok(affiche(p, "menu-fichier-ouvrir"));
  assert.strictEqual(p.document.getElementById("menu-fichier-supprimer-texte").textContent, "Vider la file d'attente");
  choisir(p, "menu-fichier-enregistrer-playlist");
  assert.deepStrictEqual(noms(appelsDe(p, "ouvrirModalCreerPlaylistDepuisFichiers")[0][0]), ["b", "c"]);

  cocher(lignes(p, "lecteur-file-attente-detail-liste")[1]);
  cocher(lignes(p, "lecteur-file-attente-detail-liste")[2]);
  ouvrirPage();
  choisir(p, "menu-fichier-supprimer-selection-file-attente");
  assert.deepStrictEqual(queue(p), ["a"]);
  assert.strictEqual(journal(p).pop(), "2 fichiers retires de la file d'attente.");

  p.page("fileDattente = [0, 1, 2].map((i) => ({ fichier: bibliothequeReelle[i], manuel: false })); rendreFileDattente();");
  cocher(lignes(p, "lecteur-file-attente-detail-liste")[0]);
  ouvrirPage();
  choisir(p, "menu-fichier-supprimer");
  assert.deepStrictEqual(queue(p), [], "Vider empties the whole queue, checked rows or not");
  assert.strictEqual(liste.querySelectorAll("li").length, 0);
});

test("removal by context forgets the entry only, with its journal line", async () => {
  const p = await bibliotheque([fichier("/b/a.mp3"), fichier("/b/b.mp3")], {
    apres: FAVORIS_SIMPLES + `
      window.playlisteTest = { id: "p1", nom: "Soir", fichiers: [{ chemin: "/b/a.mp3", dateAjout: 1 }, { chemin: "/b/b.mp3", dateAjout: 2 }] };
      window.playlisteNommeeDetailOuverte = () => playlisteTest;`,
  });
  // After the stored preferences are applied, which set the listening history.
  p.page(`dernieresEcoutesSet = new Set(["/b/a.mp3", "/b/b.mp3"])`);
  const retirer = (n, contexte) => p.page(`retirerOuSupprimerFichiers(bibliothequeReelle.slice(0, ${n}), "${contexte}")`);
  p.window.favorisTest.add("/b/a.mp3").add("/b/b.mp3");
  retirer(2, "favoris");
  assert.deepStrictEqual([...p.window.favorisTest], []);
  retirer(1, "dernieres-ecoutes");
  assert.deepStrictEqual(Array.from(p.page("dernieresEcoutesSet")), ["/b/b.mp3"]);
  retirer(1, "playlist-nommee");
  assert.deepStrictEqual(Array.from(p.window.playlisteTest.fichiers, (e) => e.chemin), ["/b/b.mp3"]);
  retirer(0, "bibliotheque");
  assert.deepStrictEqual(journal(p).slice(-3), [
    "2 fichiers retires des favoris - ils restent sur votre ordinateur.",
    "\"a\" retire des dernieres ecoutes - le fichier reste sur votre ordinateur.",
    "\"a\" retire de \"Soir\" - le fichier reste sur votre ordinateur.",
  ]);
  assert.ok(!p.commandes().includes("supprimer_fichier_disque"));
  assert.strictEqual(p.page("bibliothequeReelle.length"), 2, "the files stay in the library");
});

test("the playlists sub-menu: only Creer une playliste... without playlists, else one badge per playlist that adds the targets", async () => {
  const p = await bibliotheque([fichier("/b/a.mp3"), fichier("/b/b.mp3")]);
  const sousMenu = p.document.getElementById("sousmenu-fichier-ajouter-playlist");
  assert.deepStrictEqual([...sousMenu.children].map((i) => i.textContent), ["Creer une playliste..."]);
  clicDroit(p, lignes(p)[0]);
  sousMenu.children[0].click();
  assert.strictEqual(appelsDe(p, "ouvrirModalCreerPlaylist").length, 1);
  assert.ok(p.document.getElementById("menu-contexte-fichier").hidden);

  p.page(`playlistsNommees = [{ id: "1", nom: "Matin", icone: "note", fichiers: [] }, { id: "2", nom: "Soir", icone: "lune", fichiers: [] }]`);
  p.page("rendreSousMenuAjouterPlaylist()");
  assert.deepStrictEqual([...sousMenu.children].map((i) => i.textContent), ["Matin", "Soir"]);
  lignes(p).forEach(cocher);
  clicDroit(p, lignes(p)[1]);
  sousMenu.children[1].click();
  const [playlist, fichiers] = appelsDe(p, "ajouterFichiersAPlaylist")[0];
  assert.deepStrictEqual([playlist.nom, noms(fichiers)], ["Soir", ["a", "b"]]);
  assert.strictEqual(journal(p).pop(), "2 fichiers ajoutes a la playliste \"Soir\"");
});

test("Afficher: a file's album (or Sans album), its folder by media type, and its library artist key", async () => {
  const p = await bibliotheque([
    fichier("/m/Rock/a.mp3", { album: "Disque", artiste: "Ann, Bob" }), fichier("/m/Rock/b.mp3", { album: "Disque", artiste: "Ann" }),
    fichier("/m/Divers/c.mp3"), fichier("/m/Clips/v.mp4"),
  ]);
  const ouvrir = (i) => p.page(`ouvrirMenuContexte(null, bibliothequeReelle[${i}], "bibliotheque", null, null, {})`);
  ouvrir(0);
  choisir(p, "menu-fichier-afficher-artiste");
  assert.strictEqual(appelsDe(p, "ouvrirPageArtiste")[0][0], "Ann");
  ouvrir(2);
  choisir(p, "menu-fichier-afficher-album");
  assert.strictEqual(appelsDe(p, "ouvrirPageAlbum")[0][0], "Sans album");
  ouvrir(2);
  choisir(p, "menu-fichier-afficher-artiste");
  assert.strictEqual(appelsDe(p, "ouvrirPageArtiste")[1][0], "Artiste inconnu");
  ouvrir(0);
  choisir(p, "menu-fichier-afficher-dossier");
  const [dossier, fichiers] = appelsDe(p, "ouvrirPageDossierMusiques")[0];
  assert.deepStrictEqual([dossier, noms(fichiers)], ["Rock", ["a", "b"]]);
  ouvrir(3);
  choisir(p, "menu-fichier-afficher-dossier");
  assert.strictEqual(appelsDe(p, "ouvrirPageDossierVideos")[0][0], "Clips");
  ouvrir(0);
  choisir(p, "menu-fichier-modifier-metadonnees");
  assert.strictEqual(appelsDe(p, "ouvrirModalMetadonnees")[0][0].chemin, "/m/Rock/a.mp3");
});

test("Emplacement du fichier: the clicked path, and a failure in the journal", async () => {
  const p = await bibliotheque([fichier("/b/a.mp3")], { reponses: { emplacement_fichier: () => { throw "Impossible d'ouvrir l'Explorateur : introuvable"; } } });
  clicDroit(p, lignes(p)[0]);
  choisir(p, "menu-fichier-emplacement");
  await p.horloge.avancer(0);
  assert.deepStrictEqual({ ...p.appels.find((a) => a[0] === "emplacement_fichier")[1] }, { chemin: "/b/a.mp3" });
  assert.strictEqual(journal(p).pop(), "Impossible d'ouvrir l'emplacement : Impossible d'ouvrir l'Explorateur : introuvable");
});
