// Benchmark of large bridge replies in the real window (run by hand under Xvfb, never as a
// test), from the checkout after the build:
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- node bench/pont_reponses_bench.js
// The page saves a queue text of 1, 4 and 8 MiB (BANC_TAILLES_MIO="0.25,1,4,8" for others), then loads it back BANC_REPETITIONS times
// (5 by default). Printed for each size, in ASCII (the host's usual answer) and in UTF-8 (a
// text mostly beyond ASCII, sent as it is), the medians and the spread of:
// - the page's time from the call to its value, parsed and checked equal;
// - the bridge's own step on the host's main thread, from its milestones (the bridge marks
//   each reply of 64 KiB or more with its cost): the longest the reply holds that thread at once
//   (for a reply the page reads from the loopback server, only its token crosses there);
// - the host's main thread's CPU time over the whole call (its schedstat), beside the same
//   for a call with an empty reply, which is the floor of the page driver's own work.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { demarrerApplication } = require("../tests/e2e/aide");
const { pidApplication } = require("./processus");
const { genererProfilLong } = require("./profil_long");

const REPETITIONS = Number(process.env.BANC_REPETITIONS || 5);
const MIO = 1 << 20;
const TAILLES_MIO = (process.env.BANC_TAILLES_MIO || "1,4,8").split(",").map(Number);

function mediane(v) { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }
function plage(v) { return `${Math.min(...v).toFixed(1)}-${Math.max(...v).toFixed(1)}`; }

// One launch: the calls of `cas` ([name, size in bytes, script preparing window.__attendu
// or null, command]) measured in turn.
async function lancer(options, cas) {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), "banc-pont-"));
  const marques = path.join(dossier, "jalons.txt");
  const app = await demarrerApplication({ ...options, env: { VANTELOR_TRACE_DEMARRAGE: marques } });
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 300000 });
  const pid = pidApplication(app.port);
  const cpuFil = () => Number(fs.readFileSync(`/proc/${pid}/task/${pid}/schedstat`, "utf8").split(" ")[0]) / 1e6;
  // Runs the call in the page: its time to the value, and the host's main thread CPU meanwhile.
  const mesurer = async (commande) => {
    const avant = cpuFil();
    const t = await driver.executeAsyncScript(`const fini = arguments[arguments.length - 1];
      const debut = performance.now();
      window.__CADRE__.core.invoke(${JSON.stringify(commande)}).then(function (v) {
        const duree = performance.now() - debut;
        if (window.__attendu === undefined) window.__attendu = JSON.stringify(v);
        fini((typeof window.__attendu === "string" && window.__attendu === v) || JSON.stringify(v) === window.__attendu ? duree : "differs");
      }, function (e) { fini("failed: " + e); });`);
    if (typeof t !== "number") throw new Error(`${commande}: ${t}`);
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
    await driver.wait(async () => driver.executeScript("return typeof suiteChargee !== 'undefined' && suiteChargee === true"), 120000);
    await new Promise((r) => setTimeout(r, 5000));
    for (const [nom, taille, preparer, commande] of cas) {
      const ok = await driver.executeAsyncScript(`const fini = arguments[arguments.length - 1];
        window.__attendu = undefined;
        ${preparer || "fini(true);"}`);
      if (ok !== true) throw new Error(`${nom}: ${ok}`);
      nouvellesMarques();
      const temps = [], cpu = [];
      for (let r = 0; r < REPETITIONS; r++) {
        const [t, c] = await mesurer(commande);
        temps.push(t);
        cpu.push(c);
        await new Promise((r) => setTimeout(r, 300));
      }
      const fil = nouvellesMarques().filter(([n]) => !taille || (n >= taille * 0.9 && n < taille * 1.1)).map(([, ms]) => ms);
      console.log(`${nom.padEnd(22)} ${(mediane(temps).toFixed(1) + " ms").padStart(14)} ${plage(temps).padStart(14)} ` +
        `${fil.length ? (mediane(fil).toFixed(2) + " ms").padStart(12) + " " + plage(fil).padStart(14) : "(no mark)".padStart(27)} ` +
        `${(mediane(cpu).toFixed(1) + " ms").padStart(10)} ${plage(cpu).padStart(14)}`);
    }
  } finally {
    await app.fermer();
    fs.rmSync(dossier, { recursive: true, force: true });
  }
}

// A queue text of `octets` bytes of UTF-8, saved, for the page to compare with what it loads.
function texteFile(genre, octets) {
  const motif = genre === "ascii" ? '"queue entry 0123456789 abcdefghij "' : '"\\u0645\\u0643\\u062a\\u0628\\u0629 \\u00e9\\u20ac"';
  return `const motif = ${motif};
    let s = motif;
    while (new TextEncoder().encode(s).length < ${octets}) s += s;
    const texte = s.slice(0, s.length * ${octets} / new TextEncoder().encode(s).length | 0);
    window.__CADRE__.core.invoke("sauvegarder_file_attente", { contenu: texte }).then(function () {
      window.__attendu = texte; fini(true); }, function (e) { fini(String(e)); });`;
}

async function main() {
  console.log(`${"reply".padEnd(22)} ${"call to value".padStart(14)} ${"(spread)".padStart(14)} ${"bridge step".padStart(12)} ` +
    `${"(spread)".padStart(14)} ${"main CPU".padStart(10)} ${"(spread)".padStart(14)}`);
  const cas = [["empty", 0, null, "plugin:app|version"]];
  for (const genre of ["ascii", "utf8"])
    for (const mio of TAILLES_MIO) cas.push([`queue ${mio} MiB ${genre}`, mio * MIO, texteFile(genre, mio * MIO), "charger_file_attente"]);
  await lancer({}, cas);
  const base = fs.mkdtempSync(path.join(os.tmpdir(), "banc-pont-long-"));
  try {
    const dossiers = genererProfilLong(base);
    await lancer({ dossiers }, [["preferences, long", 0, null, "charger_preferences"]]);
  } finally {
    fs.rmSync(base, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
