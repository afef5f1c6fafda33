// The library's views: batches of 100 as the container nears its end, the shared
// scrolling container of hidden views, sub-tabs and history, sorting, selection, rows,
// cards and the image loaders.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerBibliotheque, fichier, appelsDe } = require("./aide");

const js = (v) => JSON.parse(JSON.stringify(v));
const defiler = (p, el) => el.dispatchEvent(new p.window.Event("scroll"));

async function bibliotheque(fichiers, options = {}) {
  const p = chargerBibliotheque({ dossiers: { "/b": fichiers }, ...options });
  await p.horloge.avancer(0);
  // The player opens on Home: these views are the Music section's.
  p.page("appliquerSectionLecteur('musiques')");
  return p;
}

test("230 videos: 100 cartes, puis 100 et 30 en approchant du bas; la carte 150 met les 230 en file", async () => {
  const videos = Array.from({ length: 230 }, (_, i) => fichier(`/b/v${String(i).padStart(3, "0")}.mp4`, { dateAjout: i }));
  const p = await bibliotheque(videos);
  p.page("appliquerSectionLecteur('videos'); appliquerSousOngletVideos('videos')");
  const grille = p.document.getElementById("lecteur-grille-videos");
  const scroll = p.document.getElementById("lecteur-videos-contenu-scroll");
  assert.strictEqual(grille.children.length, 100);
  assert.strictEqual(p.document.getElementById("lecteur-compte-videos").textContent, "230 fichiers");
  // Newest first by default.
  assert.strictEqual(grille.querySelector(".lecteur-carte-album-titre").textContent, "v229");
  const miniatures = () => p.appels.filter((a) => a[0] === "generer_miniature").length;

  // The folder view shares the container: its scrolling appends no hidden video card.
  p.page("appliquerSousOngletVideos('dossiers')");
  defiler(p, scroll);
  assert.strictEqual(grille.children.length, 100);
  p.page("appliquerSousOngletVideos('videos')");
  // Thumbnails are asked for once the batch is on screen, and only for cards still there.
  await p.horloge.avancer(20);
  const avant = miniatures();
  defiler(p, scroll);
  defiler(p, scroll);
  defiler(p, scroll);
  assert.strictEqual(grille.children.length, 230);
  await p.horloge.avancer(20);
  assert.strictEqual(miniatures() - avant, 130, "a thumbnail only for a drawn card");

  grille.children[150].click();
  const [liste, index] = appelsDe(p, "lireGroupeFichiers")[0];
  assert.strictEqual(liste.length, 230);
  assert.strictEqual(index, 150);
  assert.strictEqual(liste[index].nom, "v079");
  grille.children[3].querySelector(".lecteur-survol-play").click();
  assert.strictEqual(appelsDe(p, "lireGroupeFichiers").length, 2, "the play button's click does not also reach the card");
});

test("250 pistes: chaque lot dans un bloc a lui, de la hauteur de ses lignes, l'ordre garde; un clic lit a sa place", async () => {
  const pistes = Array.from({ length: 250 }, (_, i) => fichier(`/b/p${String(i).padStart(3, "0")}.mp3`, { nom: "p" + String(i).padStart(3, "0") }));
  const p = await bibliotheque(pistes);
  p.page("appliquerSectionLecteur('musiques')");
  p.document.querySelector('[data-onglet-musiques="morceaux"]').click();
  const liste = p.document.getElementById("lecteur-liste-morceaux");
  const scroll = p.document.getElementById("lecteur-musiques-contenu-scroll");
  const lignes = () => [...liste.querySelectorAll(".ligne-video-playlist")];
  const blocs = () => [...liste.children].map((b) => [b.className, b.querySelectorAll(".ligne-video-playlist").length, b.style.containIntrinsicSize]);
  assert.deepStrictEqual(blocs(), [["lot-lignes", 100, "auto 5600px"]]);
  defiler(p, scroll);
  defiler(p, scroll);
  assert.deepStrictEqual(blocs(), [["lot-lignes", 100, "auto 5600px"], ["lot-lignes", 100, "auto 5600px"], ["lot-lignes", 50, "auto 2800px"]]);
  const noms = lignes().map((l) => l.querySelector(".ligne-video-playlist-titre").textContent);
  assert.deepStrictEqual(noms, [...noms].sort(), "the blocks keep the list's order");
  assert.strictEqual(new Set(noms).size, 250);
  lignes()[180].click();
  const [file, index] = appelsDe(p, "lireGroupeFichiers")[0];
  assert.strictEqual(file[index].nom, noms[180]);
  p.document.querySelector('[data-onglet-musiques="album"]').click();
  p.document.querySelector('[data-onglet-musiques="morceaux"]').click();
  assert.deepStrictEqual(blocs(), [["lot-lignes", 100, "auto 5600px"]], "a full redraw starts again from one block");
});

