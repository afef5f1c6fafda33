// The playlist page: a source's rows by pages of 100, its shared sort key, playing in
// source order or from a sorted row, the most played's artists, and the gradient's darkening.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerBibliotheque, fichier, appelsDe, TRACES_DEFAUT } = require("./aide");

const TRACEES = TRACES_DEFAUT.filter((n) => !n.startsWith("ouvrirPage") && n !== "rafraichirIndicateursLecture");
const el = (p, id) => p.document.getElementById(id);
const titres = (p) => [...el(p, "lecteur-playlist-detail-liste").querySelectorAll(".ligne-video-playlist-titre")].map((e) => e.textContent);
const defiler = (p, e) => e.dispatchEvent(new p.window.Event("scroll"));

// favoris: the favourites in their stored order (the first one shown first), each dated as
// its record, so that the date sort differs from the source's order; ecoutes: path -> plays.
async function page({ favoris = [], ecoutes = {}, playlists = [] } = {}) {
  const p = chargerBibliotheque({ dossiers: { "/m": favoris }, tracees: TRACEES });
  await p.horloge.avancer(0);
  p.window.__favoris = favoris.map((f) => ({ chemin: f.chemin, dateAjout: f.dateAjout })).reverse();
  p.window.__ecoutes = ecoutes;
  p.window.__playlists = playlists;
  p.page(`chargerFavoris(window.__favoris);
    nombreEcoutesParChemin = Object.assign(Object.create(null), window.__ecoutes);
    playlistsNommees = window.__playlists;`);
  return p;
}

test("les favoris: 100 lignes, puis 200 et 250 au defilement; le tri par nom; lire tout suit l'ordre de la source", async () => {
  const favoris = Array.from({ length: 250 }, (_, i) => fichier(`/m/f${String(i).padStart(3, "0")}.mp3`, { nom: `t${String(249 - i).padStart(3, "0")}`, duree: i }));
  const p = await page({ favoris });
  p.page("ouvrirPlaylistDetail('favoris')");
  const liste = el(p, "lecteur-playlist-detail-liste");
  assert.strictEqual(el(p, "lecteur-playlist-detail-titre").textContent, "Favoris");
  assert.deepStrictEqual(JSON.parse(JSON.stringify(p.window.history.state)), { vue: "playlist-detail", id: "favoris", zone: "lecteur" });
  assert.strictEqual(el(p, "lecteur-playlist-detail-sous-titre").textContent, "250 pistes - 08h 38m 45s");
  for (const attendu of [100, 200, 250, 250]) {
    assert.strictEqual(liste.children.length, attendu);
    defiler(p, liste);
  }
  // Default "date-desc": the newest favourite first.
  assert.strictEqual(titres(p)[0], "t000");
  p.page("appliquerTriPlaylistDetail('duree-desc')");
  assert.strictEqual(liste.children.length, 100, "a new sort starts again at the first page");
  assert.strictEqual(p.page("preferencesTri['detail-playlist']"), "duree-desc");
  await p.horloge.avancer(5000);
  assert.ok(p.appels.some((a) => a[0] === "sauvegarder_preferences"));
  liste.children[3].click();
  const [triee, index] = appelsDe(p, "lireGroupeFichiers").at(-1);
  assert.strictEqual(index, 3);
  assert.strictEqual(triee[3].nom, "t003");
  // "Lire toute la playliste" plays the source's own order, whatever the sort shown.
  p.page("ACTIONS_MENU_PLAYLIST_DETAIL['lire-tout'](sourceDetailPlaylist('favoris'))");
  const [source, depart] = appelsDe(p, "lireGroupeFichiers").at(-1);
  assert.strictEqual(depart, 0);
  assert.strictEqual(source[0].nom, "t249");
  // The sort items of the page menu: no recent-play item outside the recent plays.
  el(p, "btn-menu-playlist-detail").dispatchEvent(new p.window.MouseEvent("click", { bubbles: true, clientX: 20, clientY: 20 }));
  const visibles = [...p.document.querySelectorAll("#sousmenu-playlist-detail-trier [data-tri-playlist]")].filter((b) => !b.hidden).map((b) => b.dataset.triPlaylist);
  assert.deepStrictEqual(visibles, ["nom-asc", "nom-desc", "artiste-asc", "duree-asc", "duree-desc", "date-asc", "date-desc", "ecoutes-desc", "ecoutes-asc"]);
  assert.ok(p.document.querySelector('[data-tri-playlist="duree-desc"]').classList.contains("active"));
  assert.ok(p.document.querySelector('[data-action-playlist="supprimer"]').hidden, "nothing checked: no removal");
  assert.ok(p.document.querySelector('[data-action-playlist="ajouter-pistes"]').hidden, "not a named playlist");
});

