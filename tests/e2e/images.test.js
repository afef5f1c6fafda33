// The Toolbox tab's image cards in the real window with the real ffmpeg: a conversion, a
// crop with its frame checked first, and a keyed-out background, on a generated logo.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerApplication, RACINE } = require("./aide");

const CLICHES = process.env.VANTELOR_CLICHES;
const FFMPEG = path.join(RACINE, "build/bin/ffmpeg");
const FFPROBE = path.join(RACINE, "build/bin/ffprobe");

// A red block on a white ground, 200 x 100.
function logo(t) {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), "images-"));
  t.after(() => fs.rmSync(dossier, { recursive: true, force: true }));
  const chemin = path.join(dossier, "logo.png");
  const r = spawnSync(FFMPEG, ["-v", "error", "-y", "-f", "lavfi", "-i",
    "color=c=white:s=200x100,format=rgb24,drawbox=x=50:y=25:w=100:h=50:color=red:t=fill", "-frames:v", "1", chemin],
  { encoding: "utf8" });
  assert.strictEqual(r.status, 0, r.stderr);
  return chemin;
}

function sonder(chemin, entree) {
  return spawnSync(FFPROBE, ["-v", "error", "-select_streams", "v:0", "-show_entries", `stream=${entree}`, "-of", "csv=p=0", chemin],
    { encoding: "utf8" }).stdout.trim();
}

// The first pixel's RGBA bytes.
function premierPixel(chemin) {
  const r = spawnSync(FFMPEG, ["-v", "error", "-i", chemin, "-frames:v", "1", "-pix_fmt", "rgba", "-f", "rawvideo", "-"]);
  return Array.from(r.stdout.subarray(0, 4));
}

async function cliches(driver, nom) {
  if (!CLICHES) return;
  fs.mkdirSync(CLICHES, { recursive: true });
  for (const mode of ["clair", "verre", "sombre"]) {
    await driver.executeScript(`document.documentElement.setAttribute('data-mode', '${mode}')`);
    await driver.sleep(300);
    fs.writeFileSync(path.join(CLICHES, `images-${nom}-${mode}.png`), await driver.takeScreenshot(), "base64");
  }
}

const texte = (driver, id) => driver.executeScript(`return document.getElementById('${id}').textContent`);
const actif = (driver, id) => driver.executeScript(`return !document.getElementById('${id}').disabled`);

test("l'onglet Images convertit, rogne et detoure un logo genere", async (t) => {
  const source = logo(t);
  const dossier = path.dirname(source);
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;
  await driver.executeScript(function (source) {
    window.__CADRE__.dialog.open = function (o) { return Promise.resolve(o.multiple ? [source] : source); };
    document.querySelector('.nav-item[data-onglet="fichiers-locaux"]').click();
    document.querySelector('[data-categorie-locale="images"]').click();
  }, source);

  await t.test("convertir en WebP", async () => {
    await driver.executeScript("document.getElementById('btn-parcourir-convertir-image').click()");
    await driver.wait(() => actif(driver, "btn-convertir-image"), 10000);
    await driver.executeScript("document.querySelectorAll('#chips-format-convertir-image .chip-single')[2].click()");
    await cliches(driver, "convertir");
    await driver.executeScript("document.getElementById('btn-convertir-image').click()");
    await driver.wait(async () => (await texte(driver, "statut-convertir-image")) !== "", 60000);
    assert.strictEqual(await texte(driver, "statut-convertir-image"), "✓ 1 réussi.");
    assert.strictEqual(sonder(path.join(dossier, "logo.webp"), "codec_name"), "webp");
  });

  await t.test("rogner, une fois le cadre dans l'image", async () => {
    await driver.executeScript(function () {
      document.querySelector('[data-outil-local="rogner-image"]').click();
      document.getElementById("btn-parcourir-rogner-image").click();
    });
    await driver.wait(async () => (await texte(driver, "infos-rogner-image")) === "Dimensions : 200 x 100", 20000);
    assert.strictEqual(await actif(driver, "btn-rogner-image"), true);
    const saisir = (id, v) => driver.executeScript(function (id, v) {
      const champ = document.getElementById(id);
      champ.value = String(v);
      champ.dispatchEvent(new Event("input"));
      return document.getElementById("rognage-largeur").validationMessage;
    }, id, v);
    assert.strictEqual(await saisir("rognage-x", 10), "La zone choisie depasse l'image (200 x 100 pixels).");
    assert.strictEqual(await actif(driver, "btn-rogner-image"), false);
    await cliches(driver, "rogner-refuse");
    assert.strictEqual(await saisir("rognage-largeur", 120), "");
    await saisir("rognage-hauteur", 40);
    await driver.executeScript("document.getElementById('btn-rogner-image').click()");
    await driver.wait(async () => (await texte(driver, "statut-rogner-image")) !== "", 60000);
    assert.strictEqual(await texte(driver, "statut-rogner-image"), `✓ Image traitee : ${dossier}/logo (rogne).png`);
    assert.strictEqual(sonder(path.join(dossier, "logo (rogne).png"), "width,height"), "120,40");
    await cliches(driver, "rogner");
  });

  await t.test("detourer le fond blanc", async () => {
    await driver.executeScript(function () {
      document.querySelector('[data-outil-local="detourer-image"]').click();
      document.getElementById("btn-parcourir-detourer-image").click();
    });
    await driver.wait(() => actif(driver, "btn-detourer-image"), 10000);
    await driver.executeScript("document.getElementById('btn-detourer-image').click()");
    await driver.wait(async () => (await texte(driver, "statut-detourer-image")) !== "", 60000);
    const resultat = path.join(dossier, "logo (detoure).png");
    assert.strictEqual(await texte(driver, "statut-detourer-image"), `✓ Image detouree : ${resultat}`);
    assert.strictEqual(sonder(resultat, "pix_fmt"), "rgba");
    assert.strictEqual(premierPixel(resultat)[3], 0);
    await cliches(driver, "detourer");
  });

  if (CLICHES) {
    for (const outil of ["compresser-image", "convertir-svg"]) {
      await driver.executeScript(`document.querySelector('[data-outil-local="${outil}"]').click()`);
      await cliches(driver, outil);
    }
  }
  assert.deepStrictEqual(fs.readdirSync(dossier).sort(), ["logo (detoure).png", "logo (rogne).png", "logo.png", "logo.webp"]);
});
