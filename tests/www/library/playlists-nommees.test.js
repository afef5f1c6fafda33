// Named playlists: the name dialog's rules (blank names, colours that follow the icon or
// are the user's), adding without duplicates, the row and header menus' targets, sorting,
// deletion, what is stored and loaded, and the hover submenu's timing.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerBibliotheque, fichier, appelsDe } = require("./aide");

const js = (v) => JSON.parse(JSON.stringify(v));

async function page(fichiers = [], prefs = {}) {
  const p = chargerBibliotheque({ dossiers: { "/b": fichiers }, prefs, apres: "window.ouvertures = []; ouvrirPlaylistDetail = (id) => ouvertures.push(id);" });
  await p.horloge.avancer(0);
  p.page("appliquerSectionLecteur('playlist')");
  return p;
}

const $ = (p, sel) => p.document.querySelector(sel);
const cliquer = (p, sel) => $(p, sel).click();
const clic = (p, el, type = "click") => el.dispatchEvent(new p.window.MouseEvent(type, { bubbles: true, cancelable: true, clientX: 300, clientY: 200 }));
const dialogueOuvert = (p) => !!p.document.getElementById("fond-modal-playlist-nom");
const lignes = (p) => [...p.document.querySelectorAll("#lecteur-playlist-autres-liste [data-playlist-id]")];
const nomsLignes = (p) => lignes(p).map((l) => l.querySelector(".ligne-video-playlist-titre").textContent);
const stockees = async (p) => {
  await p.horloge.avancer(0);
  const s = p.appels.filter((a) => a[0] === "sauvegarder_preferences");
  return js(s[s.length - 1][1].preferences.playlists);
};

function saisir(p, nom) {
  const champ = p.document.getElementById("champ-nom-playlist");
  champ.value = nom;
}

function choisirCouleur(p, rang, valeur) {
  const champ = p.document.getElementById(`couleur${rang}-playlist`);
  champ.value = valeur;
  champ.dispatchEvent(new p.window.Event("input", { bubbles: true }));
}

