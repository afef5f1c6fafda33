// The updater against a loopback server with keys made by minisign for the test, and the
// HTTP plugin's scope.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { demarrerApplication, invoquer, dansLaPage, dossiersFrais, supprimerDossiers } = require("./aide");

test("mise a jour signee et requetes HTTP dans leur portee", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const cles = path.join(dossiers.base, "cles");
  fs.mkdirSync(cles);
  for (const n of ["bonne", "autre"])
    execFileSync("minisign", ["-G", "-W", "-p", path.join(cles, n + ".pub"), "-s", path.join(cles, n + ".key")], { stdio: "ignore" });
  const paquet = Buffer.concat([Buffer.from("\x7fELF nouvelle version 0.6.0\n"), Buffer.alloc(200000, 7)]);
  // The trusted comment names the version the package is signed as.
  function signer(cle, octets, version = "0.6.0") {
    const f = path.join(cles, "paquet");
    fs.writeFileSync(f, octets);
    execFileSync("minisign", ["-S", "-s", path.join(cles, cle + ".key"), "-m", f, "-x", f + ".minisig", "-t", "version " + version], { stdio: "ignore" });
    return fs.readFileSync(f + ".minisig").toString("base64");
  }

  // 2 GB made as they are sent, announced or not; the client may leave at any byte.
  function couler(res, annoncee) {
    let reste = 2 ** 31;
    res.writeHead(200, annoncee ? { "Content-Type": "application/json", "Content-Length": reste } : { "Content-Type": "application/json" });
    const morceau = Buffer.alloc(1 << 20, 0x20);
    const ecrire = () => {
      while (reste > 0 && !res.destroyed) {
        reste -= morceau.length;
        if (!res.write(morceau)) return res.once("drain", ecrire);
      }
      if (reste <= 0) res.end();
    };
    ecrire();
  }

  // What the server offers: the manifest and the package bytes it serves.
  let offre = null;
  const demandes = [];
  const serveur = http.createServer((req, res) => {
    demandes.push(req.url);
    if (req.url === "/updates/latest.json" && offre && offre.enorme) {
      couler(res, true);
    } else if (req.url === "/ok/enorme") {
      couler(res, false);
    } else if (req.url === "/updates/latest.json" && offre) {
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify(offre.manifeste));
    } else if (req.url === "/paquet" && offre) {
      res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": offre.octets.length });
      res.end(offre.octets);
    } else if (req.url.startsWith("/ok/")) {
      res.writeHead(201, { "Content-Type": "application/json", "X-Essai": "oui" });
      res.end(JSON.stringify({ methode: req.method, chemin: req.url, tag_name: "2026.12.01" }));
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((r) => serveur.listen(0, "127.0.0.1", r));
  t.after(() => serveur.close());
  const base = `http://127.0.0.1:${serveur.address().port}`;
  const cible = path.join(dossiers.base, "vantelor-raduveva-installe");
  fs.writeFileSync(cible, "ancienne version");
  fs.chmodSync(cible, 0o755);

  const app = await demarrerApplication({
    dossiers,
    env: {
      VANTELOR_MISE_A_JOUR_URL: base + "/updates/latest.json",
      VANTELOR_MISE_A_JOUR_CLE: fs.readFileSync(path.join(cles, "bonne.pub")).toString("base64"),
      VANTELOR_TEST_EXECUTABLE_MISE_A_JOUR: cible,
      VANTELOR_TEST_PORTEE_HTTP: base + "/ok/*",
    },
  });
  t.after(() => app.fermer());
  const { driver } = app;

  function installer() {
    return dansLaPage(driver, function (fini) {
      const evenements = [];
      window.__CADRE__.updater.check().then(function (maj) {
        if (!maj) return fini({ maj: null });
        return maj.downloadAndInstall(function (e) { evenements.push(e); }).then(
          function () { fini({ version: maj.version, notes: maj.body, evenements: evenements }); },
          function (e) { fini({ version: maj.version, erreur: String(e), evenements: evenements }); });
      }, function (e) { fini({ erreurVerification: String(e) }); });
    });
  }
  const manifeste = (version, signature) => ({ version, notes: "Corrections", pub_date: "2026-12-01T00:00:00Z",
    platforms: { "linux-x86_64": { url: base + "/paquet", signature } } });

  // The application checks once by itself shortly after start: that request comes first.
  for (const debut = Date.now(); !demandes.includes("/updates/latest.json") && Date.now() - debut < 20000;) {
    await new Promise((r) => setTimeout(r, 50));
  }
  demandes.length = 0;

  await t.test("la meme version n'offre rien, sans serveur la verification echoue", async () => {
    assert.match((await installer()).erreurVerification, /404/);
    offre = { manifeste: manifeste("0.5.1", signer("bonne", paquet)), octets: paquet };
    assert.deepStrictEqual(await installer(), { maj: null });
    assert.deepStrictEqual(demandes, ["/updates/latest.json", "/updates/latest.json"]);
    offre = { enorme: true };
    assert.match((await installer()).erreurVerification, /Reponse trop volumineuse \(plus de 1 Mio\)/);
  });

  await t.test("un paquet refuse laisse l'executable intact", async () => {
    const altere = Buffer.from(paquet);
    altere[100000] ^= 1;
    const cas = [
      ["autre cle", { manifeste: manifeste("0.6.0", signer("autre", paquet)), octets: paquet }, /another key/],
      ["un octet change", { manifeste: manifeste("0.6.0", signer("bonne", paquet)), octets: altere }, /does not match/],
      ["signature vide", { manifeste: manifeste("0.6.0", ""), octets: paquet }, /malformed/],
      // An older package, signed for real, offered as a newer one.
      ["paquet plus ancien", { manifeste: manifeste("0.6.0", signer("bonne", paquet, "0.5.0")), octets: paquet }, /signed as version 0\.5\.0, not the offered 0\.6\.0/],
    ];
    for (const [nom, o, motif] of cas) {
      offre = o;
      const r = await installer();
      assert.strictEqual(r.version, "0.6.0", nom);
      assert.match(r.erreur, motif, nom);
      assert.strictEqual(fs.readFileSync(cible, "utf8"), "ancienne version", nom);
    }
    assert.deepStrictEqual(fs.readdirSync(dossiers.base).filter((f) => f.includes(".maj-")), []);
  });

  await t.test("un paquet bien signe remplace l'executable avec sa progression", async () => {
    offre = { manifeste: manifeste("0.6.0", signer("bonne", paquet)), octets: paquet };
    const r = await installer();
    assert.strictEqual(r.erreur, undefined, r.erreur);
    assert.strictEqual(r.notes, "Corrections");
    const noms = r.evenements.map((e) => e.event);
    assert.strictEqual(noms[0], "Started");
    assert.strictEqual(r.evenements[0].data.contentLength, paquet.length);
    assert.strictEqual(noms[noms.length - 1], "Finished");
    const recus = r.evenements.filter((e) => e.event === "Progress").reduce((s, e) => s + e.data.chunkLength, 0);
    assert.strictEqual(recus, paquet.length);
    assert.ok(fs.readFileSync(cible).equals(paquet));
    assert.strictEqual(fs.statSync(cible).mode & 0o777, 0o755);
  });

  await t.test("le fetch de l'interface passe par l'hote, dans sa portee seulement", async () => {
    const r = await dansLaPage(driver, function (url, fini) {
      window.__CADRE__.http.fetch(url, { method: "POST", body: "x", headers: { "X-Demande": "1" } }).then(function (rep) {
        return rep.json().then(function (j) { fini({ statut: rep.status, entete: rep.headers.get("x-essai"), corps: j }); });
      }, function (e) { fini({ erreur: String(e) }); });
    }, base + "/ok/releases/latest");
    assert.deepStrictEqual(r, { statut: 201, entete: "oui", corps: { methode: "POST", chemin: "/ok/releases/latest", tag_name: "2026.12.01" } });
    const enorme = await dansLaPage(driver, function (url, fini) {
      window.__CADRE__.http.fetch(url).then(function (rep) { fini("lu: " + rep.status); }, function (e) { fini(String(e)); });
    }, base + "/ok/enorme");
    assert.match(enorme, /Reponse trop volumineuse \(plus de 16 Mio\)/);
    for (const url of [base + "/updates/latest.json", "file:///etc/passwd", "https://ailleurs.test/ok/"]) {
      const refus = await invoquer(driver, "plugin:http|fetch", { clientConfig: { method: "GET", url, headers: [] } });
      assert.ok(refus.err && (refus.err === "url not allowed on the configured scope: " + url || refus.err.startsWith("url scheme not allowed")), JSON.stringify(refus));
    }
  });
});
