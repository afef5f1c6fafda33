// The start-up sequence behind the loading screen, with the host's commands answered,
// refused or slow.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

// Values made in the page's realm compare by structure only once copied out.
const plat = (v) => JSON.parse(JSON.stringify(v));

const HOTE = { default_raduveva_dir: "/home/u/Raduvevas", charger_preferences: { themeMode: "sombre" }, mode_developpement: false };

// Owner functions that record their calls in window.traces.
const TRACES = `
window.traces = [];
async function appliquerPreferencesChargees(p) { window.traces.push(["preferences", p, initialisationTerminee]); }
function verifierAnnonce() { window.traces.push(["annonce"]); }
function verifierMiseAJourApp() { window.traces.push(["maj"]); }
function verifierRappelSponsorblock() { window.traces.push(["sponsorblock", initialisationTerminee]); }
function verifierRotationThemeAutomatique() { window.traces.push(["rotation"]); }
`;

test("un demarrage ordinaire suit l'ordre et leve l'ecran de chargement", async () => {
  const p = chargerPage({ hote: {}, reponses: HOTE, apres: TRACES });
  const ecran = p.document.getElementById("ecran-chargement");
  assert.strictEqual(p.page("initialisationTerminee"), false);
  // The window's transitions wait for the start's end.
  assert.ok(p.document.documentElement.hasAttribute("data-demarrage"));
  await p.horloge.avancer(0);
  assert.ok(!p.document.documentElement.hasAttribute("data-demarrage"));
  // The start's reads go first, as the page's script begins; each is asked once.
  assert.deepStrictEqual(p.commandes(), ["default_raduveva_dir", "charger_preferences", "charger_file_attente",
    "fichiers_demarrage", "fichiers_ajouter_file_demarrage", "navigateur_masquer", "ajuster_taille_min_fenetre", "mode_developpement"]);
  assert.strictEqual(p.page("dossierSortie"), "/home/u/Raduvevas");
  // An answer the start used is not served again: a later read asks the host.
  p.window.eval('lectureDemarrage("charger_preferences")');
  assert.deepStrictEqual(p.commandes().filter((c) => c === "charger_preferences").length, 2);
  assert.deepStrictEqual(plat(p.window.traces.slice(0, 2)), [["preferences", { themeMode: "sombre" }, false], ["sponsorblock", true]]);
  assert.strictEqual(p.page("initialisationTerminee"), true);
  // The page is shown at once, and the screen starts leaving.
  assert.ok(!p.document.documentElement.hasAttribute("data-sous-chargement"));
  assert.deepStrictEqual(Array.from(ecran.classList), ["ecran-chargement-disparition"]);
  assert.ok(ecran.isConnected);
  assert.ok(p.document.querySelector('.view-pane[data-vue="navigateur"]').classList.contains("active"));
  assert.strictEqual(p.document.querySelector('.nav-item[data-onglet="journal"]').hidden, true);
  assert.ok(p.document.querySelector('.view-pane[data-vue="journal"]'), "the journal pane stays");
  for (const nom of ["raduveva-log", "playlist-progres", "telechargement-progres", "scan-progression", "scan-lot"]) {
    assert.strictEqual(p.ecoute(nom), 1, nom);
  }
  await p.horloge.avancer(500);
  assert.ok(!ecran.isConnected);
  assert.ok(!p.window.traces.some((t) => t[0] === "annonce"));
  await p.horloge.avancer(3500);
  assert.deepStrictEqual(plat(p.window.traces).map((t) => t[0]), ["preferences", "sponsorblock", "rotation", "annonce", "maj"]);
  await p.horloge.avancer(600000);
  assert.deepStrictEqual(plat(p.window.traces).slice(5).map((t) => t[0]).sort(), ["annonce", "rotation"]);
  assert.deepStrictEqual(p.erreurs, []);
});

test("des commandes refusees n'arretent pas le demarrage", async () => {
  for (const [nom, reponses, journalAttendu] of [
    ["toutes absentes", {}, ["Erreur au demarrage : Command default_raduveva_dir not found",
      "Impossible de charger les preferences : Command charger_preferences not found"]],
    ["preferences illisibles", { ...HOTE, charger_preferences: () => { throw "fichier illisible"; } },
      ["Impossible de charger les preferences : fichier illisible"]],
  ]) {
    const p = chargerPage({ hote: {}, reponses });
    await p.horloge.avancer(600);
    const journal = p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
    assert.deepStrictEqual(journal, journalAttendu, nom);
    assert.strictEqual(p.page("initialisationTerminee"), true, nom);
    assert.strictEqual(p.document.getElementById("ecran-chargement"), null, nom);
    assert.ok(p.document.querySelector('.view-pane[data-vue="navigateur"]').classList.contains("active"), nom);
    assert.strictEqual(p.document.querySelector('.nav-item[data-onglet="journal"]').hidden, reponses.mode_developpement === false, nom);
    if (!reponses.default_raduveva_dir) assert.strictEqual(p.page("dossierSortie"), ".", nom);
  }
});

