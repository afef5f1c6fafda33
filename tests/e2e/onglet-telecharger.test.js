// The Raduveva tab in the real window: links typed into the field, the queue rows, and the
// real yt-dlp downloading from the loopback media server.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { collerLien, demarrerApplication, dossiersFrais, demarrerServeurMedia, RACINE, supprimerDossiers } = require("./aide");

const demarrerServeur = (debit = 40000) => demarrerServeurMedia({ debit });

function etatFile(driver) {
  return driver.executeScript(`return fileAttente.map((e) => ({ id: e.id, url: e.url, statut: e.statut,
    idTelechargement: e.idTelechargement, pourcentage: e.pourcentage,
    anneau: (document.querySelector('[data-id-file-attente="' + e.id + '"] .miniature-anneau') || { style: { getPropertyValue: () => null } })
      .style.getPropertyValue("--pourcentage") }))`);
}

const coller = collerLien;

function fichiers(dossier) {
  return fs.existsSync(dossier) ? fs.readdirSync(dossier) : [];
}

// The processes that write into the folder: the downloader names it on its command line.
function ecrivains(dossier) {
  return fs.readdirSync("/proc").filter((p) => /^\d+$/.test(p)).filter((p) => {
    try { return fs.readFileSync(`/proc/${p}/cmdline`, "utf8").includes(dossier); } catch (_) { return false; }
  });
}

async function lancer(dossiers) {
  const app = await demarrerApplication({ dossiers });
  // The page's default output folder is the host's Raduvevas folder under HOME.
  await app.driver.wait(() => app.driver.executeScript("return typeof dossierSortie === 'string' && dossierSortie !== '.'"), 30000);
  return app;
}

// A fresh server and a fresh application, both stopped after the test. A download that the
// test cancels and never finishes gets a lower rate, so that it outlasts the steps before
// the cancel however loaded the machine is.
const DEBIT_ANNULE = 2000;
async function ouvrir(t, debit) {
  const serveur = await demarrerServeur(debit);
  t.after(() => serveur.arreter());
  const app = await lancer();
  t.after(() => app.fermer());
  return { serveur, driver: app.driver, sortie: await app.driver.executeScript("return dossierSortie") };
}

test("a pasted link runs through the queue and lands in the folder", async (t) => {
  const { serveur, driver, sortie } = await ouvrir(t);

  await coller(driver, serveur.adresse("/video.html"));
  await driver.wait(async () => (await etatFile(driver)).length === 1, 60000);
  assert.strictEqual(await driver.executeScript("return document.getElementById('badge-nav-telecharger').textContent"), "1");
  await driver.wait(async () => (await etatFile(driver)).length === 0, 120000);
  assert.ok(fichiers(sortie).some((f) => f.startsWith("Clip de test") && f.endsWith(".mp4")), fichiers(sortie).join(", "));
  assert.match(await driver.executeScript("return document.getElementById('notification-toast-texte').textContent"), /Clip de test/);
  assert.strictEqual(await driver.executeScript("return document.getElementById('file-attente').hidden"), true);
});

test("cancel removes the entry and its partial file", async (t) => {
  const { serveur, driver, sortie } = await ouvrir(t, DEBIT_ANNULE);

  await coller(driver, serveur.adresse("/lent/clip.mp4"));
  await driver.wait(async () => { const f = await etatFile(driver); return f.length === 1 && f[0].pourcentage > 0; }, 90000);
  const [entree] = await etatFile(driver);
  assert.ok(Number(entree.anneau) > 0);
  // The same link again asks first; cancelling the question adds nothing.
  await coller(driver, serveur.adresse("/lent/clip.mp4"));
  await driver.wait(() => driver.executeScript("return elFondDoublon.isConnected"), 30000);
  await driver.executeScript("document.getElementById('btn-doublon-annuler').click()");
  assert.strictEqual(await driver.executeScript("return elFondDoublon.isConnected"), false);
  assert.strictEqual((await etatFile(driver)).length, 1);
  await driver.executeScript(`document.querySelector('[data-id-file-attente="${entree.id}"] .carte-fermer').click()`);
  await driver.wait(async () => (await etatFile(driver)).length === 0, 60000);
  await driver.wait(() => fichiers(sortie).length === 0, 30000).catch(() => {});
  assert.deepStrictEqual(fichiers(sortie), []);
});

