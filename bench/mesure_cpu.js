// CPU readings of the application under test from /proc: the host (a child of our own
// WebKitWebDriver, found by its port) and its WebKit processes, as utime+stime ticks.
"use strict";
const fs = require("node:fs");

const TICKS_PAR_S = 100;  // USER_HZ on Linux

function lireStat(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const fin = stat.lastIndexOf(")");
    const champs = stat.slice(fin + 2).split(" ");
    // Fields 4, 14 and 15 of proc(5): ppid, utime, stime.
    return { pid: Number(pid), nom: stat.slice(stat.indexOf("(") + 1, fin), ppid: Number(champs[1]),
      ticks: Number(champs[11]) + Number(champs[12]) };
  } catch (_) {
    return null;  // gone meanwhile
  }
}

// The application runs as a child of our own WebKitWebDriver, found by its port since
// other sessions may run on the same machine; its web processes descend from it.
function processusSuivis(portPilote) {
  const tous = fs.readdirSync("/proc").filter((p) => /^\d+$/.test(p)).map(lireStat).filter(Boolean);
  const pilote = tous.find((p) => {
    try { return fs.readFileSync(`/proc/${p.pid}/cmdline`, "utf8").split("\0").includes(`--port=${portPilote}`); } catch (_) { return false; }
  });
  const hote = pilote && tous.find((p) => p.ppid === pilote.pid && p.nom.startsWith("vantelor"));
  if (!hote) throw new Error("the application process was not found");
  const web = [];
  const parcourir = (parent) => {
    for (const p of tous) {
      if (p.ppid !== parent || !p.nom.startsWith("WebKit")) continue;
      web.push(p);
      parcourir(p.pid);
    }
  };
  parcourir(hote.pid);
  return { t: process.hrtime.bigint(), hote, web };
}

// CPU % of one core between two readings; a web process started in between counts from zero.
function ecart(a, b) {
  const secondes = Number(b.t - a.t) / 1e9;
  const pct = (ticks) => (100 * ticks) / TICKS_PAR_S / secondes;
  const avant = new Map(a.web.map((p) => [p.pid, p.ticks]));
  const web = b.web.map((p) => ({ nom: p.nom, pid: p.pid, pct: pct(p.ticks - (avant.get(p.pid) || 0)) }));
  return { secondes, hote: pct(b.hote.ticks - a.hote.ticks), web, toutWeb: web.reduce((s, p) => s + p.pct, 0) };
}

module.exports = { processusSuivis, ecart };
