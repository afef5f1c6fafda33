// The Settings tab in the real window: what its controls store in preferences.json, and
// what a restart brings back.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { By, Key } = require("selenium-webdriver");
const { demarrerApplication, dossiersFrais, supprimerDossiers } = require("./aide");

async function attendre(driver, script, delaiMs = 30000) {
  await driver.wait(async () => driver.executeScript(script), delaiMs);
}

function lireFichier(chemin) {
  try { return JSON.parse(fs.readFileSync(chemin, "utf8")); } catch (_) { return null; }
}

// Waits for the file to hold the expected value of one key (saves are asynchronous).
async function attendreCle(driver, chemin, cle, valeur) {
  await driver.wait(async () => {
    const p = lireFichier(chemin);
    return p !== null && JSON.stringify(p[cle]) === JSON.stringify(valeur);
  }, 30000).catch(() => {});
  const p = lireFichier(chemin);
  assert.deepStrictEqual(p && p[cle], valeur, cle);
}

async function ouvrirReglages(driver) {
  await attendre(driver, "return !document.getElementById('ecran-chargement') && initialisationTerminee");
  await driver.findElement(By.css('.nav-item[data-onglet="reglages"]')).click();
  await attendre(driver, "return document.querySelector('.view-pane.active').dataset.vue === 'reglages'");
}

test("l'onglet Reglages et le fichier des preferences", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const prefs = path.join(dossiers.donnees, "rev.irorererovizirov.eru", "preferences.json");
  let app = await demarrerApplication({ dossiers });
  t.after(() => app.fermer());
  await ouvrirReglages(app.driver);

  await t.test("le champ des telechargements simultanes stocke un chiffre de 1 a 8", async () => {
    const champ = await app.driver.findElement(By.id("reglages-telechargements-paralleles"));
    for (const [tape, attendu] of [["12", 1], ["9", 8], ["0", 1], ["4", 4]]) {
      // Select-all then type over it: the field never goes through an empty state (read as 1).
      await champ.sendKeys(Key.chord(Key.CONTROL, "a"));
      await champ.sendKeys(tape);
      await attendreCle(app.driver, prefs, "telechargementsParalleles", attendu);
      assert.strictEqual(await champ.getAttribute("value"), String(attendu), tape);
    }
  });

  await t.test("une langue choisie est sauvegardee", async () => {
    await app.driver.findElement(By.id("reglages-langue-bouton")).click();
    const menu = await app.driver.findElement(By.id("reglages-langue-menu"));
    assert.strictEqual(await menu.isDisplayed(), true);
    await menu.findElement(By.xpath(".//button[text()='English']")).click();
    await attendreCle(app.driver, prefs, "langue", "en");
    assert.strictEqual(await menu.isDisplayed(), false);
    assert.strictEqual(await app.driver.findElement(By.id("reglages-langue-bouton")).getText(), "English");
  });

  await t.test("la qualite, les passages sponsorises, les notifications et l'accueil se stockent au clic", async () => {
    const d = app.driver;
    await d.findElement(By.css('#reglages-qualite-defaut-chips .chip-single[data-valeur="720"]')).click();
    await attendreCle(d, prefs, "qualiteDefaut", "720");
    // The switches are styled inputs inside their labels: a click on the label's row toggles them.
    for (const id of ["chk-sponsorblock", "chk-notifications-toast", "chk-accueil-vantelor-player"]) {
      await d.executeScript("arguments[0].scrollIntoView({block: 'center'})", await d.findElement(By.id(id)));
      await d.findElement(By.id(id)).click();
    }
    await d.findElement(By.xpath("//input[@value='filler']/following-sibling::span")).click();
    await d.findElement(By.xpath("//input[@value='intro']/following-sibling::span")).click();
    await attendreCle(d, prefs, "sponsorblockCategories", "sponsor,selfpromo,outro,preview,interaction,filler");
    const p = lireFichier(prefs);
    assert.deepStrictEqual([p.sponsorblockActif, p.notificationsToastActives, p.accueilVantelorPlayer], [true, false, true]);
  });

  await app.fermer({ garderDossiers: true });
  const stocke = lireFichier(prefs);
  stocke.telechargementsParalleles = 12;
  stocke.dossierSortieDefaut = "/srv/films";
  fs.writeFileSync(prefs, JSON.stringify(stocke, null, 2));
  app = await demarrerApplication({ dossiers });
  await ouvrirReglages(app.driver);

  await t.test("apres un redemarrage: la langue revient, 12 s'affiche 8, le dossier stocke aussi", async () => {
    assert.deepStrictEqual(await app.driver.executeScript(
      "return [document.documentElement.lang, document.getElementById('reglages-telechargements-paralleles').value, " +
      "document.getElementById('reglages-dossier-sortie-defaut').textContent, dossierSortie, " +
      "document.querySelector('.nav-item[data-onglet=\"reglages\"] span').textContent]"),
    ["en", "8", "/srv/films", "/srv/films", "Settings"]);
  });

  await t.test("apres un redemarrage: chaque commande montre la valeur stockee", async () => {
    assert.deepStrictEqual(await app.driver.executeScript(
      "return [document.getElementById('reglages-qualite-defaut').value, " +
      "Array.from(document.querySelectorAll('#reglages-qualite-defaut-chips .selectionne'), (c) => c.dataset.valeur), " +
      "document.getElementById('chk-sponsorblock').checked, document.getElementById('categories-sponsorblock').hidden, " +
      "Array.from(document.querySelectorAll('.cat-sponsorblock:checked'), (c) => c.value).join(','), " +
      "document.getElementById('chk-notifications-toast').checked, document.getElementById('chk-accueil-vantelor-player').checked]"),
    ["720", ["720"], true, false, "sponsor,selfpromo,outro,preview,interaction,filler", false, true]);
  });

  await t.test("Reinitialiser stocke null et montre le dossier Raduvevas", async () => {
    await app.driver.findElement(By.id("btn-reglages-reinitialiser-dossier")).click();
    await attendreCle(app.driver, prefs, "dossierSortieDefaut", null);
    assert.strictEqual(await app.driver.findElement(By.id("reglages-dossier-sortie-defaut")).getText(), path.join(dossiers.home, "Raduvevas"));
  });
});
