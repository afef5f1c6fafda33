// Handlers of the host's progress events: each patches only the row of its own key.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");


// A queue with two running videos, a paused one and a playlist of four, shown in detail.
const FILE = `
fileAttente = [
  { id: "a", type: "video", statut: "actif", idTelechargement: 11 },
  { id: "b", type: "video", statut: "actif", idTelechargement: 12 },
  { id: "c", type: "video", statut: "pause", idTelechargement: 13 },
  { id: "p", type: "playlist", statut: "actif", url: "https://v.example/liste", nbVideosTotal: 4,
    echecsUrls: new Set(), progressionParVideo: new Map(), reglages: { quality: "1080" },
    info: { title: "Ma liste", entries: [1, 2, 3, 4, 5].map((i) => ({ url: "https://v.example/" + i, title: "Video " + i, thumbnail: "https://i.example/" + i + ".jpg" })) } },
];
entreePlaylistAffichee = fileAttente[3];
historique = [{ id: 1, type: "video", titre: "ancienne" }];
prochainIdHistorique = 2;
window.traces = [];
function playlistActiveCourante() { return fileAttente.find((e) => e.type === "playlist" && e.statut === "actif"); }
function texteProgresLigne(e) { return e.pourcentage + "% a " + e.vitesseMoS; }
function rendreHistorique() { window.traces.push("historique"); }
function sauvegarderPreferences() { window.traces.push("sauvegarde"); }
function signalerTelechargementReussi() { window.traces.push("stat"); }
// The queue and the history above stand for a state already loaded.
async function appliquerPreferencesChargees() {}
const liste = document.getElementById("file-attente-liste");
for (const e of fileAttente) {
  liste.insertAdjacentHTML("beforeend", '<li data-id-file-attente="' + e.id + '"><span class="miniature-anneau"></span><span class="progres-video">-</span></li>');
}
const detail = document.getElementById("playlist-liste");
detail.innerHTML = [1, 2, 3, 4, 5].map((i) => '<li class="ligne-video-playlist"><span class="miniature-overlay"></span><button class="carte-fermer" data-url="https://v.example/' + i + '"></button><button class="btn-reessayer-video" hidden></button><span class="progres-video"></span></li>').join("");
`;

async function page() {
  const p = chargerPage({ reponses: { sauvegarder_pochette_reelle: null }, apres: FILE });
  await p.horloge.avancer(0);
  return p;
}

function rangee(p, id) {
  const li = p.document.querySelector(`[data-id-file-attente="${id}"]`);
  return { texte: li.querySelector(".progres-video").textContent, anneau: li.querySelector(".miniature-anneau").style.getPropertyValue("--pourcentage") };
}

function ligneDetail(p, i) {
  const li = p.document.querySelector(`.carte-fermer[data-url="https://v.example/${i}"]`).closest("li");
  return li;
}

test("deux telechargements ne touchent que leur propre ligne, une entree en pause garde la sienne", async () => {
  const p = await page();
  p.emettre("telechargement-progres", { id: 12, pourcentage: 40, vitesse_mo_s: 1.5 });
  assert.deepStrictEqual(rangee(p, "a"), { texte: "-", anneau: "" });
  assert.deepStrictEqual(rangee(p, "b"), { texte: "40% a 1.5", anneau: "40" });
  p.emettre("telechargement-progres", { id: 11, pourcentage: 7 });
  assert.deepStrictEqual(rangee(p, "a"), { texte: "7% a undefined", anneau: "7" });
  assert.deepStrictEqual(rangee(p, "b"), { texte: "40% a 1.5", anneau: "40" });
  p.emettre("telechargement-progres", { id: 13, pourcentage: 90, vitesse_mo_s: 3 });
  assert.deepStrictEqual(rangee(p, "c"), { texte: "-", anneau: "" });
  assert.deepStrictEqual([p.page("fileAttente[2].pourcentage"), p.page("fileAttente[2].vitesseMoS")], [90, 3]);
  p.emettre("telechargement-progres", { id: 99, pourcentage: 1 });
  assert.deepStrictEqual(p.erreurs, []);
});

