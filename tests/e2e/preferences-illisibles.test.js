// A preferences.json the application may not read is moved aside to preferences.json.rejete
// at start, and the first change writes a new file in its place.
//
// The tests run as root, and root reads a mode-000 file: there the driver (and so the
// application it starts) runs through a stand-in WebKitWebDriver first on PATH that drops
// the two capabilities which override file permissions. A folder in the file's place is
// unreadable to everyone.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { By } = require("selenium-webdriver");
const { demarrerApplication, dossiersFrais } = require("./aide");

function sansDroitDeLecture(dossiers) {
  if (process.getuid() !== 0) return {};
  const bin = path.join(dossiers.base, "bin");
  fs.mkdirSync(bin);
  const vrai = process.env.PATH.split(":").map((d) => path.join(d, "WebKitWebDriver")).find((f) => fs.existsSync(f));
  fs.writeFileSync(path.join(bin, "WebKitWebDriver"),
    `#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search ${vrai} "$@"\n`, { mode: 0o755 });
  return { PATH: `${bin}:${process.env.PATH}` };
}

const CAS = [
  ["a mode-000 file", (prefs) => {
    fs.writeFileSync(prefs, JSON.stringify({ langue: "de" }));
    fs.chmodSync(prefs, 0);
  }, (rejete) => {
    assert.strictEqual(fs.statSync(rejete).mode & 0o777, 0);
    assert.deepStrictEqual(JSON.parse(fs.readFileSync(rejete, "utf8")), { langue: "de" });
  }],
  ["a folder", (prefs) => {
    fs.mkdirSync(prefs);
    fs.writeFileSync(path.join(prefs, "dedans"), "garde");
  }, (rejete) => {
    assert.strictEqual(fs.readFileSync(path.join(rejete, "dedans"), "utf8"), "garde");
  }],
];

for (const [nom, preparer, verifierRejete] of CAS) {
  test(`${nom} in place of preferences.json goes aside, and a change is saved`, async (t) => {
    const dossiers = dossiersFrais();
    const donnees = path.join(dossiers.donnees, "rev.irorererovizirov.eru");
    const prefs = path.join(donnees, "preferences.json");
    fs.mkdirSync(donnees, { recursive: true });
    preparer(prefs);
    const app = await demarrerApplication({ dossiers, env: sansDroitDeLecture(dossiers) });
    t.after(async () => {
      await app.fermer();
      fs.rmSync(dossiers.base, { recursive: true, force: true });
    });
    const { driver } = app;
    await driver.wait(() => driver.executeScript("return !document.getElementById('ecran-chargement') && initialisationTerminee"), 15000);

    // A change, as a user makes one: the language from the Settings tab.
    await driver.findElement(By.css('.nav-item[data-onglet="reglages"]')).click();
    await driver.findElement(By.id("reglages-langue-bouton")).click();
    await driver.findElement(By.xpath("//*[@id='reglages-langue-menu']//button[text()='English']")).click();
    const lu = () => { try { return JSON.parse(fs.readFileSync(prefs, "utf8")); } catch (_) { return null; } };
    await driver.wait(() => lu()?.langue === "en", 10000).catch(() => {});
    assert.strictEqual(lu()?.langue, "en");
    assert.ok(!fs.existsSync(`${prefs}.tmp`));
    verifierRejete(`${prefs}.rejete`);
  });
}
