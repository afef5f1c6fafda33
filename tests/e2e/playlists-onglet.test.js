// A playlist in the Raduveva tab of the real window: the real yt-dlp reads the loopback
// server's feed as a playlist and downloads the ticked videos into the output folder.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const { collerLien, demarrerApplication, demarrerServeurMedia } = require("./aide");

// A fresh server and application, both stopped after the test; the page's output folder.
async function ouvrir(t, optionsServeur) {
  const serveur = await demarrerServeurMedia(optionsServeur);
  t.after(() => serveur.arreter());
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;
  await driver.wait(() => driver.executeScript("return typeof dossierSortie === 'string' && dossierSortie !== '.'"), 30000);
  return { serveur, driver, sortie: await driver.executeScript("return dossierSortie") };
}

const visible = (driver, id) => driver.executeScript("const el = document.getElementById(arguments[0]); return !!el && !el.hidden", id);

test("a pasted playlist: compact card, detail view, one video unticked, the ticked files land numbered", async (t) => {
  const { serveur, driver, sortie } = await ouvrir(t);

  await collerLien(driver, serveur.adresse("/flux.xml?list=essai"));
  await driver.wait(() => visible(driver, "carte-playlist-resume"), 90000);
  assert.deepStrictEqual(await driver.executeScript(`return [document.getElementById("titre-playlist-resume").textContent,
    document.getElementById("compte-playlist-resume").textContent, fileAttente.length]`), ["Flux d'essai", "3 videos", 1]);
  // The shown playlist is left out of the queue list.
  assert.strictEqual(await visible(driver, "file-attente"), false);

  await driver.executeScript(`document.getElementById("carte-playlist-resume").click()`);
  await driver.wait(() => visible(driver, "infos-playlist"), 15000);
  assert.deepStrictEqual(await driver.executeScript(`return [...document.querySelectorAll("#playlist-liste .titre-video-playlist")].map((e) => e.textContent)`),
    ["Premier clip", "Deuxieme clip", "Troisieme clip"]);
  assert.strictEqual(await visible(driver, "zone-recherche-video"), false);
  await driver.executeScript(`document.querySelectorAll("#playlist-liste .case-video-playlist")[1].click()`);
  assert.strictEqual(await driver.executeScript(`return elToggleNumerotationPlaylist.checked`), true);

  await driver.executeScript(`document.getElementById("btn-telecharger-tout-playlist").click()`);
  await driver.wait(() => driver.executeScript("return fileAttente.length === 0"), 180000);

  const fichiers = fs.readdirSync(sortie).filter((f) => f.endsWith(".mp4")).sort();
  assert.strictEqual(fichiers.length, 2, fichiers.join(", "));
  assert.ok(fichiers[0].startsWith("1 - ") && fichiers[1].startsWith("3 - "), fichiers.join(", "));
  assert.deepStrictEqual(fs.readdirSync(sortie).filter((f) => f.endsWith(".part")), []);
  assert.strictEqual(await driver.executeScript(`return document.getElementById("notification-toast-texte").textContent`),
    "Playlist terminee : \"Flux d'essai\" (2 videos).");
  // The view closed with the entry: the link area is back, the card gone.
  assert.deepStrictEqual([await visible(driver, "zone-recherche-video"), await visible(driver, "carte-playlist-resume"),
    await visible(driver, "infos-playlist")], [true, false, false]);
  assert.strictEqual(await driver.executeScript(`return historique[0].videosTerminees.map((v) => v.titre).sort().join(", ")`),
    "Premier clip, Troisieme clip");
});

test("a playlist paused while its videos download resumes from the card and finishes, another link read meanwhile", async (t) => {
  const { serveur, driver, sortie } = await ouvrir(t, { debit: 40000 });
  await collerLien(driver, serveur.adresse("/lent/flux.xml?list=essai"));
  await driver.wait(() => visible(driver, "carte-playlist-resume"), 90000);

  // Started from the card's icon, without the detail view; paused once bytes arrived.
  await driver.executeScript(`document.getElementById("miniature-overlay-playlist").click()`);
  await driver.wait(() => driver.executeScript("return fileAttente[0].pourcentageGlobal > 0"), 120000);
  await driver.executeScript(`document.getElementById("miniature-overlay-playlist").click()`);
  await driver.wait(() => driver.executeScript(`return fileAttente[0].statut === "pause"
    && document.getElementById("journal").textContent.includes("Playlist en pause.")`), 60000);
  assert.ok(fs.readdirSync(sortie).some((f) => f.endsWith(".part")), fs.readdirSync(sortie).join(", "));
  // Another playlist's link read meanwhile waits in the queue and leaves the paused run alone.
  await collerLien(driver, serveur.adresse("/flux.xml?list=autre"));
  await driver.wait(() => driver.executeScript("return fileAttente.length === 2"), 90000);
  assert.strictEqual(await driver.executeScript(`return entreePlaylistAffichee.url.includes("/lent/")`), true);

  // The card's icon resumes it: the host continues its paused run.
  await driver.executeScript(`document.getElementById("miniature-overlay-playlist").click()`);
  await driver.wait(() => driver.executeScript(`return fileAttente.length === 1 && !fileAttente[0].url.includes("/lent/")`), 240000);
  const fichiers = fs.readdirSync(sortie);
  assert.deepStrictEqual(fichiers.filter((f) => f.endsWith(".mp4")).map((f) => f.slice(0, 4)).sort(), ["1 - ", "2 - ", "3 - "], fichiers.join(", "));
  // The stopped videos started again under new tags: their old partial files went.
  assert.deepStrictEqual(fichiers.filter((f) => f.endsWith(".part") || f.endsWith(".ytdl")), [], fichiers.join(", "));
});

