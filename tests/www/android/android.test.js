// The interface's Android branches on the real page with an Android user agent and a fake
// bridge: video information and downloads through the mobile engine, the desktop-only
// features skipped, and the narrow layout's rules.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { chargerPage } = require("../page");

const WWW = path.resolve(__dirname, "../../../www");
const ANDROID_JS = fs.readFileSync(path.join(WWW, "android.js"), "utf8");
const AGENT = "Mozilla/5.0 (Linux; ANDROID 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile";
const PLAYLIST = "Les playlists ne sont pas encore prises en charge sur mobile - collez le lien d'une seule video.";

function differe() {
  let resoudre;
  const promesse = new Promise((a) => { resoudre = a; });
  return { promesse, resoudre };
}

// Objects made in the page's realm compare by value through JSON.
const plat = (v) => JSON.parse(JSON.stringify(v));

const infosMobiles = (url) => ({ ok: true, erreur: null, titre: "Video " + url, miniature: "https://img/" + url + ".jpg", duree: 42,
  qualites: [{ value: "best", label: "Meilleure" }, { value: "720", label: "720p" }, { value: "audio", label: "Audio" }] });

// Each mobile download waits on its own deferred answer, by link.
function page({ agent = AGENT, reponses = {} } = {}) {
  const telechargements = new Map();
  const p = chargerPage({
    avant: `Object.defineProperty(navigator, "userAgent", { value: ${JSON.stringify(agent)} });`,
    apres: ANDROID_JS,
    reponses: {
      "plugin:moteur-mobile|obtenir_infos_mobile": (a) => infosMobiles(a.url),
      telecharger_video_mobile_verifie: (a) => { const d = differe(); telechargements.set(a.url, { args: a, ...d }); return d.promesse; },
      taille_pour_qualite: null,
      sauvegarder_pochette_reelle: null,
      sauvegarder_file_attente: null,
      ...reponses,
    },
  });
  p.telechargements = telechargements;
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  p.file = () => JSON.parse(p.page("JSON.stringify(fileAttente.map((e) => [e.url, e.statut]))"));
  p.historique = () => JSON.parse(p.page("JSON.stringify(historique.map((h) => [h.titre, h.chemin, h.sousTitre]))"));
  p.ajouter = async (url) => { const r = p.page(`ajouterAFileAttente(${JSON.stringify(url)})`); await p.horloge.avancer(0); return r; };
  p.repondre = async (url, r) => { p.telechargements.get(url).resoudre(r); await p.horloge.avancer(0); };
  return p;
}

test("l'agent Android en toute casse fixe la plateforme; le bureau garde sa coquille et ses poignees", async () => {
  for (const [agent, android] of [[AGENT, true], ["Mozilla/5.0 (Linux; android 9)", true], ["Mozilla/5.0 (X11; Linux x86_64)", false]]) {
    const p = page({ agent });
    await p.horloge.avancer(0);
    assert.strictEqual(p.page("estAndroid"), android, agent);
    assert.strictEqual(p.document.body.classList.contains("coquille-desktop"), !android, agent);
    assert.strictEqual(p.document.querySelectorAll(".poignee-redim").length, android ? 0 : 8, agent);
  }
});

test("un telechargement passe par le moteur mobile : infos, actif, termine, historique, pochette d'une video", async () => {
  const p = page();
  await p.horloge.avancer(0);
  await p.ajouter("https://v/un");
  assert.deepStrictEqual(p.file(), [["https://v/un", "actif"]]);
  assert.ok(!p.commandes().includes("fetch_info"));
  assert.deepStrictEqual(plat(p.telechargements.get("https://v/un").args), { url: "https://v/un", qualite: "best" });
  assert.ok(p.journal().includes("Telechargement mobile demarre (qualite : best)..."), p.journal().join("\n"));
  const info = JSON.parse(p.page("JSON.stringify(fileAttente[0].info)"));
  assert.deepStrictEqual([info.title, info.has_chapters, info.artist, info.ext, info.duration], ["Video https://v/un", false, null, null, 42]);
  assert.ok(!("extractor" in info));

  await p.repondre("https://v/un", { ok: true, titre: "Video", fichier: "/sdcard/Video.mp4", taille: 1000, erreur: null });
  assert.deepStrictEqual(p.file(), []);
  assert.ok(p.journal().includes("Telechargement mobile termine : /sdcard/Video.mp4"));
  assert.deepStrictEqual(p.historique()[0].slice(0, 2), ["Video https://v/un", "/sdcard/Video.mp4"]);
  assert.match(p.historique()[0][2], /mp4/i);
  const pochettes = p.appels.filter((a) => a[0] === "sauvegarder_pochette_reelle");
  assert.deepStrictEqual(plat(pochettes.map((a) => a[1])), [{ chemin: "/sdcard/Video.mp4", urlPochette: "https://img/https://v/un.jpg" }]);
});

