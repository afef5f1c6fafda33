// What a playlist and single downloads leave on disk, in the real window with the real
// yt-dlp and ffmpeg: the files' job numbers, partial files after a cancel that follows a
// restart, a failure retried after a restart, and the print folder once the jobs are over.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { collerLien, dansLaPage, demarrerApplication, demarrerServeurMedia, dossiersFrais, invoquer, supprimerDossiers } = require("./aide");

const visible = (driver, id) => driver.executeScript("const el = document.getElementById(arguments[0]); return !!el && !el.hidden", id);
const clic = (driver, id) => driver.executeScript(`document.getElementById(arguments[0]).click()`, id);
// The account's print folder: in its run-time folder when it has one, else in the
// temporary folder under a name with the account's number. The jobs make it: none is null.
const impressions = (dossiers) => {
  const d = process.env.XDG_RUNTIME_DIR
    ? path.join(process.env.XDG_RUNTIME_DIR, "vantelor-download-impressions")
    : path.join(dossiers.tmp, `vantelor-download-impressions-${process.getuid()}`);
  return fs.existsSync(d) ? fs.readdirSync(d) : null;
};

// A fresh media server and fresh folders, both gone after the test.
async function preparer(t, optionsServeur) {
  const serveur = await demarrerServeurMedia(optionsServeur);
  t.after(() => serveur.arreter());
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  return { serveur, dossiers };
}

async function demarrer(t, dossiers) {
  const app = await demarrerApplication({ dossiers });
  const { driver } = app;
  await driver.wait(() => driver.executeScript("return typeof dossierSortie === 'string' && dossierSortie !== '.'"), 30000);
  return { app, driver, sortie: await driver.executeScript("return dossierSortie") };
}

test("a three-video playlist in a fresh start: its files are numbered 1 to 3", async (t) => {
  const { serveur, dossiers } = await preparer(t);
  const { app, driver, sortie } = await demarrer(t, dossiers);
  t.after(() => app.fermer());

  await collerLien(driver, serveur.adresse("/flux.xml?list=essai"));
  await driver.wait(() => visible(driver, "carte-playlist-resume"), 30000);
  await clic(driver, "miniature-overlay-playlist");
  await driver.wait(() => driver.executeScript("return fileAttente.length === 0"), 90000);

  const fichiers = fs.readdirSync(sortie).sort();
  const numeros = fichiers.map((f) => (/ \[playlist-[a-z0-9-]+?-(\d+)\]\.mp4$/.exec(f) || [])[1]).map(Number).sort();
  assert.deepStrictEqual(numeros, [1, 2, 3], fichiers.join(", "));
  assert.deepStrictEqual(impressions(dossiers), []);
});

test("a playlist paused, the application restarted, then cancelled: no partial file, every finished file kept", async (t) => {
  const { serveur, dossiers } = await preparer(t, { debit: 40000 });
  let { app, driver, sortie } = await demarrer(t, dossiers);
  const premiere = app;
  t.after(() => premiere.fermer({ garderDossiers: true }));

  await collerLien(driver, serveur.adresse("/lent/flux.xml?list=essai"));
  await driver.wait(() => visible(driver, "carte-playlist-resume"), 30000);
  await clic(driver, "miniature-overlay-playlist");
  // The short clip lands first while the others are still partial.
  const fichiers = () => (fs.existsSync(sortie) ? fs.readdirSync(sortie) : []);
  const termines = () => fichiers().filter((f) => f.endsWith(".mp4"));
  const partiels = () => fichiers().filter((f) => f.endsWith(".part"));
  await driver.wait(async () => termines().length >= 1 && partiels().length >= 1, 90000);
  await clic(driver, "miniature-overlay-playlist");
  await driver.wait(() => driver.executeScript(`return fileAttente[0].statut === "pause"
    && document.getElementById("journal").textContent.includes("Playlist en pause.")`), 60000);
  const gardes = termines().sort();
  assert.ok(partiels().length >= 1, fichiers().join(", "));
  await app.fermer({ garderDossiers: true });

  ({ app, driver, sortie } = await demarrer(t, dossiers));
  t.after(() => app.fermer());
  await driver.wait(() => driver.executeScript(`return fileAttente.length === 1 && fileAttente[0].statut === "pause"`), 30000);
  // Opened from the queue, resumed, then cancelled from its detail view.
  await driver.executeScript(`document.querySelector('.ligne-file-attente').click()`);
  await driver.wait(() => visible(driver, "infos-playlist"), 30000);
  await clic(driver, "btn-telecharger-tout-playlist");
  // Once the host's run has its videos going again.
  await driver.wait(() => driver.executeScript(`return fileAttente[0] && fileAttente[0].statut === "actif"
    && fileAttente[0].pourcentageGlobal > 0`), 60000);
  await driver.wait(() => visible(driver, "btn-cancel-playlist"), 30000);
  await clic(driver, "btn-cancel-playlist");
  await driver.wait(() => driver.executeScript(`return document.getElementById("journal").textContent.includes("Playlist annulee (")`), 60000);

  assert.deepStrictEqual(partiels(), [], fichiers().join(", "));
  for (const f of gardes) assert.ok(fs.existsSync(path.join(sortie, f)), f);
});

