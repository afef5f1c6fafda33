// The full-page views: the order in which one page replaces another, history entries and
// their replay, the scroll memory with the shrinking header, the refresh after changes,
// the accent taken from the cover, and the queue page as a drawer.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerBibliotheque, fichier, appelsDe, TRACES_DEFAUT } = require("./aide");

const DECODAGE = "HTMLImageElement.prototype.decode = function () { return Promise.resolve(); };";
// The openers under test are the real ones: the traces stop at the menus and playback.
const TRACEES = TRACES_DEFAUT.filter((n) => !n.startsWith("ouvrirPage") && n !== "rafraichirIndicateursLecture");

function bibliotheque(options = {}) {
  const fichiers = [
    fichier("/m/Lumiere/a1.mp3", { nom: "Aube", artiste: "Nova", album: "Lumiere", duree: 100 }),
    fichier("/m/Lumiere/a2.mp3", { nom: "Midi", artiste: "Nova", album: "Lumiere", duree: 200 }),
    fichier("/m/Lumiere/a3.mp3", { nom: "Soir", artiste: null, album: "Lumiere", duree: 300 }),
    fichier("/m/Ciel/b1.mp3", { nom: "Brume", artiste: "Nova", album: "Ciel" }),
    fichier("/m/Ciel/b2.mp3", { nom: "Neige", artiste: "Nova", album: "Ciel" }),
  ];
  return chargerBibliotheque({ dossiers: { "/m": fichiers }, avant: DECODAGE, tracees: TRACEES, ...options });
}

async function pret(options) {
  const p = bibliotheque(options);
  await p.horloge.avancer(0);
  return p;
}

const el = (p, id) => p.document.getElementById(id);
const ouverte = (p, id) => !el(p, id).hidden && el(p, id).classList.contains("ouvert");
const etat = (p) => JSON.parse(JSON.stringify(p.window.history.state));
const titres = (p, id) => [...el(p, id).querySelectorAll(".ligne-video-playlist-titre")].map((e) => e.textContent);

test("une page remplace l'autre en fondu: l'ancienne reste dessous 230 ms, l'entree d'historique dit la page", async () => {
  const p = await pret();
  p.page("ouvrirPageArtiste('Nova', fichiersPourArtiste('Nova'))");
  await p.horloge.avancer(20);
  assert.ok(ouverte(p, "lecteur-page-detail-artiste"));
  assert.deepStrictEqual(etat(p), { vue: "artiste", nom: "Nova", zone: "lecteur" });
  assert.strictEqual(el(p, "lecteur-artiste-detail-sous-titre").textContent, "2 albums - 4 titres - 11m 40s");
  // The artist's album card opens the album with this artist's tracks of it only.
  const carte = [...el(p, "lecteur-artiste-detail-albums").querySelectorAll(".lecteur-carte-album")]
    .find((c) => c.querySelector(".lecteur-carte-album-titre").textContent === "Lumiere");
  carte.click();
  assert.deepStrictEqual(titres(p, "lecteur-album-detail-liste"), ["Aube", "Midi"]);
  assert.strictEqual(el(p, "lecteur-album-detail-titre").textContent, "2 : Lumiere");
  await p.horloge.avancer(200);
  assert.ok(ouverte(p, "lecteur-page-detail-generique"));
  assert.ok(ouverte(p, "lecteur-page-detail-artiste"), "the old page stays underneath during the fade-in");
  await p.horloge.avancer(40);
  assert.ok(el(p, "lecteur-page-detail-artiste").hidden);
  assert.ok(el(p, "lecteur-artiste-detail-entete").hidden, "the artist's header is parked again");
  assert.deepStrictEqual(etat(p), { vue: "album", nom: "Lumiere", zone: "lecteur" });

  // Back replays the artist entry; Forward the album, now looked up across the library.
  p.page("reconstruireVueLecteur({ vue: 'artiste', nom: 'Nova' })");
  await p.horloge.avancer(300);
  assert.ok(ouverte(p, "lecteur-page-detail-artiste"));
  assert.ok(el(p, "lecteur-page-detail-generique").hidden);
  p.page("reconstruireVueLecteur({ vue: 'album', nom: 'Lumiere' })");
  assert.deepStrictEqual(titres(p, "lecteur-album-detail-liste"), ["Aube", "Midi", "Soir"]);
  assert.strictEqual(el(p, "lecteur-album-detail-profil-nom").textContent, "Nova");
  assert.strictEqual(el(p, "lecteur-album-detail-profil-duree").textContent, "10m 00s");

  // Back to the root fades every page out and cleans up 220 ms later.
  p.page("reconstruireVueLecteur({ vue: 'racine', section: 'musiques', sousOngletMusiques: 'album' })");
  await p.horloge.avancer(300);
  assert.ok(!el(p, "lecteur-page-detail-generique").classList.contains("ouvert"));
  await p.horloge.avancer(250);
  assert.ok(el(p, "lecteur-page-detail-generique").hidden);
  assert.strictEqual(el(p, "lecteur-album-detail-liste").parentElement, el(p, "lecteur-grille-albums").parentElement);
  assert.strictEqual(p.page("pageDetailOuverte()"), false);
});

