// Benchmark of the library screens in the real window (run by hand under Xvfb, never as
// a test):
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- node bench/bibliotheque_fenetre_bench.js
// A generated library of 20,000 tracks (2,000 albums, 800 artists) is put in memory as a
// finished scan would leave it, then:
// - model: the library list and its album, artist and folder groups built from it;
// - first page: each sub-tab of the Music tab from the click to the next painted frame;
// - scrolling: the longest gap between two frames while the tracks list is scrolled to
//   its end, batch after batch;
// - search: each keystroke of typed queries, from the search's launch to the results on
//   screen, and one type shown alone without its cap.
// Each figure stands beside a floor measured in the same window and the same run: a plain
// one-pass grouping of the same records, 100 bare rows put on screen, and the longest
// frame gap while a plain element of the same height scrolls, a plain includes pass with
// 36 bare rows for the search. The bare GTK window with one
// web view (webkit_floor.c, BANC_PLANCHER_WEBKIT=path of its binary) gives the start and
// round-trip floor of the stack when it is given.
"use strict";
const { spawnSync } = require("node:child_process");
const { demarrerApplication } = require("../tests/e2e/aide");

const REPETITIONS = Number(process.env.BANC_REPETITIONS || 3);

function mediane(v) { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }
const ms = (x) => x.toFixed(1) + " ms";
const rapport = (x, plancher) => (plancher > 0 ? (x / plancher).toFixed(1) + "x" : "-");

// The scroll runs in the page on its own, a batch a frame, while the driver only reads its
// state with short calls: a driver call that waits for minutes drops the session. The
// longest task comes from the long-task observer where the web view has one, else from the
// longest gap between two frames.
const LANCER_DEFILEMENT = function (N) {
  const d = window.__bancDefilement = { pire: 0, pireTache: 0, images: 0, lignes: 0, fin: false, erreur: null, observateur: false };
  try {
    if (typeof PerformanceObserver === "function" && (PerformanceObserver.supportedEntryTypes || []).includes("longtask")) {
      d.observateur = true;
      new PerformanceObserver(function (l) { for (const e of l.getEntries()) d.pireTache = Math.max(d.pireTache, e.duration); }).observe({ entryTypes: ["longtask"] });
    }
  } catch (_) { d.observateur = false; }
  (async function () {
    const liste = document.getElementById("lecteur-liste-morceaux");
    const conteneur = liste.parentElement;
    const image = () => new Promise((r) => requestAnimationFrame(r));
    document.querySelector('[data-onglet-musiques="morceaux"]').click();
    await image();
    await image();
    let derniere = performance.now();
    // Each frame asks for the bottom until every row is drawn.
    const lignes = () => liste.getElementsByClassName("ligne-video-playlist").length;
    while (lignes() < N && d.images < 5000 && !d.arrete) {
      conteneur.scrollTop = conteneur.scrollHeight;
      // A position already at the bottom sends no scroll event of its own.
      conteneur.dispatchEvent(new Event("scroll"));
      await image();
      const maintenant = performance.now();
      d.pire = Math.max(d.pire, maintenant - derniere);
      derniere = maintenant;
      d.images++;
      d.lignes = lignes();
    }
    d.fin = true;
  })().catch((e) => { d.erreur = String(e && e.stack || e); d.fin = true; });
};

// Floor: the same container scrolled over a plain element of the same height, as many
// frames as the list took.
const PLANCHER_DEFILEMENT = function (images) {
  const d = window.__bancPlancher = { pire: 0, images: 0, fin: false, erreur: null };
  (async function () {
    const liste = document.getElementById("lecteur-liste-morceaux");
    const conteneur = liste.parentElement;
    const hauteur = conteneur.scrollHeight;
    liste.hidden = true;
    const plein = document.createElement("div");
    plein.style.height = hauteur + "px";
    conteneur.appendChild(plein);
    conteneur.scrollTop = 0;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    let derniere = performance.now();
    const pas = Math.max(1, Math.ceil(hauteur / Math.max(1, images)));
    while (conteneur.scrollTop + conteneur.clientHeight < hauteur - 1 && d.images <= images) {
      d.images++;
      conteneur.scrollTop = Math.min(hauteur, d.images * pas);
      await new Promise((r) => requestAnimationFrame(r));
      const maintenant = performance.now();
      d.pire = Math.max(d.pire, maintenant - derniere);
      derniere = maintenant;
    }
    plein.remove();
    liste.hidden = false;
    d.fin = true;
  })().catch((e) => { d.erreur = String(e && e.stack || e); d.fin = true; });
};

async function attendreDansLaPage(driver, nom, delaiMs) {
  const fin = Date.now() + delaiMs;
  for (;;) {
    const d = await driver.executeScript("return window[arguments[0]];", nom);
    if (d && d.erreur) throw new Error(d.erreur);
    if (d && d.fin) return d;
    if (Date.now() > fin) throw new Error(`${nom} not done within ${delaiMs} ms: ${JSON.stringify(d)}`);
    await new Promise((r) => setTimeout(r, 1000));
  }
}

