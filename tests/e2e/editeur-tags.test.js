// The tag editor in the real window, on a generated library: a title changed on one track
// reaches the file and the track list without a rescan; an album edit changes every
// track's album and leaves an untitled track untitled; a cover chosen from a path with
// quotes, spaces and accented letters shows in the preview and lands in every file.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { By } = require("selenium-webdriver");
const { demarrerApplication, dossiersFrais, RACINE, supprimerDossiers } = require("./aide");

const OUTIL = (nom) => (fs.existsSync(path.join(RACINE, "build/bin", nom)) ? path.join(RACINE, "build/bin", nom) : nom);
const CLICHES = process.env.VANTELOR_CLICHES;

function ffmpeg(args) {
  const r = spawnSync(OUTIL("ffmpeg"), ["-v", "error", "-y", ...args], { encoding: "utf8" });
  assert.strictEqual(r.status, 0, r.stderr);
}

function piste(fichier, tags) {
  fs.mkdirSync(path.dirname(fichier), { recursive: true });
  const meta = Object.entries(tags).flatMap(([k, v]) => ["-metadata", `${k}=${v}`]);
  ffmpeg(["-f", "lavfi", "-i", "sine=frequency=440:duration=2", ...meta, fichier]);
}

// The file's own tags and its number of attached pictures, as ffprobe reads them.
function sonder(fichier) {
  const r = spawnSync(OUTIL("ffprobe"), ["-v", "error", "-print_format", "json", "-show_format", "-show_streams", fichier], { encoding: "utf8" });
  assert.strictEqual(r.status, 0, r.stderr);
  const j = JSON.parse(r.stdout);
  const tags = {};
  for (const [k, v] of Object.entries(j.format.tags || {})) tags[k.toLowerCase()] = v;
  const images = j.streams.filter((s) => s.disposition && s.disposition.attached_pic === 1).length;
  return { titre: tags.title, album: tags.album, artiste: tags.artist, images };
}

const dialogueOuvert = (driver) => driver.executeScript("return document.getElementById('fond-modal-metadonnees') !== null");
const record = (nom) => `bibliothequeReelle.find((f) => f.chemin.endsWith(${JSON.stringify("/" + nom)}))`;

// The preview's picture, loaded from its own address: its width once decoded, else null.
async function largeurApercu(driver) {
  return driver.executeAsyncScript(`const fini = arguments[arguments.length - 1];
    const el = document.getElementById("metadonnees-pochette-apercu");
    const m = el && !el.hidden && /^url\\("?(.*?)"?\\)$/.exec(getComputedStyle(el).backgroundImage);
    if (!m) return fini(null);
    const image = new Image();
    image.onload = () => fini(image.naturalWidth);
    image.onerror = () => fini(-1);
    image.src = m[1];`);
}

async function cliches(driver, nom) {
  if (!CLICHES) return;
  fs.mkdirSync(CLICHES, { recursive: true });
  for (const mode of ["clair", "verre", "sombre"]) {
    await driver.executeScript(`basculerMode("${mode}")`);
    await driver.sleep(500);
    fs.writeFileSync(path.join(CLICHES, `editeur-tags-${nom}-${mode}.png`), await driver.takeScreenshot(), "base64");
  }
}

