// CPU cost of the Player tab (run by hand under Xvfb, never as a test), from the checkout
// after the build:
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- node bench/lecteur_cpu_bench.js
// A generated track with a cover is in the library; the Player tab is open on Musiques.
// Three stretches of BANC_DUREE_S seconds each (default 10), utime+stime of the host and of
// its WebKit processes read from /proc: the floor (the tab open, nothing loaded), the track
// loaded and paused, and the track playing (its bar, ring and marquee moving).
// BANC_ANIMATIONS=0 stops the page's CSS animations first, to tell their share.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerApplication, dossiersFrais, RACINE } = require("../tests/e2e/aide");
const { processusSuivis, ecart } = require("./mesure_cpu");

const DUREE_S = Number(process.env.BANC_DUREE_S || 10);
const SANS_ANIMATIONS = process.env.BANC_ANIMATIONS === "0";
const FFMPEG = fs.existsSync(path.join(RACINE, "build/bin/ffmpeg")) ? path.join(RACINE, "build/bin/ffmpeg") : "ffmpeg";

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

function ffmpeg(args) {
  const r = spawnSync(FFMPEG, ["-v", "error", "-y", ...args]);
  if (r.status !== 0) throw new Error(String(r.stderr));
}

// One track far longer than the run, with a cover and a title that scrolls.
function bibliotheque() {
  const d = fs.mkdtempSync(path.join(os.tmpdir(), "vantelor-banc-lecteur-"));
  const image = path.join(d, "pochette.png");
  ffmpeg(["-f", "lavfi", "-i", "gradients=size=320x320:duration=1", "-frames:v", "1", image]);
  ffmpeg(["-f", "lavfi", "-i", "sine=frequency=330:duration=600", "-i", image, "-map", "0", "-map", "1", "-c:a", "libmp3lame",
    "-c:v", "mjpeg", "-disposition:v", "attached_pic", "-metadata",
    "title=Un titre assez long pour que la barre de lecture le fasse defiler sans fin", "-metadata", "artist=Banc", path.join(d, "piste.mp3")]);
  return d;
}

async function mesurer(app) {
  const debut = processusSuivis(app.port);
  await attendre(DUREE_S * 1000);
  return ecart(debut, processusSuivis(app.port));
}

function ligne(nom, m) {
  return `${nom.padEnd(34)} host ${m.hote.toFixed(2).padStart(6)} %   web ${m.toutWeb.toFixed(2).padStart(6)} %   together ${(m.hote + m.toutWeb).toFixed(2).padStart(6)} %`;
}

async function main() {
  const source = bibliotheque();
  const dossiers = dossiersFrais();
  const app = await demarrerApplication({ dossiers });
  const { driver } = app;
  try {
    await driver.executeScript(`window.__CADRE__.dialog.open = () => Promise.resolve([${JSON.stringify(source)}]);
      document.querySelector('.nav-item[data-onglet="lecteur"]').click();
      document.getElementById("btn-bienvenue-autre-dossier").click();
      if (arguments[0]) {
        const s = document.createElement("style");
        s.textContent = "*, *::before, *::after { animation: none !important; }";
        document.head.appendChild(s);
      }`, SANS_ANIMATIONS);
    await driver.wait(() => driver.executeScript("return bibliothequeReelle.length === 1"), 60000);
    await driver.executeScript(`document.querySelector('.lecteur-menu-item[data-lecteur-section="musiques"]').click()`);
    await attendre(3000);
    const plancher = await mesurer(app);
    await driver.executeScript("lireGroupeFichiers(bibliothequeReelle, 0)");
    await driver.wait(() => driver.executeScript("return !elLecteurMedia.paused && elLecteurMedia.currentTime > 0.5"), 30000);
    await driver.executeScript("elLecteurMedia.pause()");
    await attendre(2000);
    const enPause = await mesurer(app);
    await driver.executeScript("elLecteurMedia.play()");
    await attendre(1000);
    const enLecture = await mesurer(app);
    const defile = await driver.executeScript("return document.getElementById('lecteur-barre-titre').classList.contains('lecteur-texte-defile')");
    console.log(`Player tab on Musiques, ${DUREE_S} s per stretch${SANS_ANIMATIONS ? ", CSS animations stopped" : ""}; title scrolling: ${defile}`);
    console.log(ligne("floor (tab open, nothing loaded)", plancher));
    console.log(ligne("track loaded, paused", enPause));
    console.log(ligne("track playing", enLecture));
  } finally {
    await app.fermer();
    fs.rmSync(source, { recursive: true, force: true });
  }
}

main().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
