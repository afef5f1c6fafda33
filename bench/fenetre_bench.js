// Benchmarks of the real window against the bare web view of this stack, both measured in
// the same run (run by hand under Xvfb, never as a test), from the checkout after the build:
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- node bench/fenetre_bench.js
// The bare view is ../shared/bench/webkit_floor.c (BANC_PLANCHER to name another copy), built
// here with cc into build/. Launches alternate between the two (BANC_LANCEMENTS each, 5 by
// default); the last launch of each is kept open for the figures at rest. Printed, each
// beside the bare view's and as a ratio:
// - process start to the main page's DOMContentLoaded (median), and for the application the
//   share of it before the page's navigation began; then, for the application, process start
//   to its loading screen leaving (the start's end as the user sees it), beside the same
//   DOMContentLoaded of the bare view;
// - round trip of a trivial call from the page to the host and back, on the main thread
//   ("plugin:app|version") and through a task of the pool (BANC_COMMANDE_TACHE), in every
//   launch, the median over the launches;
// - CPU at rest (host and web processes, % of one core over BANC_REPOS_S seconds, 8 by
//   default) with the window shown and focused under a window manager when one is installed;
// - the process tree's PSS at rest, and its private memory.
// Where a start's time goes: VANTELOR_TRACE_DEMARRAGE=<file> in the application's
// environment appends its milestones there (ms since the process began: the host's steps,
// the main page's requests, and window.__jalonsPage in the page, on its own clock).
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { spawn, execFileSync } = require("node:child_process");
const { demarrerApplication } = require("../tests/e2e/aide");
const { TICKS_PAR_S, attendre, lireStat, mesurerRepos, pidApplication, gestionnaireFenetres, decalageHorlogeBoot, mediane } = require("./processus");

const LANCEMENTS = Number(process.env.BANC_LANCEMENTS || 5);
const REPOS_S = Number(process.env.BANC_REPOS_S || 8);
const COMMANDE_TACHE = process.env.BANC_COMMANDE_TACHE || "version_windows";

function construirePlancher() {
  // shared/ lies beside the checkout, or beside the folder of the worktrees.
  const chemin = [process.env.BANC_PLANCHER, path.resolve(__dirname, "../../shared/bench/webkit_floor.c"),
    path.resolve(__dirname, "../../../shared/bench/webkit_floor.c")].find((c) => c && fs.existsSync(c));
  if (!chemin) throw new Error("webkit_floor.c not found: name it with BANC_PLANCHER");
  const binaire = path.join(__dirname, "..", "build", "webkit_floor");
  if (!fs.existsSync(binaire) || fs.statSync(binaire).mtimeMs < fs.statSync(chemin).mtimeMs) {
    const drapeaux = execFileSync("pkg-config", ["--cflags", "--libs", "gtk+-3.0", "webkit2gtk-4.1"], { encoding: "utf8" });
    execFileSync("sh", ["-c", `cc -O2 '${chemin}' ${drapeaux.trim()} -o '${binaire}'`], { stdio: "inherit" });
  }
  return binaire;
}

// One launch of the bare view: its start to DOMContentLoaded and its round trip; kept
// running (FLOOR_IDLE) for the figures at rest when `garder`.
function lancerPlancher(binaire, garder) {
  return new Promise((resolve, reject) => {
    const env = { ...process.env, WEBKIT_DISABLE_DMABUF_RENDERER: "1" };
    if (garder) env.FLOOR_IDLE = "1";
    else delete env.FLOOR_IDLE;
    const p = spawn(binaire, [], { env, stdio: ["ignore", "pipe", "ignore"] });
    const r = { processus: p };
    let texte = "";
    const delai = setTimeout(() => { p.kill("SIGKILL"); reject(new Error("the bare view gave no figures")); }, 60000);
    p.stdout.on("data", (d) => {
      texte += d;
      const dcl = /start_to_dcl_ms ([\d.]+)/.exec(texte), rt = /roundtrip_ms ([\d.]+)/.exec(texte);
      if (dcl && rt) {
        clearTimeout(delai);
        r.dcl = Number(dcl[1]);
        r.allerRetour = Number(rt[1]);
        if (garder) resolve(r);
      }
    });
    p.on("exit", () => { clearTimeout(delai); if (r.dcl !== undefined) resolve(r); });
  });
}

// Median of 20 batch means of 100 sequential calls: the page's clock is coarse (about 1 ms).
function allerRetour(driver, commande) {
  return driver.executeAsyncScript(function (commande, fini) {
    const inv = window.__CADRE__.core.invoke;
    const durees = [];
    let n = 0, t0 = performance.now();
    function suivant() {
      if (n > 0 && n % 100 === 0) { durees.push((performance.now() - t0) / 100); t0 = performance.now(); }
      if (n++ >= 2000) return fini(durees);
      inv(commande, {}).catch(function () {}).then(suivant);
    }
    suivant();
  }, commande).then(mediane);
}

