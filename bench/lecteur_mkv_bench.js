// Benchmark of the first frame of a long Matroska film in the real window (run by hand
// under Xvfb, never as a test):
//   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- node bench/lecteur_mkv_bench.js
// A 2-hour MKV (H.264/AAC, tiny picture and bitrate so that it is quick to make) is played
// from the queue: the figure is the time from the play call to the first frame on screen
// (the element playing with its picture decoded), with the size of the playback copies'
// cache afterwards. The floor is the same for a 10-second MP4 of the same streams, which
// the engine reads without any preparation. BANC_REPETITIONS sets the runs (median kept).
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerApplication, invoquer, dansLaPage, RACINE } = require("../tests/e2e/aide");

const REPETITIONS = Number(process.env.BANC_REPETITIONS || 3);
const FFMPEG = path.join(RACINE, "build/bin/ffmpeg");

function generer(chemin, secondes, conteneur) {
  const r = spawnSync(FFMPEG, ["-v", "error", "-y", "-f", "lavfi", "-i", `testsrc2=size=128x72:rate=5:duration=${secondes}`,
    "-f", "lavfi", "-i", `sine=frequency=440:duration=${secondes}`, "-c:v", "libx264", "-preset", "ultrafast", "-g", "50",
    "-b:v", "20k", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "16k", "-ac", "1", "-shortest", "-f", conteneur, chemin], { encoding: "utf8" });
  if (r.status !== 0) throw new Error(r.stderr);
  return chemin;
}

function mediane(v) { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }

// From the play call to the first decoded picture of a playing element.
async function premiereImage(driver, chemin) {
  return dansLaPage(driver, function (chemin, fini) {
    lireGroupeFichiers([], 0);
    window.__CADRE__.core.invoke("fichiers_media_depuis_chemins", { chemins: [chemin] }).then(function (f) {
      const debut = performance.now();
      lireGroupeFichiers(f, 0);
      const limite = debut + 600000;
      const attendre = function () {
        const el = elLecteurMediaPrincipal;
<<<<<<< HEAD
        if (!el.paused && el.videoWidth > 0 && el.readyState >= 2 && el.currentTime > 0) fini({ ms: performance.now() - debut, src: el.src });
=======
        // The element still shows the previous file until the new source is set.
        const sienne = el.src.endsWith(encodeURIComponent(chemin.split("/").pop()));
        if (sienne && !el.paused && el.videoWidth > 0 && el.readyState >= 2 && el.currentTime > 0) fini({ ms: performance.now() - debut, src: el.src });
>>>>>>> lecteur
        else if (performance.now() > limite) fini({ erreur: "no frame", src: el.src });
        else requestAnimationFrame(attendre);
      };
      attendre();
    }, function (e) { fini({ erreur: String(e) }); });
  }, chemin);
}

(async function () {
  const d = fs.mkdtempSync(path.join(os.tmpdir(), "banc-mkv-"));
  try {
    let t = Date.now();
    const film = generer(path.join(d, "film de deux heures.mkv"), 7200, "matroska");
    console.log(`2-hour MKV made in ${((Date.now() - t) / 1000).toFixed(1)} s (${(fs.statSync(film).size / 1048576).toFixed(1)} Mo)`);
    const court = generer(path.join(d, "court.mp4"), 10, "mp4");
    const app = await demarrerApplication();
    try {
      const { driver } = app;
      const mesures = { film: [], court: [] };
      for (let i = 0; i < REPETITIONS; i++) {
        for (const [nom, chemin] of [["court", court], ["film", film]]) {
          const r = await premiereImage(app.driver, chemin);
          if (r.erreur) throw new Error(nom + ": " + JSON.stringify(r));
          mesures[nom].push(r.ms);
        }
      }
      const cache = await invoquer(driver, "taille_cache_disque");
      const f = mediane(mesures.film), c = mediane(mesures.court);
      console.log(`first frame, 2-hour MKV: ${f.toFixed(0)} ms (runs ${mesures.film.map((x) => x.toFixed(0)).join(", ")})`);
      console.log(`first frame, 10-second MP4 (floor): ${c.toFixed(0)} ms (runs ${mesures.court.map((x) => x.toFixed(0)).join(", ")})`);
      console.log(`ratio: ${(f / c).toFixed(2)}x; playback copies' cache after: ${cache.ok}`);
    } finally {
      await app.fermer();
    }
  } finally {
    fs.rmSync(d, { recursive: true, force: true });
  }
})().catch(function (e) { console.error(e); process.exit(1); });