test("la memoire de defilement par groupe, et l'entete qui retrecit avec elle", async () => {
  const p = await pret();
  const liste = el(p, "lecteur-album-detail-liste");
  const hero = el(p, "lecteur-album-detail-hero");
  const profil = el(p, "lecteur-album-detail-profil-artiste");
  p.page("ouvrirPageAlbum('Lumiere', fichiersPourAlbum('Lumiere'))");
  assert.strictEqual(hero.style.width, "96px");
  for (const [offset, cote, compact] of [[40, "72px", false], [50, "66px", true], [200, "48px", true]]) {
    liste.scrollTop = offset;
    liste.dispatchEvent(new p.window.Event("scroll"));
    assert.strictEqual(hero.style.width, cote, `offset ${offset}`);
    assert.strictEqual(profil.classList.contains("profil-artiste-compact"), compact, `offset ${offset}`);
  }
  assert.strictEqual(profil.style.marginTop, "4px");
  p.page("ouvrirPageAlbum('Ciel', fichiersPourAlbum('Ciel'))");
  assert.strictEqual(liste.scrollTop, 0, "another album opens at the top");
  assert.strictEqual(hero.style.width, "96px");
  p.page("ouvrirPageAlbum('Lumiere', fichiersPourAlbum('Lumiere'))");
  assert.strictEqual(liste.scrollTop, 200);
  assert.strictEqual(hero.style.width, "48px");
  // Folders shrink the gap above their subtitle instead.
  p.page("ouvrirPageDossierMusiques('Ciel', fichiersPourDossierMusiques('Ciel'))");
  const sousTitre = el(p, "lecteur-dossiers-musiques-detail-sous-titre");
  assert.strictEqual(sousTitre.textContent, "2 titres - 06m 40s");
  assert.strictEqual(sousTitre.style.marginTop, "2px");
  const listeDossier = el(p, "lecteur-dossiers-musiques-detail-liste");
  listeDossier.scrollTop = 80;
  listeDossier.dispatchEvent(new p.window.Event("scroll"));
  assert.strictEqual(sousTitre.style.marginTop, "0px");
});

test("apres une suppression, l'album se rafraichit sur place; sans piste restante, retour en arriere", async () => {
  const p = await pret();
  p.page("ouvrirPageAlbum('Ciel', fichiersPourAlbum('Ciel'))");
  await p.horloge.avancer(20);
  let retours = 0;
  p.window.history.back = () => { retours++; };
  const longueur = p.window.history.length;
  p.page("bibliothequeReelle.splice(bibliothequeReelle.findIndex((f) => f.nom === 'Brume'), 1); bibliothequeModifiee(); rafraichirVueDetailOuverte()");
  assert.deepStrictEqual(titres(p, "lecteur-album-detail-liste"), ["Neige"]);
  assert.strictEqual(p.window.history.length, longueur, "no new entry");
  assert.strictEqual(retours, 0);
  p.page("bibliothequeReelle.splice(bibliothequeReelle.findIndex((f) => f.nom === 'Neige'), 1); bibliothequeModifiee(); rafraichirVueDetailOuverte()");
  assert.strictEqual(retours, 1);
  // The header's play button plays the page, then toggles pause while one of its tracks plays.
  p.page("ouvrirPageAlbum('Lumiere', fichiersPourAlbum('Lumiere'))");
  el(p, "btn-album-detail-play").click();
  const [liste, index] = appelsDe(p, "lireGroupeFichiers").at(-1);
  assert.deepStrictEqual(Array.from(liste, (f) => f.nom), ["Aube", "Midi", "Soir"]);
  assert.strictEqual(index, 0);
  el(p, "lecteur-album-detail-liste").children[2].click();
  assert.strictEqual(appelsDe(p, "lireGroupeFichiers").at(-1)[1], 2);
});