// A download under way when the application closes: the new run's window with the entry
// it restored.
async function redemarrerPendantTelechargement(t) {
  const serveur = await demarrerServeur();
  t.after(() => serveur.arreter());
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  let app = await lancer(dossiers);
  const sortie = await app.driver.executeScript("return dossierSortie");
  await coller(app.driver, serveur.adresse("/lent/clip.mp4"));
  await app.driver.wait(async () => { const f = await etatFile(app.driver); return f.length === 1 && f[0].pourcentage > 0; }, 90000);
  // Bytes in the partial file: the closing removes an empty one.
  const remplie = (f) => { try { return f.endsWith(".part") && fs.statSync(path.join(sortie, f)).size > 0; } catch (_) { return false; } };
  await app.driver.wait(() => fichiers(sortie).some(remplie), 60000);
  await app.fermer({ garderDossiers: true });

  app = await lancer(dossiers);
  t.after(() => app.fermer());
  const { driver } = app;
  await driver.wait(async () => (await etatFile(driver)).length === 1, 30000);
  const [entree] = await etatFile(driver);
  assert.strictEqual(entree.statut, "pause");
  assert.strictEqual(entree.idTelechargement, null);
  assert.strictEqual(await driver.executeScript(`return document.querySelector('[data-id-file-attente="${entree.id}"] .progres-video').textContent`), "Pause");
  return { driver, entree, sortie };
}

test("a restart during a download brings the entry back paused; resuming finishes the file", async (t) => {
  const { driver, entree, sortie } = await redemarrerPendantTelechargement(t);
  await driver.executeScript(`document.querySelector('[data-id-file-attente="${entree.id}"] .miniature-overlay').click()`);
  await driver.wait(async () => (await etatFile(driver)).length === 0, 120000);
  assert.ok(fichiers(sortie).some((f) => f.endsWith(".mp4") && !f.endsWith(".part")), fichiers(sortie).join(", "));
});

test("cancelling the entry a restart brought back paused removes its partial file", async (t) => {
  const { driver, entree, sortie } = await redemarrerPendantTelechargement(t);
  assert.ok(fichiers(sortie).some((f) => f.endsWith(".part")), fichiers(sortie).join(", "));
  await driver.executeScript(`document.querySelector('[data-id-file-attente="${entree.id}"] .carte-fermer').click()`);
  await driver.wait(async () => (await etatFile(driver)).length === 0, 30000);
  await driver.wait(() => fichiers(sortie).length === 0, 60000).catch(() => assert.fail(fichiers(sortie).join(", ")));
  assert.ok(!(await driver.executeScript("return document.getElementById('journal').textContent")).includes("Erreur"));
});

function hauteurVideo(fichier) {
  return Number(execFileSync(path.join(RACINE, "build/bin/ffprobe"), ["-v", "error", "-select_streams", "v:0",
    "-show_entries", "stream=height", "-of", "csv=p=0", fichier], { encoding: "utf8" }).trim());
}

const ligne = (id) => `document.querySelector('[data-id-file-attente="${id}"]')`;

