// The Search page and the Home page in the real window, over a folder of generated tagged
// files: the Home page draws its rows from it and "Plus comme" offers related artists;
// typing in the search shows the six result types with their chips and "Voir plus", and a
// chip choice survives a restart. RADUVEVA_CAPTURES=<folder> saves screenshots of both
// pages in the three colour modes.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { By } = require("selenium-webdriver");
const { demarrerApplication, dossiersFrais, RACINE, supprimerDossiers } = require("./aide");

const FFMPEG = fs.existsSync(path.join(RACINE, "build/bin/ffmpeg")) ? path.join(RACINE, "build/bin/ffmpeg") : "ffmpeg";
const CAPTURES = process.env.RADUVEVA_CAPTURES || "";

function generer(fichier, { titre, artiste, album, genre, video = false }) {
  fs.mkdirSync(path.dirname(fichier), { recursive: true });
  const entree = video ? ["-f", "lavfi", "-i", "testsrc=size=160x90:rate=10:duration=1", "-f", "lavfi", "-i", "sine=duration=1"]
    : ["-f", "lavfi", "-i", "sine=frequency=440:duration=2"];
  const meta = [];
  for (const [cle, v] of [["title", titre], ["artist", artiste], ["album", album], ["genre", genre]]) if (v) meta.push("-metadata", `${cle}=${v}`);
  const r = spawnSync(FFMPEG, ["-v", "error", "-y", ...entree, ...meta, ...(video ? ["-shortest", "-pix_fmt", "yuv420p"] : []), fichier]);
  assert.strictEqual(r.status, 0, String(r.stderr));
}

// Four artists with genre tags, three albums, a folder named after an artist, three videos.
const PISTES = [
  ["Nova Sessions/a1.mp3", "Aube", "Nova", "Lumiere de Nova", "Hip Hop/Rap"],
  ["Nova Sessions/a2.mp3", "Midi", "Nova", "Lumiere de Nova", "Hip Hop"],
  ["Nova Sessions/a3.mp3", "Soir", "Nova", "Lumiere de Nova", "Hip Hop"],
  ["Orage/b1.mp3", "Brume", "Orage", "Ciel", "Rap"],
  ["Orage/b2.mp3", "Neige", "Orage", "Ciel", "Rap"],
  ["Orage/b3.mp3", "Givre", "Orage", "Ciel", "Trap"],
  ["Lune/c1.mp3", "Maree", "Lune Rouge", "Rivages", "Pop"],
  ["Lune/c2.mp3", "Ecume", "Lune Rouge", "Rivages", "Pop"],
  ["Lune/c3.mp3", "Sable", "Lune Rouge", "Rivages", "Reggae"],
  ["Kora/d1.mp3", "Baobab", "Kora Trio", "Sahel", "African Music"],
  ["Kora/d2.mp3", "Harmattan", "Kora Trio", "Sahel", "African Music"],
];
const VIDEOS = [["Clips/v1.mp4", "Nova live"], ["Clips/v2.mp4", "Clip deux"], ["Clips/v3.mp4", "Clip trois"]];

function bibliothequeGeneree(racine) {
  for (const [chemin, titre, artiste, album, genre] of PISTES) generer(path.join(racine, chemin), { titre, artiste, album, genre });
  for (const [chemin, titre] of VIDEOS) generer(path.join(racine, chemin), { titre, video: true });
  return racine;
}

const script = (driver, code, ...args) => driver.executeScript(code, ...args);

async function capturer(driver, nom) {
  if (!CAPTURES) return;
  fs.mkdirSync(CAPTURES, { recursive: true });
  fs.writeFileSync(path.join(CAPTURES, nom + ".png"), await driver.takeScreenshot(), "base64");
}

async function ouvrirLecteur(driver) {
  await script(driver, `document.querySelector('.nav-item[data-onglet="lecteur"]').click();`);
  await driver.wait(async () => (await script(driver, "return bibliothequeReelle.length")) === PISTES.length + VIDEOS.length, 60000);
  // The playlists of the stored record, where the named playlists' screen is not in this build.
  await script(driver, `if (typeof playlistsNommees === "undefined") window.playlistsNommees = arguments[0];`, PLAYLISTS);
}

