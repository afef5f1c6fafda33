// The start's record in two parts, as the host answers its first load: the first screen
// applied from the record without its large keys, then those keys, asked for once the
// screen is shown and applied before the suite's groups and the start's end.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

const LOURDES = ["favoris", "nombreEcoutes", "playlists", "historique"];

const solo = (id) => ({
  id, type: "video", titre: `Video ${id}`, vignette: null, sousTitre: "", qualiteValeur: "720", dateAjout: id, chemin: `/d/${id}.mp4`,
  urlOrigine: null, vignettes: null, videosTerminees: null,
});
const liste = (id) => ({
  id, type: "playlist", titre: `Liste ${id}`, vignette: null, sousTitre: "1 video terminee", qualiteValeur: "720", dateAjout: id,
  chemin: null, urlOrigine: `https://p.example/${id}`, vignettes: [],
  videosTerminees: [{ titre: "Clip 1", url: "https://v.example/1", vignette: null, chemin: "/d/clip-1.mp4" }],
});
const STOCKE = {
  assistantPremierLancementVu: true, themeMode: "sombre",
  historique: [solo(3), liste(2), solo(1)],
  nombreEcoutes: { "/m/a.mp3": 4 },
  favoris: [{ chemin: "/m/a.mp3", dateAjout: 10 }],
  playlists: [{ id: "p1", nom: "Route", icone: "", couleur1: null, couleur2: null, dateCreation: 5, fichiers: [{ chemin: "/m/a.mp3", dateAjout: 6 }] }],
};

// A packaged page (the suite comes when the test delivers it) whose host answers the first
// load in two parts; the large keys come when the test says (`livrer`, `refuser`).
async function pageEnDeuxFois(reponses = {}) {
  const premier = {}, reste = {};
  for (const [cle, valeur] of Object.entries(STOCKE)) (LOURDES.includes(cle) ? reste : premier)[cle] = structuredClone(valeur);
  let reponse;
  const differees = new Promise((resolve, reject) => { reponse = { resolve, reject }; });
  const p = chargerPage({
    suiteSeparee: true,
    reponses: {
      charger_preferences: (a) => (a && a.differees ? differees : { preferences: premier, differees: LOURDES }),
      sauvegarder_preferences: null, sauvegarder_pochette_reelle: null, generer_miniature: null,
      verifier_fichiers_existants: (a) => a.chemins.map(() => true),
      ...reponses,
    },
  });
  await p.horloge.avancer(0);
  p.livrer = async () => { reponse.resolve(reste); await p.horloge.avancer(0); };
  p.refuser = async (e) => { reponse.reject(e); await p.horloge.avancer(0); };
  // The suite comes in slices a frame apart.
  p.suite = async () => { p.livrerSuite(); await p.horloge.avancer(2000); };
  p.sauvegardes = () => p.appels.filter((a) => a[0] === "sauvegarder_preferences");
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  p.cartes = () => p.document.querySelectorAll("#historique-liste .carte-historique").length;
  return p;
}

