// Benchmark of the library screens in the real window (run by hand under Xvfb, never as
// a test):
//   xvfb-run -a -s "-screen 0 1600x900x24" dbus-run-session -- node bench/bibliotheque_fenetre_bench.js
// A generated library of 20,000 tracks (2,000 albums, 800 artists) is put in memory as a
// finished scan would leave it, then:
// - model: the library list and its album, artist and folder groups built from it;
// - ranking: the titles' collator order worked out in the steps a redraw gives it;
// - first page: each sub-tab of the Music tab from the click to the next painted frame;
// - scrolling: the gaps between frames while the tracks list is scrolled to its end,
//   batch after batch (longest, 95th percentile, median), and each batch's script;
// - scan batches: a folder's records arriving 50 at a time while it is shown being
//   scanned, each batch's task and each redraw slice;
// - refresh: the library's redraw after a scan (its model, every view and the Home page's
//   rows), its longest slice of script and its whole, the first screen being shown;
// - sort change: each view's sort changed from its card menu, from the click to the next
//   painted frame;
// - search: each keystroke of typed queries, from the search's launch to the results on
//   screen, and one type shown alone without its cap.
// Each figure stands beside a floor measured in the same window and the same run: a plain
// one-pass grouping of the same records, 100 bare rows put on screen, blocks of 100 bare
// rows appended a frame at a time while scrolling, a plain includes pass with 36 bare rows
// for the search. BANC_SANS_DEFILEMENT=1 leaves the scroll out. The bare GTK window with one
// web view (webkit_floor.c, BANC_PLANCHER_WEBKIT=path of its binary) gives the start and
// round-trip floor of the stack when it is given. BANC_MODE=clair|verre|sombre measures in that
// colour mode (the stored one otherwise): the glass mode's panels cost the most to draw.
"use strict";
const { spawnSync } = require("node:child_process");
const { demarrerApplication } = require("../tests/e2e/aide");

const REPETITIONS = Number(process.env.BANC_REPETITIONS || 3);
const MODE = process.env.BANC_MODE || "";

function mediane(v) { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }
const ms = (x) => x.toFixed(1) + " ms";
const rapport = (x, plancher) => (plancher > 0 ? (x / plancher).toFixed(1) + "x" : "-");

