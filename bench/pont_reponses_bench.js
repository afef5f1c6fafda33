// Benchmark of large bridge replies in the real window (run by hand under Xvfb, never as a
// test), from the checkout after the build:
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- node bench/pont_reponses_bench.js
// The page saves a queue text of 1, 4 and 8 MiB, then loads it back BANC_REPETITIONS times
// (5 by default). Printed for each size, in ASCII (the host's usual answer) and in UTF-8 (a
// text mostly beyond ASCII, sent as it is), the medians and the spread of:
// - the page's time from the call to its value, parsed and checked equal;
// - the host's main thread spent on the reply, from its milestones (the bridge marks each
//   reply of 1 MiB or more with its cost).
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { demarrerApplication } = require("../tests/e2e/aide");

const REPETITIONS = Number(process.env.BANC_REPETITIONS || 5);
const MIO = 1 << 20;

function mediane(v) { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }
function plage(v) { return `${Math.min(...v).toFixed(1)}-${Math.max(...v).toFixed(1)}`; }

async function main() {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), "banc-pont-"));
  const marques = path.join(dossier, "jalons.txt");
  const app = await demarrerApplication({ env: { VANTELOR_TRACE_DEMARRAGE: marques } });
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 300000 });
  let lus = 0;
  // The bridge's reply marks written since the last look: [bytes, ms].
  const nouvellesMarques = () => {
    const lignes = fs.readFileSync(marques, "utf8").split("\n");
    const neuves = lignes.slice(lus);
    lus = lignes.length - 1;
    return neuves.map((l) => /pont réponse (\d+) octets, fil principal ([\d.]+) ms/.exec(l)).filter(Boolean)
      .map((m) => [Number(m[1]), Number(m[2])]);
  };
  try {
    await driver.wait(async () => driver.executeScript("return typeof suiteChargee !== 'undefined' && suiteChargee === true"), 60000);
    await new Promise((r) => setTimeout(r, 3000));
    console.log(`${"reply".padEnd(16)} ${"call to value".padStart(14)} ${"(spread)".padStart(14)} ${"main thread".padStart(12)} ${"(spread)".padStart(14)}`);
    for (const genre of ["ascii", "utf8"]) {
      for (const mio of [1, 4, 8]) {
        const ok = await driver.executeAsyncScript(`const fini = arguments[arguments.length - 1];
          const motif = ${genre === "ascii" ? '"queue entry 0123456789 abcdefghij "' : '"\\u0645\\u0643\\u062a\\u0628\\u0629 \\u00e9\\u20ac"'};
          let s = motif;
          while (new TextEncoder().encode(s).length < ${mio * MIO}) s += s;
          window.__attendu = s.slice(0, s.length * ${mio * MIO} / new TextEncoder().encode(s).length | 0);
          window.__CADRE__.core.invoke("sauvegarder_file_attente", { contenu: window.__attendu }).then(function () { fini(true); }, String);`);
        if (ok !== true) throw new Error(`save: ${ok}`);
        nouvellesMarques();
        const temps = [];
        for (let r = 0; r < REPETITIONS; r++) {
          const t = await driver.executeAsyncScript(`const fini = arguments[arguments.length - 1];
            const debut = performance.now();
            window.__CADRE__.core.invoke("charger_file_attente").then(function (v) {
              const duree = performance.now() - debut;
              fini(v === window.__attendu ? duree : "differs");
            }, function (e) { fini("failed: " + e); });`);
          if (typeof t !== "number") throw new Error(`${genre} ${mio} MiB: ${t}`);
          temps.push(t);
          await new Promise((r) => setTimeout(r, 300));
        }
        const fil = nouvellesMarques().filter(([n]) => n >= mio * MIO * 0.9).map(([, ms]) => ms);
        const nom = `${mio} MiB ${genre}`;
        console.log(`${nom.padEnd(16)} ${(mediane(temps).toFixed(1) + " ms").padStart(14)} ${plage(temps).padStart(14)} ` +
          `${fil.length ? (mediane(fil).toFixed(2) + " ms").padStart(12) + " " + plage(fil).padStart(14) : "(no mark)".padStart(12)}`);
      }
    }
  } finally {
    await app.fermer();
    fs.rmSync(dossier, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