test("les grandes cles arrivent apres le premier ecran; avant elles rien n'est ecrit, et les entrees ajoutees entre-temps restent, une fois", async () => {
  let miniature;
  const p = await pageEnDeuxFois({
    generer_miniature: (a) => (a.chemin === "/d/n.mp4" ? new Promise((r) => { miniature = r; }) : null),
  });
  // The first screen is shown from the first part; the rest is asked for then.
  assert.strictEqual(p.document.documentElement.getAttribute("data-mode"), "sombre");
  assert.ok(!p.document.documentElement.hasAttribute("data-sous-chargement"));
  assert.deepStrictEqual(JSON.parse(JSON.stringify(p.appels.filter((a) => a[0] === "charger_preferences").map((a) => a[1]))),
    [{}, { differees: true }]);

  // A download ends, and a playlist's video too, before the history came.
  p.page(`historique.unshift({ id: nouvelIdHistorique(), type: "video", titre: "Nouvelle", vignette: null, sousTitre: "",
    qualiteValeur: "720", dateAjout: 50, chemin: "/d/n.mp4" });
    remplacerVignetteHistoriqueParVersionLocale(historique[0].id, "/d/n.mp4");
    sauvegarderPreferences();`);
  p.page(`ajouterVideoTermineeAHistorique({ url: "https://p.example/2", info: { title: "Liste 2", entries: [{ url: "https://v.example/9",
    title: "Clip 9", thumbnail: "https://i.example/9.jpg" }] }, reglages: { quality: "720" } }, { url: "https://v.example/9", chemin: "/d/clip-9.mp4" });`);
  // The suite's groups wait for them too; the start does not end, nothing is saved.
  await p.suite();
  assert.strictEqual(p.page("initialisationTerminee"), false);
  assert.strictEqual(p.sauvegardes().length, 0);

  await p.livrer();
  assert.strictEqual(p.page("initialisationTerminee"), true);
  // The thumbnail's answer comes after the entry took its new id: it lands on that entry.
  miniature("/cache/n.jpg");
  await p.horloge.avancer(300);
  const record = p.recordHote();
  const ids = record.historique.map((h) => h.id);
  assert.deepStrictEqual(ids, [4, 3, 2, 1]);
  assert.strictEqual(record.historique[0].titre, "Nouvelle");
  assert.match(record.historique[0].vignette, /asset\.localhost/);
  assert.strictEqual(record.historique[3].vignette, null);
  const playlist = record.historique.filter((h) => h.urlOrigine === "https://p.example/2");
  assert.strictEqual(playlist.length, 1);
  assert.deepStrictEqual(playlist[0].videosTerminees.map((v) => v.url), ["https://v.example/1", "https://v.example/9"]);
  assert.deepStrictEqual(playlist[0].vignettes, ["https://i.example/9.jpg"]);
  assert.strictEqual(p.page("nouvelIdHistorique()"), 5);
  // The other large keys were applied as stored, and sent back as the host holds them: never.
  for (const cle of ["favoris", "nombreEcoutes", "playlists"]) assert.deepStrictEqual(record[cle], STOCKE[cle], cle);
  for (const [, a] of p.sauvegardes()) {
    for (const cle of ["favoris", "nombreEcoutes", "playlists"]) assert.ok(!(cle in (a.changements || {})), cle);
  }
  assert.deepStrictEqual(p.journal().filter((l) => /Impossible/.test(l)), []);
});

test("les grandes cles qui n'arrivent pas laissent la page comme un record illisible: aucune sauvegarde, dit une fois", async () => {
  const p = await pageEnDeuxFois();
  await p.refuser("fil d'etat indisponible");
  await p.suite();
  assert.strictEqual(p.page("initialisationTerminee"), true);
  assert.strictEqual(p.page("preferencesStockees"), null);
  p.page("basculerMode('clair'); sauvegarderPreferences(); sauvegarderPreferences();");
  await p.horloge.avancer(300);
  assert.strictEqual(p.sauvegardes().length, 0);
  const journal = p.journal();
  assert.strictEqual(journal.filter((l) => l === "Impossible de charger les preferences : fil d'etat indisponible").length, 1);
  assert.strictEqual(journal.filter((l) => /Preferences non enregistrees/.test(l)).length, 1);
});

test("l'onglet Historique ouvert avant l'arrivee de l'historique le montre des qu'il arrive", async () => {
  const p = await pageEnDeuxFois();
  await p.suite();
  p.page('basculerOnglet("historique")');
  assert.strictEqual(p.cartes(), 0);
  await p.livrer();
  assert.strictEqual(p.cartes(), 3);
});

test("une sauvegarde demandee avant l'arrivee des grandes cles attend leur arrivee, et ne les ecrase pas", async () => {
  const p = await pageEnDeuxFois();
  await p.suite();
  // Even with the start's end said: the record would hold their defaults.
  p.page("initialisationTerminee = true; sauvegarderPreferences();");
  await p.horloge.avancer(300);
  assert.strictEqual(p.sauvegardes().length, 0);
  p.page("basculerMode('clair')");
  await p.livrer();
  await p.horloge.avancer(300);
  assert.strictEqual(p.sauvegardes().length, 1);
  const record = p.recordHote();
  assert.strictEqual(record.themeMode, "clair");
  for (const cle of LOURDES) assert.deepStrictEqual(record[cle], STOCKE[cle], cle);
});