const PLAYLISTS = [{ id: "p1", nom: "Nova pour la route", icone: "note", couleur1: null, couleur2: null, dateCreation: 1, fichiers: [] }];

test("recherche et accueil dans la vraie fenetre", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const source = bibliothequeGeneree(path.join(dossiers.base, "medias"));
  const donnees = path.join(dossiers.donnees, "rev.irorererovizirov.eru");
  fs.mkdirSync(donnees, { recursive: true });
  fs.writeFileSync(path.join(donnees, "preferences.json"), JSON.stringify({
    assistantPremierLancementVu: true, dossiersSources: [source], playlists: PLAYLISTS,
  }));
  let app = await demarrerApplication({ dossiers });
  let { driver } = app;
  t.after(() => app.fermer({ garderDossiers: true }));
  await ouvrirLecteur(driver);

  await t.test("l'accueil tire ses rangees de la bibliotheque et Plus comme propose des artistes", async () => {
    const etat = await script(driver, `return {
      section: document.querySelector("[data-lecteur-section].actif").dataset.lecteurSection,
      tuiles: document.querySelectorAll("#lecteur-selection-grille .lecteur-selection-tuile").length,
      selectionVisible: document.getElementById("lecteur-accueil-selection-mini").offsetParent !== null,
      concentration: [...document.querySelectorAll('[data-carte-rapide="concentration"] .lecteur-carte-rapide-nom')].map((e) => e.textContent).sort(),
      tendresse: [...document.querySelectorAll('[data-carte-rapide="tendresse"] .lecteur-carte-rapide-nom')].map((e) => e.textContent).sort(),
      album: document.getElementById("lecteur-album-vedette-bouton").hidden ? null : document.getElementById("lecteur-album-vedette-nom").textContent,
      albums: document.querySelectorAll("#lecteur-rangee-albums-aleatoires .lecteur-carte-album").length,
      dossier: document.getElementById("lecteur-dossier-vedette-nom").textContent,
      plusComme: document.getElementById("lecteur-bloc-artistes-similaires").hidden,
      vedette: document.getElementById("lecteur-artiste-similaire-nom").textContent,
      similaires: [...document.querySelectorAll("#lecteur-rangee-artistes-similaires .lecteur-carte-album-titre")].map((e) => e.textContent),
    };`);
    assert.strictEqual(etat.section, "accueil");
    assert.strictEqual(etat.tuiles, 4 + 3, "4 tracks and the 3 videos");
    assert.ok(etat.selectionVisible, "the selection shows beside the bar");
    assert.deepStrictEqual(etat.concentration, ["Aube", "Midi", "Soir"]);
    assert.deepStrictEqual(etat.tendresse, ["Baobab", "Harmattan"]);
    assert.ok(["Lumiere de Nova", "Ciel", "Rivages", "Sahel"].includes(etat.album), etat.album);
    assert.strictEqual(etat.albums, 3);
    assert.ok(["Nova Sessions", "Orage", "Lune", "Kora", "Clips"].includes(etat.dossier), etat.dossier);
    assert.strictEqual(etat.plusComme, false);
    const artistes = ["Nova", "Orage", "Lune Rouge", "Kora Trio"];
    assert.deepStrictEqual([etat.vedette, ...etat.similaires].sort(), [...artistes].sort());
    // Nova's and Orage's main genres differ ("hiphop", "rap"): no same-genre artist leads for them.
    const avant = etat.similaires.join();
    await script(driver, `document.getElementById("btn-actualiser-albums-aleatoires").click()`);
    assert.strictEqual(await script(driver, `return [...document.querySelectorAll("#lecteur-rangee-artistes-similaires .lecteur-carte-album-titre")].map((e) => e.textContent).join()`), avant,
      "a block's refresh redraws that block only");
    for (const mode of ["clair", "verre", "sombre"]) {
      await driver.findElement(By.id("mode-" + mode)).click();
      await script(driver, `document.getElementById("lecteur-accueil-defilant").scrollTop = 0`);
      await driver.sleep(500);
      await capturer(driver, "accueil-" + mode);
      await script(driver, `const d = document.getElementById("lecteur-accueil-defilant");
        d.scrollTop = document.getElementById("lecteur-bloc-artistes-similaires").offsetTop - d.offsetTop - 8;`);
      await driver.sleep(400);
      await capturer(driver, "accueil-milieu-" + mode);
    }
    await script(driver, `document.getElementById("lecteur-accueil-defilant").scrollTop = 10000`);
    await driver.sleep(400);
    await capturer(driver, "accueil-bas-sombre");
  });

  await t.test("la recherche montre les six types, leurs puces et Voir plus", async () => {
    await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="recherche"]')).click();
    const champ = await driver.findElement(By.id("recherche-champ"));
    await champ.click();
    await champ.sendKeys("nova");
    const visibles = `return [...document.querySelectorAll(".lecteur-recherche-section")].filter((s) => !s.hidden)
      .map((s) => [s.dataset.filtreRecherche, s.querySelector(".lecteur-recherche-section-titre").textContent])`;
    // Keys typed slower than the field's pause each launch a search: the last one is waited for.
    const attendu = [
      ["pistes", "3 pistes"], ["videos", "1 vidéo"], ["artistes", "1 artiste"], ["albums", "1 album"], ["playlists", "1 playlist"], ["dossiers", "1 dossier"],
    ];
    await driver.wait(async () => JSON.stringify(await script(driver, visibles)) === JSON.stringify(attendu), 30000).catch(() => {});
    assert.deepStrictEqual(await script(driver, visibles), attendu);
    for (const mode of ["clair", "verre", "sombre"]) {
      await driver.findElement(By.id("mode-" + mode)).click();
      await driver.sleep(500);
      await capturer(driver, "recherche-" + mode);
    }

    // A query found in many titles: "Voir plus" where a section holds more than 6.
    await script(driver, `const c = document.getElementById("recherche-champ"); c.value = ""; c.focus();`);
    await champ.sendKeys("e");
    await driver.wait(async () => (await script(driver, `return !document.getElementById("recherche-section-pistes").hidden
      && document.querySelectorAll("#recherche-section-pistes .ligne-video-playlist").length === 6`)), 30000);
    assert.strictEqual(await script(driver, `return document.querySelector("#recherche-section-pistes .lecteur-recherche-voir-plus").hidden`), false);
    await capturer(driver, "recherche-voir-plus-sombre");
    await driver.findElement(By.css("#recherche-section-pistes .lecteur-recherche-voir-plus")).click();
    assert.ok((await script(driver, `return document.querySelectorAll("#recherche-section-pistes .ligne-video-playlist").length`)) > 6);
    assert.deepStrictEqual(await script(driver, `return [...document.querySelectorAll(".chip-filtre-recherche.actif")].map((c) => c.dataset.filtreRecherche)`), ["pistes"]);
    await driver.findElement(By.css('.chip-filtre-recherche[data-filtre-recherche="albums"]')).click();
    await driver.wait(async () => {
      const p = JSON.parse(fs.readFileSync(path.join(donnees, "preferences.json"), "utf8"));
      return JSON.stringify(p.filtresRechercheActifs) === JSON.stringify(["pistes", "albums"]);
    }, 30000);
  });

  await t.test("le choix des puces survit a un redemarrage", async () => {
    await app.fermer({ garderDossiers: true });
    app = await demarrerApplication({ dossiers });
    driver = app.driver;
    await ouvrirLecteur(driver);
    assert.deepStrictEqual(await script(driver, `return [...document.querySelectorAll(".chip-filtre-recherche.actif")].map((c) => c.dataset.filtreRecherche)`), ["pistes", "albums"]);
  });
});
