// The framework's plugins, the start-up files and the second launch, the system commands,
// as the interface meets them in the real application.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { Key } = require("selenium-webdriver");
const { demarrerApplication, invoquer, dansLaPage, dossiersFrais, BINAIRE, supprimerDossiers } = require("./aide");

function envApplication(dossiers) {
  return { ...process.env, XDG_DATA_HOME: dossiers.donnees, HOME: dossiers.home, TMPDIR: dossiers.tmp, WEBKIT_DISABLE_DMABUF_RENDERER: "1" };
}

test("fichiers du demarrage et seconde instance", async (t) => {
  const dossiers = dossiersFrais();
  const musique = path.join(dossiers.home, "Musique");
  fs.mkdirSync(path.join(musique, "album.mp3"), { recursive: true });
  for (const f of ["a.mp3", "d.flac", "notes.txt", "depart.MP3"]) fs.writeFileSync(path.join(musique, f), "");
  // What a toolbox job cut short by an earlier session leaves: its note and its work file.
  const notes = path.join(dossiers.donnees, "rev.irorererovizirov.eru", "travaux-boite");
  const ancien = path.join(musique, "ancien.mp3.part");
  fs.mkdirSync(notes, { recursive: true });
  fs.writeFileSync(path.join(notes, "ancien.txt"), ancien);
  fs.writeFileSync(ancien, "reste");
  const app = await demarrerApplication({ dossiers, args: [path.join(musique, "depart.MP3"), path.join(musique, "notes.txt")] });
  t.after(() => supprimerDossiers(dossiers));
  t.after(() => app.fermer());
  const { driver } = app;

  // The page pulls the lists itself (at load, then at each signal): what it pulled is
  // what the player's queue holds.
  const file = () => driver.executeScript("return fileDattente.map(function (e) { return e.fichier.chemin; })");
  const fileVaut = async (attendue) => {
    await driver.wait(async () => JSON.stringify(await file()) === JSON.stringify(attendue), 30000).catch(() => {});
    assert.deepStrictEqual(await file(), attendue);
  };

  await t.test("les fichiers de la ligne de commande attendent le premier tirage", async () => {
    await fileVaut([path.join(musique, "depart.MP3")]);
    assert.deepStrictEqual(await invoquer(driver, "fichiers_demarrage"), { ok: [] });
    assert.deepStrictEqual(await invoquer(driver, "fichiers_ajouter_file_demarrage"), { ok: [] });
  });

  await driver.executeScript(`
    window.__vus = [];
    for (const nom of ["fichiers-a-ajouter-externe", "fichiers-ouverts-externe"])
      window.__CADRE__.event.listen(nom, (e) => window.__vus.push([nom, e.payload]));`);
  const lancer = (args) => spawnSync(BINAIRE, args, { cwd: musique, env: envApplication(dossiers), encoding: "utf8", timeout: 90000 });

  await t.test("une seconde instance confie ses fichiers et sort par 0", async () => {
    // Relative paths are the second launch's own folder's, not the running instance's.
    const r = lancer(["--ajouter-file", "a.mp3", "d.flac", "notes.txt", "album.mp3", "--AJOUTER-FILE", "absent.mp3"]);
    assert.strictEqual(r.status, 0, r.stderr);
    await driver.wait(async () => (await driver.executeScript("return window.__vus.length")) > 0, 30000);
    await fileVaut([path.join(musique, "depart.MP3"), path.join(musique, "a.mp3"), path.join(musique, "d.flac")]);
    assert.deepStrictEqual(await invoquer(driver, "fichiers_ajouter_file_demarrage"), { ok: [] });
    assert.deepStrictEqual(await invoquer(driver, "fichiers_demarrage"), { ok: [] });
  });

  await t.test("une seconde instance sans fichier n'emet rien", async () => {
    assert.strictEqual(lancer([]).status, 0);
    assert.strictEqual(lancer([path.join(musique, "a.mp3")]).status, 0);
    await driver.wait(async () => (await driver.executeScript("return window.__vus.length")) > 1, 30000);
    assert.deepStrictEqual(await driver.executeScript("return window.__vus"),
      [["fichiers-a-ajouter-externe", null], ["fichiers-ouverts-externe", null]]);
    await fileVaut([path.join(musique, "a.mp3")]);
  });

  await t.test("une seconde instance laisse les travaux de la boite en cours", async () => {
    assert.ok(!fs.existsSync(ancien), "an earlier session's work file goes at the start");
    assert.deepStrictEqual(fs.readdirSync(notes), []);
    // A conversion under way in the running instance.
    const travail = path.join(musique, "film.mp4.part");
    fs.writeFileSync(path.join(notes, "en-cours.txt"), travail);
    fs.writeFileSync(travail, "ffmpeg ecrit ici");
    assert.strictEqual(lancer([]).status, 0);
    assert.strictEqual(fs.readFileSync(travail, "utf8"), "ffmpeg ecrit ici");
    assert.deepStrictEqual(fs.readdirSync(notes), ["en-cours.txt"]);
  });

  await t.test("verifier_fichiers_existants", async () => {
    assert.deepStrictEqual(await invoquer(driver, "verifier_fichiers_existants", { chemins: [] }), { ok: [] });
    assert.deepStrictEqual(await invoquer(driver, "verifier_fichiers_existants", { chemins: [path.join(musique, "a.mp3"), musique, musique + "/x"] }),
      { ok: [true, true, false] });
  });
});

