// The framework as the pages meet it: the global object, calls, events, the two schemes,
// and outside pages without a bridge.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerApplication, ouvrirPageExterne, invoquer, dansLaPage, dossiersFrais, BINAIRE, supprimerDossiers } = require("./aide");

test("le cadre dans la fenetre principale", async (t) => {
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;

  await t.test("la fenetre porte le titre et l'objet global ses douze modules et les membres des plugins", async () => {
    assert.strictEqual(await driver.getTitle(), "Vantelor 4K Raduveva");
    const modules = await driver.executeScript("return Object.keys(window.__CADRE__).sort()");
    assert.deepStrictEqual(modules, ["app", "clipboardManager", "core", "dialog", "dpi", "event", "http", "image", "log", "menu", "mocks",
      "notification", "opener", "path", "process", "tray", "updater", "webview", "webviewWindow", "window"]);
  });

  await t.test("une commande inconnue est refusee par son nom", async () => {
    assert.deepStrictEqual(await invoquer(driver, "nope", {}), { err: "Command nope not found" });
    assert.deepStrictEqual(await invoquer(driver, "plugin:nope|x", {}), { err: "Command plugin:nope|x not found" });
  });

  await t.test("la version de l'application", async () => {
    assert.deepStrictEqual(await invoquer(driver, "plugin:app|version"), { ok: "0.5.1" });
  });

  await t.test("un evenement emis par l'hote atteint son ecouteur, puis plus apres unlisten", async () => {
    const recu = await dansLaPage(driver, function (fini) {
      const ev = window.__CADRE__.event;
      const vus = [];
      ev.listen("essai-e2e", function (e) { vus.push(e.payload); }).then(function (arret) {
        // A second listener, called after the first for each event: once it has an event,
        // the first one has had it too, or never will.
        return ev.listen("essai-e2e", function (e) {
          if (e.payload.n !== 1) return fini(vus);
          arret();
          ev.emit("essai-e2e", { n: 2 });
        }).then(function () { return ev.emit("essai-e2e", { n: 1, texte: "é\u2028<b>" }); });
      });
    });
    assert.deepStrictEqual(recu, [{ n: 1, texte: "é\u2028<b>" }]);
  });

  await t.test("le schema app sert les fichiers empaquetes et de vrais 404", async () => {
    const r = await dansLaPage(driver, function (fini) {
      Promise.all(["app://localhost/index.html", "app://localhost/INDEX.HTML", "app://localhost/style.css"].map(function (u) {
        return fetch(u).then(function (rep) { return rep.text().then(function (t) { return { statut: rep.status, type: rep.headers.get("content-type"), debut: t.slice(0, 15) }; }); });
      })).then(fini, function (e) { fini(String(e)); });
    });
    assert.strictEqual(r[0].statut, 200);
    assert.match(r[0].type, /^text\/html/);
    assert.strictEqual(r[0].debut, "<!DOCTYPE html>");
    assert.strictEqual(r[1].statut, 404);
    assert.match(r[2].type, /^text\/css/);
  });

  await t.test("un fichier local repond a une plage par 206", async () => {
    const fichier = path.join(app.dossiers.home, "média #1.bin");
    fs.writeFileSync(fichier, Buffer.from(Array.from({ length: 1000 }, (_, i) => i % 256)));
    const r = await dansLaPage(driver, function (chemin, fini) {
      const url = window.__CADRE__.core.convertFileSrc(chemin);
      Promise.all([
        fetch(url, { headers: { Range: "bytes=10-19" } }).then(function (rep) {
          return rep.arrayBuffer().then(function (b) { return { url: url, statut: rep.status, plage: rep.headers.get("content-range"), octets: Array.from(new Uint8Array(b)) }; });
        }),
        fetch(url).then(function (rep) { return rep.arrayBuffer().then(function (b) { return { statut: rep.status, taille: b.byteLength }; }); }),
        fetch(window.__CADRE__.core.convertFileSrc(chemin + ".absent")).then(function (rep) { return { statut: rep.status }; }),
      ]).then(fini, function (e) { fini(String(e)); });
    }, fichier);
    assert.match(r[0].url, /asset\.localhost/);
    assert.strictEqual(r[0].statut, 206);
    assert.strictEqual(r[0].plage, "bytes 10-19/1000");
    assert.deepStrictEqual(r[0].octets, [10, 11, 12, 13, 14, 15, 16, 17, 18, 19]);
    assert.deepStrictEqual(r[1], { statut: 200, taille: 1000 });
    assert.strictEqual(r[2].statut, 404);
  });

  await t.test("la vue principale ne quitte pas l'application", async () => {
    await driver.executeScript("window.location.href = 'http://127.0.0.1:9/'");
    await new Promise((r) => setTimeout(r, 500));
    assert.match(await driver.getCurrentUrl(), /^app:\/\/localhost\//);
  });
});

test("une page servie depuis le reseau n'atteint pas le pont", async (t) => {
  const { driver } = await ouvrirPageExterne(t, "dehors");
  assert.strictEqual(await driver.executeScript("return typeof window.__CADRE__"), "undefined");
  const r = await dansLaPage(driver, function (fini) {
    const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.cadre;
    if (!h) return fini("pas de canal");
    h.postMessage("devine".padEnd(32, "0") + "0plugin:app|version\u001f{}").then(
      function (v) { fini(JSON.parse(v).err !== undefined ? "refuse" : "repondu " + v); }, function (e) { fini("refuse " + e); });
  });
  assert.ok(r === "pas de canal" || r.startsWith("refuse"), r);
});

test("un contexte qui echoue termine le processus par 101 et une ligne", () => {
  const d = dossiersFrais();
  const r = spawnSync(BINAIRE, [], {
    env: { ...process.env, VANTELOR_TEST_ECHEC_CONTEXTE: "1", XDG_DATA_HOME: d.donnees, HOME: d.home },
    encoding: "utf8", timeout: 60000,
  });
  fs.rmSync(d.base, { recursive: true, force: true });
  assert.strictEqual(r.status, 101);
  const lignes = r.stderr.split("\n").filter(Boolean);
  assert.strictEqual(lignes.length, 1, r.stderr);
  assert.match(lignes[0], /generated context failed/);
});

test("le stockage local des pages survit a un redemarrage", async (t) => {
  const d = dossiersFrais();
  t.after(() => supprimerDossiers(d));
  const premier = await demarrerApplication({ dossiers: d });
  // A key of its own: the start-up rewrites the loading screen's mode from the stored preferences.
  await premier.driver.executeScript("localStorage.setItem('essaiStockageCadre', 'verre')");
  await premier.fermer();
  const second = await demarrerApplication({ dossiers: d });
  t.after(() => second.fermer());
  assert.strictEqual(await second.driver.executeScript("return localStorage.getItem('essaiStockageCadre')"), "verre");
});
