// Favourites, play counts and named playlists in the real window: a heart set from the
// player bar and the "f" shortcut, plays counted as tracks start, a playlist created with
// its name, icon and colours, filled, renamed and deleted, each surviving a restart.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { By, Key } = require("selenium-webdriver");
const { demarrerApplication, dansLaPage, dossiersFrais, serveurSonMuet, jouerPistes, RACINE, supprimerDossiers } = require("./aide");

const FFMPEG = fs.existsSync(path.join(RACINE, "build/bin/ffmpeg")) ? path.join(RACINE, "build/bin/ffmpeg") : "ffmpeg";
const CLICHES = process.env.VANTELOR_CLICHES;

serveurSonMuet();

function generer(dossier, nom, i) {
  fs.mkdirSync(dossier, { recursive: true });
  const chemin = path.join(dossier, nom);
  const r = spawnSync(FFMPEG, ["-v", "error", "-y", "-f", "lavfi", "-i", `sine=frequency=${330 + 110 * i}:duration=3`, "-b:a", "64k",
    "-metadata", `title=Titre ${i + 1}`, "-metadata", "artist=Essai", "-metadata", "album=Ecoutes", chemin], { encoding: "utf8" });
  assert.strictEqual(r.status, 0, r.stderr);
  return chemin;
}

const cliquer = (driver, selecteur) => driver.executeScript(`document.querySelector(${JSON.stringify(selecteur)}).click()`);
const menuAuPointeur = (driver, selecteur, type = "click") => driver.executeScript(`document.querySelector(${JSON.stringify(selecteur)})
  .dispatchEvent(new MouseEvent(${JSON.stringify(type)}, { bubbles: true, cancelable: true, clientX: 500, clientY: 300 }))`);

async function cliches(driver, nom) {
  if (!CLICHES) return;
  fs.mkdirSync(CLICHES, { recursive: true });
  for (const mode of ["clair", "verre", "sombre"]) {
    await driver.executeScript(`document.documentElement.setAttribute('data-mode', '${mode}')`);
    await driver.sleep(400);
    fs.writeFileSync(path.join(CLICHES, `ecoute-${nom}-${mode}.png`), await driver.takeScreenshot(), "base64");
  }
}

