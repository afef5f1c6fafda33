// The application's self-update as a user meets it: the popup offered at start for a
// manifest signed by a key made for the test, a tampered package refused with the installed
// executable left as it was, then the real package installed and the restart into it.
// The application runs from a copy of its executable, which is what an update replaces.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { error: { WebDriverError } } = require("selenium-webdriver");

const REEL = process.env.RADUVEVA_RACINE || path.resolve(__dirname, "../..");
const racine = fs.mkdtempSync(path.join(os.tmpdir(), "vantelor-maj-racine-"));
fs.mkdirSync(path.join(racine, "build"));
const installe = path.join(racine, "build", "vantelor-raduveva");
fs.copyFileSync(path.join(REEL, "build", "vantelor-raduveva"), installe);
fs.chmodSync(installe, 0o755);
fs.symlinkSync(path.join(REEL, "build", "bin"), path.join(racine, "build", "bin"));
process.env.RADUVEVA_RACINE = racine;
const { demarrerApplication, dansLaPage, dossiersFrais, supprimerDossiers } = require("./aide");
const { demarrerServeurServices } = require("../fixtures/serveur_services");

const empreinte = (f) => crypto.createHash("sha256").update(fs.readFileSync(f)).digest("hex");

test("mise a jour de l'application depuis la fenetre", async (t) => {
  t.after(() => fs.rmSync(racine, { recursive: true, force: true }));
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const cles = path.join(dossiers.base, "cles");
  fs.mkdirSync(cles);
  execFileSync("minisign", ["-G", "-W", "-p", path.join(cles, "test.pub"), "-s", path.join(cles, "test.key")], { stdio: "ignore" });

  // The new version: a script that records how it was started.
  const marqueur = path.join(dossiers.base, "redemarre");
  const paquet = Buffer.from(`#!/bin/sh\necho "$@" > '${marqueur}'\n` + `# ${"0".repeat(120)}\n`.repeat(3000));
  fs.writeFileSync(path.join(cles, "paquet"), paquet);
  execFileSync("minisign", ["-S", "-s", path.join(cles, "test.key"), "-m", path.join(cles, "paquet"), "-t", "0.5.2"], { stdio: "ignore" });
  const signature = fs.readFileSync(path.join(cles, "paquet.minisig")).toString("base64");
  const altere = Buffer.from(paquet);
  altere[paquet.length - 10] ^= 1;

  const serveur = await demarrerServeurServices();
  t.after(() => serveur.arreter());
  await serveur.repondre("/updates/latest.json", { json: {
    version: "0.5.2", notes: "Corrections de test", pub_date: "2026-12-01T00:00:00Z",
    platforms: { "linux-x86_64": { url: serveur.base + "/paquet", signature } },
  } });
  await serveur.repondre("/paquet", { base64: altere.toString("base64") });
  const avant = empreinte(installe);

  const app = await demarrerApplication({
    dossiers,
    env: {
      VANTELOR_MISE_A_JOUR_URL: serveur.base + "/updates/latest.json",
      VANTELOR_MISE_A_JOUR_CLE: fs.readFileSync(path.join(cles, "test.pub")).toString("base64"),
      VANTELOR_URL_SERVEUR: serveur.base,
      VANTELOR_ECHELLE_MINUTERIES: "0.01",
    },
  });
  t.after(() => app.fermer());
  const { driver } = app;

  // Installs and answers the texts the progress line showed, once it reads `fin`.
  const installer = (fin) => dansLaPage(driver, function (fin, fini) {
    const texte = document.getElementById("maj-app-progression-texte");
    const vus = [];
    const observateur = new MutationObserver(function () {
      vus.push(texte.textContent);
      if (texte.textContent === fin) {
        observateur.disconnect();
        fini({ vus: vus, barre: document.getElementById("maj-app-barre-remplissage").style.width,
          visible: !document.getElementById("maj-app-progression").hidden,
          boutons: [document.getElementById("btn-maj-app-installer").disabled, document.getElementById("btn-maj-app-plus-tard").disabled] });
      }
    });
    observateur.observe(texte, { childList: true, characterData: true, subtree: true });
    document.getElementById("btn-maj-app-installer").click();
  }, fin);

  await t.test("l'offre s'ouvre au demarrage avec la version et les notes", async () => {
    await driver.wait(() => driver.executeScript(`const f = document.getElementById("fond-modal-maj-app");
      return !!f && f.isConnected && f.classList.contains("ouvert");`), 60000);
    const vu = await driver.executeScript(`return [document.querySelector(".maj-app-ligne-version").textContent,
      document.getElementById("maj-app-notes").textContent, document.getElementById("statut-maj-app").textContent];`);
    assert.deepStrictEqual(vu, ["Version 0.5.2 disponible.", "Corrections de test", "Mise à jour disponible"]);
  });

  await t.test("un paquet altere echoue et laisse l'executable intact", async () => {
    const r = await installer("Echec de la mise a jour.");
    assert.ok(r.vus.includes("Telechargement... 100%"), JSON.stringify(r.vus));
    assert.strictEqual(r.visible, true);
    assert.deepStrictEqual(r.boutons, [false, false]);
    assert.strictEqual(empreinte(installe), avant);
    assert.ok(!fs.existsSync(marqueur));
  });

  await t.test("le bon paquet s'installe et l'application redemarre dessus", async () => {
    await serveur.repondre("/paquet", { base64: paquet.toString("base64") });
    // The relaunch follows the install at once: on a loaded machine the window can be gone
    // before the driver hands the script's answer back, and then only the files tell.
    let r = null;
    try { r = await installer("Installation..."); } catch (e) { if (!(e instanceof WebDriverError)) throw e; }
    if (r) {
      assert.ok(r.vus.some((v) => /^Telechargement\.\.\. \d+%$/.test(v) && v !== "Telechargement... 100%"), JSON.stringify(r.vus));
      assert.strictEqual(r.barre, "100%");
      assert.deepStrictEqual(r.boutons, [true, true]);
    }
    const fin = Date.now() + 60000;
    while (!fs.existsSync(marqueur) && Date.now() < fin) await new Promise((ok) => setTimeout(ok, 100));
    assert.ok(fs.readFileSync(installe).equals(paquet));
    assert.match(fs.readFileSync(marqueur, "utf8"), /--automation/);
  });
});
