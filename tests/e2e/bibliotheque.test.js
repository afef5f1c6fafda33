// The library in the real window: a folder of generated tagged files added through the
// folder dialog fills the Music and Video tabs with the live counter, groups as albums,
// artists and folders, keeps a sort choice across a restart, and forgets a removed folder.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { By, Key } = require("selenium-webdriver");
const { demarrerApplication, dossiersFrais, RACINE, supprimerDossiers } = require("./aide");

const FFMPEG = fs.existsSync(path.join(RACINE, "build/bin/ffmpeg")) ? path.join(RACINE, "build/bin/ffmpeg") : "ffmpeg";

function generer(fichier, { titre, artiste, album, video = false }) {
  fs.mkdirSync(path.dirname(fichier), { recursive: true });
  const entree = video ? ["-f", "lavfi", "-i", "testsrc=size=96x54:rate=10:duration=1", "-f", "lavfi", "-i", "sine=duration=1"]
    : ["-f", "lavfi", "-i", "sine=frequency=440:duration=2"];
  const meta = [];
  for (const [cle, v] of [["title", titre], ["artist", artiste], ["album", album]]) if (v) meta.push("-metadata", `${cle}=${v}`);
  const r = spawnSync(FFMPEG, ["-v", "error", "-y", ...entree, ...meta, ...(video ? ["-shortest", "-pix_fmt", "yuv420p"] : []), fichier]);
  assert.strictEqual(r.status, 0, String(r.stderr));
}

// The library: an album whose tracks name "Nova & Friends", "nova" and "Nova - Topic", a
// second "Music" folder elsewhere, a track without tags, and two videos in one folder.
function bibliothequeGeneree(racine) {
  const m = path.join(racine, "Bibliotheque");
  generer(path.join(m, "Music", "a1.mp3"), { titre: "Aube", artiste: "Nova & Friends", album: "Lumiere" });
  generer(path.join(m, "Music", "a2.mp3"), { titre: "Midi", artiste: "nova", album: "Lumiere" });
  generer(path.join(m, "Music", "a3.mp3"), { titre: "Soir", artiste: "Nova - Topic", album: "Lumiere" });
  generer(path.join(m, "Archives", "Music", "b1.mp3"), { titre: "Brume", artiste: "Orage", album: "Ciel" });
  generer(path.join(m, "Archives", "Music", "b2.mp3"), { titre: "Neige", artiste: "Orage site.com", album: "Ciel" });
  generer(path.join(m, "Divers", "sans-tags.mp3"), {});
  generer(path.join(m, "Clips", "clip1.mp4"), { titre: "Clip un", video: true });
  generer(path.join(m, "Clips", "clip2.mp4"), { titre: "Clip deux", video: true });
  return m;
}

const texte = (driver, id) => driver.executeScript(`return document.getElementById(${JSON.stringify(id)}).textContent`);
const titres = (driver, id) => driver.executeScript(`return [...document.querySelectorAll("#${id} .lecteur-carte-album-titre")].map((e) => e.textContent)`);
const cliquer = (driver, selecteur) => driver.executeScript(`document.querySelector(${JSON.stringify(selecteur)}).click()`);

