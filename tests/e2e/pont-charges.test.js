// Large texts both ways across the bridge: a thousand 1 MiB arguments and a thousand 1 MiB
// replies, interleaved, with one idle pause long enough for the engine to drop its shared
// context and collect, leave the host alive and every answer exact. A 1 MiB reply that was
// pending through the pause arrives whole too.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { demarrerApplication, dansLaPage, RACINE } = require("./aide");

const PAIRES = 1000;
const PAR_LOT = 20;

// Saves then loads `n` queue texts of 1 MiB from the page, each different from the one
// before; answers the first mismatch or failure, or null.
function lot(debut, n, fini) {
  const MIO = 1 << 20;
  if (!window.__base) {
    // Characters that take one, two, three and four bytes in UTF-8, and ones the JSON
    // writer escapes.
    const motif = "abc\u00e9\u20ac\ud83d\ude00\"\\\n\t\u0001\u2028xyz0123456789";
    let s = "";
    while (s.length < MIO) s += motif;
    window.__base = s.slice(0, MIO - 8);
  }
  const inv = window.__CADRE__.core.invoke;
  let i = 0;
  (function suivant() {
    if (i === n) return fini(null);
    const k = debut + i++;
    const texte = String(k).padStart(8, "0") + window.__base;
    inv("sauvegarder_file_attente", { contenu: texte }).then(function (r) {
      if (r !== null) throw new Error("save " + k + " answered " + JSON.stringify(r));
      return inv("charger_file_attente");
    }).then(function (v) {
      if (v !== texte) throw new Error("load " + k + ": " + (typeof v) + " of length " + (v && v.length) + " differs");
      suivant();
    }).catch(function (e) { fini(String(e && e.message || e)); });
  })();
}

test("mille arguments et mille reponses de 1 Mio par le pont", async (t) => {
  const app = await demarrerApplication({ env: { VANTELOR_DOSSIER_BIN: path.join(RACINE, "tests/fixtures/bin") } });
  t.after(() => app.fermer());
  await app.driver.manage().setTimeouts({ script: 300000 });
  // The stand-in yt-dlp answers its version late, with 1 MiB of text.
  const factices = path.join(app.dossiers.tmp, "outils-factices");
  fs.mkdirSync(factices, { recursive: true });
  fs.writeFileSync(path.join(factices, "yt-dlp.sh"), "sleep 14\nhead -c 1048576 /dev/zero | tr '\\0' v\n");
  for (let debut = 0; debut < PAIRES; debut += PAR_LOT) {
    assert.strictEqual(await dansLaPage(app.driver, lot, debut, PAR_LOT), null, `calls from ${debut}`);
    if (debut === PAIRES / 2) {
      await app.driver.executeScript(`window.__lente = window.__CADRE__.core.invoke("version_locale_yt_dlp").then(
        function (v) { return v === "v".repeat(1 << 20) ? "exact" : String(v).slice(0, 40); }, String);`);
      // Idle long enough for the engine's shared context to be dropped and collected.
      await new Promise((r) => setTimeout(r, 12000));
      assert.strictEqual(await dansLaPage(app.driver, function (fini) { window.__lente.then(fini); }), "exact");
    }
  }
  // Still answering afterwards.
  assert.strictEqual(await dansLaPage(app.driver, function (fini) {
    window.__CADRE__.core.invoke("charger_file_attente").then(function (v) { fini(v.length); }, function (e) { fini(String(e)); });
  }), 1 << 20);
});