test("favoris, ecoutes et playlistes nommees dans la vraie fenetre", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const source = path.join(dossiers.base, "medias", "Ecoutes");
  const pistes = [0, 1, 2].map((i) => generer(source, `titre${i + 1}.mp3`, i));
  const fichierPreferences = path.join(dossiers.donnees, "rev.irorererovizirov.eru", "preferences.json");
  const preferences = () => JSON.parse(fs.readFileSync(fichierPreferences, "utf8"));
  let app = await demarrerApplication({ dossiers });
  let { driver } = app;
  t.after(() => app.fermer({ garderDossiers: true }));
  const redemarrer = async () => {
    await app.fermer({ garderDossiers: true });
    app = await demarrerApplication({ dossiers });
    driver = app.driver;
    await driver.executeScript("document.querySelector('.nav-item[data-onglet=\"lecteur\"]').click()");
    await driver.wait(async () => driver.executeScript("return fichiersAudio().length === 3"), 60000);
  };
  const attendreFichier = (condition) => driver.wait(async () => { try { return condition(preferences()); } catch (_) { return false; } }, 15000);

  await t.test("le coeur de la barre et la touche f marquent la piste; les ecoutes sont comptees", async () => {
    await driver.executeScript(`window.__CADRE__.dialog.open = () => Promise.resolve([${JSON.stringify(source)}]);
      document.querySelector('.nav-item[data-onglet="lecteur"]').click();`);
    await cliquer(driver, "#btn-bienvenue-autre-dossier");
    await driver.wait(async () => driver.executeScript("return fichiersAudio().length === 3"), 60000);
    await jouerPistes(driver, 0);
    await cliquer(driver, "#lecteur-barre-lecture .lecteur-barre-favoris");
    const actifs = () => driver.executeScript("return [...document.querySelectorAll('.lecteur-barre-favoris')].map((b) => b.classList.contains('favori-actif'))");
    assert.ok((await actifs()).every(Boolean));
    await attendreFichier((p) => p.favoris.length === 1 && p.favoris[0].chemin === pistes[0] && p.favoris[0].dateAjout > 1e12);
    // The shortcut off, then on again.
    const corps = await driver.findElement(By.css("body"));
    await corps.sendKeys("f");
    await driver.wait(async () => (await actifs()).every((a) => !a), 5000);
    await corps.sendKeys("F");
    await driver.wait(async () => (await actifs()).every(Boolean), 5000);
    await attendreFichier((p) => p.favoris.length === 1);

    await cliquer(driver, "#lecteur-barre-lecture .lecteur-barre-suivant");
    await attendreFichier((p) => p.nombreEcoutes[pistes[1]] === 1);
    const p = preferences();
    assert.deepStrictEqual(p.dernieresEcoutes, [pistes[0], pistes[1]]);
    assert.deepStrictEqual(p.nombreEcoutes, { [pistes[0]]: 1, [pistes[1]]: 1 });
    assert.deepStrictEqual(await driver.executeScript("return fichiersDernieresEcoutes().map((f) => f.chemin)"), [pistes[1], pistes[0]]);
    await cliquer(driver, '[data-lecteur-section="playlist"]');
    assert.deepStrictEqual(await driver.executeScript(`return ["favoris", "derniers-ajouts", "dernieres-ecoutes", "plus-ecoutes"]
      .map((n) => document.querySelector("#lecteur-playlist-vue-liste .lecteur-" + n + "-compteur").textContent)`),
    ["1 fichier", "3 fichiers", "2 fichiers", "2 fichiers"]);
  });

  await t.test("une playliste creee avec son nom, son icone et ses couleurs, puis remplie", async () => {
    await driver.executeScript("basculerLecturePause && !elLecteurMedia.paused && basculerLecturePause()");
    await cliquer(driver, '[data-lecteur-section="playlist"]');
    await menuAuPointeur(driver, "#btn-menu-entete-playlistes");
    await cliquer(driver, '#menu-entete-playlistes [data-action-playlist="creer"]');
    const champ = await driver.findElement(By.id("champ-nom-playlist"));
    await driver.wait(async () => driver.executeScript("return document.activeElement && document.activeElement.id === 'champ-nom-playlist'"), 5000);
    await cliquer(driver, '#grille-icones-playlist [data-icone="etoile"]');
    await driver.executeScript(`const c = document.getElementById("couleur2-playlist"); c.value = "#1e88e5";
      c.dispatchEvent(new Event("input", { bubbles: true }));`);
    await champ.sendKeys("Soirée d'été");
    await cliches(driver, "dialogue-nom");
    await champ.sendKeys(Key.ENTER);
    await attendreFichier((p) => p.playlists.length === 1);
    const [stockee] = preferences().playlists;
    assert.deepStrictEqual([stockee.nom, stockee.icone, stockee.couleur1, stockee.couleur2, stockee.fichiers],
      ["Soirée d'été", "etoile", null, "#1e88e5", []]);
    // Filled as the context menu will do it.
    const ajoutes = await driver.executeScript(`const n = ajouterFichiersAPlaylist(playlistsNommees[0], fichiersAudio());
      sauvegarderPreferences(); rendrePlaylistsAutres(); return n;`);
    assert.strictEqual(ajoutes, 3);
    await attendreFichier((p) => p.playlists[0].fichiers.length === 3);
    assert.strictEqual(await driver.executeScript(
      "return document.querySelector('#lecteur-playlist-autres-liste .ligne-video-playlist-sous-titre').textContent"), "3 pistes");
    await driver.executeScript("rafraichirIndicateursLecture()");
    await cliches(driver, "section-playlist");
    // The row menu with its selection submenu opened by hovering, as a user sees it.
    await menuAuPointeur(driver, "#lecteur-playlist-autres-liste [data-playlist-id]", "contextmenu");
    await driver.actions().move({ origin: await driver.findElement(By.css('#menu-ligne-playlist [data-sous-menu]')) }).perform();
    await driver.wait(async () => driver.executeScript("return document.getElementById('sousmenu-ligne-playlist-selection').classList.contains('visible')"), 5000);
    await cliches(driver, "menu-ligne");
    await driver.findElement(By.css("body")).sendKeys(Key.ESCAPE);
  });

  await t.test("favori, ecoutes et playliste survivent a un redemarrage; renommer puis supprimer aussi", async () => {
    await redemarrer();
    assert.deepStrictEqual(await driver.executeScript("return [...favorisSet]"), [pistes[0]]);
    assert.strictEqual(await driver.executeScript(`return nombreEcoutesDe({ chemin: ${JSON.stringify(pistes[1])} })`), 1);
    // The heart follows whichever track is current: the favourite lights it, the others not.
    await jouerPistes(driver, 0);
    assert.strictEqual(await driver.executeScript("return document.querySelector('#lecteur-barre-lecture .lecteur-barre-favoris').classList.contains('favori-actif')"), true);
    await jouerPistes(driver, 2);
    assert.strictEqual(await driver.executeScript("return document.querySelector('#lecteur-barre-lecture .lecteur-barre-favoris').classList.contains('favori-actif')"), false);
    await attendreFichier((p) => p.nombreEcoutes[pistes[0]] === 2 && p.dernieresEcoutes[p.dernieresEcoutes.length - 1] === pistes[2]);

    await cliquer(driver, '[data-lecteur-section="playlist"]');
    const ligne = "#lecteur-playlist-autres-liste [data-playlist-id]";
    assert.strictEqual(await driver.executeScript(`return document.querySelector("${ligne} .ligne-video-playlist-titre").textContent`), "Soirée d'été");
    assert.deepStrictEqual(await driver.executeScript("return fichiersDePlaylist(playlistsNommees[0]).map((f) => f.chemin)"),
      preferences().playlists[0].fichiers.map((e) => e.chemin), "in the stored order");
    assert.deepStrictEqual(preferences().playlists[0].fichiers.map((e) => e.chemin).sort(), pistes);
    await menuAuPointeur(driver, ligne, "contextmenu");
    await cliquer(driver, '#menu-ligne-playlist [data-action-playlist="renommer"]');
    const champ = await driver.findElement(By.id("champ-nom-playlist"));
    assert.strictEqual(await champ.getAttribute("value"), "Soirée d'été");
    await champ.sendKeys(Key.BACK_SPACE, "Nuit");
    await cliquer(driver, "#btn-valider-playlist-nom");
    await attendreFichier((p) => p.playlists[0].nom === "Nuit");
    assert.deepStrictEqual([preferences().playlists[0].icone, preferences().playlists[0].couleur2], ["etoile", "#1e88e5"]);

    await redemarrer();
    await cliquer(driver, '[data-lecteur-section="playlist"]');
    assert.strictEqual(await driver.executeScript(`return document.querySelector("${ligne} .ligne-video-playlist-titre").textContent`), "Nuit");
    await menuAuPointeur(driver, ligne, "contextmenu");
    await cliquer(driver, '#menu-ligne-playlist [data-action-playlist="supprimer"]');
    assert.match(await driver.executeScript("return document.getElementById('texte-confirmation-suppression-playlist').textContent"), /"Nuit"/);
    await cliquer(driver, "#btn-confirmer-suppression-playlist");
    await attendreFichier((p) => p.playlists.length === 0);
    assert.ok(pistes.every((c) => fs.existsSync(c)), "the files stay on disk");

    await redemarrer();
    await cliquer(driver, '[data-lecteur-section="playlist"]');
    assert.match(await driver.executeScript("return document.getElementById('lecteur-playlist-autres-liste').textContent"), /Aucune playliste/);
    assert.deepStrictEqual(await driver.executeScript("return [...favorisSet]"), [pistes[0]]);
  });
});