test("raccourcis du navigateur, menu contextuel, commandes systeme et plugins", async (t) => {
  const dossiers = dossiersFrais();
  const entree = path.join(dossiers.donnees, "applications", "rev.irorererovizirov.eru.desktop");
  fs.mkdirSync(path.dirname(entree), { recursive: true });
  const modele = fs.readFileSync(path.join(__dirname, "../../packaging/rev.irorererovizirov.eru.desktop"), "utf8");
  fs.writeFileSync(entree, modele);
  const app = await demarrerApplication({ dossiers });
  t.after(() => supprimerDossiers(dossiers));
  t.after(() => app.fermer());
  const { driver } = app;

  await t.test("les touches du navigateur sont annulees avec leurs modificateurs exacts", async () => {
    await driver.executeScript(`
      window.__touches = [];
      window.addEventListener("keydown", (e) => window.__touches.push([e.key.toLowerCase(), e.ctrlKey, e.altKey, e.shiftKey, e.defaultPrevented]));`);
    const cas = [
      [[Key.CONTROL], "f", true],
      [[Key.CONTROL, Key.ALT], "f", false],
      [[Key.CONTROL, Key.SHIFT], "g", true],
      [[Key.CONTROL, Key.SHIFT], "f", false],
      [[], Key.F5, true],
      [[Key.SHIFT], Key.TAB, true],
      [[Key.CONTROL, Key.SHIFT], "i", true],
      [[Key.CONTROL], "p", true],
      [[], "a", false],
    ];
    for (const [mods, touche] of cas) {
      let a = driver.actions({ async: true });
      for (const m of mods) a = a.keyDown(m);
      a = a.keyDown(touche).keyUp(touche);
      for (const m of mods.slice().reverse()) a = a.keyUp(m);
      await a.perform();
    }
    const vues = (await driver.executeScript("return window.__touches")).filter((k) => !["control", "alt", "shift"].includes(k[0]));
    assert.deepStrictEqual(vues.map((k) => k[4]), cas.map((c) => c[2]), JSON.stringify(vues));
  });

  await t.test("le menu contextuel de la page est annule", async () => {
    const annule = await driver.executeScript(`
      let vu = null;
      window.addEventListener("contextmenu", (e) => { vu = e.defaultPrevented; });
      document.body.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
      return vu;`);
    assert.strictEqual(annule, true);
  });

  await t.test("dossier par defaut et mode developpement", async () => {
    assert.deepStrictEqual(await invoquer(driver, "default_raduveva_dir"), { ok: path.join(dossiers.home, "Raduvevas") });
    assert.strictEqual(fs.existsSync(path.join(dossiers.home, "Raduvevas")), false);
    assert.deepStrictEqual(await invoquer(driver, "mode_developpement"), { ok: false });
    const v = await invoquer(driver, "version_windows");
    assert.ok(v.ok === null || typeof v.ok === "string", JSON.stringify(v));
  });

  await t.test("le libelle du verbe garde les autres lignes de l'entree", async () => {
    assert.deepStrictEqual(await invoquer(driver, "definir_libelle_verbe_ajouter_file", { libelle: "Zur Warteschlange\nExec=rm -rf ~" }), { ok: null });
    const avant = modele.split("\n"), apres = fs.readFileSync(entree, "utf8").split("\n");
    assert.strictEqual(apres.length, avant.length);
    const i = avant.indexOf("Name=Ajouter a la file de lecture");
    assert.deepStrictEqual(apres.filter((_, n) => n !== i), avant.filter((_, n) => n !== i));
    assert.strictEqual(apres[i], "Name=Zur Warteschlange\\nExec=rm -rf ~");
  });

  await t.test("la taille minimale fait grandir la fenetre", async () => {
    assert.deepStrictEqual(await invoquer(driver, "ajuster_taille_min_fenetre", { largeurMin: 1300, hauteurMin: 700 }), { ok: null });
    await driver.wait(async () => {
      const r = await invoquer(driver, "plugin:window|inner_size");
      return r.ok && r.ok.width >= 1300 && r.ok.height >= 700;
    }, 15000);
  });

  await t.test("presse-papiers, liens hors portee, notifications", async () => {
    // The windows may read the clipboard, not write it: another program puts the link there.
    assert.deepStrictEqual(await invoquer(driver, "plugin:clipboard-manager|write_text", { text: "x" }),
      { err: "Command plugin:clipboard-manager|write_text not allowed by ACL" });
    // xclip stays behind to serve the selection: its output is not waited for.
    spawnSync("xclip", ["-selection", "clipboard", "-i"], { input: "https://exemple.test/v?x=1", stdio: ["pipe", "ignore", "ignore"], timeout: 5000 });
    assert.deepStrictEqual(await dansLaPage(driver, function (fini) {
      window.__CADRE__.clipboardManager.readText().then(fini, (e) => fini("erreur " + e));
    }), "https://exemple.test/v?x=1");
    for (const url of ["mailto:moi@exemple.test", "file:///etc/passwd", "javascript:alert(1)"])
      assert.deepStrictEqual(await invoquer(driver, "plugin:opener|open_url", { url }), { err: "Not allowed to open url " + url });
    // No notification service in the test session: sending still succeeds, silently.
    assert.deepStrictEqual(await invoquer(driver, "plugin:notification|is_permission_granted"), { ok: true });
    assert.deepStrictEqual(await invoquer(driver, "plugin:notification|notify", { options: { title: "Vantelor Raduveva", body: "fini" } }), { ok: null });
  });
});
