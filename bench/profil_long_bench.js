// Benchmark of a long-time user's profile against an empty one, both measured in the same
// run (run by hand under Xvfb, never as a test), from the checkout after the build:
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- node bench/profil_long_bench.js
// The long profile is bench/profil_long.js's (a record of 10,000 history entries, 20,000 play
// counts, 3,000 favourites, 200 playlists of 100 files; a 20,000-track library with its
// metadata cache; a queue of 1,000 entries); the empty one is a fresh data folder. Launches
// alternate between the two (BANC_LANCEMENTS each, 3 by default), each from its stored files
// as generated. Printed, each figure of the long profile beside the empty one's and their
// ratio (medians over the launches):
// - process start to the loading screen leaving (the first screen usable);
// - one preferences save after one setting changed (the playback position, as every 5 s of
//   playback): the page's synchronous part (finding what changed, building the text sent
//   and handing it to the bridge), the whole save (the call to its answer), both also for the
//   first of the three saves of each launch alone (key texts not yet kept are built then), and trivial
//   main-thread round trips ("plugin:app|version") sent one after the other while it runs:
//   their median and their longest, beside the same at rest; the longest less the median at
//   rest is what the save held the host's main thread and the page for;
// - the page's longest task from the loading screen leaving to the start's end;
// - the History tab: the click to the first page drawn (the next frame), and removing one
//   entry: its click to the next frame, and the longest task from the click to its save's
//   answer.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { demarrerApplication, dossiersFrais } = require("../tests/e2e/aide");
const { TICKS_PAR_S, attendre, lireStat, pidApplication, gestionnaireFenetres, decalageHorlogeBoot, mediane } = require("./processus");
const { genererProfilLong } = require("./profil_long");

const LANCEMENTS = Number(process.env.BANC_LANCEMENTS || 3);
// BANC_SANS_CHANGEMENT=1: the saves measured change nothing (a save then has nothing to send).
const SANS_CHANGEMENT = process.env.BANC_SANS_CHANGEMENT === "1";

// Trivial round trips one after the other while `pendant` runs in the page (or for `n` of
// them at rest): their durations, and what `pendant` reports.
const MESURER_SAUVEGARDE = function (changer, fini) {
  const inv = window.__CADRE__.core.invoke;
  const durees = [];
  let fin = false;
  const r = {};
  function ping() {
    if (fin) return fini(Object.assign(r, { durees: durees }));
    const a = performance.now();
    inv("plugin:app|version", {}).then(function () { durees.push(performance.now() - a); ping(); });
  }
  setTimeout(function () {
    const t0 = performance.now();
    // One setting changed, as at each 5 s of playback: a save has a change to write.
    if (changer) dernierePositionLue += 1;
    sauvegarderPreferences();
    r.bloc = performance.now() - t0;
    chaineSauvegardePreferences.then(function () { r.total = performance.now() - t0; fin = true; });
    ping();
  }, 0);
};

const MESURER_REPOS = function (n, fini) {
  const inv = window.__CADRE__.core.invoke;
  const durees = [];
  (function ping() {
    if (durees.length >= n) return fini(durees);
    const a = performance.now();
    inv("plugin:app|version", {}).then(function () { durees.push(performance.now() - a); ping(); });
  })();
};

// A click, then the first frame drawn after it: the time from the click to that frame's
// end (a task queued from the frame's callback runs once it is painted).
const CLIC_JUSQU_A_IMAGE = function (selecteur, fini) {
  const el = document.querySelector(selecteur);
  if (!el) return fini(null);
  const t0 = performance.now();
  el.click();
  const sync = performance.now() - t0;
  requestAnimationFrame(function () { setTimeout(function () { fini({ sync: sync, image: performance.now() - t0 }); }, 0); });
};