test("une playlist de quatre videos a 100, 50 et 0 donne 38 %", async () => {
  const p = await page();
  for (const [i, pourcentage, en_cours] of [[1, 100, false], [2, 50, true], [3, 0, true]]) {
    p.emettre("playlist-progres", { url: "https://v.example/" + i, pourcentage, en_cours, echec: false });
  }
  assert.strictEqual(p.page("fileAttente[3].pourcentageGlobal"), 38);
  assert.deepStrictEqual(rangee(p, "p"), { texte: "38%", anneau: "38" });
  assert.strictEqual(p.document.getElementById("miniature-anneau-playlist").style.getPropertyValue("--pourcentage"), "38");
  assert.strictEqual(ligneDetail(p, 1).querySelector(".progres-video").textContent, " terminé (100%)");
  assert.strictEqual(ligneDetail(p, 1).dataset.termine, "true");
  assert.strictEqual(ligneDetail(p, 1).querySelector(".carte-fermer").hidden, true);
  assert.strictEqual(ligneDetail(p, 2).querySelector(".progres-video").textContent, " 50.0%");
  p.emettre("playlist-progres", { url: "https://v.example/2", pourcentage: 62.25, en_cours: true, vitesse_mo_s: 0.5 });
  assert.strictEqual(ligneDetail(p, 2).querySelector(".progres-video").textContent, " 62.3% · 512 Ko/s");
  p.emettre("playlist-progres", { url: "https://v.example/4", en_cours: true });
  assert.strictEqual(ligneDetail(p, 4).querySelector(".progres-video").textContent, " en cours...");
  // A pause keeps the last text.
  p.emettre("playlist-progres", { url: "https://v.example/2", pourcentage: 62.25, en_cours: false });
  assert.strictEqual(ligneDetail(p, 2).querySelector(".progres-video").textContent, " 62.3% · 512 Ko/s");
});

test("une video en echec passe au rouge puis sort de l'ensemble des echecs a son succes", async () => {
  const p = await page();
  p.emettre("playlist-progres", { url: "https://v.example/3", pourcentage: 20, en_cours: false, echec: true });
  const li = ligneDetail(p, 3);
  assert.strictEqual(li.dataset.echec, "true");
  assert.ok(li.classList.contains("ligne-video-echec"));
  assert.strictEqual(li.querySelector(".btn-reessayer-video").hidden, false);
  assert.strictEqual(li.querySelector(".progres-video").textContent, " échec");
  assert.strictEqual(p.page("fileAttente[3].echecsUrls.has('https://v.example/3')"), true);
  p.emettre("playlist-progres", { url: "https://v.example/3", pourcentage: 30, en_cours: true, echec: false });
  assert.strictEqual(p.page("fileAttente[3].echecsUrls.size"), 0);
});

test("les videos terminees construisent une seule entree d'historique, trois vignettes au plus, sans pochette pour l'audio", async () => {
  const p = await page();
  for (const [i, chemin] of [[1, "/d/Video 1.mp4"], [2, "/d/Video 2.MP3"], [3, null], [4, "/d/Video 4.webm"]]) {
    p.emettre("playlist-progres", { url: "https://v.example/" + i, pourcentage: 100, en_cours: false, chemin });
  }
  const h = JSON.parse(JSON.stringify(p.page("historique")));
  assert.strictEqual(h.length, 2);
  assert.strictEqual(h[1].titre, "ancienne");
  const { dateAjout, ...entree } = h[0];
  assert.ok(dateAjout > 0);
  assert.deepStrictEqual(entree, {
    id: 2, type: "playlist", urlOrigine: "https://v.example/liste", titre: "Ma liste",
    vignettes: [1, 2, 3].map((i) => `https://i.example/${i}.jpg`),
    videosTerminees: [[1, "/d/Video 1.mp4"], [2, "/d/Video 2.MP3"], [3, null], [4, "/d/Video 4.webm"]].map(([i, chemin]) => ({
      titre: "Video " + i, url: "https://v.example/" + i, vignette: `https://i.example/${i}.jpg`, chemin })),
    sousTitre: "4 videos terminees", qualiteValeur: "1080",
  });
  assert.deepStrictEqual(JSON.parse(JSON.stringify(p.appels.filter((a) => a[0] === "sauvegarder_pochette_reelle").map((a) => a[1].chemin))),
    ["/d/Video 1.mp4", "/d/Video 4.webm"]);
  assert.deepStrictEqual(Array.from(p.window.traces).slice(0, 3), ["historique", "sauvegarde", "stat"]);
  assert.strictEqual(p.page("prochainIdHistorique"), 3);
});

