// The player's and toolbox's host helpers through the real bridge, and the Settings card
// of the playback copies' cache in the real window.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { By } = require("selenium-webdriver");
const { demarrerApplication, invoquer, RACINE } = require("./aide");

const FFMPEG = path.join(RACINE, "build", "bin", "ffmpeg");
const CLICHES = process.env.VANTELOR_CLICHES;

async function attendre(driver, script, delaiMs = 30000) {
  await driver.wait(async () => driver.executeScript(script), delaiMs);
}

test("copies de lecture, sous-titres, miniatures et carte du cache", async (t) => {
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver, dossiers } = app;
  const donnees = path.join(dossiers.donnees, "rev.irorererovizirov.eru");
  const video = path.join(dossiers.home, "Concert 2024.mkv");
  execFileSync(FFMPEG, ["-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2",
    "-c:v", "libx264", "-preset", "ultrafast", video]);
  fs.writeFileSync(path.join(dossiers.home, "Concert 2024.fr.vtt"), "WEBVTT\n");

  await t.test("une copie est faite une fois et resservie", async () => {
    const r = await invoquer(driver, "remuxer_pour_lecture", { chemin: video });
    assert.ok(r.ok, r.err);
    assert.strictEqual(path.dirname(r.ok), path.join(donnees, "remux-lecture"));
    assert.ok(fs.statSync(r.ok).size > 0);
    assert.deepStrictEqual(await invoquer(driver, "remuxer_pour_lecture", { chemin: video }), r);
    assert.deepStrictEqual(await invoquer(driver, "remuxer_pour_lecture", { chemin: video + ".absent" }),
      { err: "Impossible de preparer ce fichier .mkv pour la lecture." });
  });

  await t.test("sous-titres, miniature et pochette refusee", async () => {
    assert.deepStrictEqual(await invoquer(driver, "detecter_sous_titres", { cheminVideo: video }),
      { ok: [{ langue: "fr", chemin: path.join(dossiers.home, "Concert 2024.fr.vtt") }] });
    const m = await invoquer(driver, "generer_miniature", { chemin: video, typeMedia: "video", grande: false, tresGrande: false });
    assert.ok(m.ok && fs.statSync(m.ok).size > 0, JSON.stringify(m));
    assert.deepStrictEqual(await invoquer(driver, "sauvegarder_pochette_reelle", { chemin: "/x.mp4", urlPochette: "file:///etc/hosts" }), { ok: null });
    assert.deepStrictEqual(fs.readdirSync(path.join(donnees, "miniatures")), [path.basename(m.ok)]);
    const d = await invoquer(driver, "duree_fichier", { chemin: video });
    assert.ok(Math.abs(d.ok - 2) < 0.2, JSON.stringify(d));
  });

  await t.test("la carte du cache montre la taille et vide le dossier", async () => {
    fs.writeFileSync(path.join(donnees, "remux-lecture", "rempli.mp4"), Buffer.alloc(3 * 1048576));
    await attendre(driver, "return !document.getElementById('ecran-chargement') && initialisationTerminee");
    await driver.findElement(By.css('.nav-item[data-onglet="reglages"]')).click();
    await attendre(driver, "return document.getElementById('reglages-taille-cache').textContent === '3 Mo'");
    if (CLICHES) {
      fs.mkdirSync(CLICHES, { recursive: true });
      await driver.executeScript("document.getElementById('btn-reglages-vider-cache').scrollIntoView({block: 'center'})");
      for (const mode of ["clair", "verre", "sombre"]) {
        await driver.executeScript(`document.documentElement.setAttribute('data-mode', '${mode}')`);
        await driver.sleep(300);
        fs.writeFileSync(path.join(CLICHES, `cache-remux-${mode}.png`), await driver.takeScreenshot(), "base64");
      }
    }
    await driver.findElement(By.id("btn-reglages-vider-cache")).click();
    await attendre(driver, "return document.getElementById('reglages-taille-cache').textContent === '0 Mo'");
    assert.deepStrictEqual(fs.readdirSync(path.join(donnees, "remux-lecture")), []);
  });
});
