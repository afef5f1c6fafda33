// Benchmark of large bridge replies in the real window (run by hand under Xvfb, never as a
// test), from the checkout after the build:
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- node bench/pont_reponses_bench.js
// The page saves a queue text of 1, 4 and 8 MiB (BANC_TAILLES_MIO="0.25,1,4,8" for others), then loads it back BANC_REPETITIONS times
// (5 by default). Printed for each size, in ASCII (the host's usual answer) and in UTF-8 (a
// text mostly beyond ASCII, sent as it is), the medians and the spread of:
// - the page's time from the call to its value, parsed and checked equal;
// - the bridge's own step on the host's main thread, from its milestones (the bridge marks
//   each reply of 64 KiB or more with its cost): the longest the reply holds that thread at once
//   (a reply read from the scheme is then streamed in pieces of a few KiB);
// - the host's main thread's CPU time over the whole call (its schedstat), beside the same
//   for a call with an empty reply, which is the floor of the page driver's own work.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { demarrerApplication } = require("../tests/e2e/aide");
const { pidApplication } = require("./processus");

const REPETITIONS = Number(process.env.BANC_REPETITIONS || 5);
const MIO = 1 << 20;
const TAILLES_MIO = (process.env.BANC_TAILLES_MIO || "1,4,8").split(",").map(Number);

function mediane(v) { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }
function plage(v) { return `${Math.min(...v).toFixed(1)}-${Math.max(...v).toFixed(1)}`; }

async function main() {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), "banc-pont-"));
  const marques = path.join(dossier, "jalons.txt");
  const app = await demarrerApplication({ env: { VANTELOR_TRACE_DEMARRAGE: marques } });
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 300000 });
  const pid = pidApplication(app.port);
  const cpuFil = () => Number(fs.readFileSync(`/proc/${pid}/task/${pid}/schedstat`, "utf8").split(" ")[0]) / 1e6;
  // Runs the call in the page: its time to the value, and the host's main thread CPU meanwhile.
  const mesurer = async (script) => {
    const avant = cpuFil();
    const t = await driver.executeAsyncScript(script);
    return [t, cpuFil() - avant];
  };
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
    console.log(`${"reply".padEnd(16)} ${"call to value".padStart(14)} ${"(spread)".padStart(14)} ${"bridge step".padStart(12)} ${"(spread)".padStart(14)} ${"main CPU".padStart(10)} ${"(spread)".padStart(14)}`);
    const plancher = [];
    for (let r = 0; r < REPETITIONS; r++) {
      plancher.push((await mesurer(`const fini = arguments[arguments.length - 1];
        window.__CADRE__.core.invoke("plugin:app|version").then(function () { fini(0); }, String);`))[1]);
      await new Promise((r) => setTimeout(r, 300));
    }
    console.log(`${"empty".padEnd(16)} ${"".padStart(14)} ${"".padStart(14)} ${"".padStart(12)} ${"".padStart(14)} ` +
      `${(mediane(plancher).toFixed(1) + " ms").padStart(10)} ${plage(plancher).padStart(14)}`);
    for (const genre of ["ascii", "utf8"]) {
      for (const mio of TAILLES_MIO) {
        const ok = await driver.executeAsyncScript(`const fini = arguments[arguments.length - 1];
          const motif = ${genre === "ascii" ? '"queue entry 0123456789 abcdefghij "' : '"\\u0645\\u0643\\u062a\\u0628\\u0629 \\u00e9\\u20ac"'};
          let s = motif;
          while (new TextEncoder().encode(s).length < ${mio * MIO}) s += s;
          window.__attendu = s.slice(0, s.length * ${mio * MIO} / new TextEncoder().encode(s).length | 0);
          window.__CADRE__.core.invoke("sauvegarder_file_attente", { contenu: window.__attendu }).then(function () { fini(true); }, String);`);
        if (ok !== true) throw new Error(`save: ${ok}`);
        nouvellesMarques();
        const temps = [], cpu = [];
        for (let r = 0; r < REPETITIONS; r++) {
          const [t, c] = await mesurer(`const fini = arguments[arguments.length - 1];
            const debut = performance.now();
            window.__CADRE__.core.invoke("charger_file_attente").then(function (v) {
              const duree = performance.now() - debut;
              fini(v === window.__attendu ? duree : "differs");
            }, function (e) { fini("failed: " + e); });`);
          if (typeof t !== "number") throw new Error(`${genre} ${mio} MiB: ${t}`);
          temps.push(t);
          cpu.push(c);
          await new Promise((r) => setTimeout(r, 300));
        }
        const fil = nouvellesMarques().filter(([n]) => n >= mio * MIO * 0.9 && n < mio * MIO * 1.1).map(([, ms]) => ms);
        const nom = `${mio} MiB ${genre}`;
        console.log(`${nom.padEnd(16)} ${(mediane(temps).toFixed(1) + " ms").padStart(14)} ${plage(temps).padStart(14)} ` +
          `${fil.length ? (mediane(fil).toFixed(2) + " ms").padStart(12) + " " + plage(fil).padStart(14) : "(no mark)".padStart(27)} ` +
          `${(mediane(cpu).toFixed(1) + " ms").padStart(10)} ${plage(cpu).padStart(14)}`);
      }
    }
  } finally {
    await app.fermer();
    fs.rmSync(dossier, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