// The page's longest task while `pendant` runs: a chain of short timers, each gap between
// two of them beyond their own delay being a task that held the page.
const SONDE_TACHES = "if (!window.__sondeBanc) { const s = window.__sondeBanc = { pire: 0, arret: false };"
  + " let avant = performance.now(); (function f() { const t = performance.now(); s.pire = Math.max(s.pire, t - avant - 4);"
  + " avant = t; if (!s.arret) setTimeout(f, 4); })(); }";
const ARRET_SONDE = "const s = window.__sondeBanc; window.__sondeBanc = null; if (!s) return null; s.arret = true; return s.pire;";

async function unLancement(profil, decalage) {
  const dossiers = profil.preparer();
  // The long profile has the first-launch assistant seen; the empty one's is closed here.
  const app = await demarrerApplication({ dossiers, assistant: true });
  const { driver } = app;
  try {
    const pid = pidApplication(app.port);
    const debut = decalage + (lireStat(pid).debut * 1000) / TICKS_PAR_S;
    const navigation = await driver.executeScript("return performance.timing.navigationStart");
    // The probe of the page's tasks starts as soon as the loading screen is seen leaving.
    const masque = await driver.wait(() => driver.executeScript(
      "const m = performance.getEntriesByName('ecran-chargement-masque')[0]; if (m) { " + SONDE_TACHES + " } return m ? m.startTime : null"), 120000);
    const r = { demarrage: navigation + masque - debut };
    // The start's deferred work (the scan, the services begun 4 s after it) is over.
    await driver.wait(() => driver.executeScript("return typeof initialisationTerminee !== 'undefined' && initialisationTerminee === true"), 300000);
    r.apresEcran = await driver.executeScript(ARRET_SONDE);
    await driver.executeScript(`const fond = document.getElementById("fond-modal-premier-lancement");
      if (fond && fond.isConnected) fermerModal(fond);`);
    await attendre(8000);
    r.repos = await driver.executeAsyncScript(MESURER_REPOS, 200);
    const sauvegardes = [];
    for (let i = 0; i < 3; i++) sauvegardes.push(await driver.executeAsyncScript(MESURER_SAUVEGARDE, !SANS_CHANGEMENT));
    r.sauvegardes = sauvegardes;
    await driver.executeAsyncScript(CLIC_JUSQU_A_IMAGE, '.nav-item[data-onglet="navigateur"]');
    await attendre(500);
    r.onglet = await driver.executeAsyncScript(CLIC_JUSQU_A_IMAGE, '.nav-item[data-onglet="historique"]');
    await attendre(1000);
    await driver.executeScript(SONDE_TACHES);
    r.retrait = await driver.executeAsyncScript(CLIC_JUSQU_A_IMAGE, "#historique-liste .carte-historique .btn-retirer-historique");
    // The removal's save is answered before the folders go; the probe holds its tasks too.
    await attendre(300);
    try {
      await driver.executeAsyncScript(function (fini) { chaineSauvegardePreferences.then(function () { fini(); }); });
    } catch (e) {
      console.error(`the last save's wait failed (${e.name}: ${e.message}); the launch's figures are kept`);
    }
    r.retraitTache = await driver.executeScript(ARRET_SONDE);
    return r;
  } finally {
    await app.fermer({ garderDossiers: true });
  }
}