test("creer: un nom de blancs est refuse; l'icone change la couleur non choisie et garde l'autre", async () => {
  const p = await page();
  assert.match($(p, "#lecteur-playlist-autres-liste").textContent, /Aucune playliste pour l'instant/);
  clic(p, $(p, "#btn-menu-entete-playlistes"));
  assert.strictEqual($(p, '#menu-entete-playlistes [data-action-playlist="supprimer-selection"]').hidden, true, "nothing checked");
  cliquer(p, '#menu-entete-playlistes [data-action-playlist="creer"]');
  assert.ok(dialogueOuvert(p));
  assert.strictEqual($(p, "#titre-modal-playlist-nom").textContent, "Nouvelle playliste");
  assert.strictEqual($(p, "#btn-valider-playlist-nom").textContent, "Créer");
  assert.strictEqual($(p, "#grille-icones-playlist").children.length, 28);
  assert.strictEqual($(p, "#couleur1-playlist").value, "#2e3488");

  saisir(p, "   ");
  cliquer(p, "#btn-valider-playlist-nom");
  assert.ok(dialogueOuvert(p), "a blank name keeps the dialog open");
  assert.strictEqual(p.page("playlistsNommees.length"), 0);

  choisirCouleur(p, 2, "#123456");
  cliquer(p, '#grille-icones-playlist [data-icone="flamme"]');
  assert.strictEqual($(p, "#couleur1-playlist").value, "#8c0606", "the untouched colour follows the icon");
  assert.strictEqual($(p, "#couleur2-playlist").value, "#123456", "the chosen one stays");
  assert.ok($(p, '#grille-icones-playlist [data-icone="flamme"]').classList.contains("selectionnee"));

  saisir(p, "  Route  ");
  $(p, "#champ-nom-playlist").dispatchEvent(new p.window.KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  assert.ok(!dialogueOuvert(p));
  const [stockee] = (await stockees(p));
  assert.deepStrictEqual({ ...stockee, id: undefined, dateCreation: undefined },
    { id: undefined, nom: "Route", icone: "flamme", couleur1: null, couleur2: "#123456", dateCreation: undefined, fichiers: [] });
  assert.ok(stockee.dateCreation > 1e12 && /^[0-9a-z]+$/.test(stockee.id));
  assert.deepStrictEqual(nomsLignes(p), ["Route"]);
  assert.strictEqual(lignes(p)[0].querySelector(".ligne-video-playlist-sous-titre").textContent, "0 piste");
  assert.match(lignes(p)[0].querySelector(".tuile-icone-playlist").style.backgroundImage, /#8C0606.*#123456|rgb\(140, 6, 6\).*rgb\(18, 52, 86\)/);

  lignes(p)[0].click();
  assert.deepStrictEqual(js(p.window.ouvertures), [stockee.id]);
});

test("renommer sans toucher aux couleurs les garde nulles; une couleur stockee reste choisie", async () => {
  const p = await page([], {
    playlists: [
      { id: "p1", nom: "Sans couleur", icone: "lune", couleur1: null, couleur2: null, dateCreation: 1, fichiers: [] },
      { id: "p2", nom: "Choisie", icone: "inconnue", couleur1: "#abcdef", couleur2: null, dateCreation: 2, fichiers: [] },
    ],
  });
  p.page("ouvrirModalRenommerPlaylist(playlistParId('p1'))");
  assert.strictEqual($(p, "#titre-modal-playlist-nom").textContent, "Renommer la playliste");
  assert.strictEqual($(p, "#btn-valider-playlist-nom").textContent, "Renommer");
  assert.strictEqual($(p, "#champ-nom-playlist").value, "Sans couleur");
  cliquer(p, '#grille-icones-playlist [data-icone="soleil"]');
  saisir(p, "Nuit");
  cliquer(p, "#btn-valider-playlist-nom");
  const p1 = (await stockees(p)).find((x) => x.id === "p1");
  assert.deepStrictEqual([p1.nom, p1.icone, p1.couleur1, p1.couleur2], ["Nuit", "soleil", null, null]);

  // An unknown icon shows as the note; its stored colour stays personalised across an icon change.
  p.page("ouvrirModalRenommerPlaylist(playlistParId('p2'))");
  assert.ok($(p, '#grille-icones-playlist [data-icone="note"]').classList.contains("selectionnee"));
  cliquer(p, '#grille-icones-playlist [data-icone="arbre"]');
  assert.strictEqual($(p, "#couleur1-playlist").value, "#abcdef");
  assert.strictEqual($(p, "#couleur2-playlist").value, "#046804");
  cliquer(p, "#btn-fermer-modal-playlist-nom");
  assert.strictEqual(p.page("playlistParId('p2').icone"), "inconnue", "closing changes nothing");
  assert.strictEqual(p.page("playlistParId('p2').nom"), "Choisie");
  p.page("renommerPlaylist('absente', 'X')");
});

test("ajouter: chaque chemin une seule fois; les pistes comptent les absents, la liste ne montre que la bibliotheque", async () => {
  const [a, b, c] = [fichier("/b/a.mp3"), fichier("/b/b.mp3"), fichier("/b/c.mp3")];
  const p = await page([a, b, c], {
    playlists: [{ id: "p1", nom: "Ancienne", icone: "note", couleur1: null, couleur2: null, dateCreation: 50, fichiers: ["/b/a.mp3", { chemin: "/x/parti.mp3", dateAjout: 60 }] }],
  });
  // Saving a queue that holds a file twice.
  p.page("ouvrirModalCreerPlaylistDepuisFichiers([bibliothequeReelle[0], bibliothequeReelle[1], bibliothequeReelle[0]])");
  saisir(p, "File");
  cliquer(p, "#btn-valider-playlist-nom");
  const nouvelle = (await stockees(p)).find((x) => x.nom === "File");
  assert.deepStrictEqual(nouvelle.fichiers.map((e) => e.chemin), ["/b/a.mp3", "/b/b.mp3"]);
  assert.ok(nouvelle.fichiers.every((e) => e.dateAjout > 1e12));
  assert.strictEqual(p.page("ajouterFichiersAPlaylist(playlistsNommees[1], [bibliothequeReelle[1], bibliothequeReelle[2]])"), 1);
  assert.strictEqual(p.page("ajouterFichiersAPlaylist(playlistsNommees[1], [bibliothequeReelle[2]])"), 0);

  // A bare stored path takes the playlist's creation date; a vanished file still counts.
  const ancienne = js(p.page("fichiersDePlaylist(playlistParId('p1'))"));
  assert.deepStrictEqual(ancienne.map((f) => [f.chemin, f.dateAjout]), [["/b/a.mp3", 50]]);
  assert.notStrictEqual(p.page("fichiersDePlaylist(playlistParId('p1'))[0] === bibliothequeReelle[0]"), true, "a copy, dated by the entry");
  const ligne = lignes(p).find((l) => l.dataset.playlistId === "p1");
  assert.strictEqual(ligne.querySelector(".ligne-video-playlist-sous-titre").textContent, "2 pistes");
  // A playlist picked up by the pending-file dialog is not reused by a plain creation.
  p.page("ouvrirModalCreerPlaylist()");
  saisir(p, "Vide");
  cliquer(p, "#btn-valider-playlist-nom");
  assert.strictEqual((await stockees(p)).find((x) => x.nom === "Vide").fichiers.length, 0);
});

test("menu de ligne: une ligne non cochee agit seule; cochee, sur toutes les cochees; supprimer demande confirmation", async () => {
  const fichiers = [fichier("/b/a.mp3"), fichier("/b/b.mp3"), fichier("/b/c.mp3")];
  const playlist = (id, nom, date, chemins) => ({ id, nom, icone: "note", couleur1: null, couleur2: null, dateCreation: date, fichiers: chemins.map((c) => ({ chemin: c, dateAjout: date })) });
  const p = await page(fichiers, {
    playlists: [playlist("pa", "Alpha", 1, ["/b/a.mp3"]), playlist("pb", "Beta", 2, ["/b/b.mp3", "/b/c.mp3"]), playlist("pc", "Gamma", 3, ["/b/c.mp3"])],
  });
  assert.deepStrictEqual(nomsLignes(p), ["Gamma", "Beta", "Alpha"], "newest first by default");
  const ligne = (id) => lignes(p).find((l) => l.dataset.playlistId === id);
  const cocher = (id) => { const c = ligne(id).querySelector("input"); c.checked = true; c.dispatchEvent(new p.window.Event("change")); };
  cocher("pa");
  cocher("pb");
  const menu = $(p, "#menu-ligne-playlist");
  const item = (action) => menu.querySelector(`[data-action-playlist="${action}"]`);

  clic(p, ligne("pc"), "contextmenu");
  assert.strictEqual(menu.hidden, false);
  assert.strictEqual(item("ouvrir").hidden, false);
  item("lire").click();
  assert.strictEqual(menu.hidden, true);
  assert.deepStrictEqual(js(appelsDe(p, "lireGroupeFichiers")[0][0].map((f) => f.chemin)), ["/b/c.mp3"]);

  clic(p, ligne("pb").querySelector(".carte-fermer"));
  assert.strictEqual(item("ouvrir").hidden, true);
  assert.strictEqual(item("renommer").hidden, true);
  item("ajouter-file").click();
  // Target order is the shown order; a file in two playlists comes twice.
  assert.deepStrictEqual(js(appelsDe(p, "ajouterALaFile")[0][0].map((f) => f.chemin)), ["/b/b.mp3", "/b/c.mp3", "/b/a.mp3"]);

  p.page("fileDattente = [{ fichier: bibliothequeReelle[0], manuel: false }]");
  clic(p, ligne("pa"), "contextmenu");
  item("supprimer").click();
  assert.strictEqual($(p, "#texte-confirmation-suppression-playlist").textContent,
    "Supprimer définitivement ces 2 playlistes ? Les fichiers qu'elles contiennent restent sur votre ordinateur.");
  cliquer(p, "#btn-confirmer-suppression-playlist");
  assert.deepStrictEqual(nomsLignes(p), ["Gamma"]);
  assert.deepStrictEqual((await stockees(p)).map((x) => x.id), ["pc"]);
  assert.strictEqual(p.page("fileDattente.length"), 1, "the queue is left as it was");

  clic(p, ligne("pc"), "contextmenu");
  item("selectionner-element").click();
  assert.strictEqual(ligne("pc").querySelector("input").checked, true);
  clic(p, ligne("pc"), "contextmenu");
  item("supprimer").click();
  assert.strictEqual($(p, "#texte-confirmation-suppression-playlist").textContent,
    "Supprimer définitivement la playliste \"Gamma\" ? Les fichiers qu'elle contient restent sur votre ordinateur.");
  cliquer(p, "#btn-annuler-suppression-playlist");
  assert.deepStrictEqual(nomsLignes(p), ["Gamma"]);
  assert.strictEqual(p.appels.filter((a) => a[0] === "supprimer_fichier" || a[0] === "supprimer_fichiers").length, 0);
});

test("menu d'en-tete: tri enregistre et applique, coche active; reinitialiser revient a la date", async () => {
  const playlist = (id, nom, date, n) => ({ id, nom, icone: "note", couleur1: null, couleur2: null, dateCreation: date, fichiers: Array.from({ length: n }, (_, i) => `/b/${id}${i}.mp3`) });
  const p = await page([], { playlists: [playlist("p1", "beta", 3, 1), playlist("p2", "Alpha", 1, 3), playlist("p3", "gamma", 2, 2)] });
  const menu = $(p, "#menu-entete-playlistes");
  const trier = (cle) => { clic(p, $(p, "#btn-menu-entete-playlistes")); menu.querySelector(`[data-tri-playlistes="${cle}"]`).click(); };
  for (const [cle, attendu] of [
    ["nom-asc", ["Alpha", "beta", "gamma"]], ["nom-desc", ["gamma", "beta", "Alpha"]], ["nombre-desc", ["Alpha", "gamma", "beta"]],
    ["nombre-asc", ["beta", "gamma", "Alpha"]], ["date-asc", ["Alpha", "gamma", "beta"]],
  ]) {
    trier(cle);
    assert.deepStrictEqual(nomsLignes(p), attendu, cle);
  }
  clic(p, $(p, "#btn-menu-entete-playlistes"));
  assert.ok(menu.querySelector('[data-tri-playlistes="date-asc"]').classList.contains("active"));
  assert.strictEqual(menu.querySelectorAll(".active[data-tri-playlistes]").length, 1);
  menu.querySelector('[data-action-playlist="tout-cocher"]').click();
  assert.ok(lignes(p).every((l) => l.querySelector("input").checked));
  clic(p, $(p, "#btn-menu-entete-playlistes"));
  assert.strictEqual(menu.querySelector('[data-action-playlist="supprimer-selection"]').hidden, false);
  menu.querySelector('[data-action-playlist="reinitialiser-tri"]').click();
  assert.deepStrictEqual(nomsLignes(p), ["beta", "gamma", "Alpha"]);
  await p.horloge.avancer(0);
  const s = p.appels.filter((a) => a[0] === "sauvegarder_preferences");
  assert.strictEqual(s[s.length - 1][1].preferences.triPreferences["playlistes-nommees"], "date-desc");
  p.document.dispatchEvent(new p.window.KeyboardEvent("keydown", { key: "Escape" }));
  clic(p, $(p, "#btn-menu-entete-playlistes"));
  p.document.dispatchEvent(new p.window.KeyboardEvent("keydown", { key: "Escape" }));
  assert.strictEqual(menu.hidden, true);
});

test("enregistrement: chaque changement fait en place est dans le texte suivant, egal a celui de la liste entiere", async () => {
  const stockee = (id, n) => ({ id, nom: id, icone: "note", couleur1: null, couleur2: null, dateCreation: 7,
    fichiers: Array.from({ length: n }, (_, k) => ({ chemin: `/b/${id}${k}.mp3`, dateAjout: k })) });
  const p = await page([], { playlists: [stockee("a", 3), stockee("b", 2)] });
  const changements = [
    "",
    "playlistsNommees[0].fichiers[1].dateAjout = 99",
    "playlistsNommees[1].fichiers[0].chemin = '/b/autre.mp3'",
    "playlistsNommees[1].fichiers.push({ chemin: '/b/neuf.mp3', dateAjout: 1 })",
    "playlistsNommees[0].fichiers[2] = { chemin: '/b/a2.mp3', dateAjout: -0 }",
    "playlistsNommees[0].fichiers.splice(0, 1)",
    "playlistsNommees[0].nom = 'renommee'; playlistsNommees[1].couleur2 = '#123456'",
    "playlistsNommees.reverse()",
    "playlistsNommees = []",
  ];
  for (const c of changements) {
    p.page(c + "; sauvegarderPreferences()");
    const attendu = js(p.page("playlistsNommees.map(playlistStockee)"));
    assert.deepStrictEqual(await stockees(p), attendu, c);
    await p.horloge.avancer(0);
  }
});

test("chargement: une valeur qui n'est pas une liste compte vide; les cartes raccourcis ouvrent leur liste", async () => {
  const p = await page([], { playlists: { p: 1 } });
  assert.strictEqual(p.page("playlistsNommees.length"), 0);
  cliquer(p, '#lecteur-playlist-vue-liste [data-playlist-id="dernieres-ecoutes"]');
  assert.deepStrictEqual(js(p.window.ouvertures), ["dernieres-ecoutes"]);
  assert.strictEqual(p.page("degradeIconePlaylist('inconnue', null, '#000000')"), "linear-gradient(155deg, #2E3488, #000000)");
  assert.strictEqual(p.page("iconePlaylist('ancre')"), "ancre");
});

test("sous-menu au survol: visible en entrant, cache 200 ms apres la sortie sauf retour entre-temps", async () => {
  const p = await page();
  const item = $(p, '#menu-entete-playlistes [data-sous-menu="sousmenu-entete-playlistes-trier"]');
  const sous = $(p, "#sousmenu-entete-playlistes-trier");
  const survol = (el, type) => el.dispatchEvent(new p.window.MouseEvent(type));
  survol(item, "mouseenter");
  assert.ok(sous.classList.contains("visible") && !sous.hidden);
  survol(item, "mouseleave");
  await p.horloge.avancer(150);
  survol(sous, "mouseenter");
  await p.horloge.avancer(400);
  assert.ok(sous.classList.contains("visible"), "entering the submenu keeps it");
  survol(sous, "mouseleave");
  await p.horloge.avancer(199);
  assert.ok(sous.classList.contains("visible"));
  await p.horloge.avancer(1);
  assert.ok(!sous.classList.contains("visible") && sous.hidden);
});

test("un sous-menu du menu des fichiers s'ouvre a cote du menu, du cote ou il tient, et reste dans la fenetre", async () => {
  const p = await page();
  const [L, H] = [p.window.innerWidth, p.window.innerHeight];
  const rect = (left, top, right, bottom) => ({ left, top, right, bottom, width: right - left, height: bottom - top });
  // Its menu by the right edge, the item by the bottom one: on the menu's left, held up.
  const menu = p.document.getElementById("menu-contexte-fichier");
  const item = p.document.getElementById("menu-fichier-ajouter");
  const sous = p.document.getElementById("sousmenu-fichier-ajouter");
  menu.getBoundingClientRect = () => rect(L - 200, H - 400, L - 2, H - 2);
  item.getBoundingClientRect = () => rect(L - 194, H - 38, L - 8, H - 8);
  sous.getBoundingClientRect = () => rect(0, 0, 200, 150);
  item.dispatchEvent(new p.window.MouseEvent("mouseenter"));
  assert.ok(!sous.hidden);
  assert.deepStrictEqual([sous.style.left, sous.style.top], [`${L - 200 - 2 - 200}px`, `${H - 8 - 150}px`]);
});

test("chargement: une longue liste est lue par tranches et montree une fois lue; une liste creee entre-temps reste", async () => {
  const stockee = (id) => ({ id, nom: id, icone: "note", couleur1: null, couleur2: null, dateCreation: 7,
    fichiers: Array.from({ length: 100 }, (_, k) => ({ chemin: `/b/${id}-${k}.mp3`, dateAjout: 1 })) });
  const p = chargerBibliotheque({ dossiers: { "/b": [] }, prefs: { playlists: Array.from({ length: 30 }, (_, i) => stockee("l" + i)) } });
  await p.horloge.avancer(0);
  assert.strictEqual(p.page("playlistsNommees.length"), 0);
  assert.strictEqual(lignes(p).length, 0);
  p.page("creerPlaylist('neuve')");
  await p.horloge.avancer(2000);
  assert.deepStrictEqual(js(p.page("playlistsNommees.map((l) => l.nom)")), [...Array.from({ length: 30 }, (_, i) => "l" + i), "neuve"]);
  p.page("appliquerSectionLecteur('playlist')");
  assert.strictEqual(lignes(p).length, 31);
  assert.deepStrictEqual(p.erreurs, []);
});