test("sans video: la note vide et 0 fichier; un dossier d'une seule video est absent", async () => {
  const p = await bibliotheque([fichier("/b/a.mp3"), fichier("/x/Clips/1.mp4"), fichier("/y/Clips/2.mp4"), fichier("/z/Seul/3.mp4")]);
  p.page("appliquerSousOngletVideos('dossiers')");
  const titres = [...p.document.querySelectorAll("#lecteur-grille-dossiers-videos .lecteur-carte-album-titre")].map((e) => e.textContent);
  assert.deepStrictEqual(titres, ["Clips"]);
  assert.strictEqual(p.document.getElementById("lecteur-compte-dossiers-videos").textContent, "1 dossier");

  const vide = await bibliotheque([fichier("/b/a.mp3")]);
  assert.strictEqual(vide.document.getElementById("lecteur-grille-videos").textContent,
    "Aucune vidéo pour l'instant. Ajoutez un dossier source dans les Paramètres d'Vantelor Player.");
  assert.strictEqual(vide.document.getElementById("lecteur-compte-videos").textContent, "0 fichier");
});

test("l'entete des videos: cache au-dela de 3 px vers le bas apres 40 px, remontre a plus de 3 px vers le haut", async () => {
  const p = await bibliotheque([]);
  const scroll = p.document.getElementById("lecteur-videos-contenu-scroll");
  const entete = p.document.getElementById("lecteur-videos-entete");
  let position = 0;
  Object.defineProperty(scroll, "scrollTop", { get: () => position, set: (v) => { position = v; } });
  const aller = (v) => { position = v; defiler(p, scroll); return entete.classList.contains("lecteur-entete-masquee-scroll"); };
  for (let v = 2; v <= 100; v += 2) assert.ok(!aller(v), "2 px at a time never hides it");
  assert.ok(!aller(103), "3 px is not more than 3");
  assert.ok(aller(107));
  assert.ok(aller(105), "2 px up keeps it hidden");
  assert.ok(!aller(101));
  assert.ok(!aller(26));
  assert.ok(!aller(36), "below 40 px it stays shown");
});

test("sous-onglets: un passage recommence a la premiere page, le bouton ... ne change pas d'onglet, l'historique remplace", async () => {
  const fichiers = Array.from({ length: 250 }, (_, i) => fichier(`/b/D${i}/a.mp3`, { artiste: "A" + i, album: "Alb" + i }))
    .flatMap((f) => [f, { ...f, chemin: f.chemin.replace("a.mp3", "b.mp3"), nom: "b" }]);
  const p = await bibliotheque(fichiers);
  const scroll = p.document.getElementById("lecteur-musiques-contenu-scroll");
  const carte = (v) => p.document.querySelector(`[data-onglet-musiques="${v}"]`);
  carte("dossiers").click();
  const grille = p.document.getElementById("lecteur-grille-dossiers-musiques");
  defiler(p, scroll);
  assert.strictEqual(grille.children.length, 200);
  assert.strictEqual(p.document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist").length, 100,
    "the hidden tracks list gets no row from the folders' scrolling");
  carte("morceaux").click();
  carte("dossiers").click();
  assert.strictEqual(grille.children.length, 100);
  assert.deepStrictEqual(js(p.window.history.state), { vue: "racine", section: "musiques", sousOngletMusiques: "dossiers",
    sousOngletVideos: "videos", zone: "lecteur" });
  assert.strictEqual(p.window.history.length, 1, "lateral moves never push");

  carte("album").querySelector(".lecteur-raccourci-menu").click();
  assert.ok(!p.document.getElementById("menu-carte").hidden);
  assert.ok(carte("dossiers").classList.contains("actif"));
  assert.ok(!p.document.getElementById("lecteur-grille-dossiers-musiques").hidden);

  p.page("reconstruireVueLecteur")({ vue: "racine", section: "musiques", sousOngletMusiques: "artiste" });
  assert.ok(carte("artiste").classList.contains("actif"));
  p.page("reconstruireVueLecteur")({ vue: "album", nom: "Alb7" });
  const [nom, liste, options] = appelsDe(p, "ouvrirPageAlbum")[0];
  assert.strictEqual(nom, "Alb7");
  assert.strictEqual(liste.length, 2);
  assert.deepStrictEqual(js(options), { historique: false });
});

