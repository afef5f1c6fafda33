// The floating widget in the real windows: W turns it on and off, it follows and drives the
// main window's playback, it keeps to its own grants, a system close only hides it, and the
// main window's close takes it along and ends the process.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync, spawnSync } = require("node:child_process");
const { demarrerApplication, invoquer, dansLaPage, serveurSonMuet, RACINE } = require("./aide");

const FFMPEG = path.join(RACINE, "build/bin/ffmpeg");
const CLICHES = process.env.VANTELOR_CLICHES;
serveurSonMuet();

function piste(dossier, nom, titre, artiste) {
  const chemin = path.join(dossier, nom);
  const meta = ["-metadata", `title=${titre}`, ...(artiste ? ["-metadata", `artist=${artiste}`] : [])];
  const r = spawnSync(FFMPEG, ["-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=30", "-b:a", "64k",
    ...meta, chemin], { encoding: "utf8" });
  assert.strictEqual(r.status, 0, r.stderr);
  return chemin;
}

// A key typed as a user does, into whatever the window's page has focused.
async function taper(driver, touche) {
  await driver.actions().keyDown(touche).keyUp(touche).perform();
}

async function visible(driver, label) {
  const r = await invoquer(driver, "plugin:window|is_visible", { label });
  return r.ok;
}

const texteWidget = (driver) => driver.executeScript(`return {
  titre: document.getElementById("titre").textContent, soustitre: document.getElementById("soustitre").textContent,
  pause: !!document.querySelector("#play rect"), mode: document.getElementById("boucle").dataset.modeRepetition,
  pochette: document.getElementById("pochette").style.backgroundImage,
  accent: getComputedStyle(document.documentElement).getPropertyValue("--accent-primary").trim() };`);

async function attendreWidget(driver, condition) {
  let dernier;
  try {
    await driver.wait(async () => condition(dernier = await texteWidget(driver)), 30000);
  } catch (e) {
    throw new Error(`${e.message}: ${JSON.stringify(dernier)}`);
  }
  return dernier;
}