test("une erreur pendant l'application des preferences est journalisee et le drapeau est leve", async () => {
  const p = chargerPage({ hote: {}, reponses: HOTE, apres: "async function appliquerPreferencesChargees() { throw new Error('cassé'); }" });
  await p.horloge.avancer(0);
  assert.match(p.document.getElementById("journal").textContent, /^Impossible de charger les preferences : Error: cassé\n$/);
  assert.strictEqual(p.page("initialisationTerminee"), true);
});

test("le premier onglet suit la case du lecteur, sauf si des fichiers de demarrage ont ete traites", async () => {
  const cocher = `async function appliquerPreferencesChargees() {
    document.getElementById("chk-accueil-vantelor-player").checked = true;
  }`;
  const p = chargerPage({ hote: {}, reponses: HOTE, apres: cocher });
  await p.horloge.avancer(0);
  assert.ok(p.document.querySelector('.view-pane[data-vue="lecteur"]').classList.contains("active"));

  // Media given on the command line: the screen waits for them, and no tab is chosen after.
  const fichiers = `${cocher}
    desFichiersDemarrageTraites = true;
    let finirFichiers;
    promesseFichiersDemarrage = new Promise((r) => { finirFichiers = r; });`;
  const q = chargerPage({ hote: {}, reponses: HOTE, apres: fichiers });
  await q.horloge.avancer(1000);
  const ecran = q.document.getElementById("ecran-chargement");
  assert.ok(!ecran.classList.contains("ecran-chargement-disparition"));
  q.page("basculerOnglet('theme'); finirFichiers()");
  await q.horloge.avancer(16);
  assert.ok(ecran.classList.contains("ecran-chargement-disparition"));
  assert.ok(q.document.querySelector('.view-pane[data-vue="theme"]').classList.contains("active"));
});

test("l'ecran de chargement prend la couleur du mode que l'hote a marque avant la premiere image", () => {
  for (const [mode, couleur, clair, eclat] of [
    ["clair", "rgb(242, 242, 244)", true, ""],
    ["sombre", "rgb(0, 0, 0)", false, "1.4"],
    ["inconnu", "rgb(10, 10, 12)", false, "1.4"],
  ]) {
    const p = chargerPage({ avant: `document.documentElement.setAttribute("data-mode-demarrage", "${mode}")` });
    const ecran = p.document.getElementById("ecran-chargement");
    assert.strictEqual(ecran.style.backgroundColor, couleur, mode);
    assert.strictEqual(ecran.classList.contains("ecran-chargement-mode-clair"), clair, mode);
    if (eclat) assert.strictEqual(ecran.style.getPropertyValue("--eclat-max"), eclat, mode);
  }
  const vierge = chargerPage();
  assert.strictEqual(vierge.document.getElementById("ecran-chargement").style.backgroundColor, "");
  vierge.page("appliquerFondEcranChargement('sombre')");
  assert.strictEqual(vierge.document.getElementById("ecran-chargement").style.backgroundColor, "rgb(0, 0, 0)");
});

test("les dialogues sont detaches une fois la suite venue et la page est en mode clair", async () => {
  const p = chargerPage();
  await p.horloge.avancer(0);
  assert.strictEqual(p.document.querySelectorAll(".fond-modal").length, 0);
  assert.ok(p.page("elFondsModaux").length > 0);
  assert.strictEqual(p.document.documentElement.dataset.mode, "clair");
  assert.ok(p.document.body.classList.contains("coquille-desktop"));
  assert.ok(p.document.getElementById("mode-clair").classList.contains("active"));
});

