// What the host's own page script gives the page before its first frame: the stored
// mode's mark, and under automation the test run's timer scale.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { demarrerApplication, dossiersFrais, supprimerDossiers } = require("./aide");

test("le mode enregistre est marque avant la premiere image et peint l'ecran de chargement", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const donnees = path.join(dossiers.donnees, "rev.irorererovizirov.eru");
  fs.mkdirSync(donnees, { recursive: true });
  fs.writeFileSync(path.join(donnees, "preferences.json"), JSON.stringify({ themeMode: "clair" }));
  const app = await demarrerApplication({ dossiers });
  t.after(() => app.fermer());
  // The loading screen may be gone already: a copy of it takes the same rules.
  const [marque, fond, nom] = await app.driver.executeScript(`
    const e = document.createElement("div"); e.id = "ecran-chargement";
    e.innerHTML = '<p class="ecran-chargement-nom">x</p>';
    const ancien = document.getElementById("ecran-chargement");
    if (ancien) ancien.id = "";
    document.body.appendChild(e);
    const r = [document.documentElement.getAttribute("data-mode-demarrage"), getComputedStyle(e).backgroundColor,
      getComputedStyle(e.firstChild).color];
    e.remove(); if (ancien) ancien.id = "ecran-chargement";
    return r;`);
  assert.deepStrictEqual([marque, fond, nom], ["clair", "rgb(242, 242, 244)", "rgb(26, 26, 26)"]);
});

test("sous automatisation, l'echelle des minuteries raccourcit les longues minuteries", async (t) => {
  const app = await demarrerApplication({ env: { VANTELOR_ECHELLE_MINUTERIES: "0.001" } });
  t.after(() => app.fermer());
  const { driver } = app;
  assert.strictEqual(await driver.executeScript("return ECHELLE_MINUTERIES"), 0.001);
  // The announcement check runs every ten minutes at scale 1: several calls show the scale.
  await driver.executeScript("window.__appelsAnnonce = 0; window.verifierAnnonce = function () { window.__appelsAnnonce++; };");
  await driver.wait(async () => (await driver.executeScript("return window.__appelsAnnonce")) >= 3, 20000);
});

test("les valeurs par defaut que l'interface declare sont celles de l'hote", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const app = await demarrerApplication({ dossiers });
  t.after(() => app.fermer());
  // A first start saves the first theme's accent once it is found in its wallpaper: the
  // host's defaults are what it reads when no record is stored, after that save.
  await app.driver.executeAsyncScript(function (fini) {
    derniereAnalyseTheme.then(function () { return chaineSauvegardePreferences; }).then(function () { fini(); });
  });
  fs.rmSync(path.join(dossiers.donnees, "rev.irorererovizirov.eru", "preferences.json"), { force: true });
  const [defauts, hote] = await app.driver.executeAsyncScript(function (fini) {
    window.__CADRE__.core.invoke("charger_preferences").then(function (p) { fini([defautsPreferences(), p]); });
  });
  assert.ok(Object.keys(defauts).length > 0);
  const attendus = Object.fromEntries(Object.keys(defauts).map((cle) => [cle, hote[cle]]));
  assert.deepStrictEqual(defauts, attendus);
});