test("the quality picked in the card of a waiting entry is the height of the landed file", async (t) => {
  const { serveur, driver, sortie } = await ouvrir(t, DEBIT_ANNULE);

  // A slow download holds the only slot, so the next link waits.
  await coller(driver, serveur.adresse("/lent/clip.mp4"));
  await driver.wait(async () => { const f = await etatFile(driver); return f.length === 1 && f[0].statut === "actif"; }, 90000);
  await coller(driver, serveur.adresse("/video.html"));
  await driver.wait(async () => (await etatFile(driver)).length === 2, 60000);
  const [attente, occupe] = await etatFile(driver);
  assert.strictEqual(attente.statut, "attente");

  await driver.executeScript(`${ligne(attente.id)}.querySelector('.carte-reglages').click()`);
  await driver.wait(() => driver.executeScript("return elFondModalVideo.classList.contains('ouvert')"), 15000);
  const chips = await driver.executeScript(`return [...document.querySelectorAll('#format-video-chips .chip-single')]
    .map((c) => [c.dataset.valeur, c.classList.contains('selectionne')])`);
  assert.deepStrictEqual(chips.filter((c) => /^\d+$/.test(c[0])), [["360", true], ["180", false]]);
  await driver.executeScript("document.querySelector('#format-video-chips .chip-single[data-valeur=\"180\"]').click()");
  await driver.wait(async () => /^Taille reelle : /.test(await driver.executeScript("return document.getElementById('taille-qualite').textContent")), 90000);
  await driver.executeScript("document.getElementById('btn-valider-reglages-video').click()");
  assert.strictEqual(await driver.executeScript("return entreeReglagesOuverte === null && !elFondModalVideo.isConnected"), true);
  assert.strictEqual(await driver.executeScript("return fileAttente[0].reglages.quality"), "180");

  // Cancelling the slow one frees the slot for the configured entry.
  await driver.executeScript(`${ligne(occupe.id)}.querySelector('.carte-fermer').click()`);
  await driver.wait(async () => (await etatFile(driver)).length === 0, 120000);
  const fichier = fichiers(sortie).find((f) => f.startsWith("Clip de test") && f.endsWith(".mp4"));
  assert.ok(fichier, fichiers(sortie).join(", "));
  assert.strictEqual(hauteurVideo(path.join(sortie, fichier)), 180);
});

test("pause then resume finishes the file", async (t) => {
  const { serveur, driver, sortie } = await ouvrir(t);

  await coller(driver, serveur.adresse("/lent/clip.mp4"));
  const partiel = () => fichiers(sortie).find((f) => f.endsWith(".part"));
  await driver.wait(async () => {
    const f = await etatFile(driver);
    const p = partiel();
    return f.length === 1 && f[0].pourcentage > 0 && p && fs.statSync(path.join(sortie, p)).size > 0;
  }, 90000);
  const [entree] = await etatFile(driver);
  await driver.executeScript(`${ligne(entree.id)}.querySelector('.miniature-overlay').click()`);
  await driver.wait(() => driver.executeScript(`return ${ligne(entree.id)}.querySelector('.progres-video').textContent === "Pause"`), 30000);
  // The kill lands and the partial file stays where it was.
  await driver.wait(() => ecrivains(sortie).length === 0, 30000);
  const [enPause] = await etatFile(driver);
  assert.strictEqual(enPause.statut, "pause");
  const part = partiel();
  assert.ok(part, fichiers(sortie).join(", "));
  const taillePause = fs.statSync(path.join(sortie, part)).size;
  await new Promise((r) => setTimeout(r, 1000));
  assert.strictEqual(fs.statSync(path.join(sortie, part)).size, taillePause, "nothing is written while paused");

  await driver.executeScript(`${ligne(entree.id)}.querySelector('.miniature-overlay').click()`);
  await driver.wait(async () => (await etatFile(driver)).length === 0, 180000);
  const fin = fichiers(sortie);
  assert.ok(!fin.some((f) => f.endsWith(".part")), fin.join(", "));
  const fichier = fin.find((f) => f.endsWith(".mp4"));
  assert.ok(fichier, fin.join(", "));
  assert.strictEqual(hauteurVideo(path.join(sortie, fichier)), 240);
  // Complete: the whole ten seconds decode without an error.
  const duree = Number(execFileSync(path.join(RACINE, "build/bin/ffprobe"), ["-v", "error", "-show_entries", "format=duration",
    "-of", "csv=p=0", path.join(sortie, fichier)], { encoding: "utf8" }).trim());
  assert.ok(Math.abs(duree - 10) < 0.5, String(duree));
  execFileSync(path.join(RACINE, "build/bin/ffmpeg"), ["-v", "error", "-xerror", "-i", path.join(sortie, fichier), "-f", "null", "-"]);
});