async function main() {
  const wm = gestionnaireFenetres();
  const base = fs.mkdtempSync(path.join(os.tmpdir(), "banc-profil-long-"));
  try {
    await attendre(500);
    const decalage = decalageHorlogeBoot();
    // The long profile is generated once; each launch starts from its files as generated.
    const long = genererProfilLong(path.join(base, "long"));
    const originaux = ["preferences.json", "file-attente.json"].map((n) => [n, fs.readFileSync(path.join(long.application, n))]);
    const profils = {
      vide: { preparer: () => { const d = dossiersFrais(); profils.vide.dossiers.push(d); return d; }, dossiers: [], mesures: [] },
      long: {
        preparer: () => {
          for (const [n, octets] of originaux) fs.writeFileSync(path.join(long.application, n), octets);
          return long;
        },
        dossiers: [], mesures: [],
      },
    };
    for (let i = 0; i < LANCEMENTS; i++) {
      for (const nom of ["vide", "long"]) profils[nom].mesures.push(await unLancement(profils[nom], decalage));
    }
    for (const d of profils.vide.dossiers) fs.rmSync(d.base, { recursive: true, force: true });

    const figures = (m) => {
      const toutes = (f) => m.flatMap((x) => x.sauvegardes.map(f));
      const pingsSauvegarde = m.flatMap((x) => x.sauvegardes.flatMap((s) => s.durees));
      const pingsRepos = m.flatMap((x) => x.repos);
      return {
        demarrage: mediane(m.map((x) => x.demarrage)),
        bloc: mediane(toutes((s) => s.bloc)),
        total: mediane(toutes((s) => s.total)),
        blocPremiere: mediane(m.map((x) => x.sauvegardes[0].bloc)),
        totalPremiere: mediane(m.map((x) => x.sauvegardes[0].total)),
        repos: mediane(pingsRepos),
        pendant: mediane(pingsSauvegarde),
        pirePendant: mediane(toutes((s) => Math.max(0, ...s.durees))),
        onglet: mediane(m.map((x) => x.onglet ? x.onglet.image : NaN)),
        retrait: mediane(m.map((x) => x.retrait ? x.retrait.image : NaN)),
        retraitSync: mediane(m.map((x) => x.retrait ? x.retrait.sync : NaN)),
        apresEcran: mediane(m.map((x) => x.apresEcran)),
        retraitTache: mediane(m.map((x) => x.retrait ? x.retraitTache : NaN)),
      };
    };
    const v = figures(profils.vide.mesures), l = figures(profils.long.mesures);
    // The empty profile has no history entry to remove: its figure is "-".
    const ms = (x) => (Number.isFinite(x) ? x.toFixed(1) + " ms" : "-").padStart(12);
    const ligne = (nom, cle, objectif) => {
      const ratio = v[cle] > 0 && Number.isFinite(l[cle]) ? (l[cle] / v[cle]).toFixed(2) + "x" : "-";
      console.log(`${nom.padEnd(58)} ${ms(l[cle])}  ${ms(v[cle])}  ${ratio.padStart(8)}  ${objectif}`);
    };
    console.log(`window manager: ${wm ? "openbox" : "none"}; ${LANCEMENTS} launches of each profile`);
    console.log(`${"figure".padEnd(58)} ${"long".padStart(12)}  ${"empty".padStart(12)}  ${"ratio".padStart(8)}  aim`);
    ligne("start to the loading screen leaving", "demarrage", "ratio <= 1.3x");
    ligne("longest task from then to the start's end", "apresEcran", "<= 50 ms");
    ligne("one save: the page's synchronous part", "bloc", "<= 16 ms");
    ligne("one save: call to answer", "total", "<= 250 ms");
    ligne("the first of a launch's saves: the page's synchronous part", "blocPremiere", "<= 16 ms");
    ligne("the first of a launch's saves: call to answer", "totalPremiere", "<= 250 ms");
    ligne("trivial round trip at rest (median)", "repos", "");
    ligne("trivial round trip during a save (median)", "pendant", "<= 2x at rest");
    ligne("trivial round trip during a save (longest)", "pirePendant", "");
    ligne("History tab: click to the first page drawn", "onglet", "<= 100 ms");
    ligne("removing one entry: click to the next frame", "retrait", "<= 50 ms");
    ligne("removing one entry: the click's own script", "retraitSync", "");
    ligne("removing one entry: longest task, its save's included", "retraitTache", "<= 50 ms");
    console.log(`  long, per launch: start ${profils.long.mesures.map((x) => x.demarrage.toFixed(0)).join(", ")} ms`);
    console.log(`  empty, per launch: start ${profils.vide.mesures.map((x) => x.demarrage.toFixed(0)).join(", ")} ms`);
  } finally {
    if (wm) wm.kill("SIGTERM");
    fs.rmSync(base, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
