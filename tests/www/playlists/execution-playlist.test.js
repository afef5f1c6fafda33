// Playlist runs in the real page with a fake host: what raduveva_playlist receives, one
// running playlist at a time, resume against fresh start, and how a run ends.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

function differe() {
  let resoudre, rejeter;
  const promesse = new Promise((a, b) => { resoudre = a; rejeter = b; });
  return { promesse, resoudre, rejeter };
}

// Values of the page's realm, as plain values of this one.
const clair = (v) => JSON.parse(JSON.stringify(v));
const lien = (nom, i) => `https://v.example/${nom}/${i}`;
const infosPlaylist = (nom, n) => ({
  title: "Liste " + nom, extractor: "generic",
  entries: Array.from({ length: n }, (_, i) => ({ title: `Video ${i + 1}`, url: lien(nom, i + 1), thumbnail: null, duration: 65 })),
});

// Every raduveva_playlist call waits on its own deferred answer, kept in hote.runs.
async function page({ preferences = {}, reponses = {} } = {}) {
  const hote = { runs: [] };
  const p = chargerPage({
    reponses: {
      charger_preferences: preferences,
      sauvegarder_file_attente: null,
      taille_pour_qualite: 1048576,
      fetch_playlist_info: (a) => infosPlaylist(a.url.split("list=")[1], Number(a.url.split("n=")[1].split("&")[0])),
      raduveva_playlist: (a) => { const d = differe(); hote.runs.push({ args: a, ...d }); return d.promesse; },
      pauser_playlist: "Playlist en pause.",
      annuler_playlist: "Playlist annulee (0 fichier(s) partiel(s) supprime(s)).",
      ...reponses,
    },
  });
  await p.horloge.avancer(0);
  p.hote = hote;
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  p.toast = () => p.document.getElementById("notification-toast-texte").textContent;
  p.entree = (nom) => p.page(`fileAttente.find((e) => e.url.includes("list=${nom}"))`);
  // Pasted like a link of the field: the first playlist lands in the compact card.
  p.coller = async (nom, n) => {
    p.page(`traiterNouvelleUrlDepuisChamp("https://v.example/playlist?n=${n}&list=${nom}")`);
    await p.horloge.avancer(0);
    return p.entree(nom);
  };
  p.clic = async (selecteur) => { p.document.querySelector(selecteur).click(); await p.horloge.avancer(0); };
  p.progres = async (nom, i, champs) => {
    p.emettre("playlist-progres", { url: lien(nom, i), pourcentage: null, en_cours: false, chemin: null, vitesse_mo_s: null, echec: false, qualite_reelle: null, ...champs });
    await p.horloge.avancer(0);
  };
  return p;
}

test("the ticked videos go out with their places in the whole playlist and the run's settings", async () => {
  const p = await page({ preferences: { qualiteDefaut: "1080", telechargementsSimultanes: 3, numeroterFichiers: false } });
  await p.coller("a", 10);
  await p.clic("#carte-playlist-resume");
  for (const i of [2, 5]) {
    const boite = p.document.querySelectorAll("#playlist-liste .case-video-playlist")[i - 1];
    boite.click();
    assert.ok(boite.closest("li").classList.contains("case-video-decochee"));
  }
  // Video 3 gets its own quality through its settings dialog.
  await p.clic("#playlist-liste .ligne-video-playlist:nth-child(3)");
  p.page(`elFondVideoListe.querySelector('[data-valeur="audio-320"]').click()`);
  p.page(`elToggleDecoupeVideoListe.checked = true`);
  p.page(`elFondVideoListe.querySelector("#btn-valider-video-liste").click()`);
  assert.strictEqual(p.document.querySelector("#playlist-liste .ligne-video-playlist:nth-child(3) .puce-reglage-perso").textContent, "Audio (MP3) - 320 kbps");

  await p.clic("#btn-telecharger-tout-playlist");
  assert.strictEqual(p.hote.runs.length, 1);
  const args = p.hote.runs[0].args;
  assert.deepStrictEqual(clair(args.videos.map((v) => v.index)), [1, 3, 4, 6, 7, 8, 9, 10]);
  assert.deepStrictEqual(clair(args.videos.slice(0, 2)), [
    { index: 1, url: lien("a", 1), quality: null, splitChapters: null },
    { index: 3, url: lien("a", 3), quality: "audio-320", splitChapters: true },
  ]);
  assert.deepStrictEqual({ ...args, videos: undefined }, {
    videos: undefined, quality: "1080", outDir: "/tmp/sortie", sponsorCategories: "", embedChapters: true,
    cookiesBrowser: "", splitChapters: false, simultanees: 3, numeroteFichiers: false,
    playlist: "https://v.example/playlist?n=10&list=a",
  });
  const entree = p.entree("a");
  assert.strictEqual(entree.statut, "actif");
  assert.strictEqual(entree.nbVideosTotal, 8);
  // The run's controls: pause and cancel shown, the boxes locked.
  assert.strictEqual(p.document.getElementById("btn-pause-playlist").hidden, false);
  assert.strictEqual(p.document.querySelector("#playlist-liste .case-video-playlist").disabled, true);
  assert.strictEqual(p.page("elTelechargementsSimultanes.disabled"), true);
});