// A large reply is read by the page from the host once, under its token: every encoding
// comes back equal, the token is spent by the first read, and a read that fails rejects the
// call with a text instead of leaving it waiting.
test("grandes reponses lues une fois, echecs rejetes", async (t) => {
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const r = await dansLaPage(app.driver, function (fini) {
    const inv = window.__CADRE__.core.invoke;
    const vraiFetch = window.fetch;
    const lues = [];
    let echec = null;
    window.fetch = function (adresse, options) {
      if (String(adresse).includes("__reponse/")) {
        lues.push(String(adresse));
        if (echec) return echec();
      }
      return vraiFetch.call(window, adresse, options);
    };
    const deux = (motif) => { let s = motif; while (s.length < (2 << 20)) s += s; return s; };
    // Mostly ASCII (sent escaped) and mostly beyond it (sent as UTF-8), and just under and
    // over the size from which replies are read.
    const textes = [deux("queue 0123456789 \u00e9 abcdefghijklmnopqrstuvwxyz0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ \ud83d\ude00\u2028\"\\\n"),
      deux("\u0645\u0643\u062a\u0628\u0629 \u00e9\u20ac\ud83d\ude00"), "x".repeat((1 << 20) - 20), "y".repeat(1 << 20)];
    const resultat = { egaux: [], lues: 0 };
    (async function () {
      for (const texte of textes) {
        await inv("sauvegarder_file_attente", { contenu: texte });
        resultat.egaux.push((await inv("charger_file_attente")) === texte);
      }
      resultat.lues = lues.length;
      // The token read already: the host no longer has it.
      resultat.relue = (await vraiFetch.call(window, lues[lues.length - 1], { cache: "no-store" })).status;
      resultat.adresse = lues[lues.length - 1];
      for (const [nom, f] of [["perdue", () => Promise.reject(new TypeError("Load failed"))],
        ["refusee", () => Promise.resolve(new Response("Not Found", { status: 404 }))]]) {
        echec = f;
        resultat[nom] = await inv("charger_file_attente").then((v) => "resolved " + typeof v, (e) => e);
      }
      echec = null;
      resultat.apres = (await inv("charger_file_attente")) === textes[3];
      window.fetch = vraiFetch;
    })().then(() => fini(resultat), (e) => fini(String(e)));
  });
  assert.deepStrictEqual(r.egaux, [true, true, true, true], JSON.stringify(r));
  // Every reply from 1 MiB on was read, none under.
  assert.strictEqual(r.lues, 3);
  assert.strictEqual(r.relue, 404);
  assert.match(r.perdue, /^the host's reply could not be read \(Load failed\)$/);
  assert.match(r.refusee, /^the host's reply could not be read \(404\)$/);
  assert.strictEqual(r.apres, true);
  // Another process, even with the token, is refused without the application's origin.
  const autre = await fetch(r.adresse);
  assert.strictEqual(autre.status, 403);
});

// A reply its page never read goes with that page: after a reload its token is spent, while
// one of a page still there is read once, whole.
test("une grande reponse non lue s'en va quand sa page se recharge", async (t) => {
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  // Two large replies the page asks for and leaves waiting: their reads never start.
  const lesJetons = () => dansLaPage(app.driver, function (fini) {
    const inv = window.__CADRE__.core.invoke;
    const vraiFetch = window.fetch;
    const adresses = [];
    window.fetch = function (adresse, options) {
      if (!String(adresse).includes("__reponse/")) return vraiFetch.call(window, adresse, options);
      adresses.push(String(adresse));
      return Promise.reject(new TypeError("not read"));
    };
    const texte = "z".repeat(3 << 20);
    inv("sauvegarder_file_attente", { contenu: texte })
      .then(() => Promise.allSettled([inv("charger_file_attente"), inv("charger_file_attente")]))
      .then(() => { window.fetch = vraiFetch; fini(adresses); }, (e) => fini(String(e)));
  });
  // As the page's own reads are sent: with the application's origin.
  const lire = (adresse) => fetch(adresse, { headers: { Origin: "app://localhost" } });
  const [gardee, oubliee] = await lesJetons();
  assert.ok(gardee && oubliee && gardee !== oubliee, `${gardee} ${oubliee}`);
  const lue = await lire(gardee);
  assert.strictEqual(lue.status, 200);
  assert.strictEqual(JSON.parse(await lue.text()).ok.length, 3 << 20);
  await app.driver.navigate().refresh();
  await app.driver.wait(() => app.driver.executeScript("return !!(window.__CADRE__ && document.readyState === 'complete')"), 30000);
  assert.strictEqual((await lire(oubliee)).status, 404);
  // The reloaded page's own large replies wait for it as before.
  const [neuve] = await lesJetons();
  assert.strictEqual((await lire(neuve)).status, 200);
});
