// The full pages in the real window over a generated library: an album with its tracks
// and the accent of its embedded cover, artist and folder pages that open and close by the
// history, the queue page listing the play queue, and the favourites' page sorting and
// playing in order. Each page is photographed in the three colour modes.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerApplication, dossiersFrais, RACINE, supprimerDossiers } = require("./aide");

const FFMPEG = fs.existsSync(path.join(RACINE, "build/bin/ffmpeg")) ? path.join(RACINE, "build/bin/ffmpeg") : "ffmpeg";
const CLICHES = process.env.RADUVEVA_CLICHES || path.join(RACINE, "build", "cliches", "pages-detail");

// A tagged tone, with an embedded cover of one colour when asked.
function generer(fichier, { titre, artiste, album, couverture, duree = 2 }) {
  fs.mkdirSync(path.dirname(fichier), { recursive: true });
  const entrees = ["-f", "lavfi", "-i", `sine=frequency=440:duration=${duree}`];
  const cartes = ["-map", "0:a"];
  if (couverture) {
    entrees.push("-f", "lavfi", "-i", `color=c=${couverture}:s=160x160:d=1`);
    cartes.push("-map", "1:v", "-frames:v", "1", "-c:v", "mjpeg", "-disposition:v", "attached_pic", "-id3v2_version", "3");
  }
  const meta = [];
  for (const [cle, v] of [["title", titre], ["artist", artiste], ["album", album]]) if (v) meta.push("-metadata", `${cle}=${v}`);
  const r = spawnSync(FFMPEG, ["-v", "error", "-y", ...entrees, ...cartes, ...meta, fichier]);
  assert.strictEqual(r.status, 0, String(r.stderr));
}

function bibliothequeGeneree(racine) {
  const m = path.join(racine, "Musique");
  generer(path.join(m, "Lumiere", "1.mp3"), { titre: "Aube", artiste: "Nova", album: "Lumiere", couverture: "0x1E5BD8", duree: 3 });
  generer(path.join(m, "Lumiere", "2.mp3"), { titre: "Midi", artiste: "Nova", album: "Lumiere", couverture: "0x1E5BD8", duree: 2 });
  generer(path.join(m, "Lumiere", "3.mp3"), { titre: "Soir", artiste: "Nova", album: "Lumiere", couverture: "0x1E5BD8", duree: 4 });
  generer(path.join(m, "Ciel", "1.mp3"), { titre: "Brume", artiste: "Orage", album: "Ciel", couverture: "0xD9342B" });
  generer(path.join(m, "Ciel", "2.mp3"), { titre: "Neige", artiste: "Orage", album: "Ciel", couverture: "0xD9342B" });
  return m;
}

const js = (driver, code) => driver.executeScript(code);
const ouverte = (driver, id) => js(driver, `const e = document.getElementById(${JSON.stringify(id)}); return !e.hidden && e.classList.contains("ouvert")`);
const titresDe = (driver, id) => js(driver, `return [...document.querySelectorAll("#${id} .ligne-video-playlist-titre")].map((e) => e.textContent)`);
const attendre = (driver, condition, message, delai = 30000) => driver.wait(condition, delai, message);

async function photographier(driver, nom) {
  fs.mkdirSync(CLICHES, { recursive: true });
  for (const mode of ["clair", "verre", "sombre"]) {
    await js(driver, `basculerMode(${JSON.stringify(mode)})`);
    await driver.sleep(400);
    fs.writeFileSync(path.join(CLICHES, `${nom}-${mode}.png`), await driver.takeScreenshot(), "base64");
  }
}