// The scroll runs in the page on its own, a batch a frame, while the driver only reads its
// state with short calls: a driver call that waits for minutes drops the session. Each
// frame's gap and the script of its scroll event (the batch built) are kept, so that the
// figures are the longest gap, the 95th percentile and the median rather than one
// maximum a passing stall of the machine makes. The longest task comes from the long-task
// observer where the web view has one.
// The floor does the same with bare rows: a block of 100 plain items of the row's height
// appended at every frame, in the same container, as many frames as the list took, so that
// what is left above it is the rows' own cost (their copy, filling, wiring, style, and the
// collector's walks over them).
const LANCER_DEFILEMENT = function (N, plancher, cle) {
  const d = window[cle] = { ecarts: [], scripts: [], pireTache: 0, images: 0, lignes: 0, fin: false, erreur: null, observateur: false };
  try {
    if (!plancher && typeof PerformanceObserver === "function" && (PerformanceObserver.supportedEntryTypes || []).includes("longtask")) {
      d.observateur = true;
      new PerformanceObserver(function (l) { for (const e of l.getEntries()) d.pireTache = Math.max(d.pireTache, e.duration); }).observe({ entryTypes: ["longtask"] });
    }
  } catch (_) { d.observateur = false; }
  (async function () {
    const liste = document.getElementById("lecteur-liste-morceaux");
    const conteneur = liste.parentElement;
    const image = () => new Promise((r) => requestAnimationFrame(r));
    let nu = null;
    let lignes;
    if (plancher) {
      // The list's rows go first: the floor runs on a page that holds none of them, as the
      // list's own run starts from its first batch.
      liste.replaceChildren();
      liste.hidden = true;
      nu = document.createElement("ul");
      nu.style.cssText = "list-style:none;margin:0;padding:0";
      conteneur.appendChild(nu);
      let n = 0;
      const lot = function () {
        const bloc = document.createElement("li");
        bloc.style.cssText = "content-visibility:auto;contain-intrinsic-size:auto 5600px";
        const ul = document.createElement("ul");
        for (let i = 0; i < 100 && n < N; i++, n++) {
          const li = document.createElement("li");
          li.style.height = "56px";
          li.textContent = "Piste " + n;
          ul.appendChild(li);
        }
        bloc.appendChild(ul);
        nu.appendChild(bloc);
      };
      conteneur.addEventListener("scroll", d.ecoute = function () {
        if (n < N && conteneur.scrollHeight - conteneur.scrollTop - conteneur.clientHeight < 400) lot();
      });
      lot();
      lignes = () => n;
    } else {
      document.querySelector('[data-onglet-musiques="morceaux"]').click();
      rendreMorceaux();
      lignes = () => liste.getElementsByClassName("ligne-video-playlist").length;
    }
    conteneur.scrollTop = 0;
    await image();
    await image();
    let derniere = performance.now();
    // Each frame asks for the bottom until every row is drawn.
    while (lignes() < N && d.images < 5000 && !d.arrete) {
      const t0 = performance.now();
      conteneur.scrollTop = conteneur.scrollHeight;
      // A position already at the bottom sends no scroll event of its own.
      conteneur.dispatchEvent(new Event("scroll"));
      d.scripts.push(performance.now() - t0);
      await image();
      const maintenant = performance.now();
      d.ecarts.push(maintenant - derniere);
      derniere = maintenant;
      d.images++;
      d.lignes = lignes();
    }
    if (plancher) {
      conteneur.removeEventListener("scroll", d.ecoute);
      nu.remove();
      liste.hidden = false;
    }
    conteneur.scrollTop = 0;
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

async function unDefilement(driver, plancher) {
  const cle = plancher ? "__bancPlancher" : "__bancDefilement";
  await driver.executeScript(LANCER_DEFILEMENT, 20000, plancher, cle);
  try {
    return await attendreDansLaPage(driver, cle, DUREE_DEFILEMENT_MS);
  } catch (e) {
    if (!/not done within/.test(e.message)) throw e;
    return await driver.executeScript("const d = window[arguments[0]]; d.arrete = true; return d;", cle);
  }
}

function percentile(v, p) { const s = [...v].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; }

// Runs of the list and of its floor alternate, so that a slow spell of the machine weighs
// on both.
async function defilement(driver) {
  const runs = { liste: [], plancher: [] };
  for (let k = 0; k < REPETITIONS; k++) {
    runs.liste.push(await unDefilement(driver, false));
    runs.plancher.push(await unDefilement(driver, true));
  }
  const resume = (d) => ({ pire: Math.max(...d.ecarts), p95: percentile(d.ecarts, 0.95), mediane: mediane(d.ecarts),
    au50: d.ecarts.filter((x) => x > 50).length, script: mediane(d.scripts), pireScript: Math.max(...d.scripts),
    images: d.images, lignes: d.lignes, arrete: !!d.arrete, observateur: d.observateur, pireTache: d.pireTache });
  const med = (l, champ) => mediane(l.map((x) => x[champ]));
  const l = runs.liste.map(resume), p = runs.plancher.map(resume);
  return { l, p, med };
}

function rapportDefilement({ l, p, med }) {
  const jusqua = l.some((x) => x.arrete) ? `stopped after ${DUREE_DEFILEMENT_MS / 1000} s` : "to its end";
  const tache = l[0].observateur ? `; longest task ${ms(med(l, "pireTache"))}` : " (no long-task observer in this web view)";
  console.log(`scrolling the tracks list ${jusqua} (${l[0].lignes} rows, ${med(l, "images")} frames), medians of ${l.length} runs: ` +
    `longest frame gap ${ms(med(l, "pire"))} (runs ${l.map((x) => x.pire.toFixed(0)).join("/")}), 95th percentile ${ms(med(l, "p95"))}, median ${ms(med(l, "mediane"))}, ` +
    `gaps over 50 ms ${med(l, "au50")}; script of a batch ${ms(med(l, "script"))}, longest ${ms(med(l, "pireScript"))}${tache}`);
  console.log(`  floor (blocks of 100 bare rows of the same height, one a frame, ${med(p, "images")} frames): longest gap ${ms(med(p, "pire"))} (runs ${p.map((x) => x.pire.toFixed(0)).join("/")}), ` +
    `95th percentile ${ms(med(p, "p95"))}, median ${ms(med(p, "mediane"))}, gaps over 50 ms ${med(p, "au50")}, script of a batch ${ms(med(p, "script"))}; ` +
    `ratios: longest ${rapport(med(l, "pire"), med(p, "pire"))}, 95th percentile ${rapport(med(l, "p95"), med(p, "p95"))}, median ${rapport(med(l, "mediane"), med(p, "mediane"))}`);
}

async function main() {
  const app = await demarrerApplication();
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 600000 });
  if (MODE) {
    const bouton = await driver.findElement({ id: "mode-" + MODE });
    await bouton.click();
    await driver.wait(() => driver.executeScript("return document.documentElement.getAttribute('data-mode')").then((m) => m === MODE), 10000);
    // The mode's transitions end before anything is measured.
    await new Promise((r) => setTimeout(r, 1500));
  }
  const mode = await driver.executeScript("return document.documentElement.getAttribute('data-mode')");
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

      // Ranking of the 20,000 titles by the collator, in the steps a redraw gives it (each
      // timed, and the whole); floor: the collator's one sort of the same titles. The
      // generated titles come in their order, which a sort goes through at once: the same
      // titles shuffled are ranked too, as a library's real titles come.
      const rangs = { pas: [], total: [], plancher: [], pasMelanges: [], totalMelanges: [], plancherMelanges: [] };
      if (typeof avancerRangsTexteBibliotheque === "function") {
        const titres = [...new Set(enregistrements.map((f) => f.nom))];
        const melanges = titres.map((t, i) => titres[(i * 7919) % titres.length]);
        const collateur = new Intl.Collator();
        const parPas = function (etapes, pas, total) {
          const t0 = performance.now();
          for (let fini = false; !fini;) {
            const t1 = performance.now();
            const fin = t1 + 8;
            for (let r = etapes.next(); ; r = etapes.next()) {
              if (r.done) { fini = true; break; }
              if (performance.now() >= fin) break;
            }
            pas.push(performance.now() - t1);
          }
          total.push(performance.now() - t0);
        };
        for (let k = 0; k < repetitions; k++) {
          bibliothequeModifiee();
          parPas({ next: () => ({ done: avancerRangsTexteBibliotheque("nom", 8) }) }, rangs.pas, rangs.total);
          let t2 = performance.now();
          titres.slice().sort(collateur.compare);
          rangs.plancher.push(performance.now() - t2);
          parPas(etapesRangsDeTextes(melanges), rangs.pasMelanges, rangs.totalMelanges);
          t2 = performance.now();
          melanges.slice().sort(collateur.compare);
          rangs.plancherMelanges.push(performance.now() - t2);
        }
        fusionnerBibliothequeReelle();
      }

      (async function () {
        // Refresh: the redraw a finished scan asks for, while the first screen (the browser)
        // is shown; each slice of its steps is timed, and the whole up to its last slice.
        const refresh = { tranches: [], total: [] };
        document.querySelector('.nav-item[data-onglet="navigateur"]').click();
        await image();
        // A build that redraws in one go is one slice.
        const parTranches = typeof executerEtapesBibliotheque === "function";
        const executerVrai = parTranches ? executerEtapesBibliotheque : null;
        if (parTranches) {
          window.executerEtapesBibliotheque = function () {
            const t0 = performance.now();
            try { executerVrai(); } finally { refresh.tranches.push(performance.now() - t0); }
          };
        }
        // Scan batches: a folder shown while it is scanned gets its records 50 at a time,
        // an event a task as fast as they come (a cached folder's pace); each batch's own
        // task is timed, and each redraw slice, up to the last batch drawn.
        const lotsScan = { taches: [], tranches: refresh.tranches.length, total: 0 };
        if (typeof surScanLot === "function") {
          dossiersAffichageProgressifActif.add("/banc");
          fichiersParDossier.delete("/banc");
          fusionnerBibliothequeReelle();
          const t0 = performance.now();
          for (let i = 0; i < N; i += 50) {
            await new Promise((r) => setTimeout(r, 0));
            const t = performance.now();
            surScanLot({ dossier: "/banc", fichiers: enregistrements.slice(i, i + 50) });
            lotsScan.taches.push(performance.now() - t);
          }
          while (bibliothequeReelle.length < N || (parTranches && etapesBibliothequeEnAttente() > 0)) await new Promise((r) => setTimeout(r, 0));
          lotsScan.total = performance.now() - t0;
          dossiersAffichageProgressifActif.delete("/banc");
          fichiersParDossier.set("/banc", enregistrements);
          await image();
        }
        lotsScan.tranches = refresh.tranches.splice(lotsScan.tranches);
        for (let k = 0; k < repetitions; k++) {
          const t0 = performance.now();
          const avant = refresh.tranches.length;
          rafraichirBibliotheque();
          if (!parTranches) refresh.tranches.push(performance.now() - t0);
          while (parTranches && etapesBibliothequeEnAttente() > 0) await new Promise((r) => setTimeout(r, 0));
          refresh.total.push(performance.now() - t0);
          refresh.longest = Math.max(refresh.longest || 0, ...refresh.tranches.slice(avant));
          refresh.nombre = refresh.tranches.length - avant;
          await image();
        }
        if (parTranches) window.executerEtapesBibliotheque = executerVrai;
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

        // Sort change: the card menu's sort item of each view, from its click to the next
        // painted frame, three keys in turn.
        const changementsTri = {};
        const vuesTri = [["morceaux", "musiques", ["artiste-asc", "nom-desc", "nom-asc"]], ["album", "album", ["nom-asc", "nombre-desc", "date-desc"]],
          ["artiste", "artiste", ["nom-desc", "date-asc", "nom-asc"]], ["dossiers", "dossiers-musiques", ["nom-desc", "date-desc", "nom-asc"]]];
        for (const [onglet, type, cles] of vuesTri) {
          document.querySelector('[data-onglet-musiques="' + onglet + '"]').click();
          await image();
          changementsTri[onglet] = [];
          for (let k = 0; k < repetitions; k++) {
            for (const cle of cles) {
              document.querySelector('[data-menu-carte="' + type + '"]').click();
              const item = document.querySelector('#sousmenu-carte-trier [data-tri-cle="' + cle + '"]');
              // A view keeps the order of one key only: each change sorts again.
              const t0 = performance.now();
              item.click();
              await image();
              changementsTri[onglet].push(performance.now() - t0);
            }
          }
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

        fini({ modele, plancherModele, rangs, lotsScan, refresh, premierePage, scriptPage, plancherPage, changementsTri, recherche, plancherRecherche });
      })().catch((e) => fini({ erreur: String(e && e.stack || e) }));
    }, REPETITIONS);
    if (resultats.erreur) throw new Error(resultats.erreur);
    const r = resultats;
    console.log(`library of 20000 tracks (2000 albums, 800 artists), mode "${mode}", median of ${REPETITIONS} runs`);
    console.log(`model build (list + album, artist and folder groups): ${ms(mediane(r.modele))}; floor (one-pass grouping): ${ms(mediane(r.plancherModele))}; ratio ${rapport(mediane(r.modele), mediane(r.plancherModele))}`);
    if (r.rangs.pas.length > 0) {
      console.log(`ranking of the 20000 titles in steps: longest step ${ms(Math.max(...r.rangs.pas))}, whole ${ms(mediane(r.rangs.total))}; ` +
        `floor (the collator's one sort of the titles): ${ms(mediane(r.rangs.plancher))}; ratio of the longest step ${rapport(Math.max(...r.rangs.pas), mediane(r.rangs.plancher))}`);
      console.log(`  the same titles shuffled: longest step ${ms(Math.max(...r.rangs.pasMelanges))}, 95th percentile ${ms(percentile(r.rangs.pasMelanges, 0.95))}, whole ${ms(mediane(r.rangs.totalMelanges))}; ` +
        `floor (the collator's one sort of them): ${ms(mediane(r.rangs.plancherMelanges))}; ratio of the longest step ${rapport(Math.max(...r.rangs.pasMelanges), mediane(r.rangs.plancherMelanges))}`);
    }
    if (r.lotsScan.taches.length > 0) {
      const l = r.lotsScan;
      console.log(`scan batches (${l.taches.length} of 50 records, one a task; browser shown): drawn in ${ms(l.total)}; a batch's task: median ${ms(mediane(l.taches))}, longest ${ms(Math.max(...l.taches))}; ` +
        `${l.tranches.length} redraw slices, longest ${ms(Math.max(0, ...l.tranches))}; floor (one-pass grouping): ${ms(mediane(r.plancherModele))}; ` +
        `ratio of the longest of both ${rapport(Math.max(0, ...l.taches, ...l.tranches), mediane(r.plancherModele))}`);
    }
    console.log(`refresh after a scan (model, every view, Home's rows; browser shown): whole ${ms(mediane(r.refresh.total))} in ${r.refresh.nombre} slices, ` +
      `longest slice ${ms(r.refresh.longest)}; floor (one-pass grouping): ${ms(mediane(r.plancherModele))}; ratio of the longest slice ${rapport(r.refresh.longest, mediane(r.plancherModele))}`);
    const plancher = mediane(r.plancherPage);
    // The first click of a sub-tab works the grouping out; later clicks reuse it.
    for (const [onglet, v] of Object.entries(r.premierePage)) {
      const script = r.scriptPage[onglet];
      console.log(`first page of "${onglet}" on screen: ${ms(mediane(v))} (first click ${ms(v[0])}; script of the click ${ms(mediane(script))}, first ${ms(script[0])}); ` +
        `floor (100 bare rows on screen): ${ms(plancher)}; ratio ${rapport(mediane(v), plancher)} (first click ${rapport(v[0], plancher)})`);
    }
    for (const [onglet, v] of Object.entries(r.changementsTri)) {
      console.log(`sort change of "${onglet}" to the frame on screen: median ${ms(mediane(v))}, worst ${ms(Math.max(...v))}; ` +
        `floor (100 bare rows on screen): ${ms(plancher)}; ratio ${rapport(mediane(v), plancher)}`);
    }
    const rch = r.recherche;
    const plancherRch = mediane(r.plancherRecherche);
    const pire = Math.max(...rch.frappes);
    console.log(`search, keystroke to results on screen (${rch.frappes.length} keys): median ${ms(mediane(rch.frappes))}, worst ${ms(pire)} ` +
      `(script ${ms(mediane(rch.scripts))}, of which matching ${ms(mediane(rch.correspondance))}); first search with the indexing ${ms(rch.premiere)}; one type without cap (20000 tracks, first batch) ${ms(mediane(rch.sansPlafond))}; ` +
      `floor (plain includes pass + 36 bare rows on screen): ${ms(plancherRch)}; ratio ${rapport(mediane(rch.frappes), plancherRch)}`);
    if (process.env.BANC_SANS_DEFILEMENT !== "1") rapportDefilement(await defilement(driver));
  } finally {
    await app.fermer();
  }
  if (process.env.BANC_PLANCHER_WEBKIT) {
    const s = spawnSync(process.env.BANC_PLANCHER_WEBKIT, [], { encoding: "utf8", timeout: 60000 });
    console.log("bare GTK window with one web view: " + String(s.stdout).trim().replace(/\n/g, "; "));
  }
}

main().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
