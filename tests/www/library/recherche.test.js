// The Search page: what a query matches in each of the six sections, the cap while several
// sections show, the chips and their stored choice, sorting, playing the results and the
// page menu's removal rules.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerBibliotheque, fichier, appelsDe } = require("./aide");

const TRACES_RECHERCHE = `
for (const n of ["retirerOuSupprimerFichiers", "demanderSuppressionPlaylistes", "ouvrirPlaylistDetail", "envoyerFichiersVersConversion", "log"]) {
  window[n] = (...a) => { window.appels.push([n, ...a]); };
}`;

async function pageRecherche(fichiers, { playlists = [], prefs = {} } = {}) {
  const p = chargerBibliotheque({
    dossiers: { "/m": fichiers },
    // The playlists arrive as stored ones, read by their own screen.
    prefs: { playlists, ...prefs },
    apres: TRACES_RECHERCHE,
  });
  await p.horloge.avancer(0);
  p.page("appliquerSectionLecteur('recherche')");
  return p;
}

function chercher(p, texte) {
  const champ = p.document.getElementById("recherche-champ");
  champ.value = texte;
  champ.dispatchEvent(new p.window.KeyboardEvent("keydown", { key: "Enter" }));
}

// Page values come from another realm: compared as plain data.
const js = (v) => JSON.parse(JSON.stringify(v === undefined ? null : v));
const egal = (a, b, message) => assert.deepStrictEqual(js(a), js(b), message);
const $ = (p, sel) => p.document.querySelector(sel);
const $$ = (p, sel) => [...p.document.querySelectorAll(sel)];
const section = (p, type) => p.document.getElementById("recherche-section-" + type);
const titres = (p, type) => $$(p, `#recherche-section-${type} .ligne-video-playlist-titre, #recherche-section-${type} .lecteur-carte-album-titre`).map((e) => e.textContent);

// What each type shows: its title, or null when hidden.
function sections(p) {
  const vu = {};
  for (const type of ["pistes", "videos", "artistes", "albums", "playlists", "dossiers"]) {
    const s = section(p, type);
    vu[type] = s.hidden ? null : s.querySelector(".lecteur-recherche-section-titre").textContent;
  }
  return vu;
}

const BIBLIOTHEQUE = [
  fichier("/m/Rock Classics/a.mp3", { nom: "Alpha", artiste: "Zed", album: "Greatest" }),
  fichier("/m/Rock Classics/b.mp3", { nom: "Beta", artiste: "zed", album: "Greatest" }),
  fichier("/m/Jazz/c.mp3", { nom: "Gamma Rock", artiste: "Mia" }),
  fichier("/m/Clips/d.mp4", { nom: "Delta" }),
];

test("ce que chaque requete trouve, section par section", async () => {
  const p = await pageRecherche(BIBLIOTHEQUE, { playlists: [{ id: "p1", nom: "Rock du soir", fichiers: [{ chemin: "/m/Jazz/c.mp3" }] }] });
  const message = p.document.getElementById("recherche-message-vide");
  const rien = { pistes: null, videos: null, artistes: null, albums: null, playlists: null, dossiers: null };
  const cas = [
    // The folder name brings its files among the tracks and the folder itself; a title only its track.
    ["rock", { pistes: "3 pistes", playlists: "1 playlist", dossiers: "1 dossier" }, { pistes: ["Alpha", "Beta", "Gamma Rock"], dossiers: ["Rock Classics"] }],
    // An album's title lists the album and all its tracks.
    ["GREATEST", { pistes: "2 pistes", albums: "1 album" }, { albums: ["Greatest"] }],
    // One track's title brings in no album, artist or folder.
    ["gamma", { pistes: "1 piste" }, { pistes: ["Gamma Rock"] }],
    // Artists group without regard to case.
    ["zed", { pistes: "2 pistes", artistes: "1 artiste" }, { artistes: ["Zed"] }],
    // A video folder is a folder result, its file a video.
    ["clips", { videos: "1 vidéo", dossiers: "1 dossier" }, { videos: ["Delta"], dossiers: ["Clips"] }],
    // No accent folding, no fuzzy matching.
    ["soirée", {}, {}],
  ];
  for (const [requete, attendu, noms] of cas) {
    chercher(p, requete);
    egal(sections(p), { ...rien, ...attendu }, requete);
    for (const [type, liste] of Object.entries(noms)) egal(titres(p, type), liste, requete + " / " + type);
  }
  assert.strictEqual(message.hidden, false);
  assert.strictEqual(message.textContent, 'Aucun résultat pour "soirée".');

  chercher(p, "   ");
  egal(sections(p), rien);
  assert.strictEqual(message.textContent, "Tapez un mot-clé pour voir apparaître des résultats.");
  assert.ok(!p.commandes().some((c) => /recherche/.test(c)), "the search never calls the host");
});

