// The history tab in the real window: two single downloads and a three-video playlist,
// downloaded by the real yt-dlp from the loopback server, survive a restart; filters,
// sorts, missing marks, playing, and the deletions that never touch a file.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { By } = require("selenium-webdriver");
const { collerLien, demarrerApplication, demarrerServeurMedia, dossiersFrais, supprimerDossiers } = require("./aide");

const CLICHES = process.env.VANTELOR_CLICHES;

const visible = (driver, id) => driver.executeScript("const el = document.getElementById(arguments[0]); return !!el && !el.hidden", id);
const titres = (driver) => driver.executeScript(
  `return [...document.querySelectorAll("#historique-liste .carte-historique .titre-carte-historique")].map((e) => e.textContent)`);
// What a user does: the header menu, then one of its items.
const menu = (driver, id) => driver.executeScript(`document.getElementById("btn-menu-historique").click();
  document.getElementById(arguments[0]).click();`, id);
// A chip of the sort and filter dialog, found while the dialog is open.
const chip = (driver, bloc, valeur) => driver.executeScript(
  `document.querySelector('#${bloc} [data-valeur="${valeur}"]').click()`);

// The paste reads the clipboard: a link copied right after another must be the one there.
async function coller(driver, url) {
  for (let i = 0; i < 50; i++) {
    spawnSync("xclip", ["-selection", "clipboard", "-i"], { input: url, stdio: ["pipe", "ignore", "ignore"], timeout: 5000 });
    const lu = spawnSync("xclip", ["-selection", "clipboard", "-o"], { encoding: "utf8", timeout: 5000 });
    if (lu.stdout === url) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  await collerLien(driver, url);
}

async function telecharger(driver, url, qualite, nombre) {
  await driver.executeScript(`qualiteDefaut = arguments[0]`, qualite);
  await coller(driver, url);
  await driver.wait(() => driver.executeScript(`return fileAttente.length === 0 && historique.length === ${nombre}`), 180000);
}

test("downloads land in the history, survive a restart, filter, sort, play, and leave files alone when removed", async (t) => {
  const serveur = await demarrerServeurMedia();
  t.after(() => serveur.arreter());
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  let app = await demarrerApplication({ dossiers });
  let { driver } = app;
  await driver.wait(() => driver.executeScript("return typeof dossierSortie === 'string' && dossierSortie !== '.'"), 30000);

  await telecharger(driver, serveur.adresse("/video.html"), "best", 1);
  await telecharger(driver, serveur.adresse("/clip.mp4"), "audio", 2);
  await driver.executeScript(`qualiteDefaut = "720"`);
  await coller(driver, serveur.adresse("/flux.xml?list=essai"));
  await driver.wait(() => visible(driver, "carte-playlist-resume"), 90000);
  await driver.executeScript(`document.getElementById("miniature-overlay-playlist").click()`);
  await driver.wait(() => driver.executeScript(`return fileAttente.length === 0`), 240000);

  const stocke = await driver.executeScript(`return JSON.parse(JSON.stringify(historique))`);
  assert.deepStrictEqual(stocke.map((h) => [h.type, h.titre, h.qualiteValeur]),
    [["playlist", "Flux d'essai", "720"], ["video", "clip", "audio"], ["video", "Clip de test", "best"]]);
  const [liste, audio, video] = stocke;
  assert.strictEqual(liste.sousTitre, "3 videos terminees");
  // The feed's items carry one picture each, under the single key.
  assert.ok(liste.vignettes.length > 0 && liste.vignettes.every((v) => v.endsWith("/cover.jpg")), JSON.stringify(liste.vignettes));
  assert.ok(audio.chemin.endsWith(".mp3") && fs.existsSync(audio.chemin), audio.chemin);
  assert.ok(fs.existsSync(video.chemin), video.chemin);
  const cheminsListe = liste.videosTerminees.map((v) => v.chemin);
  assert.ok(cheminsListe.every((c) => fs.existsSync(c)), cheminsListe.join(", "));

  // Gone while the application is closed: found at the next start.
  await app.fermer({ garderDossiers: true });
  fs.rmSync(audio.chemin);
  const videoEffacee = liste.videosTerminees[1];
  fs.rmSync(videoEffacee.chemin);
  app = await demarrerApplication({ dossiers });
  t.after(() => app.fermer());
  driver = app.driver;
  await driver.executeScript(`document.querySelector('.nav-item[data-onglet="historique"]').click()`);
  await driver.wait(async () => (await titres(driver)).length === 3, 30000);
  await driver.wait(() => driver.executeScript("return historiqueFichiersIntrouvables.size === 1"), 30000);
  assert.deepStrictEqual(await titres(driver), ["Flux d'essai", "clip", "Clip de test"]);
  assert.strictEqual(await driver.executeScript(`return document.getElementById("historique-compteurs").textContent`), "2 fichiers · 1 playlist");
  const marques = () => driver.executeScript(`return [...document.querySelectorAll("#historique-liste .carte-historique")]
    .filter((c) => c.querySelector(".historique-introuvable")).map((c) => c.querySelector(".titre-carte-historique").textContent)`);
  assert.deepStrictEqual(await marques(), ["clip"]);
  // The single video's card shows its local thumbnail.
  await driver.wait(() => driver.executeScript(`return String(historique.find((h) => h.titre === "Clip de test").vignette).startsWith("asset:")`), 30000);

  if (CLICHES) fs.mkdirSync(CLICHES, { recursive: true });
  const cliche = async (nom) => {
    if (!CLICHES) return;
    for (const mode of ["clair", "verre", "sombre"]) {
      await driver.executeScript(`basculerMode("${mode}")`);
      await driver.sleep(500);
      fs.writeFileSync(path.join(CLICHES, `historique-${nom}-${mode}.png`), await driver.takeScreenshot(), "base64");
    }
    await driver.executeScript(`basculerMode("clair")`);
  };
  await cliche("cartes");
  if (CLICHES) {
    // The header menu, opened by a real click at its button.
    await driver.findElement(By.id("btn-menu-historique")).click();
    await cliche("menu");
    await driver.executeScript(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))`);
  }

  // Filters and sorts, through the dialog's chips.
  await menu(driver, "menu-historique-trier");
  await driver.wait(() => driver.executeScript(`return document.getElementById("fond-modal-tri-historique").isConnected`), 10000);
  await cliche("tri");
  const cas = [
    ["chips-filtre-media-historique", "audio", ["clip"]],
    ["chips-filtre-media-historique", "video", ["Flux d'essai", "Clip de test"]],
    ["chips-filtre-media-historique", "video", ["Flux d'essai", "clip", "Clip de test"]],
    ["chips-filtre-format-historique", "solo", ["clip", "Clip de test"]],
    ["chips-filtre-format-historique", "playlist", ["Flux d'essai"]],
    ["chips-filtre-format-historique", "playlist", ["Flux d'essai", "clip", "Clip de test"]],
    ["chips-tri-date-historique", "ancien", ["Clip de test", "clip", "Flux d'essai"]],
    ["chips-tri-qualite-historique", "meilleure", ["Clip de test", "Flux d'essai", "clip"]],
    ["chips-tri-qualite-historique", "pire", ["clip", "Flux d'essai", "Clip de test"]],
    ["chips-tri-qualite-historique", "720", ["Flux d'essai"]],
  ];
  for (const [bloc, valeur, attendu] of cas) {
    await chip(driver, bloc, valeur);
    assert.deepStrictEqual(await titres(driver), attendu, `${bloc} ${valeur}`);
  }
  await driver.executeScript(`document.getElementById("btn-valider-tri-historique").click()`);
  await menu(driver, "menu-historique-reinitialiser");
  assert.deepStrictEqual(await titres(driver), ["Flux d'essai", "clip", "Clip de test"]);

  // The playlist's detail: the deleted video's row carries the mark, the card does not.
  await driver.executeScript(`document.querySelector("#historique-liste .carte-historique").click()`);
  await driver.wait(() => visible(driver, "historique-detail-playlist"), 10000);
  assert.deepStrictEqual(await driver.executeScript(`return [...document.querySelectorAll("#historique-detail-liste .ligne-historique-detail")]
    .map((l) => [l.querySelector(".titre-ligne-historique-detail").textContent, !!l.querySelector(".historique-introuvable")])`),
  liste.videosTerminees.map((v) => [v.titre, v.url === videoEffacee.url]));
  await cliche("detail");
  await driver.executeScript(`document.getElementById("btn-retour-historique-playlist").click()`);

  // A single card plays its file in the player.
  await driver.executeScript(`[...document.querySelectorAll("#historique-liste .carte-historique")][2].click()`);
  await driver.wait(() => driver.executeScript(`const f = fichierCourant(); return !!f && f.chemin === arguments[0]`, video.chemin), 30000);
  await driver.executeScript(`document.querySelector('.nav-item[data-onglet="historique"]').click()`);

  // Removing the unlocatable entries removes exactly the marked one.
  await menu(driver, "menu-historique-supprimer-introuvables");
  await driver.wait(() => driver.executeScript(`return document.getElementById("fond-modal-confirmation-historique").isConnected`), 10000);
  assert.strictEqual(await driver.executeScript(`return document.getElementById("texte-confirmation-historique").textContent`),
    "Supprimer cet élément non localisable de l'historique ? Le fichier correspondant est déjà introuvable sur votre ordinateur.");
  await cliche("confirmation");
  await driver.executeScript(`document.getElementById("btn-confirmer-historique").click()`);
  assert.deepStrictEqual(await titres(driver), ["Flux d'essai", "Clip de test"]);

  // The selection outlives a filter change; its removal takes the hidden entry too.
  await menu(driver, "menu-historique-trier");
  await chip(driver, "chips-filtre-format-historique", "playlist");
  await driver.executeScript(`document.getElementById("btn-valider-tri-historique").click()`);
  await menu(driver, "menu-historique-tout-cocher");
  await menu(driver, "menu-historique-trier");
  await chip(driver, "chips-filtre-format-historique", "solo");
  await driver.executeScript(`document.getElementById("btn-valider-tri-historique").click()`);
  await driver.executeScript(`document.querySelector("#historique-liste .carte-historique .case-historique input").click()`);
  await menu(driver, "menu-historique-supprimer-selection");
  assert.strictEqual(await driver.executeScript(`return document.getElementById("texte-confirmation-historique").textContent`),
    "Retirer ces 2 elements de l'historique ? Les fichiers deja telecharges ne seront pas supprimes.");
  await driver.executeScript(`document.getElementById("btn-confirmer-historique").click()`);
  assert.strictEqual(await driver.executeScript(`return historique.length`), 0);
  assert.ok(fs.existsSync(video.chemin));
  assert.deepStrictEqual(cheminsListe.filter((c) => fs.existsSync(c)), cheminsListe.filter((c) => c !== videoEffacee.chemin));
  // Saved: a third start finds the history empty.
  await driver.wait(async () => {
    const prefs = JSON.parse(fs.readFileSync(path.join(dossiers.donnees, "rev.irorererovizirov.eru", "preferences.json"), "utf8"));
    return Array.isArray(prefs.historique) && prefs.historique.length === 0;
  }, 10000);
});