test("la bibliotheque dans la vraie fenetre", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const source = bibliothequeGeneree(path.join(dossiers.base, "medias"));
  let app = await demarrerApplication({ dossiers });
  let { driver } = app;
  t.after(() => app.fermer({ garderDossiers: true }));

  await t.test("le dossier choisi dans le dialogue remplit les onglets, le compteur suit l'analyse", async () => {
    await driver.executeScript(`window.__CADRE__.dialog.open = () => Promise.resolve([${JSON.stringify(source)}]);
      document.querySelector('.nav-item[data-onglet="lecteur"]').click();`);
    assert.strictEqual(await driver.executeScript("return document.getElementById('lecteur-app').hidden"), true, "the welcome card first");
    await cliquer(driver, "#btn-bienvenue-autre-dossier");
    await driver.wait(async () => (await texte(driver, "lecteur-compte-morceaux")) === "6 fichiers", 60000);
    assert.strictEqual(await driver.executeScript("return document.getElementById('lecteur-app').hidden"), false);
    await cliquer(driver, '[data-lecteur-section="parametres"]');
    assert.strictEqual(await texte(driver, "liste-dossiers-sources"), source + "8 fichiers trouvés");
    assert.strictEqual(await texte(driver, "lecteur-compte-videos"), "2 fichiers");
  });

  await t.test("albums, artistes et dossiers se groupent comme il faut", async () => {
    await cliquer(driver, '[data-lecteur-section="musiques"]');
    await cliquer(driver, '[data-onglet-musiques="album"]');
    // The albums' files share their creation second: the order is checked once sorted by name.
    assert.deepStrictEqual((await titres(driver, "lecteur-grille-albums")).sort(), ["Ciel", "Lumiere"]);
    await cliquer(driver, '[data-onglet-musiques="artiste"]');
    assert.deepStrictEqual((await titres(driver, "lecteur-grille-artistes")).sort(), ["Artiste inconnu", "Nova", "Orage"]);
    await cliquer(driver, '[data-onglet-musiques="dossiers"]');
    assert.deepStrictEqual(await titres(driver, "lecteur-grille-dossiers-musiques"), ["Music"]);
    assert.strictEqual(await texte(driver, "lecteur-compte-dossiers-musiques"), "1 dossier");
    // Thumbnails are asked for by the cards that stay on screen (a one-second clip may have no
    // frame to make one of, so the request is what is watched).
    await driver.executeScript(`window.miniaturesDemandees = []; const charger = chargerMiniatureReelle;
      window.chargerMiniatureReelle = function (element, fichier) { miniaturesDemandees.push(fichier.chemin); return charger.apply(this, arguments); };`);
    await cliquer(driver, '[data-lecteur-section="videos"]');
    const cartes = await driver.executeScript(`return [...document.querySelectorAll("#lecteur-grille-videos .lecteur-carte-album-titre")].map((e) => e.textContent)`);
    assert.deepStrictEqual(cartes.sort(), ["Clip deux", "Clip un"]);
    await driver.wait(async () => (await driver.executeScript("return miniaturesDemandees.filter((c) => c.endsWith('.mp4')).length")) === 2, 30000);
  });

  await t.test("un seuil tape garde un chiffre, s'enregistre en quittant le champ et regroupe les albums", async () => {
    const preferences = () => JSON.parse(fs.readFileSync(path.join(dossiers.donnees, "rev.irorererovizirov.eru", "preferences.json"), "utf8"));
    const valeur = () => driver.executeScript("return document.getElementById('parametres-album-min-titres').value");
    await cliquer(driver, '[data-lecteur-section="parametres"]');
    const champ = await driver.findElement(By.id("parametres-album-min-titres"));
    await driver.executeScript("arguments[0].select()", champ);
    await champ.sendKeys("5", "7");
    assert.strictEqual(await valeur(), "5", "a second digit is not taken");
    await champ.sendKeys(Key.BACK_SPACE, "3", Key.TAB);
    await driver.wait(async () => preferences().albumMinTitres === 3, 10000);
    await cliquer(driver, '[data-lecteur-section="musiques"]');
    await cliquer(driver, '[data-onglet-musiques="album"]');
    assert.deepStrictEqual(await titres(driver, "lecteur-grille-albums"), ["Lumiere"], "the album of two tracks leaves");
    await cliquer(driver, '[data-lecteur-section="parametres"]');
    await driver.executeScript("arguments[0].select()", champ);
    await champ.sendKeys(Key.BACK_SPACE, Key.TAB);
    assert.strictEqual(await valeur(), "2", "an empty field reads as its floor");
    await driver.wait(async () => preferences().albumMinTitres === 2, 10000);
  });

  await t.test("un tri choisi au menu de la carte survit a un redemarrage", async () => {
    await cliquer(driver, '[data-lecteur-section="musiques"]');
    await cliquer(driver, '[data-menu-carte="album"]');
    await cliquer(driver, '#sousmenu-carte-trier [data-tri-cle="nom-desc"]');
    assert.deepStrictEqual(await titres(driver, "lecteur-grille-albums"), ["Lumiere", "Ciel"]);
    await driver.wait(async () => {
      const p = JSON.parse(fs.readFileSync(path.join(dossiers.donnees, "rev.irorererovizirov.eru", "preferences.json"), "utf8"));
      return p.triPreferences && p.triPreferences.album === "nom-desc";
    }, 10000);
    await app.fermer({ garderDossiers: true });
    app = await demarrerApplication({ dossiers });
    driver = app.driver;
    await driver.executeScript(`document.querySelector('.nav-item[data-onglet="lecteur"]').click();
      document.querySelector('[data-onglet-musiques="album"]').click();`);
    await driver.wait(async () => (await titres(driver, "lecteur-grille-albums")).length === 2, 30000);
    assert.deepStrictEqual(await titres(driver, "lecteur-grille-albums"), ["Lumiere", "Ciel"]);
    assert.strictEqual(await driver.executeScript("return preferencesTri.musiques"), "nom-asc");
  });

  await t.test("un dossier retire de la liste quitte la bibliotheque", async () => {
    await cliquer(driver, '[data-lecteur-section="parametres"]');
    await cliquer(driver, ".ligne-dossier-source-retirer");
    assert.strictEqual(await texte(driver, "lecteur-compte-morceaux"), "0 fichier");
    assert.strictEqual(await driver.executeScript("return document.getElementById('lecteur-bienvenue').hidden"), true,
      "the card comes back at the next entry of the tab");
    await driver.executeScript(`document.querySelector('.nav-item[data-onglet="navigateur"]').click();
      document.querySelector('.nav-item[data-onglet="lecteur"]').click();`);
    assert.strictEqual(await driver.executeScript("return document.getElementById('lecteur-bienvenue').hidden"), false);
  });
});

test("l'assistant du premier lancement couvre la page jusqu'a Continuer", async (t) => {
  const app = await demarrerApplication({ assistant: true });
  t.after(() => app.fermer());
  const { driver } = app;
  await driver.wait(async () => driver.executeScript(
    "const f = document.getElementById('fond-modal-premier-lancement'); return !!f && f.classList.contains('ouvert')"), 60000);
  const dossierSortie = await driver.executeScript("return dossierSortie");
  assert.strictEqual(await texte(driver, "premier-lancement-dossier-suggere"), dossierSortie);
  await cliquer(driver, "#btn-premier-lancement-continuer");
  assert.deepStrictEqual(await driver.executeScript("return dossiersSources"), [dossierSortie]);
  assert.strictEqual(await driver.executeScript("return elFondPremierLancement.isConnected"), false);
});