test("les plus ecoutes: la bascule titres / artistes, les artistes classes par ecoutes puis par nom", async () => {
  const fichiers = [
    fichier("/m/1.mp3", { nom: "Un", artiste: "Zed" }), fichier("/m/2.mp3", { nom: "Deux", artiste: "Abel" }),
    fichier("/m/3.mp3", { nom: "Trois", artiste: "Zed" }), fichier("/m/4.mp3", { nom: "Quatre", artiste: "Mia" }),
  ];
  const p = await page({ favoris: fichiers, ecoutes: { "/m/1.mp3": 2, "/m/2.mp3": 3, "/m/3.mp3": 4 } });
  p.page("ouvrirPlaylistDetail('les-plus-ecoutes')");
  assert.ok(!el(p, "lecteur-plus-ecoutes-bascule").hidden);
  assert.ok(el(p, "lecteur-playlist-detail-sous-titre").hidden);
  assert.strictEqual(el(p, "btn-plus-ecoutes-titres").textContent, "3 pistes");
  assert.strictEqual(el(p, "btn-plus-ecoutes-artistes").textContent, "2 artistes");
  assert.deepStrictEqual(titres(p), ["Trois", "Deux", "Un"]);
  assert.match(el(p, "lecteur-playlist-detail-liste").querySelector(".ligne-video-playlist-sous-titre").textContent, / · 4 écoutes$/);
  el(p, "btn-plus-ecoutes-artistes").click();
  const grille = el(p, "lecteur-playlist-detail-artistes");
  const artistes = () => [...grille.querySelectorAll(".lecteur-carte-album-titre")].map((e) => e.textContent);
  assert.ok(el(p, "lecteur-playlist-detail-liste").hidden);
  assert.deepStrictEqual(artistes(), ["Zed", "Abel"]);
  assert.strictEqual(grille.querySelector(".lecteur-carte-album-sous-titre").textContent, "6 écoutes");
  p.page("itemsTriVisibles()");
  const visibles = [...p.document.querySelectorAll("#sousmenu-playlist-detail-trier [data-tri-playlist]")].filter((b) => !b.hidden).map((b) => b.dataset.triPlaylist);
  assert.deepStrictEqual(visibles, ["ecoutes-desc", "ecoutes-asc"]);
  p.page("appliquerTriPlaylistDetail('nom-asc')");
  assert.deepStrictEqual(artistes(), ["Abel", "Zed"]);
  // A user's opening starts again on the titles; a history replay keeps the mode.
  p.page("ouvrirPlaylistDetail('les-plus-ecoutes', { historique: false })");
  assert.ok(el(p, "lecteur-playlist-detail-liste").hidden);
  p.page("ouvrirPlaylistDetail('les-plus-ecoutes')");
  assert.ok(!el(p, "lecteur-playlist-detail-liste").hidden);
});

test("une playliste nommee vide; un degrade pale s'assombrit, un sombre garde le reglage", async () => {
  for (const [c1, c2, attendu] of [["#FFFFFF", "#F8F8F8", 0.39], ["#101010", "#202020", 0.15]]) {
    const p = await page({ playlists: [{ id: "p1", nom: "Route", icone: "note", couleur1: c1, couleur2: c2, fichiers: [{ chemin: "/ailleurs/x.mp3" }] }] });
    p.document.getElementById("lecteur-app").style.setProperty("--pl-scrim-alpha", "0.15");
    p.page("ouvrirPlaylistDetail('p1')");
    assert.strictEqual(el(p, "lecteur-playlist-detail-titre").textContent, "Route");
    assert.strictEqual(el(p, "lecteur-playlist-detail-sous-titre").textContent, "0 piste");
    assert.strictEqual(el(p, "lecteur-playlist-detail-liste").textContent, "Playliste vide pour l'instant.");
    const page_ = el(p, "lecteur-page-detail-generique");
    const alpha = Number(page_.style.getPropertyValue("--pl-scrim-alpha"));
    assert.ok(Math.abs(alpha - attendu) < 0.01, `${c1}: ${alpha}`);
    assert.strictEqual(page_.style.getPropertyValue("--accent-primary"), c1);
    // The album page that follows in the same shell does not inherit the darkening.
    p.page("ouvrirPageAlbum('Sans album', fichiersPourAlbum('Sans album'))");
    await p.horloge.avancer(300);
    assert.strictEqual(page_.style.getPropertyValue("--pl-scrim-alpha"), "");
    assert.ok(el(p, "lecteur-playlist-detail-entete").hidden);
  }
  const p = await page();
  p.page("ouvrirPlaylistDetail('inconnue')");
  assert.ok(el(p, "lecteur-page-detail-generique").hidden, "an id without source does nothing");
  // One source replacing another in the shared shell survives the old one's clean-up.
  p.page("ouvrirPlaylistDetail('favoris'); ouvrirPlaylistDetail('derniers-ajouts')");
  await p.horloge.avancer(300);
  assert.ok(!el(p, "lecteur-page-detail-generique").hidden && !el(p, "lecteur-playlist-detail-entete").hidden);
  assert.strictEqual(el(p, "lecteur-playlist-detail-titre").textContent, "Derniers ajouts");
  assert.strictEqual(p.page("detailPlaylistOuverte"), "derniers-ajouts");
});