test("les lignes d'outil vont au journal et font avancer les barres de la boite a outils", async () => {
  const p = chargerPage({ apres: `
    const barre = document.createElement("div");
    barre.innerHTML = '<div class="barre-progression-remplissage"></div>';
    progresLocalActifs.push({ dureeTotale: 200, elBarre: barre }, { dureeTotale: 50, elBarre: barre.cloneNode(true) });` });
  await p.horloge.avancer(0);
  const largeurs = () => p.page("progresLocalActifs.map((b) => b.elBarre.firstChild.style.width)");
  p.emettre("raduveva-log", "[download] 10% of 3MiB");
  assert.deepStrictEqual(Array.from(largeurs()), ["", ""]);
  p.emettre("raduveva-log", "frame= 10 time=00:01:15.00 bitrate=1k");
  assert.deepStrictEqual(Array.from(largeurs()), ["37.5%", "100%"]);
  assert.strictEqual(p.document.getElementById("journal").textContent, "[download] 10% of 3MiB\nframe= 10 time=00:01:15.00 bitrate=1k\n");
});

test("les lots d'analyse ne remplissent que les dossiers affiches progressivement", async () => {
  const p = chargerPage({ apres: `
    window.traces = [];
    dossiersAffichageProgressifActif.add("/musique");
    fichiersParDossier.set("/videos", [{ chemin: "/videos/a.mp4" }]);
    for (const n of ["rendreDossiersSources", "fusionnerBibliothequeReelle", "rendreMorceaux", "rendreAlbums", "rendreArtistes",
      "rendreDossiersMusiques", "rendreVideos", "rendreDossiersVideos"]) window[n] = () => window.traces.push(n);` });
  await p.horloge.avancer(0);
  // The start-up's own redraw of the folder list is not a batch's.
  p.window.traces.length = 0;
  p.emettre("scan-lot", { dossier: "/videos", fichiers: [{ chemin: "/videos/b.mp4" }] });
  assert.strictEqual(p.page("fichiersParDossier.get('/videos').length"), 1);
  assert.strictEqual(p.window.traces.length, 0);
  p.emettre("scan-lot", { dossier: "/musique", fichiers: [{ chemin: "/musique/a.mp3" }, { chemin: "/musique/b.mp3" }] });
  p.emettre("scan-lot", { dossier: "/musique", fichiers: [{ chemin: "/musique/c.mp3" }] });
  assert.strictEqual(p.page("fichiersParDossier.get('/musique').length"), 3);
  // Both batches are drawn together at the next frame.
  assert.strictEqual(p.window.traces.length, 0);
  await p.horloge.avancer(20);
  assert.strictEqual(p.window.traces.length, 7);
  p.emettre("scan-progression", { dossier: "/musique", traites: 3, total: 10 });
  assert.deepStrictEqual(JSON.parse(JSON.stringify(Object.fromEntries(p.page("progressionScanParDossier")))), { "/musique": { traites: 3, total: 10 } });
  assert.strictEqual(p.window.traces.at(-1), "rendreDossiersSources");
});
