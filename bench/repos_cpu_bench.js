// CPU cost of the window at rest, as a user leaves it (run by hand under Xvfb, never as a
// test), from the checkout after the build:
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- node bench/repos_cpu_bench.js
// Under a window manager (openbox), the application sits on its first screen with nothing
// happening; utime+stime of the host and of its WebKit processes are read from /proc over
// BANC_REPOS_S seconds (8 by default) in each state: focused, unfocused (the desktop holds
// the focus), minimised, hidden. Prints the CPU % of one core of each state and whether
// the page marked itself at rest. The aim: at
// most 1 % of a core in every state but the focused one, where the endless animations
// (the breathing player icon, the queue badge) run as the screens ask.
// BANC_BADGE=0 leaves the queue badge off (it shows only while the queue holds something).
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync, spawn } = require("node:child_process");
const { demarrerApplication } = require("../tests/e2e/aide");
const { attendre, mesurerRepos, pidApplication, gestionnaireFenetres } = require("./processus");

const REPOS_S = Number(process.env.BANC_REPOS_S || 8);

// A bare GTK window of another process, to take the focus: the bare web view of
// ../shared/bench, built by fenetre_bench.js into build/.
function autreFenetre() {
  const binaire = path.join(__dirname, "..", "build", "webkit_floor");
  if (!fs.existsSync(binaire)) throw new Error("build/webkit_floor is missing: run bench/fenetre_bench.js once first");
  return spawn(binaire, [], { env: { ...process.env, FLOOR_IDLE: "1", WEBKIT_DISABLE_DMABUF_RENDERER: "1" }, stdio: "ignore" });
}

// The window is handled from outside, as the desktop does: the page's own window commands
// stop at what its capabilities grant.
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const idFenetre = () => xdotool("search", "--name", "^Vantelor 4K Raduveva$").split("\n")[0];

async function main() {
  const wm = gestionnaireFenetres();
  if (!wm) throw new Error("openbox is needed: focus and minimising need a window manager");
  await attendre(500);
  const app = await demarrerApplication();
  const { driver } = app;
  const auRepos = () => driver.executeScript("return document.documentElement.hasAttribute('data-au-repos')");
  const resultats = [];
  const mesurer = async (nom) => {
    await attendre(2000);
    const repos = await auRepos();
    const { cpu } = await mesurerRepos(pidApplication(app.port), REPOS_S);
    resultats.push({ nom, cpu, repos });
  };
  try {
    if (process.env.BANC_BADGE !== "0") {
      // A queued item lights the queue badge, the second endless animation of the shell.
      await driver.executeScript("const b = document.getElementById('badge-nav-telecharger'); if (b) { b.textContent = '1'; b.classList.add('visible'); }");
    }
    // Start-up work (the library scan, the first paint) settles first.
    await attendre(3000);
    const id = idFenetre();
    xdotool("windowactivate", "--sync", id);
    await mesurer("focused");
    const autre = autreFenetre();
    try {
      await attendre(1500);
      await mesurer("unfocused");
    } finally {
      autre.kill("SIGTERM");
    }
    xdotool("windowactivate", "--sync", id);
    xdotool("windowminimize", "--sync", id);
    await mesurer("minimised");
    xdotool("windowactivate", "--sync", id);
    xdotool("windowunmap", "--sync", id);
    await mesurer("hidden");
    xdotool("windowmap", "--sync", id);
    xdotool("windowactivate", "--sync", id);
    await mesurer("focused again");
  } finally {
    await app.fermer();
    wm.kill("SIGTERM");
  }
  for (const r of resultats) {
    console.log(`${r.nom}: host + web processes ${r.cpu.toFixed(2)} % of one core; page ${r.repos ? "at rest" : "moving"}`);
  }
  const pire = Math.max(...resultats.filter((r) => !r.nom.startsWith("focused")).map((r) => r.cpu));
  console.log(`worst state away from the user: ${pire.toFixed(2)} % of one core (aim: at most 1 %)`);
}

main().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