// A folder the application cannot write into until `ouvrir` is called: its mode for an
// ordinary user, a read-only bind mount over itself for root, whom the mode does not stop.
function dossierFermable(t) {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), "vantelor-fermable-"));
  const dossier = path.join(base, "Sorties");
  fs.mkdirSync(dossier);
  const racine = process.getuid() === 0;
  const monter = (args) => assert.strictEqual(spawnSync("mount", args, { encoding: "utf8" }).status, 0);
  if (racine) for (const args of [["--bind", dossier, dossier], ["-o", "remount,bind,ro", dossier]]) monter(args);
  else fs.chmodSync(dossier, 0o555);
  t.after(() => {
    if (racine) spawnSync("umount", ["-l", dossier]);
    else fs.chmodSync(dossier, 0o755);
    fs.rmSync(base, { recursive: true, force: true });
  });
  assert.throws(() => fs.writeFileSync(path.join(dossier, "essai"), ""));
  return { dossier, ouvrir: () => (racine ? monter(["-o", "remount,bind,rw", dossier]) : fs.chmodSync(dossier, 0o755)) };
}

test("a playlist video that failed, the application restarted: its retry downloads it where its run wrote", async (t) => {
  const { serveur, dossiers } = await preparer(t);
  const ferme = dossierFermable(t);
  let { app, driver } = await demarrer(t, dossiers);
  const premiere = app;
  t.after(() => premiere.fermer({ garderDossiers: true }));
  await driver.executeScript("dossierSortie = arguments[0]", ferme.dossier);

  await collerLien(driver, serveur.adresse("/flux.xml?list=essai"));
  await driver.wait(() => visible(driver, "carte-playlist-resume"), 30000);
  await clic(driver, "carte-playlist-resume");
  await driver.wait(() => driver.executeScript(`return document.querySelectorAll("#playlist-liste .ligne-video-playlist").length === 3`), 15000);
  await driver.executeScript(`const c = document.querySelectorAll("#playlist-liste .case-video-playlist"); c[1].click(); c[2].click()`);
  await clic(driver, "btn-telecharger-tout-playlist");
  // Three attempts, with the real waits between them.
  await driver.wait(() => driver.executeScript(`return fileAttente[0] && fileAttente[0].statut === "echecs"`), 120000);
  await app.fermer({ garderDossiers: true });
  ferme.ouvrir();

  ({ app, driver } = await demarrer(t, dossiers));
  t.after(() => app.fermer());
  await driver.wait(() => driver.executeScript(`return fileAttente.length === 1 && fileAttente[0].statut === "echecs"`), 30000);
  await driver.executeScript(`document.querySelector('.ligne-file-attente').click()`);
  await driver.wait(() => driver.executeScript(`const b = document.querySelector("#playlist-liste .btn-reessayer-video");
    return !!b && !b.hidden`), 30000);
  await driver.executeScript(`document.querySelector("#playlist-liste .btn-reessayer-video:not([hidden])").click()`);
  // Its success leaves nothing to retry: the entry goes.
  await driver.wait(() => driver.executeScript("return fileAttente.length === 0"), 90000);
  const journal = await driver.executeScript(`return document.getElementById("journal").textContent`);
  assert.ok(!journal.includes("n'est pas dans la liste des echecs"), journal);
  const fichiers = fs.readdirSync(ferme.dossier);
  assert.ok(fichiers.length === 1 && /^1 - .* \[playlist-[^\]]+\]\.mp4$/.test(fichiers[0]), fichiers.join(", "));
});

test("single jobs cancelled before and after their start, and a failed one: the print folder is left empty", async (t) => {
  const { serveur, dossiers } = await preparer(t, { debit: 40000 });
  const { app, driver, sortie } = await demarrer(t, dossiers);
  t.after(() => app.fermer());
  fs.mkdirSync(sortie, { recursive: true });
  const video = (id, url) => ({ id, url, quality: "best", outDir: sortie, sponsorCategories: "", embedChapters: false,
    cookiesBrowser: "", splitChapters: false, sousTitres: false, titreForce: null });

  assert.deepStrictEqual(await invoquer(driver, "cancel_raduveva", { id: 5 }),
    { ok: "Telechargement pas encore demarre - sera annule des qu'il commence." });
  assert.deepStrictEqual(await invoquer(driver, "raduveva_video", video(5, serveur.adresse("/lent/clip.mp4"))), { err: "Telechargement annule." });

  // Started, then cancelled once its first bytes are in, within the page: one script runs at a time.
  const r = await dansLaPage(driver, function (args, fini) {
    const { core, event } = window.__CADRE__;
    let annulation = null;
    event.listen("telechargement-progres", (e) => {
      if (e.payload.id === 6 && !annulation) annulation = core.invoke("cancel_raduveva", { id: 6 });
    }).then(() => core.invoke("raduveva_video", args))
      .then((v) => ({ ok: v }), (e) => ({ err: String(e) }))
      .then(async (fin) => fini({ fin, annulation: annulation ? await annulation : null }));
  }, video(6, serveur.adresse("/lent/clip.mp4")));
  assert.deepStrictEqual(r.fin, { err: "Le process a quitte avec une erreur (code 137)." });
  assert.match(r.annulation, /^Telechargement annule \(\d fichier/);

  const echec = await invoquer(driver, "raduveva_video", video(7, serveur.adresse("/absent.mp4")));
  // A failed run answers yt-dlp's own reason.
  assert.match(echec.err, /^ERROR: .*HTTP Error 404: Not Found/);
  assert.deepStrictEqual(fs.readdirSync(sortie), []);
  assert.deepStrictEqual(impressions(dossiers), []);
});
