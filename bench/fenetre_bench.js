// Benchmarks of the real window (run by hand under Xvfb, never as a test):
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- node bench/fenetre_bench.js
// - start: process start to the main page's DOMContentLoaded, over several launches
//   (BANC_LANCEMENTS, 5 by default), with the share of it before the page's navigation began;
// - invoke: round trip of a trivial call from the page to the host and back.
"use strict";
const fs = require("node:fs");
const { demarrerApplication } = require("../tests/e2e/aide");

function debutProcessusMs(pid) {
  // Field 22 of /proc/<pid>/stat: start time in clock ticks after boot.
  const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
  const champs = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const ticks = Number(champs[19]);
  const btime = Number(/btime (\d+)/.exec(fs.readFileSync("/proc/stat", "utf8"))[1]);
  return btime * 1000 + (ticks * 1000) / 100;
}

// The application is the child of this session's WebKitWebDriver: other sessions may run
// on the same machine with the same command line.
function pidApplication(portPilote) {
  for (const p of fs.readdirSync("/proc").filter((x) => /^\d+$/.test(x))) {
    let ligne = "";
    try { ligne = fs.readFileSync(`/proc/${p}/cmdline`, "utf8"); } catch (_) { continue; }
    if (!ligne.startsWith("WebKitWebDriver\0") || !ligne.includes(`--port=${portPilote}\0`)) continue;
    const enfants = fs.readFileSync(`/proc/${p}/task/${p}/children`, "utf8").trim().split(/\s+/);
    return enfants.find((e) => {
      try { return fs.readFileSync(`/proc/${e}/cmdline`, "utf8").includes("vantelor-raduveva\0--automation"); } catch (_) { return false; }
    });
  }
  return undefined;
}

function mediane(v) { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }

async function main() {
  const lancements = Number(process.env.BANC_LANCEMENTS || 5);
  const demarrages = [], avantNavigation = [];
  for (let i = 0; i < lancements; i++) {
    const app = await demarrerApplication();
    const pid = pidApplication(app.port);
    const t = await app.driver.executeScript(
      "return [performance.timing.navigationStart, performance.timing.domContentLoadedEventStart]");
    if (pid) {
      const debut = debutProcessusMs(pid);
      demarrages.push(t[1] - debut);
      avantNavigation.push(t[0] - debut);
    }
    if (i === lancements - 1) {
      // The page's own start (preferences, library scan) would share the main thread.
      await new Promise((r) => setTimeout(r, 3000));
      for (const [nom, commande] of [["bridge (main thread)", "plugin:app|version"], ["task", process.env.BANC_COMMANDE_TACHE || "version_windows"]]) {
        const r = await app.driver.executeAsyncScript(function (commande, fini) {
          const inv = window.__CADRE__.core.invoke;
          // The page's clock is coarse (about 1 ms), so time batches of 100 calls.
          const durees = [];
          let n = 0, t0 = performance.now();
          function suivant() {
            if (n > 0 && n % 100 === 0) { durees.push((performance.now() - t0) / 100); t0 = performance.now(); }
            if (n++ >= 2000) return fini(durees);
            inv(commande, {}).catch(function () {}).then(suivant);
          }
          suivant();
        }, commande);
        console.log(`invoke ${nom} (${commande}): median of batch means ${mediane(r).toFixed(3)} ms per call (20 batches of 100)`);
      }
    }
    await app.fermer();
  }
  const liste = (v) => v.map((x) => x.toFixed(0)).join(", ");
  console.log(`start to navigation start: median ${mediane(avantNavigation).toFixed(0)} ms (${liste(avantNavigation)})`);
  console.log(`start to DOMContentLoaded: median ${mediane(demarrages).toFixed(0)} ms (${liste(demarrages)})`);
}

main().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