test("a second playlist started while the first is paused downloads its own videos; the first then finishes its own", async (t) => {
  const { serveur, driver, sortie } = await ouvrir(t, { debit: 40000 });
  await collerLien(driver, serveur.adresse("/lent/flux.xml?list=essai"));
  await driver.wait(() => driver.executeScript("return fileAttente.length === 1"), 90000);
  await collerLien(driver, serveur.adresse("/flux.xml?list=autre"));
  await driver.wait(() => driver.executeScript("return fileAttente.length === 2"), 90000);
  await driver.executeScript(`window.__A = fileAttente.find((e) => e.url.includes("/lent/")); window.__B = fileAttente.find((e) => e !== window.__A);
    window.__vus = []; window.__CADRE__.event.listen("playlist-progres", (e) => { if (!e.payload.en_cours) window.__vus.push(e.payload.url); });`);

  await driver.executeScript(`document.getElementById("miniature-overlay-playlist").click()`);
  await driver.wait(() => driver.executeScript("return window.__A.pourcentageGlobal > 0"), 120000);
  await driver.executeScript(`document.getElementById("miniature-overlay-playlist").click()`);
  // Paused, and its run answered: the stopped videos' last events are in.
  await driver.wait(() => driver.executeScript(`return window.__A.statut === "pause"
    && (document.getElementById("journal").textContent.match(/Playlist en pause\\./g) || []).length >= 2`), 60000);
  await driver.executeScript("window.__vus = []");

  // The second one from its queue row and its detail view's button.
  await driver.executeScript(`document.querySelector('[data-id-file-attente="' + window.__B.id + '"]').click()`);
  await driver.wait(() => driver.executeScript("return entreePlaylistAffichee === window.__B"), 15000);
  await driver.executeScript(`document.getElementById("btn-telecharger-tout-playlist").click()`);
  await driver.wait(() => driver.executeScript("return fileAttente.length === 1"), 180000);
  const apresB = await driver.executeScript(`return { vus: window.__vus.splice(0), statutA: window.__A.statut,
    hist: historique.map((h) => [h.urlOrigine.includes("list=autre") ? "B" : "A", h.videosTerminees.map((v) => v.url)]) }`);
  assert.ok(apresB.vus.every((u) => !u.includes("/lent/")), apresB.vus.join(", "));
  assert.strictEqual(apresB.statutA, "pause");
  const hB = apresB.hist.find((h) => h[0] === "B");
  assert.ok(hB && hB[1].length === 3 && hB[1].every((u) => !u.includes("/lent/")), JSON.stringify(apresB.hist));

  // Resumed afterwards: the first playlist's own videos, into the same folder, with no
  // partial file left from its pause.
  await driver.executeScript(`ouvrirDetailPlaylisteFileAttente(window.__A)`);
  await driver.executeScript(`document.getElementById("btn-telecharger-tout-playlist").click()`);
  await driver.wait(() => driver.executeScript("return fileAttente.length === 0"), 240000);
  const hist = await driver.executeScript(`return historique.map((h) => [h.urlOrigine.includes("list=autre") ? "B" : "A", h.videosTerminees.map((v) => v.url).sort()])`);
  const hA = hist.find((h) => h[0] === "A");
  assert.ok(hA && hA[1].length === 3 && hA[1].every((u) => u.includes("/lent/")), JSON.stringify(hist));
  assert.strictEqual(new Set(hA[1]).size, 3);
  const fichiers = fs.readdirSync(sortie);
  assert.strictEqual(fichiers.filter((f) => f.endsWith(".mp4")).length, 6, fichiers.join(", "));
  assert.deepStrictEqual(fichiers.filter((f) => f.endsWith(".part") || f.endsWith(".ytdl")), [], fichiers.join(", "));
});