async function main() {
  const wm = gestionnaireFenetres();
  try {
    await attendre(500);
    const plancher = construirePlancher();
    const decalage = decalageHorlogeBoot();
    const p = { dcl: [], allerRetour: [] };
    const a = { dcl: [], avantNavigation: [], ecranMasque: [], principal: [], tache: [], principalRepos: [], tacheRepos: [] };
    let pRepos, aRepos, auRepos;
    for (let i = 0; i < LANCEMENTS; i++) {
      const dernier = i === LANCEMENTS - 1;
      const rp = await lancerPlancher(plancher, dernier);
      p.dcl.push(rp.dcl);
      p.allerRetour.push(rp.allerRetour);
      if (dernier) {
        await attendre(3000);
        pRepos = await mesurerRepos(rp.processus.pid, REPOS_S);
        rp.processus.kill("SIGTERM");
      }

      const app = await demarrerApplication();
      const pid = pidApplication(app.port);
      const t = await app.driver.executeScript(
        "return [performance.timing.navigationStart, performance.timing.domContentLoadedEventStart]");
      const debut = decalage + (lireStat(pid).debut * 1000) / TICKS_PAR_S;
      a.dcl.push(t[1] - debut);
      a.avantNavigation.push(t[0] - debut);
      // What the user waits for: the loading screen leaving the window it covered.
      const masque = await app.driver.wait(() => app.driver.executeScript(
        "const m = performance.getEntriesByName('ecran-chargement-masque')[0]; return m ? m.startTime : null"), 30000);
      a.ecranMasque.push(t[0] + masque - debut);
      // Round trips in every launch, as the bare view's: each figure is the median over the
      // launches, so that both sides are sampled across the same stretch of the machine's load.
      // The page's own start (preferences, library scan, the services begun 4 s after it)
      // would share both main threads: the calls are timed once it is over.
      await attendre(6500);
      a.principal.push(await allerRetour(app.driver, "plugin:app|version"));
      a.tache.push(await allerRetour(app.driver, COMMANDE_TACHE));
      // The same with the page's endless animations paused, as while the window is not
      // looked at: their frames share both main threads with the bridge.
      await app.driver.executeScript("document.documentElement.setAttribute('data-au-repos', '')");
      a.principalRepos.push(await allerRetour(app.driver, "plugin:app|version"));
      a.tacheRepos.push(await allerRetour(app.driver, COMMANDE_TACHE));
      await app.driver.executeScript("document.documentElement.removeAttribute('data-au-repos')");
      if (dernier) {
        await attendre(2000);
        auRepos = await app.driver.executeScript("return document.documentElement.hasAttribute('data-au-repos')");
        aRepos = await mesurerRepos(pid, REPOS_S);
      }
      await app.fermer();
    }
    const liste = (v) => v.map((x) => x.toFixed(0)).join(", ");
    const ligne = (nom, app, plancher, unite, ch = 1) =>
      console.log(`${nom}: ${app.toFixed(ch)} ${unite} (bare view ${plancher.toFixed(ch)} ${unite}) = ${(app / plancher).toFixed(2)}x`);
    console.log(`window manager: ${wm ? "openbox" : "none"}; ${LANCEMENTS} launches each`);
    ligne("start to DOMContentLoaded", mediane(a.dcl), mediane(p.dcl), "ms", 0);
    console.log(`  application: ${liste(a.dcl)} ms, of which before navigation start ${liste(a.avantNavigation)} ms`);
    console.log(`  bare view: ${liste(p.dcl)} ms`);
    ligne("start to the loading screen leaving (application) / to DOMContentLoaded (bare view)", mediane(a.ecranMasque), mediane(p.dcl), "ms", 0);
    console.log(`  application: ${liste(a.ecranMasque)} ms`);
    const ms = (v) => v.map((x) => x.toFixed(3)).join(", ");
    ligne("round trip, main thread (plugin:app|version)", mediane(a.principal), mediane(p.allerRetour), "ms", 3);
    ligne(`round trip, task of the pool (${COMMANDE_TACHE})`, mediane(a.tache), mediane(p.allerRetour), "ms", 3);
    ligne("  the same, main thread, animations paused", mediane(a.principalRepos), mediane(p.allerRetour), "ms", 3);
    ligne("  the same, task of the pool, animations paused", mediane(a.tacheRepos), mediane(p.allerRetour), "ms", 3);
    console.log(`  per launch: bare view ${ms(p.allerRetour)}; main ${ms(a.principal)}; pool ${ms(a.tache)} ms`);
    ligne(`CPU at rest, window shown${auRepos ? " (page at rest: unfocused)" : ""}`, aRepos.cpu, pRepos.cpu, "% of a core", 2);
    ligne("PSS at rest, process tree", aRepos.pssMo, pRepos.pssMo, "MB", 0);
    ligne("  private memory (USS) at rest, process tree", aRepos.ussMo, pRepos.ussMo, "MB", 0);
    console.log(`  application's tree: ${aRepos.processus}; bare view's: ${pRepos.processus}`);
  } finally {
    if (wm) wm.kill("SIGTERM");
  }
}

main().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