test("les pages pleines dans la vraie fenetre", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const source = bibliothequeGeneree(path.join(dossiers.base, "medias"));
  const app = await demarrerApplication({ dossiers });
  const { driver } = app;
  t.after(() => app.fermer({ garderDossiers: true }));
  await driver.manage().window().setRect({ width: 1400, height: 860 });
  await js(driver, `window.__CADRE__.dialog.open = () => Promise.resolve([${JSON.stringify(source)}]);
    document.querySelector('.nav-item[data-onglet="lecteur"]').click();
    document.getElementById("btn-bienvenue-autre-dossier").click();`);
  await attendre(driver, async () => (await js(driver, "return document.getElementById('lecteur-compte-morceaux').textContent")) === "5 fichiers", "library scanned", 60000);

  await t.test("la page d'un album montre ses pistes et l'accent de sa pochette", async () => {
    await js(driver, `document.querySelector('[data-lecteur-section="musiques"]').click();
      document.querySelector('[data-onglet-musiques="album"]').click();
      [...document.querySelectorAll("#lecteur-grille-albums .lecteur-carte-album")]
        .find((c) => c.querySelector(".lecteur-carte-album-titre").textContent === "Lumiere").click();`);
    await attendre(driver, () => ouverte(driver, "lecteur-page-detail-generique"), "album page open");
    // The rows keep the scan's order, which is the folder walk's.
    assert.deepStrictEqual((await titresDe(driver, "lecteur-album-detail-liste")).sort(), ["Aube", "Midi", "Soir"]);
    assert.strictEqual(await js(driver, "return document.getElementById('lecteur-album-detail-titre').textContent"), "3 : Lumiere");
    const accent = await attendre(driver, () => js(driver,
      "return document.getElementById('lecteur-page-detail-generique').style.getPropertyValue('--accent-primary')"), "accent from the cover");
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(accent.slice(i, i + 2), 16));
    assert.ok(b > r + 60 && b > g, `a blue accent from the blue cover, got ${accent}`);
    await attendre(driver, () => js(driver, "return /url/.test(document.getElementById('lecteur-page-detail-generique-fond').style.backgroundImage)"), "cover behind the page");
    await photographier(driver, "album");
  });

  await t.test("une page d'artiste et une page de dossier s'ouvrent et se ferment par l'historique", async () => {
    await js(driver, "document.getElementById('lecteur-album-detail-profil-artiste').click()");
    await attendre(driver, () => ouverte(driver, "lecteur-page-detail-artiste"), "artist page open");
    await attendre(driver, async () => await js(driver, "return document.getElementById('lecteur-page-detail-generique').hidden"), "album page closed under it");
    assert.strictEqual(await js(driver, "return document.getElementById('lecteur-artiste-detail-titre').textContent"), "Nova");
    assert.deepStrictEqual((await titresDe(driver, "lecteur-artiste-detail-liste")).sort(), ["Aube", "Midi", "Soir"]);
    await photographier(driver, "artiste");
    await js(driver, "document.getElementById('btn-retour-artiste').click()");
    await attendre(driver, () => ouverte(driver, "lecteur-page-detail-generique"), "back to the album");
    await attendre(driver, async () => await js(driver, "return document.getElementById('lecteur-page-detail-artiste').hidden"), "artist page closed");
    await driver.navigate().back();
    await attendre(driver, async () => await js(driver, "return document.getElementById('lecteur-page-detail-generique').hidden"), "back to the albums grid");
    assert.strictEqual(await js(driver, "return document.querySelector('[data-onglet-musiques].actif').dataset.ongletMusiques"), "album");

    await js(driver, `document.querySelector('[data-onglet-musiques="dossiers"]').click();
      [...document.querySelectorAll("#lecteur-grille-dossiers-musiques .lecteur-carte-album")]
        .find((c) => c.querySelector(".lecteur-carte-album-titre").textContent === "Ciel").click();`);
    await attendre(driver, () => ouverte(driver, "lecteur-page-detail-generique"), "folder page open");
    assert.deepStrictEqual((await titresDe(driver, "lecteur-dossiers-musiques-detail-liste")).sort(), ["Brume", "Neige"]);
    await driver.navigate().back();
    await attendre(driver, async () => await js(driver, "return document.getElementById('lecteur-page-detail-generique').hidden"), "folder page closed by Back");
    assert.strictEqual(await js(driver, "return !document.getElementById('lecteur-grille-dossiers-musiques').hidden"), true);
  });

  await t.test("la page de la file d'attente liste la file de lecture", async () => {
    const album = await js(driver, "elLecteurMedia.muted = true; lireGroupeFichiers(fichiersPourAlbum('Lumiere'), 1); return fichiersPourAlbum('Lumiere').map((f) => f.nom)");
    await js(driver, "document.querySelector('#lecteur-barre-lecture .lecteur-barre-file').click()");
    await attendre(driver, () => ouverte(driver, "lecteur-page-detail-file-attente"), "queue page open");
    assert.deepStrictEqual(await titresDe(driver, "lecteur-file-attente-detail-liste"), album);
    assert.strictEqual(await js(driver, "return document.getElementById('lecteur-file-attente-piste-actuelle').textContent"), "Nova : " + album[1]);
    await attendre(driver, () => js(driver, "return !!document.querySelector('#lecteur-file-attente-detail-liste .piste-en-cours')"), "current row marked");
    await js(driver, "elLecteurMedia.pause()");
    await photographier(driver, "file-attente");
    await driver.navigate().back();
    await attendre(driver, async () => await js(driver, "return document.getElementById('lecteur-page-detail-file-attente').hidden"), "queue closed by Back");
  });

  await t.test("la page des favoris liste, trie et joue dans l'ordre", async () => {
    // The favourites are another screen's: here they are the library's audio files, newest first.
    await js(driver, `fichiersFavoris = function () { return fichiersAudio().slice().reverse(); };
      ouvrirPlaylistDetail("favoris");`);
    await attendre(driver, () => ouverte(driver, "lecteur-page-detail-generique"), "favourites page open");
    assert.strictEqual((await titresDe(driver, "lecteur-playlist-detail-liste")).length, 5);
    await js(driver, `const m = document.getElementById("btn-menu-playlist-detail").getBoundingClientRect();
      document.getElementById("btn-menu-playlist-detail").dispatchEvent(new MouseEvent("click", { bubbles: true, clientX: m.left, clientY: m.bottom }));
      document.querySelector('[data-tri-playlist="nom-asc"]').click();`);
    const tries = await titresDe(driver, "lecteur-playlist-detail-liste");
    assert.deepStrictEqual(tries, ["Aube", "Brume", "Midi", "Neige", "Soir"]);
    await js(driver, "elLecteurMedia.muted = true; document.querySelectorAll('#lecteur-playlist-detail-liste .ligne-video-playlist')[1].click()");
    const file = await js(driver, "return [fileDattente.map((e) => e.fichier.nom), indexLectureActuelle]");
    assert.deepStrictEqual(file, [tries, 1]);
    await js(driver, "elLecteurMedia.pause()");
    await photographier(driver, "favoris");
    await driver.navigate().back();
    await attendre(driver, async () => await js(driver, "return document.getElementById('lecteur-page-detail-generique').hidden"), "favourites closed by Back");
  });
});
