// The Toolbox tab in the real window with the real ffmpeg: a batch converts with one live
// bar per file, and a cancel stops the running job and the rest of its batch.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerApplication, dansLaPage, RACINE } = require("./aide");

// Video with PCM sound in Matroska: MP4 takes no PCM, so the conversion re-encodes, long
// enough for its bar to move while it runs.
function clips(t, noms, secondes) {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), "boite-"));
  t.after(() => fs.rmSync(dossier, { recursive: true, force: true }));
  const ffmpeg = path.join(RACINE, "build/bin/ffmpeg");
  return noms.map((nom) => {
    const chemin = path.join(dossier, nom);
    const r = spawnSync(ffmpeg, ["-v", "error", "-y", "-f", "lavfi", "-i", `testsrc2=size=640x360:rate=25:duration=${secondes}`,
      "-f", "lavfi", "-i", `sine=duration=${secondes}`, "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "pcm_s16le", chemin],
      { encoding: "utf8" });
    assert.strictEqual(r.status, 0, r.stderr);
    return chemin;
  });
}

// Opens the tab, answers the file dialog with `chemins`, and records every width the
// Convertir bar takes with the job it belongs to.
async function preparer(driver, chemins) {
  await driver.executeScript(function (chemins) {
    window.__CADRE__.dialog.open = function () { return Promise.resolve(chemins); };
    document.querySelector('.nav-item[data-onglet="fichiers-locaux"]').click();
    window.__largeurs = [];
    const remplissage = document.querySelector("#outil-convertir .barre-progression-remplissage");
    new MutationObserver(function () {
      window.__largeurs.push([idConversionActif, remplissage.style.width]);
    }).observe(remplissage, { attributes: true, attributeFilter: ["style"] });
    document.getElementById("btn-parcourir").click();
  }, chemins);
  await driver.wait(async () => driver.executeScript(
    "return document.querySelectorAll('#liste-convertir .ligne-fichier-lot').length"), 10000);
}

const etats = (driver) => driver.executeScript(function () {
  return Array.from(document.querySelectorAll("#liste-convertir .etat-fichier-lot")).map(function (e) { return e.textContent; });
});

test("un lot de trois fichiers se convertit avec une barre vivante par fichier", async (t) => {
  const chemins = clips(t, ["un.mkv", "deux.mkv", "trois.mkv"], 8);
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;
  await preparer(driver, chemins);
  await driver.executeScript("document.getElementById('btn-convertir').click()");
  await driver.wait(async () => !(await driver.executeScript("return document.getElementById('btn-convertir').disabled")), 240000);
  assert.deepStrictEqual(await etats(driver), ["✓ Terminé", "✓ Terminé", "✓ Terminé"]);
  assert.strictEqual(await driver.executeScript("return document.querySelector('#outil-convertir .statut-outil').textContent"),
    "✓ 3 réussis.");
  const largeurs = await driver.executeScript("return window.__largeurs");
  const parTache = new Map();
  for (const [id, largeur] of largeurs) if (id !== null) parTache.set(id, [...(parTache.get(id) || []), parseFloat(largeur)]);
  assert.strictEqual(parTache.size, 3, JSON.stringify(largeurs));
  for (const [id, l] of parTache) {
    // Each bar starts at 0 and climbs with its own job, never past the end.
    assert.strictEqual(l[0], 0, `${id}: ${l}`);
    assert.ok(l.some((x) => x > 0 && x <= 100), `${id}: ${l}`);
    assert.ok(l.every((x, i) => i === 0 || x >= l[i - 1] || x === 0), `${id}: ${l}`);
  }
  for (const c of chemins) assert.ok(fs.existsSync(c.replace(/\.mkv$/, ".mp4")), c);
  assert.deepStrictEqual(fs.readdirSync(path.dirname(chemins[0])).filter((n) => n.endsWith(".part")), []);
});

test("annuler arrete la conversion en cours et le reste du lot", async (t) => {
  const chemins = clips(t, ["long-1.mkv", "long-2.mkv", "long-3.mkv"], 90);
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;
  await preparer(driver, chemins);
  await driver.executeScript("document.getElementById('btn-convertir').click()");
  // The re-encode of the first file runs: its bar has moved.
  await driver.wait(async () => driver.executeScript(
    "return window.__largeurs.some(function (l) { return l[0] !== null && parseFloat(l[1]) > 0; })"), 120000);
  assert.strictEqual(await driver.executeScript("return document.getElementById('btn-annuler-conversion').hidden"), false);
  await driver.executeScript("document.getElementById('btn-annuler-conversion').click()");
  await driver.wait(async () => !(await driver.executeScript("return document.getElementById('btn-convertir').disabled")), 60000);
  const [premier, ...reste] = await etats(driver);
  assert.match(premier, /^⚠ Le process a quitte avec une erreur \(code \d+\)\.$/);
  assert.deepStrictEqual(reste, ["Annulé", "Annulé"]);
  assert.strictEqual(await driver.executeScript("return document.querySelector('#outil-convertir .statut-outil').textContent"),
    "⚠ 0 réussi, 1 échec.");
  assert.deepStrictEqual(fs.readdirSync(path.dirname(chemins[0])).sort(), ["long-1.mkv", "long-2.mkv", "long-3.mkv"]);
});
