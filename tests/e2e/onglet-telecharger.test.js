// The Raduveva tab in the real window: links typed into the field, the queue rows, and the
// real yt-dlp downloading from the loopback media server.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const { demarrerApplication, dossiersFrais, demarrerServeurMedia } = require("./aide");

const demarrerServeur = () => demarrerServeurMedia({ debit: 40000 });

function etatFile(driver) {
  return driver.executeScript(`return fileAttente.map((e) => ({ id: e.id, url: e.url, statut: e.statut,
    idTelechargement: e.idTelechargement, pourcentage: e.pourcentage,
    anneau: (document.querySelector('[data-id-file-attente="' + e.id + '"] .miniature-anneau') || { style: { getPropertyValue: () => null } })
      .style.getPropertyValue("--pourcentage") }))`);
}

async function coller(driver, url) {
  await driver.executeScript(`document.querySelector('.nav-item[data-onglet="telecharger"]').click();
    const champ = document.getElementById("url"); champ.value = arguments[0];
    document.getElementById("btn-fetch").click();`, url);
}

function fichiers(dossier) {
  return fs.existsSync(dossier) ? fs.readdirSync(dossier) : [];
}

async function lancer(dossiers) {
  const app = await demarrerApplication({ dossiers });
  // The page's default output folder is the host's Raduvevas folder under HOME.
  await app.driver.wait(() => app.driver.executeScript("return typeof dossierSortie === 'string' && dossierSortie !== '.'"), 10000);
  return app;
}

// A fresh server and a fresh application, both stopped after the test.
async function ouvrir(t) {
  const serveur = await demarrerServeur();
  t.after(() => serveur.arreter());
  const app = await lancer();
  t.after(() => app.fermer());
  return { serveur, driver: app.driver, sortie: await app.driver.executeScript("return dossierSortie") };
}

test("a pasted link runs through the queue and lands in the folder", async (t) => {
  const { serveur, driver, sortie } = await ouvrir(t);

  await coller(driver, serveur.adresse("/video.html"));
  await driver.wait(async () => (await etatFile(driver)).length === 1, 20000);
  assert.strictEqual(await driver.executeScript("return document.getElementById('badge-nav-telecharger').textContent"), "1");
  await driver.wait(async () => (await etatFile(driver)).length === 0, 60000);
  assert.ok(fichiers(sortie).some((f) => f.startsWith("Clip de test") && f.endsWith(".mp4")), fichiers(sortie).join(", "));
  assert.match(await driver.executeScript("return document.getElementById('notification-toast-texte').textContent"), /Clip de test/);
  assert.strictEqual(await driver.executeScript("return document.getElementById('file-attente').hidden"), true);
});

test("cancel removes the entry and its partial file", async (t) => {
  const { serveur, driver, sortie } = await ouvrir(t);

  await coller(driver, serveur.adresse("/lent/clip.mp4"));
  await driver.wait(async () => { const f = await etatFile(driver); return f.length === 1 && f[0].pourcentage > 0; }, 30000);
  const [entree] = await etatFile(driver);
  assert.ok(Number(entree.anneau) > 0);
  // The same link again asks first; cancelling the question adds nothing.
  await coller(driver, serveur.adresse("/lent/clip.mp4"));
  await driver.wait(() => driver.executeScript("return elFondDoublon.isConnected"), 5000);
  await driver.executeScript("document.getElementById('btn-doublon-annuler').click()");
  assert.strictEqual(await driver.executeScript("return elFondDoublon.isConnected"), false);
  assert.strictEqual((await etatFile(driver)).length, 1);
  await driver.executeScript(`document.querySelector('[data-id-file-attente="${entree.id}"] .carte-fermer').click()`);
  await driver.wait(async () => (await etatFile(driver)).length === 0, 20000);
  await driver.wait(() => fichiers(sortie).length === 0, 10000).catch(() => {});
  assert.deepStrictEqual(fichiers(sortie), []);
});

test("a restart during a download brings the entry back paused; resuming finishes the file", async (t) => {
  const serveur = await demarrerServeur();
  t.after(() => serveur.arreter());
  const dossiers = dossiersFrais();
  t.after(() => fs.rmSync(dossiers.base, { recursive: true, force: true }));
  let app = await lancer(dossiers);
  const sortie = await app.driver.executeScript("return dossierSortie");
  await coller(app.driver, serveur.adresse("/lent/clip.mp4"));
  await app.driver.wait(async () => { const f = await etatFile(app.driver); return f.length === 1 && f[0].pourcentage > 0; }, 30000);
  await app.fermer({ garderDossiers: true });

  app = await lancer(dossiers);
  t.after(() => app.fermer());
  const { driver } = app;
  await driver.wait(async () => (await etatFile(driver)).length === 1, 10000);
  const [entree] = await etatFile(driver);
  assert.strictEqual(entree.statut, "pause");
  assert.strictEqual(entree.idTelechargement, null);
  assert.strictEqual(await driver.executeScript(`return document.querySelector('[data-id-file-attente="${entree.id}"] .progres-video').textContent`), "Pause");

  await driver.executeScript(`document.querySelector('[data-id-file-attente="${entree.id}"] .miniature-overlay').click()`);
  await driver.wait(async () => (await etatFile(driver)).length === 0, 60000);
  assert.ok(fichiers(sortie).some((f) => f.endsWith(".mp4") && !f.endsWith(".part")), fichiers(sortie).join(", "));
});