test("nothing ticked only writes the journal; a run from the card alone uses the default quality", async () => {
  const p = await page({ preferences: { qualiteDefaut: "720" } });
  await p.coller("a", 3);
  await p.clic("#carte-playlist-resume");
  await p.clic("#btn-tout-decocher");
  await p.clic("#btn-telecharger-tout-playlist");
  assert.strictEqual(p.hote.runs.length, 0);
  assert.strictEqual(p.entree("a").statut, "attente");
  assert.ok(p.journal().includes("Aucune video cochee - cochez au moins une video avant de telecharger."));

  // A second playlist started from its queue row without its view ever being opened.
  await p.clic("#btn-retour-playlist");
  await p.coller("b", 2);
  assert.strictEqual(p.entree("b").reglages, null);
  p.page(`telechargerPlaylist(fileAttente.find((e) => e.url.includes("list=b")))`);
  await p.horloge.avancer(0);
  assert.strictEqual(p.hote.runs[0].args.quality, "720");
  assert.deepStrictEqual(clair(p.entree("b").reglages), { quality: "720", qualityLabel: "720p ou moins", splitChapters: false });
  // The save that marks the run started holds those settings, for a restart that comes next.
  const sauvees = p.appels.filter((a) => a[0] === "sauvegarder_file_attente");
  const b = JSON.parse(sauvees[sauvees.length - 1][1].contenu).find((e) => e.url.includes("list=b"));
  assert.deepStrictEqual({ statut: b.statut, quality: b.reglages && b.reglages.quality }, { statut: "pause", quality: "720" });
});

test("opening the view with the preference best preselects 2160", async () => {
  const p = await page();
  await p.coller("a", 2);
  await p.clic("#carte-playlist-resume");
  assert.strictEqual(p.page("elQualitePartagee.value"), "2160");
  assert.strictEqual(p.entree("a").reglages.quality, "2160");
});

test("a second playlist is refused while one runs, accepted while it is paused", async () => {
  const p = await page();
  await p.coller("a", 2);
  await p.coller("b", 2);
  p.page(`telechargerPlaylist(fileAttente.find((e) => e.url.includes("list=a")))`);
  await p.horloge.avancer(0);
  p.page(`telechargerPlaylist(fileAttente.find((e) => e.url.includes("list=b")))`);
  await p.horloge.avancer(0);
  const refus = "Une autre playlist est deja en cours de telechargement - mettez-la en pause ou annulez-la avant d'en lancer une nouvelle.";
  assert.strictEqual(p.toast(), refus);
  assert.ok(p.journal().includes(refus));
  assert.strictEqual(p.hote.runs.length, 1);
  assert.strictEqual(p.entree("b").statut, "attente");

  p.page(`pauserPlaylist(fileAttente.find((e) => e.url.includes("list=a")))`);
  await p.horloge.avancer(0);
  assert.strictEqual(p.entree("a").statut, "pause");
  p.page(`telechargerPlaylist(fileAttente.find((e) => e.url.includes("list=b")))`);
  await p.horloge.avancer(0);
  assert.strictEqual(p.hote.runs.length, 2);
  assert.strictEqual(p.entree("b").statut, "actif");
});