test("l'editeur de tags dans la vraie fenetre", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const source = path.join(dossiers.base, "Musique");
  const album = path.join(source, "Lumiere");
  piste(path.join(album, "a1.mp3"), { title: "Aube", artist: "Nova", album: "Lumiere" });
  piste(path.join(album, "a2.mp3"), { title: "Midi", artist: "Nova", album: "Lumiere" });
  piste(path.join(album, "sans titre.mp3"), { artist: "Nova", album: "Lumiere" });
  piste(path.join(source, "solo.mp3"), { title: "Seul", artist: "Orage" });
  const pochette = path.join(dossiers.home, "Pochettes d'été \"2024\"", "l'image ñ.png");
  fs.mkdirSync(path.dirname(pochette), { recursive: true });
  ffmpeg(["-f", "lavfi", "-i", "color=c=0xd84315:s=64x64", "-frames:v", "1", pochette]);

  const app = await demarrerApplication({ dossiers });
  t.after(() => app.fermer());
  const { driver } = app;
  await driver.executeScript(`window.__CADRE__.dialog.open = () => Promise.resolve([${JSON.stringify(source)}]);
    document.querySelector('.nav-item[data-onglet="lecteur"]').click();
    document.getElementById("btn-bienvenue-autre-dossier").click();`);
  await driver.wait(async () => (await driver.executeScript("return document.getElementById('lecteur-compte-morceaux').textContent")) === "4 fichiers", 60000);

  await t.test("un titre change: ffprobe le lit, la liste des morceaux le montre sans nouvelle analyse", async () => {
    // Through the file menu of the track's row, as the user opens it.
    await driver.executeScript(`window.listeAvant = bibliothequeReelle; window.ficheAvant = ${record("a1.mp3")};
      appliquerSectionLecteur("musiques");
      document.querySelector('[data-onglet-musiques="morceaux"]').click();
      const ligne = [...document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist")].find((l) => l.dataset.chemin === ficheAvant.chemin);
      const r = ligne.getBoundingClientRect();
      ligne.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: r.left + 40, clientY: r.top + 10 }));`);
    const item = await driver.findElement(By.id("menu-fichier-modifier-metadonnees"));
    assert.ok(await item.isDisplayed(), "Modifier les infos shows for an audio track");
    await driver.executeScript("arguments[0].click()", item);
    const champ = await driver.findElement(By.id("metadonnees-champ-titre"));
    assert.strictEqual(await champ.getAttribute("value"), "Aube");
    await champ.clear();
    await champ.sendKeys("Aurore");
    await cliches(driver, "fichier");
    await driver.findElement(By.id("btn-valider-metadonnees")).click();
    await driver.wait(async () => !(await dialogueOuvert(driver)), 30000);
    assert.deepStrictEqual(sonder(path.join(album, "a1.mp3")), { titre: "Aurore", album: "Lumiere", artiste: "Nova", images: 0 });
    const vu = await driver.executeScript(`return { memeListe: bibliothequeReelle === listeAvant, memeFiche: ${record("a1.mp3")} === ficheAvant,
      titres: [...document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist-titre")].map((e) => e.textContent),
      toast: document.getElementById("notification-toast-texte").textContent }`);
    assert.ok(vu.memeListe && vu.memeFiche, "the record changed in place, no rescan");
    assert.ok(vu.titres.includes("Aurore") && !vu.titres.includes("Aube"), vu.titres.join());
    assert.strictEqual(vu.toast, "Métadonnées enregistrées");
  });

  await t.test("le mode album change l'album de chaque piste, laisse la piste sans titre sans titre, et ecrit la pochette choisie", async () => {
    // Through the album tile's menu.
    await driver.executeScript(`window.__CADRE__.dialog.open = () => Promise.resolve(${JSON.stringify(pochette)});
      document.querySelector('[data-onglet-musiques="album"]').click();
      const tuile = [...document.querySelectorAll("#lecteur-grille-albums .lecteur-carte-album")]
        .find((t) => t.querySelector(".lecteur-carte-album-titre").textContent === "Lumiere");
      const r = tuile.getBoundingClientRect();
      tuile.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: r.left + 20, clientY: r.top + 20 }));`);
    await driver.executeScript("document.getElementById('menu-fichier-modifier-metadonnees').click()");
    assert.strictEqual(await driver.executeScript("return document.getElementById('metadonnees-modal-titre').textContent"),
      "Modifier les infos de l'album « Lumiere »");
    assert.strictEqual(await driver.findElement(By.id("metadonnees-bloc-titre")).isDisplayed(), false);
    await driver.findElement(By.id("btn-metadonnees-changer-pochette")).click();
    await driver.wait(async () => (await largeurApercu(driver)) === 64, 20000).catch(() => {});
    assert.strictEqual(await largeurApercu(driver), 64, "the chosen picture is read through the local-file scheme");
    const champ = await driver.findElement(By.id("metadonnees-champ-album"));
    await champ.clear();
    await champ.sendKeys("Crepuscule");
    await cliches(driver, "album");
    await driver.findElement(By.id("btn-valider-metadonnees")).click();
    await driver.wait(async () => !(await dialogueOuvert(driver)), 60000);
    assert.deepStrictEqual(sonder(path.join(album, "a1.mp3")), { titre: "Aurore", album: "Crepuscule", artiste: "Nova", images: 1 });
    assert.deepStrictEqual(sonder(path.join(album, "a2.mp3")), { titre: "Midi", album: "Crepuscule", artiste: "Nova", images: 1 });
    assert.deepStrictEqual(sonder(path.join(album, "sans titre.mp3")), { titre: undefined, album: "Crepuscule", artiste: "Nova", images: 1 });
    assert.deepStrictEqual(sonder(path.join(source, "solo.mp3")), { titre: "Seul", album: undefined, artiste: "Orage", images: 0 });
    await driver.executeScript(`document.querySelector('[data-onglet-musiques="album"]').click()`);
    const albums = await driver.executeScript(`return [...document.querySelectorAll("#lecteur-grille-albums .lecteur-carte-album-titre")].map((e) => e.textContent)`);
    assert.deepStrictEqual(albums, ["Crepuscule"]);
    assert.strictEqual(await driver.executeScript(`return ${record("sans titre.mp3")}.nom`), "sans titre");
  });

  await t.test("apres l'ecriture, l'apercu montre la pochette de la piste", async () => {
    await driver.executeScript(`ouvrirModalMetadonnees(${record("a2.mp3")})`);
    await driver.wait(async () => (await largeurApercu(driver)) > 0, 30000).catch(() => {});
    assert.ok((await largeurApercu(driver)) > 0, "the new thumbnail, made from the written cover");
    await driver.executeScript("fermerModalMetadonnees()");
  });
});
