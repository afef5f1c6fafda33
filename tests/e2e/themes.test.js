// Themes in the real window: the packaged wallpapers' analysis on the canvas, a theme's
// accent, wallpaper and mode kept over a restart, and a rotation once its interval passed.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const { demarrerApplication, dansLaPage, invoquer, dossiersFrais, supprimerDossiers } = require("./aide");

const ECHELLE = "0.001";

// The look in force, and what the canvas analysis of a preview gives.
async function apparence(driver) {
  return driver.executeScript(function () {
    const racine = document.documentElement;
    const style = getComputedStyle(racine);
    const actif = document.querySelector(".theme-carte.actif");
    return {
      accent: style.getPropertyValue("--accent-primary").trim(),
      fond: style.getPropertyValue("--current-wallpaper").trim(),
      mode: racine.getAttribute("data-mode"),
      carte: actif ? actif.dataset.fond : null,
      image: getComputedStyle(document.getElementById("fenetre-principale")).backgroundImage,
    };
  });
}

async function analyse(driver, nom) {
  return dansLaPage(driver, function (nom, fini) {
    analyserImage("images/fonds-ecran/apercus/" + nom).then(function (r) { fini(JSON.parse(JSON.stringify(r))); },
      function (e) { fini({ erreur: String(e) }); });
  }, nom);
}

async function attendre(driver, condition, message, delaiMs = 30000) {
  await driver.wait(condition, delaiMs, message);
}

// The page is loaded before its start-up has applied the stored preferences.
async function demarrer(options) {
  const app = await demarrerApplication(options);
  await attendre(app.driver, () => app.driver.executeScript("return initialisationTerminee === true"), "start-up done", 60000);
  return app;
}

test("themes dans la vraie fenetre", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const options = { dossiers, env: { VANTELOR_ECHELLE_MINUTERIES: ECHELLE } };
  let app = await demarrer(options);
  let attendu;

  await t.test("premier demarrage : Theme 1 prend la couleur et le mode de son fond", async () => {
    const image1 = await analyse(app.driver, "image1.jpg");
    assert.ok(image1.candidats && image1.candidats.length >= 1, JSON.stringify(image1));
    await attendre(app.driver, async () => (await apparence(app.driver)).accent === image1.candidats[0], "accent of image1");
    const a = await apparence(app.driver);
    assert.strictEqual(a.mode, image1.mode);
    assert.strictEqual(a.carte, "image1.jpg");
    assert.match(a.image, /images\/fonds-ecran\/1280\/image1\.jpg/, "the window is 1200 x 650: the third-size copy");
  });

  await t.test("une fenetre agrandie prend la copie du fond de sa taille, puis rendue la petite", async () => {
    const taille = (largeur, hauteur) => app.driver.manage().window().setRect({ width: largeur, height: hauteur });
    await taille(1500, 850);
    await attendre(app.driver, async () => /fonds-ecran\/1920\/image1\.jpg/.test((await apparence(app.driver)).image), "half-size copy");
    await taille(1200, 650);
    await attendre(app.driver, async () => /fonds-ecran\/1280\/image1\.jpg/.test((await apparence(app.driver)).image), "third-size copy");
  });

  await t.test("choisir un theme change l'accent, le fond et le mode", async () => {
    await app.driver.executeScript("document.querySelector('.nav-item[data-onglet=\"theme\"]').click()");
    // A light wallpaper (every seventh is), so that the mode changes from the dark ones'.
    attendu = await analyse(app.driver, "image14.jpg");
    await app.driver.executeScript("document.querySelector('.theme-carte[data-fond=\"image14.jpg\"]').click()");
    await attendre(app.driver, async () => (await apparence(app.driver)).accent === attendu.candidats[0], "accent of image14");
    const a = await apparence(app.driver);
    assert.strictEqual(a.mode, attendu.mode);
    assert.strictEqual(a.carte, "image14.jpg");
    assert.match(a.image, /images\/fonds-ecran\/1280\/image14\.jpg/);
    const suggestions = await app.driver.executeScript(
      "return [...document.querySelectorAll('#suggestions-couleur-liste .galerie-couleur-nom')].map(e => e.textContent)");
    assert.deepStrictEqual(suggestions, attendu.candidats.map((c) => c.toUpperCase()));
    await attendre(app.driver, async () => (await invoquer(app.driver, "charger_preferences")).ok.themeMode === attendu.mode, "saved mode");
  });

  await t.test("le choix survit au redemarrage", async () => {
    await app.fermer({ garderDossiers: true });
    app = await demarrer(options);
    const a = await apparence(app.driver);
    assert.deepStrictEqual([a.accent, a.mode, a.carte], [attendu.candidats[0], attendu.mode, "image14.jpg"]);
    assert.match(a.fond, /image14\.jpg/);
  });

  await t.test("la rotation choisit un autre theme une fois l'intervalle passe", async () => {
    const p = (await invoquer(app.driver, "charger_preferences")).ok;
    // Due a few seconds after the next start: the start's own check finds it early, a
    // later check of the scaled 10-minute timer rotates.
    const SIX_HEURES = 21600000;
    Object.assign(p, { rotationThemeActive: true, rotationThemeIntervalleMs: SIX_HEURES, rotationThemeDerniere: Date.now() - SIX_HEURES + 20000 });
    assert.deepStrictEqual(await invoquer(app.driver, "sauvegarder_preferences", { preferences: p }), { ok: null });
    await app.fermer({ garderDossiers: true });
    app = await demarrer(options);
    assert.strictEqual(await app.driver.executeScript("return document.getElementById('chk-rotation-theme').checked"), true);
    assert.strictEqual((await apparence(app.driver)).carte, "image14.jpg");
    await attendre(app.driver, async () => (await apparence(app.driver)).carte !== "image14.jpg", "a rotation", 90000);
    // The rotation's time is stored with the new theme, the interval counting from it.
    await attendre(app.driver, async () => {
      const apres = (await invoquer(app.driver, "charger_preferences")).ok;
      return apres.themeSwatch !== "Theme 14" && apres.rotationThemeDerniere > p.rotationThemeDerniere + SIX_HEURES - 60000;
    }, "the rotation saved");
    await app.fermer();
  });
});