test("a resume keeps failures and percentages, a fresh start clears them; a refused pause runs on", async () => {
  let refuserPause = false;
  const p = await page({ reponses: { pauser_playlist: () => (refuserPause ? Promise.reject("Aucune playlist en cours.") : "Playlist en pause.") } });
  const entree = await p.coller("a", 4);
  await p.clic("#miniature-overlay-playlist");
  await p.progres("a", 1, { pourcentage: 40, en_cours: true });
  await p.progres("a", 2, { pourcentage: 12, en_cours: false, echec: true });
  assert.strictEqual(entree.pourcentageGlobal, 13);

  refuserPause = true;
  await p.clic("#miniature-overlay-playlist");
  assert.strictEqual(entree.statut, "actif");
  assert.ok(p.journal().includes("Erreur : Aucune playlist en cours."));

  refuserPause = false;
  await p.clic("#miniature-overlay-playlist");
  assert.strictEqual(entree.statut, "pause");
  p.hote.runs[0].resoudre("Playlist en pause.");
  await p.horloge.avancer(0);
  assert.strictEqual(entree.statut, "pause");
  assert.strictEqual(p.page("fileAttente.length"), 1);

  await p.clic("#miniature-overlay-playlist");
  assert.strictEqual(p.hote.runs.length, 2);
  assert.deepStrictEqual(clair([...entree.echecsUrls]), [lien("a", 2)]);
  assert.deepStrictEqual(clair([...entree.progressionParVideo]), [[lien("a", 1), 40], [lien("a", 2), 12]]);

  // Cancelled: the late answer of the cancelled call changes nothing; the failure keeps
  // the entry, and its next start is a fresh one.
  await p.clic("#btn-fermer-playlist");
  assert.strictEqual(entree.statut, "echecs");
  p.hote.runs[1].resoudre("Playlist annulee.");
  await p.horloge.avancer(0);
  assert.strictEqual(entree.statut, "echecs");
  await p.clic("#miniature-overlay-playlist");
  assert.strictEqual(p.hote.runs.length, 3);
  assert.strictEqual(entree.echecsUrls.size, 0);
  assert.strictEqual(entree.progressionParVideo.size, 0);
});

test("the end of a run: failures keep the entry and its retry rows, a clean run leaves with its toast", async () => {
  const p = await page();
  const entree = await p.coller("a", 5);
  await p.clic("#carte-playlist-resume");
  await p.clic("#btn-telecharger-tout-playlist");
  for (const i of [1, 2, 3, 4]) await p.progres("a", i, { pourcentage: 100, chemin: `/tmp/sortie/${i} - Video ${i}.mp4` });
  await p.progres("a", 5, { pourcentage: 30, echec: true });
  p.hote.runs[0].resoudre("Playlist terminee.");
  await p.horloge.avancer(0);
  assert.strictEqual(entree.statut, "echecs");
  assert.strictEqual(p.page("fileAttente.length"), 1);
  assert.strictEqual(p.toast(), "Playlist telechargee, mais incomplete (4/5 videos) : \"Liste a\".");
  // Only the failed video stays listed, with its retry button; the scheduler leaves it.
  const lignes = p.document.querySelectorAll("#playlist-liste .ligne-video-playlist");
  assert.strictEqual(lignes.length, 1);
  assert.strictEqual(lignes[0].querySelector(".btn-reessayer-video").hidden, false);
  p.page("avancerFileAttenteSiPossible()");
  await p.horloge.avancer(100);
  assert.strictEqual(p.hote.runs.length, 1);

  // Retried while the playlist is started again: the success clears the failure, the
  // run's end then removes the entry and the toast counts this run's videos only.
  await p.clic("#btn-telecharger-tout-playlist");
  assert.deepStrictEqual(clair(p.hote.runs[1].args.videos.map((v) => v.index)), [1, 2, 3, 4, 5]);
  for (const i of [1, 2, 3, 4, 5]) await p.progres("a", i, { pourcentage: 100 });
  p.hote.runs[1].resoudre("Playlist terminee.");
  await p.horloge.avancer(0);
  assert.strictEqual(p.page("fileAttente.length"), 0);
  assert.strictEqual(p.page("entreePlaylistAffichee"), null);
  assert.strictEqual(p.document.getElementById("ligne-entete-playlist-detail").hidden, true);
  assert.strictEqual(p.document.getElementById("zone-recherche-video").hidden, false);
  assert.strictEqual(p.toast(), "Playlist terminee : \"Liste a\" (5 videos).");
  assert.strictEqual(p.page("historique[0].videosTerminees.length"), 9);
});