test("le widget remplace la fenetre principale et pilote sa lecture", async (t) => {
  const medias = fs.mkdtempSync(path.join(os.tmpdir(), "widget-e2e-"));
  t.after(() => fs.rmSync(medias, { recursive: true, force: true }));
  const pistes = [piste(medias, "une.mp3", "Premiere d'essai", "Orchestre Essai"), piste(medias, "deux.mp3", "Seconde", null)];
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;
  const principale = await driver.getWindowHandle();
  let widget;

  await t.test("W ouvre un widget de 300 x 100 sans lecture et cache la fenetre principale", async () => {
    await taper(driver, "w");
    await driver.wait(async () => (await driver.getAllWindowHandles()).length === 2, 30000);
    widget = (await driver.getAllWindowHandles()).find((h) => h !== principale);
    await driver.switchTo().window(widget);
    await driver.wait(async () => driver.executeScript("return document.readyState === 'complete'"), 30000);
    assert.strictEqual(await driver.getTitle(), "Vantelor 4K Raduveva");
    assert.deepStrictEqual(await driver.executeScript("return [innerWidth, innerHeight]"), [300, 100]);
    const e = await attendreWidget(driver, (s) => s.titre === "Aucune lecture en cours");
    assert.deepStrictEqual([e.soustitre, e.pause, e.mode, e.pochette], ["", false, "off", ""]);
    assert.strictEqual(await visible(driver, "main"), false);
  });

  await t.test("une commande hors des droits du widget est refusee depuis sa page", async () => {
    const r = await invoquer(driver, "plugin:window|hide", { label: "main" });
    assert.match(r.err || "", /not allowed/);
    // What the widget holds still runs: its grants are the main window's.
    assert.strictEqual(typeof (await invoquer(driver, "plugin:app|version")).ok, "string");
  });

  await t.test("W dans le widget ramene la fenetre principale", async () => {
    await taper(driver, "W");
    await driver.wait(async () => (await visible(driver, "main")) === true, 30000);
    assert.strictEqual(await visible(driver, "widget"), false);
  });

  await t.test("avec une piste en lecture, le widget montre son titre et la met en pause, avance et recule", async () => {
    await driver.switchTo().window(principale);
    const lance = await dansLaPage(driver, function (chemins, fini) {
      window.__CADRE__.core.invoke("fichiers_media_depuis_chemins", { chemins: chemins }).then(function (fichiers) {
        lireGroupeFichiers(fichiers, 0);
        const limite = Date.now() + 30000;
        (function attendre() {
          if (!elLecteurMedia.paused && elLecteurMedia.currentTime > 0) fini({ ok: true });
          else if (Date.now() > limite) fini({ err: document.getElementById("journal").textContent });
          else setTimeout(attendre, 50);
        })();
      }, function (e) { fini({ err: String(e) }); });
    }, pistes);
    assert.deepStrictEqual(lance, { ok: true });
    // The same window again, no second one; its page kept listening while hidden.
    await taper(driver, "w");
    await driver.wait(async () => (await visible(driver, "widget")) === true, 30000);
    assert.strictEqual((await driver.getAllWindowHandles()).length, 2);
    await driver.switchTo().window(widget);
    await attendreWidget(driver, (s) => s.titre === "Premiere d'essai" && s.soustitre === "Orchestre Essai" && s.pause);

    await driver.executeScript('document.getElementById("play").click()');
    await attendreWidget(driver, (s) => !s.pause);
    await driver.executeScript('document.getElementById("suivant").click()');
    await attendreWidget(driver, (s) => s.titre === "Seconde" && s.soustitre === "Artiste inconnu");
    await driver.executeScript('document.getElementById("precedent").click()');
    await attendreWidget(driver, (s) => s.titre === "Premiere d'essai");
    const modes = [];
    for (let i = 0; i < 3; i++) {
      await driver.executeScript('document.getElementById("boucle").click()');
      modes.push((await attendreWidget(driver, (s) => s.mode !== (modes.at(-1) || "off"))).mode);
    }
    assert.deepStrictEqual(modes, ["piste", "liste", "off"]);
    // An unknown command changes nothing and still answers with the state.
    await dansLaPage(driver, function (fini) {
      document.getElementById("titre").textContent = "";
      window.__CADRE__.event.emit("widget-commande", "inconnue").then(function () { fini(); });
    });
    await attendreWidget(driver, (s) => s.titre === "Premiere d'essai");
  });

  await t.test("la couleur d'accent de la fenetre principale recolore le widget", async () => {
    await driver.switchTo().window(principale);
    await driver.executeScript(`document.documentElement.style.setProperty("--accent-primary", "#2e7d32"); emettreEtatWidget();`);
    await driver.switchTo().window(widget);
    await attendreWidget(driver, (s) => s.accent === "#2e7d32");
    if (CLICHES) {
      fs.mkdirSync(CLICHES, { recursive: true });
      await driver.switchTo().window(principale);
      for (const mode of ["clair", "verre", "sombre"]) {
        await driver.executeScript(`basculerMode("${mode}"); emettreEtatWidget();`);
        await driver.sleep(500);
        execFileSync("import", ["-window", "root", path.join(CLICHES, `widget-${mode}.png`)]);
      }
      await driver.switchTo().window(widget);
      fs.writeFileSync(path.join(CLICHES, "widget-page.png"), await driver.takeScreenshot(), "base64");
    }
  });

  await t.test("une fermeture du widget par le systeme le cache et ramene la fenetre principale", async () => {
    assert.deepStrictEqual(await invoquer(driver, "plugin:window|close"), { ok: null });
    await driver.wait(async () => (await visible(driver, "main")) === true, 30000);
    assert.strictEqual(await visible(driver, "widget"), false);
    assert.strictEqual((await driver.getAllWindowHandles()).length, 2);
  });

  await t.test("fermer la fenetre principale, widget cache, termine l'application", async () => {
    await driver.switchTo().window(principale);
    await invoquer(driver, "plugin:window|close").catch(() => {});
    assert.strictEqual(await app.attendreFin(30000), true);
  });
});