test("pistes trouvees et leur ordre sur des noms delicats, par nom croissant et decroissant", async () => {
  const noms = ["Éclair", "eclair", "e\u0301clair", "éclair", "Eclair", "10 ans", "2 ans", "", null, "東京", "とうきょう",
    "سلام", "Ångström", "angstrom", "straße", "strasse", "Zèbre", "zebre"];
  const fichiers = noms.map((nom, i) => fichier(`/m/d/${i}.mp3`, { nom, artiste: i % 2 ? "Éclair" : null }));
  const p = await pageRecherche(fichiers);
  const collateur = new Intl.Collator();
  const croissant = [...fichiers].sort((a, b) => collateur.compare(a.nom || "", b.nom || "")).map((f) => f.chemin);
  for (const q of ["e", "é", "ÉCLAIR", "clair", "ans", "東", "سلا", "ss", "ß", "d"]) {
    const bas = q.toLowerCase();
    const trouves = new Set(fichiers.filter((f) => [f.nom, f.artiste, "", "d"].some((t) => (t || "").toLowerCase().includes(bas))).map((f) => f.chemin));
    const attendu = croissant.filter((c) => trouves.has(c));
    for (const [cle, ordre] of [["nom-asc", attendu], ["nom-desc", [...attendu].reverse()]]) {
      p.page(`preferencesTri.recherche = '${cle}'`);
      egal(p.page(`fichiersTriesRecherche(resultatsRecherche(${JSON.stringify(q)}), "pistes", null).map((f) => f.chemin)`), ordre, q + " " + cle);
    }
  }
});

test("saisie: la recherche part 150 ms apres la derniere frappe; les changements de la bibliotheque attendent la suivante", async () => {
  const p = await pageRecherche(BIBLIOTHEQUE);
  const champ = p.document.getElementById("recherche-champ");
  const taper = (texte) => { champ.value = texte; champ.dispatchEvent(new p.window.Event("input")); };
  taper("al");
  await p.horloge.avancer(100);
  taper("alp");
  await p.horloge.avancer(100);
  assert.strictEqual(section(p, "pistes").hidden, true, "each key restarts the wait");
  await p.horloge.avancer(60);
  egal(titres(p, "pistes"), ["Alpha"]);

  // A file deleted meanwhile stays on the page until the next search, also when the chips redraw it.
  chercher(p, "zed");
  p.page("bibliothequeReelle = bibliothequeReelle.filter((f) => f.nom !== 'Beta'); bibliothequeModifiee();");
  $(p, '.chip-filtre-recherche[data-filtre-recherche="pistes"]').click();
  egal(titres(p, "pistes"), ["Alpha", "Beta"]);
  chercher(p, "zed");
  egal(titres(p, "pistes"), ["Alpha"]);
});