test("a failed video's cause: in its row's tooltip, again when the view is rebuilt, and in the closing toast", async () => {
  const p = await page({ reponses: { relancer_video_playlist_echouee: "Video relancee." } });
  const entree = await p.coller("a", 3);
  await p.clic("#carte-playlist-resume");
  await p.clic("#btn-telecharger-tout-playlist");
  const seule = "ERROR: unable to open for writing: [Errno 30] Read-only file system: '/ro/2 - Video 2.mp4.part'";
  const longue = "ERROR: " + "é".repeat(400);
  await p.progres("a", 1, { pourcentage: 100 });
  await p.progres("a", 2, { echec: true, erreur: seule });
  await p.progres("a", 3, { echec: true, erreur: longue });
  const infobulles = () => [...p.document.querySelectorAll("#playlist-liste .ligne-video-playlist")]
    .map((l) => [l.querySelector(".progres-video").textContent, l.dataset.tooltip]);
  const attendu = [[" terminé (100%)", undefined], [" échec", seule], [" échec", longue.slice(0, 299) + "\u2026"]];
  assert.deepStrictEqual(infobulles(), attendu);

  p.hote.runs[0].resoudre("Playlist terminee.");
  await p.horloge.avancer(0);
  assert.strictEqual(p.toast(), "Playlist telechargee, mais incomplete (1/3 videos) : \"Liste a\". Dernière erreur : "
    + longue.slice(0, 159) + "\u2026");
  // The view built again from the entry: the causes stay.
  await p.clic("#btn-retour-playlist");
  await p.clic("#carte-playlist-resume");
  assert.deepStrictEqual(infobulles().slice(1), attendu.slice(1));

  // A retry takes the cause away while it runs; a host that names no cause leaves none.
  await p.clic("#playlist-liste .ligne-video-playlist:nth-child(2) .btn-reessayer-video");
  assert.strictEqual(infobulles()[1][1], undefined);
  await p.clic("#miniature-overlay-playlist");
  for (const i of [1, 2]) await p.progres("a", i, { pourcentage: 100 });
  await p.progres("a", 3, { echec: true });
  p.hote.runs[1].resoudre("Playlist terminee.");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(clair([...entree.erreursParVideo]), []);
  assert.strictEqual(p.toast(), "Playlist telechargee, mais incomplete (2/3 videos) : \"Liste a\".");
});