test("tris: cle par vue sauvegardee, reinitialisation au defaut de la carte, options selon la carte", async () => {
  const p = await bibliotheque([
    fichier("/b/X/b.mp3", { artiste: "Zed", album: "Neuf", duree: 30, dateAjout: 50 }),
    fichier("/b/X/a.mp3", { artiste: null, album: "Neuf", duree: 10, dateAjout: 60 }),
    fichier("/b/Y/a.mp3", { artiste: "Ann", album: "Vieux", duree: null, dateAjout: 10 }),
    fichier("/b/Y/c.mp3", { artiste: "Bob", album: "Vieux", dateAjout: 100 }),
  ], { prefs: { triPreferences: { album: "nom-asc" } } });
  assert.deepStrictEqual(js(p.page("preferencesTri")), { ...js(p.page("PREFERENCES_TRI_DEFAUT")), album: "nom-asc" });
  const morceaux = () => [...p.document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist")].map((l) => l.dataset.chemin);
  assert.deepStrictEqual(morceaux(), ["/b/X/a.mp3", "/b/Y/a.mp3", "/b/X/b.mp3", "/b/Y/c.mp3"]);
  p.page("appliquerTri('musiques', 'nom-desc')");
  assert.deepStrictEqual(morceaux(), ["/b/Y/c.mp3", "/b/X/b.mp3", "/b/X/a.mp3", "/b/Y/a.mp3"], "equal names keep the library's order");
  p.page("appliquerTri('musiques', 'artiste-asc')");
  assert.strictEqual(morceaux()[0], "/b/X/a.mp3", "no artist sorts first");
  p.page("appliquerTri('musiques', 'duree-asc')");
  assert.strictEqual(morceaux()[0], "/b/Y/a.mp3", "no duration counts 0");
  await p.horloge.avancer(0);
  const derniere = p.appels.filter((a) => a[0] === "sauvegarder_preferences").at(-1)[1].preferences;
  assert.strictEqual(derniere.triPreferences.musiques, "duree-asc");
  assert.strictEqual(derniere.triPreferences.album, "nom-asc");

  const albums = () => [...p.document.querySelectorAll("#lecteur-grille-albums .lecteur-carte-album-titre")].map((e) => e.textContent);
  p.page("appliquerTri('album', 'date-desc')");
  assert.deepStrictEqual(albums(), ["Neuf", "Vieux"], "an album is as old as its oldest track");
  p.page("appliquerTri('album', 'nom-desc')");
  const carteAlbum = p.document.querySelector('[data-menu-carte="album"]');
  carteAlbum.click();
  p.document.querySelector('#menu-carte [data-action-carte="reinitialiser"]').click();
  assert.strictEqual(p.page("preferencesTri.album"), "date-desc");
  assert.ok(p.document.getElementById("menu-carte").hidden);
  p.page("appliquerTri('historique', 'nom-asc')");
  assert.strictEqual(p.page("preferencesTri.historique"), undefined);

  p.document.querySelector('[data-menu-carte="artiste"]').click();
  const offertes = [...p.document.querySelectorAll("#sousmenu-carte-trier [data-tri-cle]")].filter((i) => !i.hidden).map((i) => i.dataset.triCle);
  assert.deepStrictEqual(offertes, ["nom-asc", "nom-desc", "date-asc", "date-desc", "nombre-desc", "nombre-asc"]);
  assert.ok(p.document.querySelector('#sousmenu-carte-trier [data-tri-cle="nom-asc"]').classList.contains("active"));
  p.document.querySelector('#sousmenu-carte-trier [data-tri-cle="nombre-desc"]').click();
  assert.strictEqual(p.page("preferencesTri.artiste"), "nombre-desc");
});

// Names and artists a collator orders unlike a plain comparison: accents, case, digits,
// empty and missing tags, Japanese and Arabic, and two spellings of one name (a combining
// accent and a precomposed one) that it finds equal.
const NOMS_DELICATS = [
  ["Éclair", "Zoé"], ["eclair", "zoe"], ["e\u0301clair", null], ["éclair", ""], ["Eclair", "Ámbar"], ["10 ans", "東京事変"],
  ["2 ans", "فيروز"], ["", "abc"], [null, "Abc"], ["東京", "zoe"], ["とうきょう", "Zoé"], ["سلام", "ámbar"], ["Ångström", null],
  ["angstrom", "فيروز"], ["straße", "abc"], ["strasse", ""], ["Zèbre", "東京事変"], ["zebre", "Zoe"],
];

test("tris par nom et par artiste: l'ordre du collateur, stable, sur des noms delicats", async () => {
  const fichiers = NOMS_DELICATS.map(([nom, artiste], i) => fichier(`/b/d/${i}.mp3`, { nom, artiste }));
  const p = await bibliotheque(fichiers);
  const morceaux = () => [...p.document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist")].map((l) => l.dataset.chemin);
  const collateur = new Intl.Collator();
  for (const cle of ["nom-asc", "nom-desc", "artiste-asc", "artiste-desc"]) {
    const [champ, sens] = cle.split("-");
    const signe = sens === "desc" ? -1 : 1;
    // Array.prototype.sort is stable: what the collator finds equal keeps the library's order.
    const attendu = [...fichiers].sort((a, b) => signe * collateur.compare(a[champ] || "", b[champ] || "") || 0).map((f) => f.chemin);
    p.page(`appliquerTri('musiques', '${cle}')`);
    assert.deepStrictEqual(morceaux(), attendu, cle);
  }
});

// Enough titles for many merged segments: the tricky names crossed with numbers, cases and
// repeats, in a scrambled order.
test("rangs des titres, calcules par petits pas: l'ordre du collateur, les egaux au meme rang", async () => {
  const bases = NOMS_DELICATS.flatMap(([nom, artiste]) => [nom, artiste]).map((t) => t || "");
  const titres = [];
  for (let i = 0; i < 1500; i++) {
    const base = bases[(i * 7) % bases.length];
    const n = (i * 37) % 23;
    titres.push([base, base + " " + n, n + " " + base, base.toUpperCase() + n, base][i % 5]);
  }
  const fichiers = titres.map((nom, i) => fichier(`/b/d/${i}.mp3`, { nom }));
  const p = await bibliotheque(fichiers);
  // A new version of the records: the ranks are worked out again, one small step a call.
  p.page("bibliothequeModifiee()");
  let pas = 0;
  while (!p.page("avancerRangsTexteBibliotheque('nom', 0)")) pas++;
  assert.ok(pas > 20, "the work is cut into steps: " + pas);
  const collateur = new Intl.Collator();
  const tries = [...new Set(titres)].sort(collateur.compare);
  const verifier = (rangs, ordre) => {
    for (let i = 1; i < tries.length; i++) {
      const ecart = rangs.get(tries[i]) - rangs.get(tries[i - 1]);
      assert.strictEqual(ecart, collateur.compare(tries[i - 1], tries[i]) === 0 ? 0 : 1, ordre + ": " + tries[i - 1] + " / " + tries[i]);
    }
    assert.strictEqual(rangs.get(tries[0]), 0);
  };
  verifier(p.page("rangsTexteBibliotheque('nom')"), "library");
  // Texts given already in order, or in the reverse order, take the merges' other paths.
  const rangsDe = p.page("(textes) => { const etapes = etapesRangsDeTextes(textes); for (;;) { const pas = etapes.next(); if (pas.done) return pas.value; } }");
  verifier(rangsDe(tries), "in order");
  verifier(rangsDe([...tries].reverse()), "reversed");
  for (const sens of ["asc", "desc"]) {
    const signe = sens === "desc" ? -1 : 1;
    const attendu = [...fichiers].sort((a, b) => signe * collateur.compare(a.nom, b.nom) || 0).map((f) => f.chemin);
    assert.deepStrictEqual(js(p.page(`trierFichiersSelonRangs(fichiersAudio(), 'nom-${sens}')`).map((f) => f.chemin)), attendu, sens);
  }
});

test("albums et dossiers par nom: l'ordre du collateur, stable, que les noms des groupes soient deja ranges ou non", async () => {
  // Two tracks an album, the album's name also its folder's; the albums come in a scrambled order.
  const noms = NOMS_DELICATS.flatMap(([nom, artiste]) => [nom, artiste]).filter((t) => t);
  const ordre = noms.map((_, i) => noms[(i * 7) % noms.length]);
  const fichiers = ordre.flatMap((nom, i) => [0, 1].map((k) => fichier(`/b/${nom}/${i}-${k}.mp3`, { nom: "t" + k, album: nom })));
  const p = await bibliotheque(fichiers);
  const cartes = (id) => [...p.document.querySelectorAll(`#${id} .lecteur-carte-album-titre`)].map((e) => e.textContent);
  const collateur = new Intl.Collator();
  for (const [vue, type, id] of [["album", "album", "lecteur-grille-albums"], ["dossiers", "dossiers-musiques", "lecteur-grille-dossiers-musiques"]]) {
    p.page(`appliquerSousOngletMusiques('${vue}')`);
    for (const sens of ["asc", "desc"]) {
      const signe = sens === "desc" ? -1 : 1;
      const attendu = [...new Set(ordre)].sort((a, b) => signe * collateur.compare(a, b) || 0);
      for (const ranges of [true, false]) {
        if (!ranges) p.page("bibliothequeModifiee()");
        assert.strictEqual(p.page("travailRangsGroupes().fini"), ranges);
        p.page(`appliquerTri('${type}', 'nom-${sens}')`);
        assert.deepStrictEqual(cartes(id), attendu, `${vue} ${sens} ${ranges ? "ranked" : "not ranked"}`);
      }
      p.page("while (!avancerTravailBibliotheque(travailRangsGroupes(), 0));")
    }
  }
});

test("grande bibliotheque dont les titres se rangent encore: la premiere page d'abord, la liste entiere ensuite, dans le meme ordre", async () => {
  const bases = NOMS_DELICATS.map(([nom]) => nom || "");
  const fichiers = Array.from({ length: 3100 }, (_, i) => fichier(`/b/d/${i}.mp3`, { nom: bases[(i * 11) % bases.length] + ((i * 7) % 97 || "") }));
  const p = await bibliotheque(fichiers);
  const morceaux = () => [...p.document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist")].map((l) => l.dataset.chemin);
  const collateur = new Intl.Collator();
  for (const sens of ["desc", "asc"]) {
    const signe = sens === "desc" ? -1 : 1;
    const attendu = [...fichiers].sort((a, b) => signe * collateur.compare(a.nom, b.nom) || 0).map((f) => f.chemin);
    p.page(`preferencesTri.musiques = 'nom-${sens}'; bibliothequeModifiee(); rendreMorceaux()`);
    assert.strictEqual(p.page("rangsTexteBibliothequePrets('nom')"), false, "nothing ranked yet");
    assert.deepStrictEqual(morceaux(), attendu.slice(0, 100), sens + ": first page");
    assert.strictEqual(p.document.getElementById("lecteur-compte-morceaux").textContent, "3100 fichiers");
    await p.horloge.avancer(1000);
    assert.strictEqual(p.page("etapesBibliothequeEnAttente()"), 0);
    assert.deepStrictEqual(js(p.page("morceauxListeAffichee").map((f) => f.chemin)), attendu, sens + ": the whole list");
    assert.deepStrictEqual(morceaux(), attendu.slice(0, 100));
  }
});

test("les groupes sans date passent apres les dates en ordre croissant et restent dans leur ordre entre eux", async () => {
  const p = await bibliotheque([]);
  const groupes = [["sans1", [{}]], ["date5", [{ dateAjout: 5 }]], ["sans2", [{ dateAjout: null }]], ["date2", [{ dateAjout: 9 }, { dateAjout: 2 }]]];
  const trier = (cle) => groupes.slice().sort(p.page("comparateurTriGroupes")(cle)).map((g) => g[0]);
  assert.deepStrictEqual(trier("date-asc"), ["date2", "date5", "sans1", "sans2"]);
  assert.deepStrictEqual(trier("date-desc"), ["sans1", "sans2", "date5", "date2"]);
  const playlists = [{ nom: "b", fichiers: [1], dateCreation: 3 }, { nom: "a", fichiers: [1, 2] }];
  assert.deepStrictEqual(playlists.slice().sort(p.page("comparateurTriPlaylistes")("date-asc")).map((x) => x.nom), ["a", "b"]);
  assert.deepStrictEqual(playlists.slice().sort(p.page("comparateurTriPlaylistes")("nombre-desc")).map((x) => x.nom), ["a", "b"]);
});

test("selection: lecture des cartes cochees, Tout cocher seulement dans la vue affichee", async () => {
  const p = await bibliotheque(["A", "A", "B", "B", "C", "C"].map((alb, i) => fichier(`/b/${i}.mp3`, { album: alb })));
  p.page("appliquerSousOngletMusiques('album')");
  const cartes = [...p.document.querySelectorAll("#lecteur-grille-albums .lecteur-carte-album")];
  // Newest album first: C, B, A.
  cartes[0].querySelector(".lecteur-survol-play").click();
  assert.deepStrictEqual(js(appelsDe(p, "lireGroupeFichiers").at(-1)[0].map((f) => f.chemin)), ["/b/4.mp3", "/b/5.mp3"], "alone: its own files");
  const cases = cartes.map((c) => c.querySelector("input"));
  cases[0].click();
  cases[2].click();
  assert.strictEqual(appelsDe(p, "ouvrirPageAlbum").length, 0, "a checkbox click does not open the album");
  cartes[0].querySelector(".lecteur-survol-play").click();
  assert.deepStrictEqual(js(appelsDe(p, "lireGroupeFichiers").at(-1)[0].map((f) => f.chemin)), ["/b/4.mp3", "/b/5.mp3", "/b/0.mp3", "/b/1.mp3"]);
  assert.deepStrictEqual(cases.map((c) => c.checked), [false, false, false], "playing unchecks the grid");

  const racine = p.document.getElementById("lecteur-musiques-contenu-scroll");
  p.page("toutCocherVisibles")(racine, true);
  assert.deepStrictEqual(cases.map((c) => c.checked), [true, true, true]);
  assert.strictEqual(p.document.querySelectorAll("#lecteur-liste-morceaux input:checked").length, 0, "the hidden tracks list is left alone");
  assert.strictEqual(p.page("fichiersCochesVisibles")(racine).length, 6);
  // Both buttons draw a box; a third has an icon without one.
  const bouton = (forme) => {
    const b = p.document.createElement("button");
    b.innerHTML = `<svg viewBox="0 0 24 24">${forme}</svg>`;
    return b;
  };
  const [cocher, decocher, sansBoite] = [bouton("<rect/>"), bouton("<rect/>"), bouton("<circle/>")];
  const etat = (b) => [b.classList.contains("etat-selection-globale-actif"), b.querySelectorAll('path[d="M8 12l3 3 5-6"]').length];
  const rafraichir = () => p.page("rafraichirEtatToutCocherDecocher")(racine, cocher, decocher);
  rafraichir();
  rafraichir();
  assert.deepStrictEqual([etat(cocher), etat(decocher)], [[true, 1], [false, 0]], "all checked: one tick, not one per refresh");
  cases[1].checked = false;
  rafraichir();
  assert.deepStrictEqual([etat(cocher), etat(decocher)], [[false, 0], [false, 0]], "a partial selection leaves both plain");
  p.page("toutCocherVisibles")(racine, false);
  rafraichir();
  assert.deepStrictEqual([etat(cocher), etat(decocher)], [[false, 0], [true, 1]]);
  p.page("appliquerEtatVisuelToutCocherDecocher")(sansBoite, null, 3, 3);
  assert.deepStrictEqual(etat(sansBoite), [true, 0], "an icon without a box keeps its drawing");
  p.page("appliquerEtatVisuelToutCocherDecocher")(cocher, decocher, 0, 0);
  assert.deepStrictEqual([etat(cocher), etat(decocher)], [[false, 0], [false, 0]], "no box at all: neither state");
});

test("une ligne: --:--, Artiste inconnu, degrade stable par album, badge video, clic sur la miniature de la ligne en cours", async () => {
  const p = await bibliotheque([
    fichier("/b/a.mp3", { album: "Disque", duree: null }), fichier("/b/b.mp3", { album: "Disque", artiste: "Ann", duree: 225 }),
    fichier("/b/c.mp4", { artiste: "Vid" }),
  ], { reponses: { generer_miniature: null } });
  const lignes = [...p.document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist")];
  assert.deepStrictEqual(lignes.map((l) => l.querySelector(".ligne-video-playlist-sous-titre").textContent), ["Artiste inconnu · --:--", "Ann · 3:45"]);
  const fond = (l) => l.querySelector(".miniature-liste-playlist").style.backgroundImage;
  assert.match(fond(lignes[0]), /^linear-gradient\(155deg, hsl\(\d+ 70% 62% \/ 0\.9\), hsl\(\d+ 70% 40% \/ 0\.9\)\)$/);
  assert.strictEqual(fond(lignes[0]), fond(lignes[1]), "a file without thumbnail keeps its album's colour");
  assert.strictEqual(lignes[0].querySelector(".miniature-liste-playlist-icone-video"), null);
  const video = p.page("rendrePisteFichier")(p.page("bibliothequeReelle[2]"), null, null, null, null);
  assert.ok(video.querySelector(".miniature-liste-playlist-cadre > .miniature-liste-playlist-icone-video"));

  p.page("fileDattente = [{ fichier: bibliothequeReelle[1], manuel: false }]; indexLectureActuelle = 0;");
  lignes[1].querySelector(".miniature-liste-playlist").click();
  assert.strictEqual(appelsDe(p, "lireGroupeFichiers").length, 0, "the row playing is not restarted");
  assert.strictEqual(appelsDe(p, "ouvrirPageLecture").length, 1);
  lignes[1].click();
  const [liste, index] = appelsDe(p, "lireGroupeFichiers")[0];
  assert.deepStrictEqual([liste.length, index], [2, 1]);
  lignes[0].querySelector(".miniature-liste-playlist").click();
  assert.strictEqual(appelsDe(p, "lireGroupeFichiers").length, 2);
  assert.strictEqual(appelsDe(p, "ouvrirPageLecture").length, 2);
  lignes[0].querySelector(".carte-fermer").click();
  const [, cible, contexte] = appelsDe(p, "ouvrirMenuContexte")[0];
  assert.deepStrictEqual([cible.chemin, contexte], ["/b/a.mp3", "bibliotheque"]);
});

test("photos d'artistes: les 100 premieres cartes, quatre a la fois, puis chaque lot ajoute", async () => {
  let p;
  const attentes = [];
  let enCours = 0, max = 0;
  const artistes = Array.from({ length: 250 }, (_, i) => fichier(`/b/${i}.mp3`, { artiste: "Art" + String(i).padStart(3, "0") }));
  p = chargerBibliotheque({
    dossiers: { "/b": artistes },
    reponses: {
      photo_artiste: (args) => {
        enCours++;
        max = Math.max(max, enCours);
        return new p.window.Promise((r) => attentes.push(() => { enCours--; r(null); })).then(() => args.nomArtiste);
      },
      generer_miniature: () => { throw "indisponible"; },
    },
    avant: "Image.prototype.decode = function () { return Promise.resolve(); };",
    // Home's "Plus comme" asks for photos of its own at each refresh: only the grid's are counted here.
    apres: "window.choisirEtRendreArtistesSimilairesAccueil = function () {};",
  });
  await p.horloge.avancer(0);
  const demandes = () => p.appels.filter((a) => a[0] === "photo_artiste").map((a) => a[1].nomArtiste);
  assert.strictEqual(demandes().length, 0, "nothing is asked before the frame showing the cards");
  await p.horloge.avancer(20);
  assert.strictEqual(demandes().length, 4);
  while (attentes.length) { attentes.shift()(); await p.horloge.avancer(0); }
  assert.strictEqual(demandes().length, 100);
  assert.strictEqual(max, 4);
  assert.strictEqual(demandes()[99], "Art099");
  p.page("appliquerSectionLecteur('musiques'); appliquerSousOngletMusiques('artiste')");
  defiler(p, p.document.getElementById("lecteur-musiques-contenu-scroll"));
  await p.horloge.avancer(20);
  while (attentes.length) { attentes.shift()(); await p.horloge.avancer(0); }
  assert.strictEqual(demandes().length, 300, "the redraw's first batch, then the appended one");
});

test("jetons d'image: une reponse tardive pour un element remarque est ignoree; l'echec vide si demande", async () => {
  let p;
  const reponses = new Map();
  p = chargerBibliotheque({
    reponses: { generer_miniature: (args) => new p.window.Promise((r) => reponses.set(args.chemin, r)) },
    avant: "Image.prototype.decode = function () { return Promise.resolve(); };",
  });
  await p.horloge.avancer(0);
  const el = p.document.createElement("div");
  const charger = p.page("chargerMiniatureReelle");
  p.page("marquerJetonImage")(el);
  charger(el, { chemin: "/a.mp3", typeMedia: "audio" });
  p.page("marquerJetonImage")(el);
  charger(el, { chemin: "/b.mp3", typeMedia: "audio" }, true);
  reponses.get("/b.mp3")("/cache/b'.jpg");
  await p.horloge.avancer(0);
  reponses.get("/a.mp3")("/cache/a.jpg");
  await p.horloge.avancer(0);
  assert.match(el.style.backgroundImage, /b%27\.jpg/);
  assert.strictEqual(p.appels.filter((a) => a[0] === "generer_miniature")[1][1].grande, true);

  const vide = p.document.createElement("div");
  vide.style.backgroundImage = "url(x)";
  charger(vide, { chemin: "/c.mp3", typeMedia: "audio" }, false, true);
  reponses.get("/c.mp3")(null);
  await p.horloge.avancer(0);
  assert.strictEqual(vide.style.backgroundImage, "none");
});

test("ajouts depuis le disque: la file seulement, jamais les dossiers sources", async () => {
  const p = await bibliotheque([], {
    reponses: { fichiers_media_depuis_chemins: (a) => a.chemins.map((c) => fichier(c)), scanner_dossier_source: () => [fichier("/d/x.mp3")] },
  });
  let choix;
  p.window.__CADRE__.dialog = { open: () => Promise.resolve(choix) };
  choix = ["/u/1.mp3", "/u/2.mp4"];
  await p.page("ouvrirPlusieursFichiers()");
  choix = "/d";
  await p.page("ouvrirUnDossier()");
  choix = null;
  await p.page("ouvrirUnFichier()");
  assert.deepStrictEqual(js(appelsDe(p, "ajouterALaFile").map(([l]) => l.map((f) => f.chemin))), [["/u/1.mp3", "/u/2.mp4"], ["/d/x.mp3"]]);
  assert.deepStrictEqual(js(p.page("dossiersSources")), ["/b"]);
  p.window.__CADRE__.dialog = { open: () => Promise.reject("refuse") };
  await p.page("ouvrirUnFichier()");
  assert.match(p.document.getElementById("journal").textContent, /Impossible d'ajouter ce fichier : refuse/);
});