test("plafond: 6 par section quand plusieurs se montrent, Voir plus, et le clic sur la 4e piste lit les 20 triees", async () => {
  const pistes = Array.from({ length: 20 }, (_, i) => fichier(`/m/Mix/s${i}.mp3`, { nom: "Song " + String(20 - i).padStart(2, "0"), album: "Song Book" }));
  const p = await pageRecherche(pistes);
  chercher(p, "song");
  egal(sections(p).pistes, "20 pistes");
  assert.strictEqual(titres(p, "pistes").length, 6);
  egal(titres(p, "pistes").slice(0, 2), ["Song 01", "Song 02"], "sorted before the cap");
  assert.strictEqual(section(p, "pistes").querySelector(".lecteur-recherche-voir-plus").hidden, false);
  assert.strictEqual(section(p, "albums").querySelector(".lecteur-recherche-voir-plus").hidden, true, "1 album: no Voir plus");

  $$(p, "#recherche-section-pistes .ligne-video-playlist")[3].click();
  const [liste, index] = appelsDe(p, "lireGroupeFichiers").at(-1);
  assert.strictEqual(liste.length, 20);
  assert.strictEqual(index, 3);
  assert.strictEqual(liste[3].nom, "Song 04");
  egal(liste.map((f) => f.nom), [...liste.map((f) => f.nom)].sort());

  // Voir plus keeps its type alone, uncapped, and the choice is saved.
  section(p, "pistes").querySelector(".lecteur-recherche-voir-plus").click();
  assert.strictEqual(titres(p, "pistes").length, 20);
  assert.strictEqual(section(p, "albums").hidden, true);
  assert.strictEqual(section(p, "pistes").querySelector(".lecteur-recherche-voir-plus").hidden, true);
  await p.horloge.avancer(0);
  egal(p.appels.filter((a) => a[0] === "sauvegarder_preferences").at(-1)[1].preferences.filtresRechercheActifs, ["pistes"]);
  const actives = () => $$(p, ".chip-filtre-recherche.actif").map((c) => c.dataset.filtreRecherche);
  egal(actives(), ["pistes"]);
  // Choosing the only chosen type again returns to "Tout".
  $(p, '.chip-filtre-recherche[data-filtre-recherche="pistes"]').click();
  egal(actives(), ["tout"]);
  assert.strictEqual(titres(p, "pistes").length, 6);

  // "Nom (Z → A)" reverses the whole order before the cap.
  $(p, "#btn-menu-recherche").click();
  $(p, '[data-tri-recherche="nom-desc"]').click();
  egal(titres(p, "pistes").slice(0, 2), ["Song 20", "Song 19"]);
  $(p, "#btn-menu-recherche").click();
  assert.ok($(p, '[data-tri-recherche="nom-desc"]').classList.contains("active"));
  $(p, "#recherche-menu-reinitialiser").click();
  egal(titres(p, "pistes").slice(0, 1), ["Song 01"]);
});

test("dossiers: 4 groupes audio puis les 2 premiers video sous le plafond, titre 9 dossiers; une moitie vide n'est pas rendue", async () => {
  const fichiers = [];
  for (let i = 0; i < 4; i++) fichiers.push(fichier(`/m/dos A${i}/x.mp3`));
  for (let i = 0; i < 5; i++) fichiers.push(fichier(`/m/dos V${i}/x.mp4`));
  const p = await pageRecherche(fichiers);
  chercher(p, "dos");
  assert.strictEqual(sections(p).dossiers, "9 dossiers");
  egal(titres(p, "dossiers"), ["dos A0", "dos A1", "dos A2", "dos A3", "dos V0", "dos V1"]);
  assert.strictEqual(section(p, "dossiers").querySelector(".lecteur-recherche-voir-plus").hidden, false);
  $$(p, "#recherche-section-dossiers .lecteur-carte-album")[4].click();
  egal(appelsDe(p, "ouvrirPageDossierVideos").map((a) => a[0]), ["dos V0"]);
  $$(p, "#recherche-section-dossiers .lecteur-carte-album")[0].click();
  egal(appelsDe(p, "ouvrirPageDossierMusiques").map((a) => a[0]), ["dos A0"]);

  chercher(p, "dos v");
  egal(titres(p, "dossiers"), ["dos V0", "dos V1", "dos V2", "dos V3", "dos V4"].slice(0, 6));
  assert.strictEqual($$(p, "#recherche-section-dossiers .note").length, 0, "no empty note for the empty audio half");
});

test("Lire tout et le bouton lecture: chaque fichier une fois, dans l'ordre des resultats, selon les puces; les playlists n'apportent rien", async () => {
  const a = fichier("/m/Zed/a.mp3", { nom: "Zed live", artiste: "Zed", album: "Zed Album" });
  const b = fichier("/m/Zed/b.mp3", { nom: "Other", artiste: "Zed", album: "Zed Album" });
  const p = await pageRecherche([a, b], { playlists: [{ id: "p", nom: "Zed mix", fichiers: [{ chemin: "/m/Zed/a.mp3" }] }] });
  chercher(p, "zed");
  // Tracks: a, b (folder); then albums, artists and folders bring nothing new.
  $(p, "#btn-menu-recherche").click();
  $(p, "#recherche-menu-lire").click();
  const [liste, depart] = appelsDe(p, "lireGroupeFichiers").at(-1);
  egal(liste.map((f) => f.chemin), ["/m/Zed/a.mp3", "/m/Zed/b.mp3"]);
  assert.strictEqual(depart, 0);

  $(p, '.chip-filtre-recherche[data-filtre-recherche="playlists"]').click();
  const avant = appelsDe(p, "lireGroupeFichiers").length;
  $(p, "#btn-recherche-controles-play").click();
  assert.strictEqual(appelsDe(p, "lireGroupeFichiers").length, avant, "playlists alone: nothing to play");

  // A playlist row opens the playlist in the Playlist section; its box does not.
  $(p, '.chip-filtre-recherche[data-filtre-recherche="tout"]').click();
  const ligne = $(p, "#recherche-section-playlists .ligne-video-playlist");
  assert.strictEqual(ligne.querySelector(".ligne-video-playlist-sous-titre").textContent, "Playliste · 1 piste");
  ligne.querySelector("input").click();
  assert.strictEqual(appelsDe(p, "ouvrirPlaylistDetail").length, 0);
  ligne.click();
  egal(appelsDe(p, "ouvrirPlaylistDetail"), [["p"]]);
});