test("a playlist started while another is paused runs its own videos; the paused one then resumes its unfinished ones", async () => {
  const p = await page();
  const a = await p.coller("a", 4);
  const b = await p.coller("b", 2);
  p.page(`telechargerPlaylist(fileAttente.find((e) => e.url.includes("list=a")))`);
  await p.horloge.avancer(0);
  await p.progres("a", 1, { pourcentage: 100 });
  // Between two streams of a merged download: not finished.
  await p.progres("a", 2, { pourcentage: 100, en_cours: true });
  await p.progres("a", 3, { echec: true });
  p.page(`pauserPlaylist(fileAttente.find((e) => e.url.includes("list=a")))`);
  await p.horloge.avancer(0);
  p.hote.runs[0].resoudre("Playlist en pause.");
  await p.horloge.avancer(0);

  p.page(`telechargerPlaylist(fileAttente.find((e) => e.url.includes("list=b")))`);
  await p.horloge.avancer(0);
  assert.deepStrictEqual(clair(p.hote.runs[1].args.videos.map((v) => v.url)), [lien("b", 1), lien("b", 2)]);
  for (const i of [1, 2]) await p.progres("b", i, { pourcentage: 100 });
  assert.strictEqual(b.progressionParVideo.size, 2);
  const terminees = (nom) => p.page(`(historique.find((h) => h.urlOrigine.includes("list=${nom}")) || { videosTerminees: [] }).videosTerminees.map((v) => v.url)`);
  assert.deepStrictEqual(clair(terminees("a")), [lien("a", 1)]);
  assert.deepStrictEqual(clair(terminees("b")), [lien("b", 1), lien("b", 2)]);
  p.hote.runs[1].resoudre("Playlist terminee.");
  await p.horloge.avancer(0);
  assert.strictEqual(p.toast(), "Playlist terminee : \"Liste b\" (2 videos).");
  // The paused playlist waits for its user.
  assert.strictEqual(p.hote.runs.length, 2);
  assert.strictEqual(a.statut, "pause");

  // The host's record is now the other run's: what is sent is what remains to do.
  p.page(`telechargerPlaylist(fileAttente.find((e) => e.url.includes("list=a")))`);
  await p.horloge.avancer(0);
  assert.deepStrictEqual(clair(p.hote.runs[2].args.videos.map((v) => v.index)), [2, 3, 4]);
  assert.strictEqual(a.nbVideosTotal, 4);
  for (const i of [2, 3, 4]) await p.progres("a", i, { pourcentage: 100 });
  p.hote.runs[2].resoudre("Playlist terminee.");
  await p.horloge.avancer(0);
  assert.strictEqual(p.toast(), "Playlist terminee : \"Liste a\" (4 videos).");
  assert.strictEqual(p.page("fileAttente.length"), 0);
});

test("a video retried after its run ended, or continued while its playlist is paused, reports to its own playlist", async () => {
  const relances = [];
  const p = await page({ reponses: { relancer_video_playlist_echouee: (a) => { relances.push(a); return "Video relancee."; } } });
  const a = await p.coller("a", 2);
  await p.clic("#carte-playlist-resume");
  await p.clic("#btn-telecharger-tout-playlist");
  await p.progres("a", 1, { pourcentage: 100 });
  await p.progres("a", 2, { echec: true, erreur: "ERROR: HTTP Error 503" });
  p.hote.runs[0].resoudre("Playlist terminee.");
  await p.horloge.avancer(0);
  assert.strictEqual(a.statut, "echecs");

  // Retried while another playlist runs: its events are still the failed playlist's. The
  // retry names its playlist, whose failure it is.
  await p.clic("#playlist-liste .btn-reessayer-video");
  assert.deepStrictEqual(clair(relances), [{ url: lien("a", 2), playlist: a.url }]);
  const b = await p.coller("b", 1);
  p.page(`telechargerPlaylist(fileAttente.find((e) => e.url.includes("list=b")))`);
  await p.horloge.avancer(0);
  const texte = () => p.document.querySelector("#playlist-liste .ligne-video-playlist .progres-video").textContent;
  assert.strictEqual(texte(), " Téléchargement en cours...");
  await p.progres("a", 2, { pourcentage: 50, en_cours: true });
  assert.strictEqual(texte(), " 50.0%");
  await p.progres("a", 2, { pourcentage: 100, chemin: "/tmp/sortie/2 - Video 2.mp4" });
  assert.strictEqual(texte(), " terminé (100%)");
  assert.strictEqual(a.echecsUrls.size, 0);
  assert.strictEqual(p.page(`historique.find((h) => h.urlOrigine.includes("list=a")).videosTerminees.length`), 2);
  assert.deepStrictEqual([b.progressionParVideo.size, b.echecsUrls.size], [0, 0]);
  assert.strictEqual(p.page(`historique.some((h) => h.urlOrigine.includes("list=b"))`), false);

  // Paused, then one video continued on its own: its end is recorded and a resume leaves it out.
  p.hote.runs[1].resoudre("Playlist terminee.");
  await p.horloge.avancer(0);
  const c = await p.coller("c", 3);
  p.page(`telechargerPlaylist(fileAttente.find((e) => e.url.includes("list=c")))`);
  await p.horloge.avancer(0);
  p.page(`pauserPlaylist(fileAttente.find((e) => e.url.includes("list=c")))`);
  await p.horloge.avancer(0);
  await p.progres("c", 2, { pourcentage: 100 });
  assert.deepStrictEqual(clair(p.page(`historique.find((h) => h.urlOrigine.includes("list=c")).videosTerminees.map((v) => v.url)`)), [lien("c", 2)]);
  assert.strictEqual(c.progressionParVideo.get(lien("c", 2)), 100);
  p.page(`telechargerPlaylist(fileAttente.find((e) => e.url.includes("list=c")))`);
  await p.horloge.avancer(0);
  assert.deepStrictEqual(clair(p.hote.runs[3].args.videos.map((v) => v.index)), [1, 3]);
});

