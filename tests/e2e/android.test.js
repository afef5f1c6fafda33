// The interface's Android branches in the real window, under an Android user agent that the
// automation seam gives the pages: the desktop shell is dropped, and video information goes
// to the mobile engine, whose desktop half refuses it.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { demarrerApplication } = require("./aide");

const AGENT = "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile Safari/605.1.15";
const CLICHES = process.env.VANTELOR_CLICHES;

const journal = (driver) => driver.executeScript('return document.getElementById("journal").textContent.split("\\n")');

test("sous l'agent Android, la page prend les branches de l'appareil", async (t) => {
  const app = await demarrerApplication({ env: { VANTELOR_TEST_AGENT_PAGES: AGENT } });
  t.after(() => app.fermer());
  const { driver } = app;

  await t.test("la coquille du bureau et ses poignees disparaissent", async () => {
    assert.deepStrictEqual(await driver.executeScript(`return [estAndroid, document.body.classList.contains("coquille-desktop"),
      document.querySelectorAll(".poignee-redim").length]`), [true, false, 0]);
    // The drawer hangs under the measured title bar.
    const hauteur = await driver.executeScript(`return [getComputedStyle(document.documentElement).getPropertyValue("--h-titlebar-mobile"),
      document.querySelector(".titlebar").getBoundingClientRect().height]`);
    assert.strictEqual(hauteur[0], hauteur[1] + "px");
  });

  await t.test("une playlist est refusee sans requete; une video va au moteur mobile", async () => {
    await driver.executeScript('ajouterAFileAttente("https://www.example.com/playlist?list=PL123")');
    await driver.wait(async () => (await journal(driver)).some((l) => l.includes("Les playlists ne sont pas encore prises en charge sur mobile")), 20000);
    assert.strictEqual(await driver.executeScript('return document.getElementById("notification-toast-texte").textContent'),
      "Ce lien n'a pas pu etre recupere. Reessayez plus tard.");
    const r = await driver.executeAsyncScript(function (fini) {
      ajouterAFileAttente("https://www.example.com/watch?v=abc").then(function (e) { fini({ entree: e, file: fileAttente.length }); });
    });
    assert.deepStrictEqual(r, { entree: null, file: 0 });
    const lignes = (await journal(driver)).filter((l) => l.startsWith("Erreur (file d'attente) : "));
    assert.strictEqual(lignes.length, 2, lignes.join("\n"));
    assert.strictEqual(lignes[1], "Erreur (file d'attente) : Ce moteur n'existe que sur Android");
  });

  if (CLICHES) {
    fs.mkdirSync(CLICHES, { recursive: true });
    fs.writeFileSync(path.join(CLICHES, "android-agent.png"), await driver.takeScreenshot(), "base64");
  }
});
