// The profile in the real window: typed in, with a photo whose path has an apostrophe,
// and found again after a restart.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { By, Key } = require("selenium-webdriver");
const { demarrerApplication, dossiersFrais, RACINE, supprimerDossiers } = require("./aide");

const FFMPEG = path.join(RACINE, "build/bin/ffmpeg");
const CLICHES = process.env.VANTELOR_CLICHES;

const identite = (driver) => driver.executeScript(`
  const img = document.querySelector("#profil-grande-photo img");
  const carte = document.querySelector("#profil-card-avatar img");
  return { nom: document.getElementById("profil-card-nom").textContent,
    pseudo: document.getElementById("profil-pseudo").value, profession: document.getElementById("profil-profession").value,
    photo: img && img.complete ? img.naturalWidth : null, carte: carte && carte.complete ? carte.naturalWidth : null };`);

async function saisir(driver, id, texte) {
  const champ = await driver.findElement(By.id(id));
  await champ.clear();
  await champ.sendKeys(texte, Key.TAB);
}

test("le pseudo, la profession et la photo survivent a un redemarrage", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const photo = path.join(dossiers.home, "photo d'identite.png");
  const r = spawnSync(FFMPEG, ["-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x2e7d32:s=64x64", "-frames:v", "1", photo], { encoding: "utf8" });
  assert.strictEqual(r.status, 0, r.stderr);

  let app = await demarrerApplication({ dossiers });
  let driver = app.driver;
  await driver.findElement(By.id("profil-card")).click();
  assert.strictEqual((await identite(driver)).nom, "Profil");
  await saisir(driver, "profil-pseudo", "  Ada  ");
  await saisir(driver, "profil-profession", "Ingenieure");
  // The system's file dialog answers with the photo, as a user's choice would.
  await driver.executeScript(`window.__CADRE__.dialog.open = function () { return Promise.resolve(${JSON.stringify(photo)}); };
    document.getElementById("btn-profil-changer-photo").click();`);
  await driver.wait(async () => (await identite(driver)).photo === 64, 20000);
  assert.deepStrictEqual(await identite(driver), { nom: "Ada", pseudo: "Ada", profession: "Ingenieure", photo: 64, carte: 64 });
  if (CLICHES) {
    fs.mkdirSync(CLICHES, { recursive: true });
    for (const mode of ["clair", "verre", "sombre"]) {
      await driver.executeScript(`basculerMode("${mode}")`);
      await driver.sleep(400);
      fs.writeFileSync(path.join(CLICHES, `profil-${mode}.png`), await driver.takeScreenshot(), "base64");
    }
  }
  await app.fermer({ garderDossiers: true });

  app = await demarrerApplication({ dossiers });
  t.after(() => app.fermer());
  driver = app.driver;
  let vu;
  await driver.wait(async () => (vu = await identite(driver)).carte === 64, 20000).catch(() => {});
  assert.deepStrictEqual(vu, { nom: "Ada", pseudo: "Ada", profession: "Ingenieure", photo: 64, carte: 64 });
});