test("a failed playlist leaves the queue once its last failure is retried with success", async () => {
  const p = await page({ reponses: { relancer_video_playlist_echouee: "Video relancee." } });
  const a = await p.coller("a", 3);
  await p.clic("#carte-playlist-resume");
  await p.clic("#btn-telecharger-tout-playlist");
  await p.progres("a", 1, { pourcentage: 100 });
  for (const i of [2, 3]) await p.progres("a", i, { echec: true, erreur: "ERROR: HTTP Error 503" });
  p.hote.runs[0].resoudre("Playlist terminee.");
  await p.horloge.avancer(0);
  assert.strictEqual(a.statut, "echecs");
  const reessayer = async (i) => {
    const ligne = [...p.document.querySelectorAll("#playlist-liste .ligne-video-playlist")]
      .find((l) => l.querySelector(".carte-fermer").dataset.url === lien("a", i));
    await p.clic(`#playlist-liste .ligne-video-playlist:nth-child(${[...ligne.parentNode.children].indexOf(ligne) + 1}) .btn-reessayer-video`);
  };

  // One failure left, or a retry that fails again: the entry stays with its retry rows.
  await reessayer(2);
  await p.progres("a", 2, { pourcentage: 100 });
  await reessayer(3);
  await p.progres("a", 3, { pourcentage: 40, en_cours: true });
  await p.progres("a", 3, { echec: true, erreur: "ERROR: HTTP Error 503" });
  assert.deepStrictEqual([p.page("fileAttente.length"), a.statut, clair([...a.echecsUrls])], [1, "echecs", [lien("a", 3)]]);

  await reessayer(3);
  await p.progres("a", 3, { pourcentage: 100, chemin: "/tmp/sortie/3 - Video 3.mp4" });
  assert.strictEqual(p.page("fileAttente.length"), 0);
  assert.strictEqual(p.page("entreePlaylistAffichee"), null);
  assert.strictEqual(p.document.getElementById("ligne-entete-playlist-detail").hidden, true);
  assert.strictEqual(p.document.getElementById("zone-recherche-video").hidden, false);
  assert.strictEqual(p.page(`historique.find((h) => h.urlOrigine.includes("list=a")).videosTerminees.length`), 3);
  const sauvees = p.appels.filter((x) => x[0] === "sauvegarder_file_attente");
  assert.strictEqual(sauvees[sauvees.length - 1][1].contenu, "[]");

  // Not shown: the same, and the shown playlist keeps its view.
  const b = await p.coller("b", 1);
  p.page(`telechargerPlaylist(fileAttente.find((e) => e.url.includes("list=b")))`);
  await p.horloge.avancer(0);
  await p.progres("b", 1, { echec: true });
  p.hote.runs[1].resoudre("Playlist terminee.");
  await p.horloge.avancer(0);
  const c = await p.coller("c", 1);
  assert.deepStrictEqual([b.statut, p.page("entreePlaylistAffichee") === p.page("fileAttente[1]")], ["echecs", true]);
  p.page(`afficherApercuPlaylist(fileAttente.find((e) => e.url.includes("list=c")))`);
  p.page(`invoke("relancer_video_playlist_echouee", { url: "${lien("b", 1)}" })`);
  await p.progres("b", 1, { pourcentage: 100 });
  assert.deepStrictEqual(clair(p.page("fileAttente.map((e) => e.titre)")), ["Liste c"]);
  assert.strictEqual(p.page("entreePlaylistAffichee") === p.page("fileAttente[0]"), true);
  assert.strictEqual(p.document.getElementById("carte-playlist-resume").hidden, false);
  assert.strictEqual(p.document.getElementById("titre-playlist-resume").textContent, c.titre);
});