test("Supprimer la selection: fichiers seuls, playlists seules, ou rien avec les deux", async () => {
  const p = await pageRecherche(BIBLIOTHEQUE, { playlists: [{ id: "p1", nom: "Rock du soir", fichiers: [] }] });
  chercher(p, "rock");
  const menu = () => { $(p, "#btn-menu-recherche").click(); };
  const item = (id) => p.document.getElementById(id);
  menu();
  assert.strictEqual(item("recherche-menu-supprimer-selection").hidden, true, "nothing checked");
  assert.strictEqual(item("recherche-menu-conversion").hidden, true);
  item("recherche-menu-lire").click();

  const casePiste = $(p, "#recherche-section-pistes input");
  const casePlaylist = $(p, "#recherche-section-playlists input");
  casePiste.click();
  casePlaylist.click();
  menu();
  assert.strictEqual(item("recherche-menu-supprimer-selection").hidden, false);
  item("recherche-menu-supprimer-selection").click();
  assert.strictEqual(appelsDe(p, "retirerOuSupprimerFichiers").length + appelsDe(p, "demanderSuppressionPlaylistes").length, 0);
  assert.match(appelsDe(p, "log").at(-1)[0], /^Decochez soit les fichiers, soit les playlistes/);

  casePlaylist.click();
  menu();
  item("recherche-menu-supprimer-selection").click();
  egal(appelsDe(p, "retirerOuSupprimerFichiers").map((a) => [a[0].map((f) => f.nom), a[1]]), [[["Alpha"], "bibliotheque"]]);
  assert.strictEqual($(p, "#recherche-section-pistes").hidden, false, "the old results stay until the next search");
  menu();
  item("recherche-menu-conversion").click();
  egal(appelsDe(p, "envoyerFichiersVersConversion").map((a) => a[0].map((f) => f.nom)), [["Alpha"]]);

  casePiste.click();
  casePlaylist.click();
  menu();
  item("recherche-menu-supprimer-selection").click();
  egal(appelsDe(p, "demanderSuppressionPlaylistes").map((a) => a[0].map((x) => x.id)), [["p1"]]);

  // Tout cocher reaches the file and playlist boxes of the results.
  menu();
  item("recherche-menu-tout-cocher").click();
  assert.ok($$(p, "#lecteur-recherche-liste input[type=checkbox]").every((c) => c.offsetParent === null || c.checked));
});

test("puces enregistrees: une liste relue, une valeur qui n'est pas une liste vaut Tout", async () => {
  const actives = (p) => $$(p, ".chip-filtre-recherche.actif").map((c) => c.dataset.filtreRecherche);
  for (const [stocke, attendu] of [[["albums", "inconnu"], ["albums"]], ["albums", ["tout"]], [null, ["tout"]]]) {
    const p = await pageRecherche(BIBLIOTHEQUE, { prefs: { filtresRechercheActifs: stocke } });
    egal(actives(p), attendu, JSON.stringify(stocke));
    if (attendu[0] === "albums") {
      chercher(p, "greatest");
      egal(sections(p), { pistes: null, videos: null, artistes: null, albums: "1 album", playlists: null, dossiers: null });
    }
  }
});

