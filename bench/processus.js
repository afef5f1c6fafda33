// What the window benchmarks read of processes from /proc: a process tree, its CPU time and
// its PSS, and the application under this session's WebKitWebDriver.
"use strict";
const fs = require("node:fs");
const { spawn, spawnSync } = require("node:child_process");

const TICKS_PAR_S = 100;  // USER_HZ on Linux
const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

function lireStat(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const fin = stat.lastIndexOf(")");
    const c = stat.slice(fin + 2).split(" ");
    // Fields 4, 14, 15 and 22 of proc(5): ppid, utime, stime, start time.
    return { pid: Number(pid), nom: stat.slice(stat.indexOf("(") + 1, fin), ppid: Number(c[1]),
      ticks: Number(c[11]) + Number(c[12]), debut: Number(c[19]) };
  } catch (_) {
    return null;  // gone meanwhile
  }
}

const tousLesProcessus = () => fs.readdirSync("/proc").filter((p) => /^\d+$/.test(p)).map(lireStat).filter(Boolean);

// The process and every descendant of it.
function arbre(racine) {
  const tous = tousLesProcessus();
  const r = tous.filter((p) => p.pid === Number(racine));
  for (let i = 0; i < r.length; i++) r.push(...tous.filter((p) => p.ppid === r[i].pid));
  return r;
}

// PSS and private memory (USS) in kB: the PSS of shared libraries falls as other
// processes of the machine map them too, the private part does not.
function memoireKo(pid) {
  try {
    const t = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const champ = (nom) => Number((new RegExp(`^${nom}:\\s+(\\d+)`, "m").exec(t) || [0, 0])[1]);
    return { pss: champ("Pss"), uss: champ("Private_Clean") + champ("Private_Dirty") };
  } catch (_) {
    return { pss: 0, uss: 0 };
  }
}

// CPU % of one core of the tree over `secondes` (a process started meanwhile counts from
// zero), and its PSS and private memory in MB at the end.
async function mesurerRepos(racine, secondes) {
  const t0 = process.hrtime.bigint();
  const avant = new Map(arbre(racine).map((p) => [p.pid, p.ticks]));
  await attendre(secondes * 1000);
  const apres = arbre(racine);
  const duree = Number(process.hrtime.bigint() - t0) / 1e9;
  const ticks = apres.reduce((s, p) => s + p.ticks - (avant.get(p.pid) || 0), 0);
  const memoire = apres.map((p) => memoireKo(p.pid));
  return { cpu: (100 * ticks) / TICKS_PAR_S / duree, pssMo: memoire.reduce((s, m) => s + m.pss, 0) / 1024,
    ussMo: memoire.reduce((s, m) => s + m.uss, 0) / 1024, processus: apres.map((p) => p.nom).join(", ") };
}

// The application is the child of this session's WebKitWebDriver, found by its port: other
// sessions may run on the same machine with the same command line.
function pidApplication(portPilote) {
  const tous = tousLesProcessus();
  const pilote = tous.find((p) => {
    try { return fs.readFileSync(`/proc/${p.pid}/cmdline`, "utf8").split("\0").includes(`--port=${portPilote}`); } catch (_) { return false; }
  });
  const hote = pilote && tous.find((p) => p.ppid === pilote.pid && p.nom.startsWith("vantelor"));
  if (!hote) throw new Error("the application process was not found");
  return hote.pid;
}

// Focus, minimising and hiding as a desktop does them need a window manager.
function gestionnaireFenetres() {
  if (spawnSync("sh", ["-c", "command -v openbox"]).status !== 0) return null;
  return spawn("openbox", ["--sm-disable"], { stdio: "ignore" });
}

// Wall clock minus the boot-time clock, in ms: a process's start (field 22 of its stat) is
// counted on the latter, the page's timings on the former. /proc/stat's btime is whole
// seconds, too coarse for this.
function decalageHorlogeBoot() {
  const r = spawnSync("python3", ["-c",
    "import time\nv=[]\nfor _ in range(5):\n a=time.time();b=time.clock_gettime(time.CLOCK_BOOTTIME);c=time.time();v.append((a+c)/2-b)\nprint(sorted(v)[2]*1000)"],
  { encoding: "utf8" });
  if (r.status !== 0) throw new Error("python3 is needed to read the boot-time clock");
  return Number(r.stdout.trim());
}

function mediane(v) { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }

module.exports = { TICKS_PAR_S, attendre, lireStat, arbre, mesurerRepos, pidApplication, gestionnaireFenetres, decalageHorlogeBoot, mediane };