test("a restart in the middle of a run resumes with the videos that were not finished", async () => {
  const p = await page();
  await p.coller("a", 5);
  p.page(`telechargerPlaylist(fileAttente.find((e) => e.url.includes("list=a")))`);
  await p.horloge.avancer(0);
  await p.progres("a", 1, { pourcentage: 100 });
  await p.progres("a", 2, { echec: true });
  await p.progres("a", 3, { pourcentage: 100 });
  await p.progres("a", 4, { pourcentage: 30, en_cours: true });
  await p.horloge.avancer(0);
  // The window closes here: what the application finds on its next start is the last save.
  const sauvees = p.appels.filter((x) => x[0] === "sauvegarder_file_attente");
  const texte = sauvees[sauvees.length - 1][1].contenu;

  const q = await page({ reponses: { charger_file_attente: texte } });
  const a = q.entree("a");
  assert.strictEqual(a.statut, "pause");
  q.page(`telechargerPlaylist(fileAttente[0])`);
  await q.horloge.avancer(0);
  assert.deepStrictEqual(clair(q.hote.runs[0].args.videos.map((v) => v.index)), [2, 4, 5]);
});

test("a run whose last videos are paused one by one stays paused; a resume with nothing left to do ends it", async () => {
  const p = await page({ reponses: { pauser_video_playlist: "Video mise en pause." } });
  const a = await p.coller("a", 2);
  await p.clic("#carte-playlist-resume");
  await p.clic("#btn-telecharger-tout-playlist");
  await p.progres("a", 1, { pourcentage: 100 });
  await p.progres("a", 2, { pourcentage: 20, en_cours: true });
  await p.clic("#playlist-liste .ligne-video-playlist:nth-child(2) .miniature-overlay");
  await p.progres("a", 2, {});
  p.hote.runs[0].resoudre("Playlist en pause.");
  await p.horloge.avancer(0);
  assert.deepStrictEqual([a.statut, p.page("fileAttente.length")], ["pause", 1]);
  assert.deepStrictEqual([p.document.getElementById("btn-pause-playlist").hidden, p.document.getElementById("btn-cancel-playlist").hidden], [true, false]);

  // Resumed from the card: the paused video goes out again.
  await p.clic("#miniature-overlay-playlist");
  assert.deepStrictEqual(clair(p.hote.runs[1].args.videos.map((v) => v.index)), [2]);
  await p.progres("a", 2, { pourcentage: 100 });
  p.page(`pauserPlaylist(fileAttente[0])`);
  await p.horloge.avancer(0);
  p.hote.runs[1].resoudre("Playlist en pause.");
  await p.horloge.avancer(0);
  // Every video done: the resume sends none, and the run's end removes the entry.
  await p.clic("#miniature-overlay-playlist");
  assert.deepStrictEqual(clair(p.hote.runs[2].args.videos), []);
  p.hote.runs[2].resoudre("Playlist terminee.");
  await p.horloge.avancer(0);
  assert.strictEqual(p.page("fileAttente.length"), 0);
});