test("reponses du moteur : audio en majuscules sans pochette, fichier absent, refus, reponse perimee", async () => {
  const p = page();
  await p.horloge.avancer(0);
  for (const url of ["https://v/a", "https://v/b"]) await p.ajouter(url);
  await p.repondre("https://v/a", { ok: true, fichier: "/sdcard/Son.MP3", erreur: null });
  await p.repondre("https://v/b", { ok: true, fichier: null, erreur: null });
  assert.deepStrictEqual(p.historique().map((h) => h[1]), [null, "/sdcard/Son.MP3"]);
  assert.ok(!p.commandes().includes("sauvegarder_pochette_reelle"));

  await p.ajouter("https://v/c");
  await p.repondre("https://v/c", { ok: false, fichier: null, erreur: "" });
  assert.ok(p.journal().includes("Erreur : Erreur inconnue"), p.journal().join("\n"));
  assert.deepStrictEqual(p.file(), []);
  assert.strictEqual(p.historique().length, 2);

  // The entry restarted meanwhile: the first answer is dropped.
  await p.ajouter("https://v/d");
  p.page('fileAttente[0].jeton += 1');
  await p.repondre("https://v/d", { ok: false, erreur: "trop tard" });
  assert.ok(!p.journal().some((l) => l.includes("trop tard")));
  assert.deepStrictEqual(p.file(), [["https://v/d", "actif"]]);
});

test("une playlist est refusee sans appel; des infos refusees ne mettent rien en file", async () => {
  const p = page({ reponses: { "plugin:moteur-mobile|obtenir_infos_mobile": { ok: false, erreur: "" } } });
  await p.horloge.avancer(0);
  const avant = p.appels.length;
  assert.strictEqual(await p.ajouter("https://site/playlist?list=PL1"), null);
  assert.strictEqual(p.appels.length, avant);
  assert.deepStrictEqual(p.file(), []);
  assert.ok(p.journal().includes("Erreur (file d'attente) : " + PLAYLIST), p.journal().join("\n"));
  assert.strictEqual(p.document.getElementById("notification-toast-texte").textContent, "Ce lien n'a pas pu etre recupere. Reessayez plus tard.");
  assert.strictEqual(p.document.getElementById("btn-fetch").disabled, false);
  await p.horloge.avancer(5999);
  assert.strictEqual(p.document.getElementById("notification-toast").classList.contains("visible"), true);

  assert.strictEqual(await p.ajouter("https://v/x"), null);
  assert.ok(p.journal().includes("Erreur (file d'attente) : Erreur inconnue"), p.journal().join("\n"));
  assert.deepStrictEqual(p.file(), []);
});

test("sur l'appareil, les fonctions du bureau sont sautees et les evenements du navigateur viennent du pont mobile", async () => {
  const bureau = page({ agent: "Mozilla/5.0 (X11; Linux x86_64)", reponses: { fichiers_demarrage: [], fichiers_ajouter_file_demarrage: [] } });
  const mobile = page();
  await bureau.horloge.avancer(0);
  await mobile.horloge.avancer(0);
  for (const c of ["fichiers_demarrage", "fichiers_ajouter_file_demarrage"]) {
    assert.ok(bureau.commandes().includes(c), c);
    assert.ok(!mobile.commandes().includes(c), c);
  }
  for (const nom of ["navigateur-url-changee", "navigateur-telecharger-demande", "navigateur-video-en-lecture"]) {
    assert.strictEqual(bureau.ecoute(nom), 1, nom);
    assert.strictEqual(mobile.ecoute(nom), 0, nom);
  }
  assert.strictEqual(mobile.ecoute("url-changee"), 1);
  assert.strictEqual(mobile.ecoute("telecharger-demande"), 1);
  // The focus pill: on the device only the player tab shows it.
  mobile.page('basculerOnglet("navigateur")');
  bureau.page('basculerOnglet("navigateur")');
  assert.strictEqual(mobile.document.getElementById("pastille-focus-musical").hidden, true);
  assert.strictEqual(bureau.document.getElementById("pastille-focus-musical").hidden, false);
});

test("le tiroir du menu : le bouton l'ouvre et le ferme, le fond et un choix de menu le ferment", async () => {
  const p = page();
  await p.horloge.avancer(0);
  const panneau = p.document.querySelector(".floating-sidebar");
  const fond = p.document.getElementById("drawer-fond");
  const ouvert = () => [panneau.classList.contains("sidebar-ouverte"), fond.classList.contains("drawer-fond-visible")];
  assert.deepStrictEqual(ouvert(), [false, false]);
  p.document.getElementById("btn-menu-mobile").click();
  assert.deepStrictEqual(ouvert(), [true, true]);
  p.document.getElementById("btn-menu-mobile").click();
  assert.deepStrictEqual(ouvert(), [false, false]);
  for (const fermer of [() => fond.click(), () => p.document.querySelector('.nav-item[data-onglet="historique"]').click(),
    () => p.document.getElementById("profil-card").click()]) {
    p.document.getElementById("btn-menu-mobile").click();
    fermer();
    assert.deepStrictEqual(ouvert(), [false, false]);
  }
  assert.ok(p.document.querySelector('.view-pane[data-vue="profil"]').classList.contains("active"));
});

test("la page charge android.css apres style.css, et android.js apres app.js", () => {
  const p = page();
  const feuilles = [...p.document.querySelectorAll('link[rel="stylesheet"]')].map((l) => l.getAttribute("href"));
  assert.deepStrictEqual(feuilles, ["style.css", "android.css"]);
  const html = require("../page").joindre("app/ordre-page.txt", "");
  assert.ok(html.indexOf('src="app.js"') < html.indexOf('src="android.js"'));
  const css = fs.readFileSync(path.join(WWW, "android.css"), "utf8");
  assert.match(css, /^\.btn-menu-mobile \{ display: none; \}$/m);
  assert.match(css, /@media \(max-width: 700px\)/);
});
