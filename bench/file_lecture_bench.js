// Benchmark of the play queue's bulk actions in the real window (run by hand under Xvfb,
// never as a test):
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- node bench/file_lecture_bench.js
// A library of 20,000 records and a download history of 10,000 entries are put in memory,
// a track is current, then each figure is the time from the call to the next painted frame
// (the median of BANC_REPETITIONS runs, 3 by default):
// - the playable files of a history selection of 10,000 entries (their library records
//   found by path);
// - "Lire ensuite" on 2,000 and on 20,000 files, as the file menu, the history menu and
//   the playlist pages give them;
// - "Ajouter a la file d'attente" of 20,000 new files to a queue of 1,000, and of the
//   20,000 files of a queue that a direct play filled (each entry turns manual).
"use strict";
const { demarrerApplication } = require("../tests/e2e/aide");

const REPETITIONS = Number(process.env.BANC_REPETITIONS || 3);

function mediane(v) { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }

async function main() {
  const app = await demarrerApplication();
  const { driver } = app;
  // A build that refreshes once per file takes minutes on the largest case.
  await driver.manage().setTimeouts({ script: 900000 });
  try {
    await driver.wait(async () => driver.executeScript("return typeof suiteChargee !== 'undefined' && suiteChargee === true"), 60000);
    await driver.executeScript(`
      const fichier = (i) => ({ chemin: "/banc/piste " + i + ".mp3", nom: "Piste " + i, artiste: "A", album: "B", typeMedia: "audio",
        duree: 100, dateAjout: i, genre: null });
      bibliothequeReelle = Array.from({ length: 20000 }, (_, i) => fichier(i));
      historique = Array.from({ length: 10000 }, (_, i) => ({ id: i + 1, type: "video", titre: "Video " + i, vignette: null, sousTitre: "",
        qualiteValeur: "audio", dateAjout: i, chemin: "/banc/piste " + (2 * i) + ".mp3" }));
      // Play next of a group, as the menus give it in this build.
      window.__lireEnsuiteGroupe = function (fichiers) {
        if (typeof lireEnsuiteFichiers === "function") { lireEnsuiteFichiers(fichiers); return; }
        for (let i = fichiers.length - 1; i >= 0; i--) lireEnsuite(fichiers[i]);
      };
      window.__fichierBanc = fichier;
      // A track current and held still, so that nothing but the measured action runs.
      lireGroupeFichiers([fichier(-1)]);
      elLecteurMedia.pause();`);
    const cas = [
      ["history selection, 10,000 entries", `historiqueSelection = new Set(historique.map((h) => h.id));`, `fichiersSelectionHistorique();`],
      ["play next, 2,000 files", `fileDattente = fileDattente.slice(0, 1); indexLectureActuelle = 0;`,
        `__lireEnsuiteGroupe(bibliothequeReelle.slice(0, 2000));`],
      ["play next, 20,000 files", `fileDattente = fileDattente.slice(0, 1); indexLectureActuelle = 0;`,
        `__lireEnsuiteGroupe(bibliothequeReelle);`],
      ["add to queue, 20,000 new files to 1,000", `fileDattente = Array.from({ length: 1000 }, (_, i) => ({ fichier: __fichierBanc(-2 - i), manuel: true }));
        indexLectureActuelle = 0; window.__nouveaux = Array.from({ length: 20000 }, (_, i) => __fichierBanc(100000 + i));`,
        `ajouterALaFile(__nouveaux);`],
      ["add to queue, the 20,000 files played directly", `fileDattente = bibliothequeReelle.map((f) => ({ fichier: f, manuel: false }));
        indexLectureActuelle = 0;`, `ajouterALaFile(bibliothequeReelle);`],
    ];
    for (const [nom, preparer, action] of cas) {
      const temps = [];
      for (let r = 0; r < REPETITIONS; r++) {
        await driver.executeScript(preparer);
        temps.push(await driver.executeAsyncScript(`const fini = arguments[arguments.length - 1];
          const debut = performance.now();
          ${action}
          requestAnimationFrame(function () { requestAnimationFrame(function () { fini(performance.now() - debut); }); });`));
      }
      console.log(`${nom.padEnd(50)} ${mediane(temps).toFixed(0).padStart(7)} ms   (${temps.map((t) => t.toFixed(0)).join(", ")})`);
    }
  } finally {
    await app.fermer();
  }
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