test("un seul type sans plafond: 250 pistes par lots de 100 en approchant du bas", async () => {
  const p = await pageRecherche(Array.from({ length: 250 }, (_, i) => fichier(`/m/Lot/t${i}.mp3`, { nom: "Titre " + i })));
  chercher(p, "titre");
  const lignes = () => $$(p, "#recherche-section-pistes .ligne-video-playlist").length;
  assert.strictEqual(lignes(), 100);
  const liste = p.document.getElementById("lecteur-recherche-liste");
  liste.dispatchEvent(new p.window.Event("scroll"));
  assert.strictEqual(lignes(), 200);
  liste.dispatchEvent(new p.window.Event("scroll"));
  liste.dispatchEvent(new p.window.Event("scroll"));
  assert.strictEqual(lignes(), 250);
  // A new search starts again from the first batch.
  chercher(p, "titre 1");
  assert.strictEqual(lignes(), 100);
});

test("l'index d'une grande bibliotheque se fait par etapes apres un scan; une recherche pendant ce temps trouve et range comme l'index fini", async () => {
  const noms = ["Éclair", "eclair", "Zèbre", "zebre", "10 ans", "2 ans", "Ångström", "angstrom", "Été", "ete"];
  const fichiers = Array.from({ length: 3200 }, (_, i) => fichier(`/m/${i % 3 ? "Rock" : "Été"} ${i % 50}/${i}.${i % 9 ? "mp3" : "mp4"}`, {
    nom: noms[(i * 7) % noms.length] + " " + ((i * 7919) % 3200), artiste: i % 11 ? noms[i % 7] + (i % 13) : null, album: i % 5 ? "Disque " + noms[i % 10] + (i % 40) : null,
  }));
  const p = await pageRecherche(fichiers);
  await p.horloge.avancer(3000);
  assert.ok(p.page("indexRecherchePret() !== null"), "built after the start's scan");
  // Each step now outlasts a slice: the refresh after a scan leaves the index to later slices.
  p.page("(() => { let t = 0; performance.now = () => (t += 1000); })()");
  p.page("rafraichirBibliotheque()");
  await p.horloge.avancer(200);
  assert.ok(p.page("etapesBibliothequeEnAttente()") > 0);
  assert.strictEqual(p.page("indexRecherchePret()"), null);

  const collateur = new Intl.Collator();
  const parNom = (a, b) => collateur.compare(a, b);
  const dossier = (f) => f.chemin.split("/")[2];
  const cas = ["ecl", "é", "rock 1", "disque z", "2", "ÅNG"];
  for (const q of cas) {
    const bas = q.toLowerCase();
    const a = (t) => (t || "").toLowerCase().includes(bas);
    const trouves = fichiers.filter((f) => [f.nom, f.artiste, f.album, dossier(f)].some(a));
    const tries = (type) => trouves.filter((f) => f.typeMedia === type).sort((x, y) => parNom(x.nom, y.nom)).map((f) => f.chemin);
    const albums = [...new Set(fichiers.filter((f) => f.typeMedia === "audio" && f.album && a(f.album)).map((f) => f.album))].sort(parNom);
    const dossiers = [...new Set(fichiers.filter((f) => f.typeMedia === "audio" && a(dossier(f))).map(dossier))].sort(parNom);
    // The first search while the index is unfinished, then the same once it is done.
    for (const moment of ["pendant", "apres"]) {
      if (moment === "pendant") p.page("bibliothequeModifiee(); avancerIndexRecherche(0)");
      const r = `resultatsRecherche(${JSON.stringify(q)})`;
      egal(p.page(`fichiersTriesRecherche(${r}, "pistes", null).map((f) => f.chemin)`), tries("audio"), q + " tracks " + moment);
      egal(p.page(`fichiersTriesRecherche(${r}, "videos", null).map((f) => f.chemin)`), tries("video"), q + " videos " + moment);
      egal(p.page(`groupesTriesRecherche(${r}, ${r}.albums, "albums").map((g) => g[0])`), albums, q + " albums " + moment);
      egal(p.page(`groupesTriesRecherche(${r}, ${r}.dossiersMusiques, "dossiersMusiques").map((g) => g[0])`), dossiers, q + " folders " + moment);
    }
  }

  // After another change the field's focus starts the index in steps, not at once.
  p.page("bibliothequeModifiee()");
  p.document.getElementById("recherche-champ").dispatchEvent(new p.window.Event("focus"));
  assert.strictEqual(p.page("indexRecherchePret()"), null);
  assert.ok(p.page("etapesBibliothequeEnAttente()") > 0);
  await p.horloge.avancer(20000);
  assert.strictEqual(p.page("etapesBibliothequeEnAttente()"), 0);
  assert.ok(p.page("indexRecherchePret() !== null"));
});