test("l'accent vient de la pochette; sans pochette ni analyse, l'aspect verre par defaut", async () => {
  let analyseEchoue = false;
  const reponses = {
    generer_miniature: (a) => (a.chemin.includes("Ciel") ? null : "/cache/" + (a.grande ? "g" : "p") + ".jpg"),
    analyser_couleur_image: (a) => {
      if (analyseEchoue) throw "illisible";
      return a.chemin === "/cache/p.jpg" ? { couleur: "#3366CC", candidats: ["#3366CC"], luminance: 200 } : null;
    },
  };
  const p = await pret({ reponses });
  const page = el(p, "lecteur-page-detail-generique");
  await p.page("ouvrirPageAlbum('Lumiere', fichiersPourAlbum('Lumiere')); chargerFondPageDetail(elCoquilleGenerique, elFondGenerique, fichiersPourAlbum('Lumiere')[0])");
  await p.horloge.avancer(20);
  assert.strictEqual(page.style.getPropertyValue("--accent-primary"), "#3366CC");
  assert.strictEqual(page.style.getPropertyValue("--accent-glow"), "rgba(51, 102, 204, 0.4)");
  assert.ok(page.classList.contains("mode-page-clair"));
  assert.match(el(p, "lecteur-page-detail-generique-fond").style.backgroundImage, /g\.jpg/);
  // An album without a cover: the wallpaper and the default look, whatever came before.
  p.page("ouvrirPageAlbum('Ciel', fichiersPourAlbum('Ciel'))");
  await p.horloge.avancer(20);
  assert.strictEqual(page.style.getPropertyValue("--accent-primary"), "");
  assert.ok(page.classList.contains("mode-page-verre") && !page.classList.contains("mode-page-clair"));
  assert.strictEqual(el(p, "lecteur-page-detail-generique-fond").style.backgroundImage, "");
  // A failing analysis goes to the journal only.
  p.page("window.__lignes = []; const logOrigine = log; log = (l) => { window.__lignes.push(l); logOrigine(l); }");
  analyseEchoue = true;
  p.page("ouvrirPageAlbum('Lumiere', fichiersPourAlbum('Lumiere'))");
  await p.horloge.avancer(20);
  assert.ok(page.classList.contains("mode-page-verre"));
  assert.deepStrictEqual([...p.window.__lignes], ["Analyse couleur (page detail) impossible : illisible"]);
});

test("la file d'attente: un tiroir par-dessus la page de lecture, une seule entree d'historique", async () => {
  const p = await pret();
  p.page("ouvrirPageAlbum('Lumiere', fichiersPourAlbum('Lumiere'))");
  p.page("fileDattente = fichiersPourAlbum('Lumiere').map((f) => ({ fichier: f, manuel: false })); indexLectureActuelle = 1");
  p.page("ouvrirPageLecture()");
  const longueur = p.window.history.length;
  p.page("ouvrirPageFileAttente()");
  p.page("ouvrirPageFileAttente()");
  await p.horloge.avancer(400);
  assert.strictEqual(p.window.history.length, longueur + 1);
  assert.strictEqual(p.document.querySelectorAll("#lecteur-page-detail-file-attente").length, 1);
  assert.ok(ouverte(p, "lecteur-page-detail-file-attente"));
  assert.ok(el(p, "lecteur-page-detail-generique").hidden, "the album page closed under the queue");
  assert.ok(p.page("pageLectureOuverte()"), "the now-playing page stays open");
  const file = Number(el(p, "lecteur-page-detail-file-attente").style.zIndex);
  assert.ok(file > Number(el(p, "lecteur-page-pleine").style.zIndex), "the later opened is on top");
  assert.strictEqual(el(p, "lecteur-file-attente-detail-sous-titre").textContent, "3 titres - 10m 00s");
  assert.strictEqual(el(p, "lecteur-file-attente-piste-actuelle").textContent, "Nova : Midi");
  assert.deepStrictEqual(titres(p, "lecteur-file-attente-detail-liste"), ["Aube", "Midi", "Soir"]);
  // Back to the now-playing page's own state closes the queue only.
  p.page("fermerToutesLesPagesDetail()");
  await p.horloge.avancer(600);
  assert.ok(el(p, "lecteur-page-detail-file-attente").hidden);
  assert.strictEqual(el(p, "lecteur-page-detail-file-attente").style.zIndex, "");
  assert.ok(p.page("pageLectureOuverte()"));
});

test("la photo de l'artiste: sans photo, la pochette des cartes d'artiste sur la teinte du nom, jamais un cercle vide", async () => {
  const photos = { Nova: null };
  const reponses = {
    photo_artiste: (a) => photos[a.nomArtiste] || null,
    generer_miniature: (a) => (a.chemin.includes("Lumiere") ? "/cache/" + a.chemin.split("/").pop() + ".jpg" : null),
  };
  const p = await pret({ reponses });
  const hero = el(p, "lecteur-artiste-detail-hero");
  p.page("ouvrirPageArtiste('Nova', fichiersPourArtiste('Nova'))");
  assert.match(hero.style.backgroundImage, /linear-gradient/, "the name's hue before any answer");
  await p.horloge.avancer(20);
  assert.match(hero.style.backgroundImage, /a1\.mp3\.jpg/, "the first audio file with an album");
  // An artist with no cover either keeps the hue; a photo found later wins over the cover.
  p.page("ouvrirPageArtiste('Inconnu', [])");
  await p.horloge.avancer(20);
  assert.match(hero.style.backgroundImage, /linear-gradient/);
  photos.Nova = "/photos/nova.jpg";
  p.page("ouvrirPageArtiste('Nova', fichiersPourArtiste('Nova'))");
  await p.horloge.avancer(20);
  assert.match(hero.style.backgroundImage, /nova\.jpg/);
});