test("la page se montre avant la suite des ecrans, qui arrive ensuite avec ses preferences", async () => {
  const stocke = { assistantPremierLancementVu: true, themeMode: "sombre", triPreferences: { albums: "annee-desc" }, albumMinTitres: 5 };
  const p = chargerPage({ suiteSeparee: true, reponses: { charger_preferences: stocke, sauvegarder_preferences: null } });
  await p.horloge.avancer(0);
  // The suite's screens are not in the page yet: empty templates keep their places.
  assert.strictEqual(p.document.getElementById("lecteur-app"), null);
  assert.ok(p.document.querySelectorAll("template[data-marquage-suite]").length >= 2);
  // The browser is shown and usable; the suite is asked for, not there yet.
  assert.ok(!p.document.documentElement.hasAttribute("data-sous-chargement"));
  assert.ok(p.document.querySelector('.view-pane[data-vue="navigateur"]').classList.contains("active"));
  assert.strictEqual(p.page("suiteChargee"), false);
  assert.ok(p.document.querySelector('script[src="app-suite.js"]'));
  assert.strictEqual(p.page("initialisationTerminee"), false);
  // A switch to a tab of the suite waits for it; a save waits for the suite's groups.
  p.document.querySelector('.nav-item[data-onglet="lecteur"]').click();
  p.page("sauvegarderPreferences()");
  await p.horloge.avancer(0);
  assert.ok(p.document.querySelector('.view-pane[data-vue="navigateur"]').classList.contains("active"));
  assert.ok(!p.commandes().includes("sauvegarder_preferences"));
  assert.ok(p.page("elFondsModaux").every((f) => f.isConnected));

  p.livrerSuite();
  await p.horloge.avancer(1000);
  assert.strictEqual(p.document.querySelectorAll("template[data-marquage-suite]").length, 0);
  assert.strictEqual(p.page("MARQUAGE_SUITE.length"), 0);
  assert.ok(p.document.querySelector('#fenetre-principale .view-pane[data-vue="lecteur"] #lecteur-app'));
  // A stored value of a field that came with the suite is applied to it, not lost.
  assert.strictEqual(p.page("elementParId('parametres-album-min-titres')").value, "5");
  assert.strictEqual(p.page("preferencesTri").albums, "annee-desc");
  assert.ok(p.document.querySelector('.view-pane[data-vue="lecteur"]').classList.contains("active"));
  assert.strictEqual(p.page("initialisationTerminee"), true);
  assert.ok(p.page("elFondsModaux").every((f) => !f.isConnected));
  // The save asked for meanwhile is made once, with the suite's keys as they were stored.
  const sauvegardes = p.appels.filter((a) => a[0] === "sauvegarder_preferences");
  assert.strictEqual(sauvegardes.length, 1);
  assert.deepStrictEqual(plat(sauvegardes[0][1].preferences.triPreferences).albums, "annee-desc");
  assert.strictEqual(sauvegardes[0][1].preferences.albumMinTitres, 5);
  // The suite's dialogs are detached with the others, and close on a click beside them.
  const fondMaj = p.page("elFondsModaux").find((f) => f.id === "fond-modal-maj-app");
  assert.ok(fondMaj && !fondMaj.isConnected);
  assert.strictEqual(p.ecoute("scan-lot"), 1);
  assert.deepStrictEqual(p.erreurs, []);
});

test("un demarrage qui ouvre le lecteur attend la suite avant de montrer la page", async () => {
  for (const [nom, reponses] of [
    ["fichiers ouverts avec l'application", { fichiers_demarrage: ["/m/a.mp3"], fichiers_media_depuis_chemins: [] }],
    ["lecteur en page d'accueil", { charger_preferences: { accueilVantelorPlayer: true } }],
  ]) {
    const p = chargerPage({ suiteSeparee: true, reponses });
    await p.horloge.avancer(0);
    assert.ok(p.document.documentElement.hasAttribute("data-sous-chargement"), nom);
    assert.ok(p.document.querySelector('script[src="app-suite.js"]'), nom);
    p.livrerSuite();
    await p.horloge.avancer(2000);
    assert.ok(!p.document.documentElement.hasAttribute("data-sous-chargement"), nom);
    assert.strictEqual(p.page("initialisationTerminee"), true, nom);
    assert.deepStrictEqual(p.erreurs, [], nom);
  }
});

test("un telechargement fini avant la suite des ecrans quitte la file et entre dans l'historique", async () => {
  const p = chargerPage({ suiteSeparee: true, reponses: { ...HOTE, sauvegarder_preferences: null } });
  await p.horloge.avancer(0);
  assert.strictEqual(p.page("suiteChargee"), false);
  p.window.eval(`fileAttente.push({ id: 41, type: "video", statut: "actif", reglages: { quality: "720", qualityLabel: "720p" },
    info: { title: "Une video", duration: 61, ext: "mp4" } });
    reinitialiserControlesVideo(fileAttente[0], true, "/home/u/Raduvevas/Une video.mp4");`);
  await p.horloge.avancer(0);
  assert.strictEqual(p.page("fileAttente.length"), 0);
  assert.deepStrictEqual(plat(p.page("historique.map((h) => [h.titre, h.chemin])")), [["Une video", "/home/u/Raduvevas/Une video.mp4"]]);
  assert.deepStrictEqual(p.erreurs, []);
});
