// Single-video downloads through the bridge: the real application, the real tools beside
// it and the loopback media server.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { demarrerApplication, invoquer, dansLaPage, demarrerServeurMedia } = require("./aide");

const demarrerServeur = () => demarrerServeurMedia();

test("une video decrite puis telechargee avec sa progression", async (t) => {
  const serveur = await demarrerServeur();
  t.after(() => serveur.arreter());
  const app = await demarrerApplication();
  t.after(() => app.fermer());

  const info = await invoquer(app.driver, "fetch_info", { url: serveur.adresse("/video.html"), cookiesBrowser: "" });
  assert.strictEqual(info.ok.title, "Clip de test");
  assert.deepStrictEqual(info.ok.qualities.map((q) => q.value), ["best", "360", "180", "audio", "audio-320", "audio-256"]);
  assert.deepStrictEqual(await invoquer(app.driver, "fetch_info", { url: "https://x.test/p?list=PL1", cookiesBrowser: "" }), {
    err: "Ce lien pointe vers une playlist entiere, pas vers une video precise. Ouvrez la video qui vous interesse " +
      "(pas juste la page de la playlist) et collez son lien.",
  });

  const sortie = path.join(app.dossiers.home, "Raduvevas");
  fs.mkdirSync(sortie);
  const r = await dansLaPage(app.driver, function (url, dossier, fini) {
    const progres = [];
    window.__CADRE__.event.listen("telechargement-progres", (e) => progres.push(e.payload)).then(() =>
      window.__CADRE__.core.invoke("raduveva_video", {
        id: 7, url, quality: "180", outDir: dossier, sponsorCategories: "", embedChapters: true, cookiesBrowser: "",
        splitChapters: false, sousTitres: false, titreForce: null,
      })).then((v) => fini({ ok: v, progres }), (e) => fini({ err: String(e), progres }));
  }, serveur.adresse("/video.html"), sortie);
  const chemin = path.join(sortie, "Clip de test [180p-chapitres].mp4");
  assert.deepStrictEqual(r.ok, { id: 7, message: "Telechargement termine.", chemin, qualite_reelle: "180p" });
  assert.ok(r.progres.some((p) => p.id === 7 && typeof p.pourcentage === "number"), JSON.stringify(r.progres));
  assert.ok(fs.existsSync(chemin));

  assert.deepStrictEqual(await invoquer(app.driver, "cancel_raduveva", { id: 99 }),
    { ok: "Telechargement pas encore demarre - sera annule des qu'il commence." });
  assert.deepStrictEqual(await invoquer(app.driver, "pause_raduveva", { id: 99 }), { err: "Aucun telechargement en cours." });
});

// Two videos of one title with the same settings: the second is downloaded beside the first
// under its own name, and the first asked again finds its file.
test("deux videos au meme titre gardent chacune leur fichier", async (t) => {
  const serveur = await demarrerServeur();
  t.after(() => serveur.arreter());
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const sortie = path.join(app.dossiers.home, "Raduvevas");
  const telecharger = (id, lien) => dansLaPage(app.driver, function (a, fini) {
    window.__CADRE__.core.invoke("raduveva_video", Object.assign({
      quality: "180", sponsorCategories: "", embedChapters: false, cookiesBrowser: "", splitChapters: false,
      sousTitres: false, titreForce: null,
    }, a)).then((v) => fini({ ok: v }), (e) => fini({ err: String(e) }));
  }, { id, url: serveur.adresse(lien), outDir: sortie });

  const chemins = [];
  for (const [id, lien] of [[1, "/video.html"], [2, "/video.html?autre=1"], [3, "/video.html"]]) {
    const r = await telecharger(id, lien);
    assert.ok(r.ok, r.err);
    chemins.push(path.basename(r.ok.chemin));
  }
  assert.deepStrictEqual(chemins, ["Clip de test [180p].mp4", "Clip de test (2) [180p].mp4", "Clip de test [180p].mp4"]);
  assert.deepStrictEqual(fs.readdirSync(sortie).sort(), ["Clip de test (2) [180p].mp4", "Clip de test [180p].mp4"]);
});

test("sans outils, l'information dit pourquoi yt-dlp ne demarre pas", async (t) => {
  const vide = fs.mkdtempSync(path.join(os.tmpdir(), "outils-vides-"));
  t.after(() => fs.rmSync(vide, { recursive: true, force: true }));
  const app = await demarrerApplication({ env: { VANTELOR_DOSSIER_BIN: vide } });
  t.after(() => app.fermer());
  assert.deepStrictEqual(await invoquer(app.driver, "fetch_info", { url: "https://v.test/w?v=1", cookiesBrowser: "" }),
    { err: "Impossible de lancer yt-dlp : No such file or directory (os error 2)" });
  assert.deepStrictEqual(await invoquer(app.driver, "taille_pour_qualite", { url: "u", quality: "best", cookiesBrowser: "" }),
    { ok: null });
});

// Names within the system's 255 bytes, and output folders that do not exist yet.
test("un titre force de 100 caracteres CJK et une coupe dans un dossier absent", async (t) => {
  const serveur = await demarrerServeur();
  t.after(() => serveur.arreter());
  const app = await demarrerApplication();
  t.after(() => app.fermer());

  const telecharger = (args) => dansLaPage(app.driver, function (a, fini) {
    window.__CADRE__.core.invoke("raduveva_video", Object.assign({
      quality: "180", sponsorCategories: "", embedChapters: true, cookiesBrowser: "", splitChapters: false,
      sousTitres: false, titreForce: null,
    }, a)).then((v) => fini({ ok: v }), (e) => fini({ err: String(e) }));
  }, args);

  const titre = "漢字".repeat(50);
  const sortie = path.join(app.dossiers.home, "Raduvevas");
  let r = await telecharger({ id: 1, url: serveur.adresse("/video.html"), outDir: sortie, titreForce: titre });
  assert.ok(r.ok, r.err);
  // 255 bytes less the tag, its space and the tools' reserve: 58 characters of three bytes.
  assert.strictEqual(r.ok.chemin, path.join(sortie, titre.slice(0, 58) + " [180p-chapitres].mp4"));
  assert.ok(fs.existsSync(r.ok.chemin));
  assert.ok(Buffer.byteLength(path.basename(r.ok.chemin)) <= 255);

  const absent = path.join(app.dossiers.home, "Neuf", "Videos");
  r = await telecharger({ id: 2, url: serveur.adresse("/video.html"), outDir: absent, debut: 1, fin: 3 });
  assert.ok(r.ok, r.err);
  assert.strictEqual(r.ok.chemin, path.join(absent, "Clip de test [180p-chapitres-1s-3s].mp4"));
  assert.deepStrictEqual(fs.readdirSync(absent), ["Clip de test [180p-chapitres-1s-3s].mp4"]);

  // An unknown command's name comes back cut.
  assert.deepStrictEqual(await invoquer(app.driver, "x".repeat(1 << 20), {}),
    { err: "Command " + "x".repeat(64) + "\u2026 (1048576 bytes) not found" });
});