// A loaded machine may not reach the end in the time given (BANC_DEFILEMENT_S, 20 minutes
// by default): the scroll then stops where it is and its figures so far are reported.
const DUREE_DEFILEMENT_MS = Number(process.env.BANC_DEFILEMENT_S || 1200) * 1000;

async function defilement(driver) {
  await driver.executeScript(LANCER_DEFILEMENT, 20000);
  let d;
  try {
    d = await attendreDansLaPage(driver, "__bancDefilement", DUREE_DEFILEMENT_MS);
  } catch (e) {
    if (!/not done within/.test(e.message)) throw e;
    d = await driver.executeScript("const d = window.__bancDefilement; d.arrete = true; return d;");
  }
  await driver.executeScript(PLANCHER_DEFILEMENT, d.images);
  const plancher = await attendreDansLaPage(driver, "__bancPlancher", 600000);
  return { defilement: d, plancherDefilement: plancher, lignes: d.lignes };
}

async function main() {
  const app = await demarrerApplication();
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 600000 });
  try {
    const resultats = await driver.executeAsyncScript(function (repetitions, fini) {
      const N = 20000, ALBUMS = 2000, ARTISTES = 800;
      const enregistrements = [];
      for (let i = 0; i < N; i++) {
        const album = i % ALBUMS;
        enregistrements.push({
          chemin: "/banc/Artiste " + (album % ARTISTES) + "/Album " + album + "/piste " + i + ".mp3",
          nom: "Piste " + String(i).padStart(5, "0"), artiste: "Artiste " + (album % ARTISTES), album: "Album " + album,
          typeMedia: "audio", duree: 120 + (i % 240), dateAjout: 1700000000 + i, genre: null,
        });
      }
      const image = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));

      // Model: the list and its groups, as every view derives them.
      const modele = [], plancherModele = [];
      dossiersSources = ["/banc"];
      fichiersParDossier.set("/banc", enregistrements);
      for (let k = 0; k < repetitions; k++) {
        let t0 = performance.now();
        fusionnerBibliothequeReelle();
        groupesAlbums();
        calculerGroupesArtistesBibliotheque();
        groupesDossiersMusiques();
        modele.push(performance.now() - t0);
        t0 = performance.now();
        const m = new Map();
        for (const f of enregistrements) { const l = m.get(f.album); if (l) l.push(f); else m.set(f.album, [f]); }
        plancherModele.push(performance.now() - t0);
      }

      (async function () {
        document.querySelector('.nav-item[data-onglet="lecteur"]').click();
        verifierAccesLecteur();
        appliquerSectionLecteur("musiques");
        await image();
        const premierePage = {};
        const plancherPage = [];
        const scriptPage = {};
        for (const onglet of ["morceaux", "album", "dossiers", "artiste"]) { premierePage[onglet] = []; scriptPage[onglet] = []; }
        for (let k = 0; k < repetitions; k++) {
          for (const onglet of ["album", "dossiers", "artiste", "morceaux"]) {
            const t0 = performance.now();
            document.querySelector('[data-onglet-musiques="' + onglet + '"]').click();
            // The click's own script (grouping, sorting, building the page, its forced layout);
            // the rest up to the painted frame is the web view's style, layout and paint.
            scriptPage[onglet].push(performance.now() - t0);
            await image();
            premierePage[onglet].push(performance.now() - t0);
          }
          // Floor: 100 bare rows in the same place, on screen.
          const liste = document.getElementById("lecteur-liste-morceaux");
          liste.hidden = true;
          const nu = document.createElement("ul");
          liste.parentElement.appendChild(nu);
          const t0 = performance.now();
          for (let i = 0; i < 100; i++) { const li = document.createElement("li"); li.textContent = enregistrements[i].nom; nu.appendChild(li); }
          await image();
          plancherPage.push(performance.now() - t0);
          nu.remove();
          liste.hidden = false;
        }

        // Search: each keystroke of a query typed in the field, from the search's launch (the
        // field's 150 ms pause after the last key is left out) to the results drawn on screen.
        // The first search of the session also indexes the library's texts.
        appliquerSectionLecteur("recherche");
        await image();
        const champ = document.getElementById("recherche-champ");
        const touche = async function (texte) {
          const t0 = performance.now();
          champ.value = texte;
          champ.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter" }));
          const script = performance.now() - t0;
          await image();
          return [performance.now() - t0, script];
        };
        const recherche = { premiere: null, frappes: [], scripts: [], sansPlafond: [] };
        recherche.premiere = (await touche("piste 1"))[0];
        const saisie = ["p", "pi", "pis", "pist", "piste", "piste ", "piste 1", "piste 12", "piste 123", "a", "al", "alb", "album 7", "artiste 3"];
        for (let k = 0; k < repetitions; k++) {
          for (let i = 0; i < saisie.length; i++) {
            const [total, script] = await touche(saisie[i]);
            recherche.frappes.push(total);
            recherche.scripts.push(script);
          }
          await touche("");
        }
        // The matching alone, without the drawing.
        recherche.correspondance = [];
        for (let k = 0; k < repetitions; k++) {
          for (const texte of saisie) {
            const t0 = performance.now();
            resultatsRecherche(texte);
            recherche.correspondance.push(performance.now() - t0);
          }
        }
        // One type alone has no cap: 20,000 sorted tracks, drawn by batches of 100.
        for (let k = 0; k < repetitions; k++) {
          await touche("");
          const t0 = performance.now();
          champ.value = "piste";
          document.querySelector('.chip-filtre-recherche[data-filtre-recherche="pistes"]').click();
          champ.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter" }));
          await image();
          recherche.sansPlafond.push(performance.now() - t0);
          document.querySelector('.chip-filtre-recherche[data-filtre-recherche="tout"]').click();
        }
        // Floor: one plain pass of includes over the 20,000 lower-cased titles, and 36 bare
        // rows (six sections of six) on screen.
        const titresBas = enregistrements.map((f) => f.nom.toLowerCase());
        const plancherRecherche = [];
        const liste = document.getElementById("lecteur-recherche-liste");
        for (let k = 0; k < repetitions; k++) {
          const t0 = performance.now();
          let n = 0;
          for (const t of titresBas) if (t.includes("piste 12")) n++;
          const nu = document.createElement("ul");
          for (let i = 0; i < 36; i++) { const li = document.createElement("li"); li.textContent = enregistrements[i].nom + n; nu.appendChild(li); }
          liste.prepend(nu);
          await image();
          plancherRecherche.push(performance.now() - t0);
          nu.remove();
        }
        appliquerSectionLecteur("musiques");
        await image();

        fini({ modele, plancherModele, premierePage, scriptPage, plancherPage, recherche, plancherRecherche });
      })().catch((e) => fini({ erreur: String(e && e.stack || e) }));
    }, REPETITIONS);
    if (resultats.erreur) throw new Error(resultats.erreur);
    const r = resultats;
    console.log(`library of 20000 tracks (2000 albums, 800 artists), median of ${REPETITIONS} runs`);
    console.log(`model build (list + album, artist and folder groups): ${ms(mediane(r.modele))}; floor (one-pass grouping): ${ms(mediane(r.plancherModele))}; ratio ${rapport(mediane(r.modele), mediane(r.plancherModele))}`);
    const plancher = mediane(r.plancherPage);
    // The first click of a sub-tab works the grouping out; later clicks reuse it.
    for (const [onglet, v] of Object.entries(r.premierePage)) {
      const script = r.scriptPage[onglet];
      console.log(`first page of "${onglet}" on screen: ${ms(mediane(v))} (first click ${ms(v[0])}; script of the click ${ms(mediane(script))}, first ${ms(script[0])}); ` +
        `floor (100 bare rows on screen): ${ms(plancher)}; ratio ${rapport(mediane(v), plancher)} (first click ${rapport(v[0], plancher)})`);
    }
    const rch = r.recherche;
    const plancherRch = mediane(r.plancherRecherche);
    const pire = Math.max(...rch.frappes);
    console.log(`search, keystroke to results on screen (${rch.frappes.length} keys): median ${ms(mediane(rch.frappes))}, worst ${ms(pire)} ` +
      `(script ${ms(mediane(rch.scripts))}, of which matching ${ms(mediane(rch.correspondance))}); first search with the indexing ${ms(rch.premiere)}; one type without cap (20000 tracks, first batch) ${ms(mediane(rch.sansPlafond))}; ` +
      `floor (plain includes pass + 36 bare rows on screen): ${ms(plancherRch)}; ratio ${rapport(mediane(rch.frappes), plancherRch)}`);
    Object.assign(r, await defilement(driver));
    const tache = r.defilement.observateur ? `; longest task ${ms(r.defilement.pireTache)}` : " (no long-task observer in this web view)";
    const jusqua = r.defilement.arrete ? `stopped after ${DUREE_DEFILEMENT_MS / 1000} s` : "to its end";
    console.log(`scrolling the tracks list ${jusqua} (${r.lignes} rows, ${r.defilement.images} frames): longest frame gap ${ms(r.defilement.pire)}${tache}; ` +
      `floor (plain element of the same height, ${r.plancherDefilement.images} frames): ${ms(r.plancherDefilement.pire)}; ratio ${rapport(r.defilement.pire, r.plancherDefilement.pire)}`);
  } finally {
    await app.fermer();
  }
  if (process.env.BANC_PLANCHER_WEBKIT) {
    const s = spawnSync(process.env.BANC_PLANCHER_WEBKIT, [], { encoding: "utf8", timeout: 60000 });
    console.log("bare GTK window with one web view: " + String(s.stdout).trim().replace(/\n/g, "; "));
  }
}

main().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
