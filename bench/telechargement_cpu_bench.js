// CPU cost of the interface while a download streams its progress (run by hand under Xvfb,
// never as a test), from the checkout after the build:
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- node bench/telechargement_cpu_bench.js
// One link to the loopback media server, throttled so that the download lasts about
// BANC_DUREE_S seconds (default 25), is pasted into the Raduveva tab; while its progress
// streams, utime+stime of the host and of its WebKit processes are read from /proc.
// yt-dlp, ffmpeg and anything else the host starts are the download itself: left out.
// Prints the CPU % of one core of each, host + page together, the same over a quiet
// stretch before the paste, and the events per second the page received. The aim: host
// and page together under 5 % of one core.
// BANC_ANIMATIONS=0 stops the page's CSS animations first: the endless ones (the breathing
// player icon, the queue badge) keep the view drawing 60 frames a second, which under
// Xvfb's software rendering outweighs everything the download itself costs.
"use strict";
const http = require("node:http");
const { collerLien, demarrerApplication, demarrerServeurMedia } = require("../tests/e2e/aide");
const { processusSuivis, ecart } = require("./mesure_cpu");

const DUREE_VISEE_S = Number(process.env.BANC_DUREE_S || 25);
const SANS_ANIMATIONS = process.env.BANC_ANIMATIONS === "0";
const CHEMIN = "/lent/clip.mp4";

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

function tailleFichier(url) {
  return new Promise((resolve, reject) => {
    http.request(url, { method: "HEAD" }, (r) => { r.resume(); resolve(Number(r.headers["content-length"])); })
      .on("error", reject).end();
  });
}

// One script per sample, so that the measuring disturbs the page as little as it can.
function etatPage(driver) {
  return driver.executeScript(`const e = fileAttente[0];
    return { compteurs: Object.assign({}, window.__bancCompteurs),
      entree: e ? { statut: e.statut, pourcentage: e.pourcentage } : null }`);
}

async function main() {
  // The throttle is fixed at the server's start: measure the file first, then start the
  // server that sends it at the rate that gives the wanted duration.
  const sonde = await demarrerServeurMedia();
  const taille = await tailleFichier(sonde.adresse("/clip.mp4"));
  sonde.arreter();
  const debit = Math.max(1000, Math.floor(taille / DUREE_VISEE_S));
  const serveur = await demarrerServeurMedia({ debit });
  const app = await demarrerApplication();
  const { driver } = app;
  try {
    await driver.wait(() => driver.executeScript("return typeof dossierSortie === 'string' && dossierSortie !== '.'"), 10000);
    await driver.executeScript(`window.__bancCompteurs = { progres: 0, journal: 0 };
      window.__CADRE__.event.listen("telechargement-progres", () => window.__bancCompteurs.progres++);
      window.__CADRE__.event.listen("raduveva-log", () => window.__bancCompteurs.journal++);
      document.querySelector('.nav-item[data-onglet="telecharger"]').click();
      if (arguments[0]) {
        const s = document.createElement("style");
        s.textContent = "*, *::before, *::after { animation: none !important; }";
        document.head.appendChild(s);
      }`, SANS_ANIMATIONS);
    // Start-up work (the library scan, the first paint) settles first.
    await attendre(3000);
    const debutRepos = processusSuivis(app.port);
    await attendre(8000);
    const repos = ecart(debutRepos, processusSuivis(app.port));

    await collerLien(driver, serveur.adresse(CHEMIN));
    // The window opens at the first progress report and closes before the last one, so the
    // information run and the final probe of the file stay out of it.
    await driver.wait(async () => { const e = (await etatPage(driver)).entree; return e && e.pourcentage > 0; }, 60000);
    const echantillons = [];
    const prendre = async () => {
      const page = await etatPage(driver);
      echantillons.push({ ...processusSuivis(app.port), page });
      return page.entree;
    };
    await prendre();
    for (;;) {
      await attendre(2000);
      const e = await prendre();
      if (!e || e.statut !== "actif" || e.pourcentage >= 98) break;
    }
    // The last sample may hold the end of the run: left out when there are enough.
    if (echantillons.length > 3) echantillons.pop();
    const premier = echantillons[0], dernier = echantillons[echantillons.length - 1];
    const flux = ecart(premier, dernier);
    const parSeconde = (cle) => (dernier.page.compteurs[cle] - premier.page.compteurs[cle]) / flux.secondes;

    console.log(`download of ${taille} bytes at ${debit} B/s; window ${flux.secondes.toFixed(1)} s, ` +
      `${premier.page.entree.pourcentage.toFixed(1)} % to ${dernier.page.entree.pourcentage.toFixed(1)} %` +
      (SANS_ANIMATIONS ? "; CSS animations stopped" : ""));
    console.log(`host (${dernier.hote.pid}): ${flux.hote.toFixed(2)} % of one core`);
    console.log(`web processes: ${flux.toutWeb.toFixed(2)} % of one core`);
    for (const p of flux.web) console.log(`  ${p.nom} (${p.pid}): ${p.pct.toFixed(2)} %`);
    console.log(`host + web processes: ${(flux.hote + flux.toutWeb).toFixed(2)} % of one core (aim: under 5 %)`);
    console.log(`quiet, before the paste: host ${repos.hote.toFixed(2)} %, web processes ${repos.toutWeb.toFixed(2)} %, ` +
      `together ${(repos.hote + repos.toutWeb).toFixed(2)} %`);
    console.log(`events received by the page: ${parSeconde("progres").toFixed(2)} telechargement-progres/s, ` +
      `${parSeconde("journal").toFixed(2)} raduveva-log/s`);
  } finally {
    await app.fermer();
    serveur.arreter();
  }
}

main().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
