// The player in the real window: a generated album played from the queue, the crossfade
// measured on the two elements' volumes, the system media controls on the session bus,
// the resume after a restart and files handed over by a second launch or a cold start.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const crypto = require("node:crypto");
const os = require("node:os");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerApplication, invoquer, dansLaPage, dossiersFrais, serveurSonMuet, BINAIRE, RACINE, supprimerDossiers } = require("./aide");

const FFMPEG = path.join(RACINE, "build/bin/ffmpeg");

serveurSonMuet();

function generer(dossier, nom, args) {
  const chemin = path.join(dossier, nom);
  const r = spawnSync(FFMPEG, ["-v", "error", "-y", ...args, chemin], { encoding: "utf8" });
  assert.strictEqual(r.status, 0, r.stderr);
  return chemin;
}

// Sine tracks of an album, each with its own pitch, title and the album's artist.
function album(dossier, n, secondes) {
  return Array.from({ length: n }, (_, i) => generer(dossier, `piste ${i + 1}.mp3`, [
    "-f", "lavfi", "-i", `sine=frequency=${330 + 110 * i}:duration=${secondes}`, "-b:a", "64k",
    "-metadata", `title=Piste ${i + 1}`, "-metadata", "artist=Orchestre Essai", "-metadata", "album=Album Essai"]));
}

function dossierMedias(t) {
  const d = fs.mkdtempSync(path.join(os.tmpdir(), "lecture-e2e-"));
  t.after(() => fs.rmSync(d, { recursive: true, force: true }));
  return d;
}

// Plays the paths as a queue from the page, and waits until the first one really plays.
async function jouerFile(driver, chemins, depart = 0) {
  return dansLaPage(driver, function (chemins, depart, fini) {
    window.__CADRE__.core.invoke("fichiers_media_depuis_chemins", { chemins: chemins }).then(function (fichiers) {
      lireGroupeFichiers(fichiers, depart);
      const limite = Date.now() + 30000;
      const attendre = function () {
        if (!elLecteurMedia.paused && elLecteurMedia.currentTime > 0) fini({ ok: true });
        else if (Date.now() > limite) {
          fini({ err: document.getElementById("journal").textContent, vis: document.visibilityState + " " + document.hasFocus(), src: elLecteurMedia.src, t: elLecteurMedia.currentTime, paused: elLecteurMedia.paused, erreur: elLecteurMedia.error && elLecteurMedia.error.code });
        } else setTimeout(attendre, 50);
      };
      attendre();
    }, function (e) { fini({ err: String(e) }); });
  }, chemins, depart);
}

const etat = (driver) => driver.executeScript(`return {
  index: indexLectureActuelle, file: fileDattente.map(function (e) { return e.fichier.chemin; }),
  nom: fichierCourant() && fichierCourant().nom, enPause: elLecteurMedia.paused, temps: elLecteurMedia.currentTime,
  principal: elLecteurMedia === elLecteurMediaPrincipal, fondu: !!fonduActuel };`);

async function attendreEtat(driver, condition, delaiMs = 30000) {
  let dernier;
  try {
    await driver.wait(async () => condition(dernier = await etat(driver)), delaiMs);
  } catch (e) {
    throw new Error(`${e.message}: ${JSON.stringify(dernier)}`);
  }
  return dernier;
}

function mpris() {
  const noms = spawnSync("gdbus", ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
    "--method", "org.freedesktop.DBus.ListNames"], { encoding: "utf8" }).stdout;
  const nom = (noms.match(/'(org\.mpris\.MediaPlayer2\.[^']+)'/g) || []).map((n) => n.slice(1, -1));
  if (nom.length === 0) return { noms: [] };
  const r = spawnSync("gdbus", ["call", "--session", "--dest", nom[0], "--object-path", "/org/mpris/MediaPlayer2",
    "--method", "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player", "Metadata"], { encoding: "utf8" });
  return { noms: nom, metadonnees: r.stdout + r.stderr };
}

test("un album genere : suivant, precedent, aleatoire, fondu, file reordonnee, controles du systeme", async (t) => {
  const d = dossierMedias(t);
  const pistes = album(d, 4, 12);
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;
  assert.deepStrictEqual(await jouerFile(driver, pistes), { ok: true });
  let e = await etat(driver);
  assert.strictEqual(e.nom, "Piste 1");

  await t.test("suivant et precedent suivent la repetition", async () => {
    for (const [mode, depart, action, attendu] of [
      ["off", 3, "lirePisteSuivante", 3], ["liste", 3, "lirePisteSuivante", 0],
      ["off", 0, "lirePistePrecedente", 0], ["liste", 0, "lirePistePrecedente", 3], ["piste", 1, "lirePisteSuivante", 2],
    ]) {
      await driver.executeScript(`appliquerModeRepetition("${mode}"); allerAIndex(${depart}); ${action}();`);
      await attendreEtat(driver, (s) => s.index === attendu && !s.enPause);
    }
    await driver.executeScript('appliquerModeRepetition("off")');
  });

  await t.test("l'aleatoire joue chaque piste une fois avant d'en rejouer une", async () => {
    const vus = await driver.executeScript(`document.querySelector(".lecteur-barre-aleatoire").click();
      const vus = [indexLectureActuelle];
      for (let i = 0; i < 3; i++) { document.querySelector(".lecteur-barre-suivant").click(); vus.push(indexLectureActuelle); }
      document.querySelector(".lecteur-barre-aleatoire").click();
      return vus;`);
    assert.strictEqual(new Set(vus).size, 4, JSON.stringify(vus));
  });

  await t.test("les controles du systeme montrent le titre et l'artiste", async () => {
    await driver.executeScript("allerAIndex(2); emettreEtatWidget();");
    await attendreEtat(driver, (s) => s.index === 2 && !s.enPause);
    let vu;
    await driver.wait(async () => /Piste 3/.test((vu = mpris()).metadonnees || ""), 20000).catch(() => {});
    assert.match(vu.metadonnees || JSON.stringify(vu), /Piste 3/);
    assert.match(vu.metadonnees, /Orchestre Essai/);
    assert.strictEqual(vu.noms.length, 1, "one media entry");
  });

  await t.test("la file se reordonne et perd une entree sans couper la piste courante", async () => {
    await driver.executeScript("allerAIndex(1)");
    const avant = await attendreEtat(driver, (s) => s.index === 1 && !s.enPause && s.temps > 0.5);
    await driver.executeScript("deplacerDansLaFileDattente(1, 3); deplacerDansLaFileDattente(0, 2); retirerDeLaFileDattente(0);");
    const apres = await etat(driver);
    assert.strictEqual(apres.nom, "Piste 2");
    assert.strictEqual(apres.enPause, false);
    assert.ok(apres.temps >= avant.temps, JSON.stringify([avant, apres]));
    assert.strictEqual(apres.file.length, 3);
  });

  // Hidden behind the widget, the main window's page gets no animation frames; its ramp
  // must still end on time, or every second track plays silent.
  for (const fenetre of ["visible", "cachee"]) {
    await t.test(`le fondu croise deux pistes pendant la duree choisie, fenetre ${fenetre}`, async () => {
      // Started with the fade still on, the new queue would fade in from the last one. The
      // last fade left the secondary element current, still playing: the new queue replaces
      // its source as it plays.
      await driver.executeScript("fonduEnchaineActif = false;");
      assert.deepStrictEqual(await jouerFile(driver, pistes.slice(0, 2)), { ok: true });
      if (fenetre === "cachee") assert.deepStrictEqual(await invoquer(driver, "activer_widget", {}), { ok: null });
      const mesures = await dansLaPage(driver, function (fini) {
        fonduEnchaineActif = true;
        appliquerDureeFondu(3);
        const a = elLecteurMedia;
        const b = elLecteurMediaInactif;
        const mesurer = function () {
          // Volume events come as the ramp writes, also to a hidden page whose timers slow down.
          const points = [];
          const debut = performance.now();
          const point = function () { points.push([performance.now() - debut, a.volume, b.volume, a.paused, b.paused]); };
          a.addEventListener("volumechange", point);
          b.addEventListener("volumechange", point);
          point();
          setTimeout(function () {
            a.removeEventListener("volumechange", point);
            b.removeEventListener("volumechange", point);
            point();
            fini({ points: points, index: indexLectureActuelle, nom: fichierCourant().nom, duree: a.duration,
              visibilite: document.visibilityState, enCours: !!fonduActuel });
          }, 5000);
        };
        // The duration of an MP3 read from a blob is known a moment after it starts: then
        // the track jumps near its end, and the measure starts with the fade.
        const limite = Date.now() + 60000;
        let saute = false;
        const preparer = function () {
          if (!saute && Number.isFinite(a.duration) && a.currentTime < a.duration - 5) {
            a.currentTime = a.duration - 4.5;
            saute = true;
          }
          if (fonduActuel || Date.now() > limite) mesurer();
          else setTimeout(preparer, 20);
        };
        preparer();
      });
      if (fenetre === "cachee") assert.deepStrictEqual(await invoquer(driver, "quitter_widget", {}), { ok: null });
      const resume = JSON.stringify({ ...mesures, points: mesures.points.filter((_, i) => i % 10 === 0 || i === mesures.points.length - 1) });
      assert.strictEqual(mesures.visibilite, fenetre === "visible" ? "visible" : "hidden");
      const croises = mesures.points.filter((p) => p[1] > 0.02 && p[1] < 0.98 && p[2] > 0.02 && p[2] < 0.98 && !p[3] && !p[4]);
      assert.ok(croises.length > 0, resume);
      const duree = croises.at(-1)[0] - croises[0][0];
      // The measure may start late on a loaded machine, and a hidden page's ramp steps a few
      // times a second: the 3 s fade is seen for at least half of it, and never much longer.
      assert.ok(duree > 1500 && duree < 3400, `overlap ${duree} ms ${resume}`);
      assert.strictEqual(mesures.index, 1);
      assert.strictEqual(mesures.nom, "Piste 2");
      assert.strictEqual(mesures.enCours, false, resume);
      const fin = mesures.points.at(-1);
      assert.ok(fin[3] && fin[1] === 1 && fin[2] === 1, resume);
    });
  }

  // The web view pauses by itself an element whose source changes as it plays, now and
  // then. Each fade swaps the elements, so that the rounds alternate between the two: the
  // secondary element is current for every other direct play.
  await t.test("apres un fondu, une lecture directe sur l'element qui joue lance le nouveau fichier", async () => {
    const debutJournal = await driver.executeScript("return document.getElementById('journal').textContent.length");
    for (let tour = 0; tour < 4; tour++) {
      await driver.executeScript("fonduEnchaineActif = false;");
      assert.deepStrictEqual(await jouerFile(driver, pistes.slice(0, 2)), { ok: true });
      await attendreEtat(driver, (s) => s.nom === "Piste 1" && !s.enPause && s.temps > 0.5 && s.temps < 5);
      await driver.executeScript("fonduEnchaineActif = true; appliquerDureeFondu(2); lirePisteSuivante();");
      await attendreEtat(driver, (s) => !s.fondu && !s.enPause && s.nom === "Piste 2");
      await driver.executeScript("fonduEnchaineActif = false;");
      await jouerFile(driver, pistes.slice(2));
      await attendreEtat(driver, (s) => s.nom === "Piste 3" && !s.enPause && s.temps > 1 && s.temps < 5);
    }
    const journal = await driver.executeScript("return document.getElementById('journal').textContent.slice(arguments[0])", debutJournal);
    assert.doesNotMatch(journal, /Lecture impossible/);
  });

  await t.test("une file de 250 entrees rend 100, 200 puis 250 lignes au defilement", async () => {
    const lignes = await dansLaPage(driver, function (chemin, fini) {
      // A track change renders the queue anew from its first page: on a loaded machine the
      // scroll outlasts a 12-second track, so the queue holds still while it is measured.
      elLecteurMedia.pause();
      window.__CADRE__.core.invoke("fichiers_media_depuis_chemins", { chemins: [chemin] }).then(function (f) {
        ajouterALaFile(Array.from({ length: 250 - fileDattente.length }, function () { return Object.assign({}, f[0]); }));
        // The queue page lies in the player's frame, which shows once the player tab is open
        // over a library; here the queue holds files from outside the library.
        basculerOnglet("lecteur");
        document.getElementById("lecteur-app").hidden = false;
        document.querySelector(".lecteur-barre-file").click();
        const liste = document.getElementById("lecteur-file-attente-detail-liste");
        const comptes = [liste.querySelectorAll(".ligne-video-playlist").length];
        // Each scroll to the end renders the next page once its event is delivered, which a
        // loaded machine delays by seconds; the last one finds nothing more to render.
        const defiler = function () {
          const avant = liste.querySelectorAll(".ligne-video-playlist").length;
          liste.scrollTop = liste.scrollHeight;
          const limite = Date.now() + (avant === 250 ? 1000 : 60000);
          const attendre = function () {
            const n = liste.querySelectorAll(".ligne-video-playlist").length;
            if (n === avant && Date.now() < limite) { setTimeout(attendre, 50); return; }
            comptes.push(n);
            if (comptes.length < 4) defiler(); else fini(comptes);
          };
          attendre();
        };
        // The drawer slides in first: a scroll sent before it is open and laid out is lost.
        const coquille = document.getElementById("lecteur-page-detail-file-attente");
        const pret = function () {
          if (coquille.classList.contains("ouvert") && liste.scrollHeight > liste.clientHeight + 400) defiler();
          else setTimeout(pret, 50);
        };
        pret();
      });
    }, pistes[0]);
    assert.deepStrictEqual(lignes, [100, 200, 250, 250]);
  });
});

test("quitter a 2:35 puis relancer avec 250 fichiers : la piste revient d'elle-meme en pause a 2:35", async (t) => {
  const d = dossierMedias(t);
  const [longue] = album(d, 1, 210);
  const [court] = album(dossierMedias(t), 1, 2);
  for (let i = 0; i < 249; i++) fs.copyFileSync(court, path.join(d, `autre ${String(i).padStart(3, "0")}.mp3`));
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const app = await demarrerApplication({ dossiers });
  assert.deepStrictEqual(await jouerFile(app.driver, [longue]), { ok: true });
  // Paused at 2:35, until that position is stored.
  const quitterA235 = async (driver) => {
    await driver.executeScript("elLecteurMedia.currentTime = 155; setTimeout(function () { elLecteurMedia.pause(); }, 300);");
    let stocke;
    await driver.wait(async () => {
      stocke = (await invoquer(driver, "charger_preferences")).ok;
      return stocke && stocke.dernierFichierLu === longue && Math.abs(stocke.dernierePositionLue - 155) < 1.5 && stocke.dossiersSources.length === 1;
    }, 20000).catch((e) => { throw new Error(e.message + ": " + JSON.stringify(stocke && [stocke.dernierFichierLu, stocke.dernierePositionLue, stocke.dossiersSources])); });
  };
  await app.driver.executeScript("dossiersSources = [arguments[0]];", d);
  await quitterA235(app.driver);
  await app.fermer({ garderDossiers: true });

  // The bar shows the track at 2:35 first; its element takes the source once the page rests,
  // or at once when the user plays: both starts go on from there.
  for (const cas of ["source at rest", "play at once"]) {
    const suite = await demarrerApplication({ dossiers });
    const { driver } = suite;
    let vu;
    const voir = async () => (vu = await driver.executeScript(`return { n: bibliothequeReelle.length, file: fileDattente.map(function (e) { return e.fichier.chemin; }),
      temps: elLecteurMedia.currentTime, enPause: elLecteurMedia.paused, affiche: document.getElementById("lecteur-barre-temps").textContent };`));
    try {
      await driver.wait(async () => { await voir(); return vu.file.length === 1 && /^2:3[45]$/.test(vu.affiche); }, 60000);
      assert.strictEqual(vu.n, 250);
      assert.deepStrictEqual(vu.file, [longue]);
      if (cas === "source at rest") {
        await driver.wait(async () => { await voir(); return Math.abs(vu.temps - 155) < 1.5; }, 20000);
        assert.strictEqual(vu.enPause, true);
        assert.match(vu.affiche, /^2:3[45]$/);
      }
    } catch (e) {
      await suite.fermer({ garderDossiers: true });
      throw new Error(cas + ": " + e.message + ": " + JSON.stringify(vu));
    }
    await driver.executeScript("basculerLecturePause()");
    await attendreEtat(driver, (s) => !s.enPause && s.temps > 155);
    await quitterA235(driver);
    await suite.fermer({ garderDossiers: true });
  }
});

test("une seconde instance avec --ajouter-file ajoute sans couper, et un demarrage avec une video ouvre le lecteur", async (t) => {
  const d = dossierMedias(t);
  const pistes = album(d, 2, 30);
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const app = await demarrerApplication({ dossiers });
  const { driver } = app;
  assert.deepStrictEqual(await jouerFile(driver, [pistes[0]]), { ok: true });
  const env = { ...process.env, XDG_DATA_HOME: dossiers.donnees, HOME: dossiers.home, TMPDIR: dossiers.tmp, WEBKIT_DISABLE_DMABUF_RENDERER: "1" };
  const r = spawnSync(BINAIRE, ["--ajouter-file", pistes[1]], { env, encoding: "utf8", timeout: 90000 });
  assert.strictEqual(r.status, 0, r.stderr);
  const apres = await attendreEtat(driver, (s) => s.file.length === 2);
  assert.deepStrictEqual(apres.file, pistes);
  assert.strictEqual(apres.index, 0);
  assert.strictEqual(apres.enPause, false);
  await app.fermer({ garderDossiers: true });

  const video = generer(d, "clip.mp4", ["-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=6",
    "-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
    "-c:a", "aac", "-shortest"]);
  const froid = await demarrerApplication({ dossiers, args: [video] });
  t.after(() => froid.fermer());
  const s = await attendreEtat(froid.driver, (x) => x.file.length === 1 && !x.enPause && x.temps > 0);
  assert.strictEqual(s.principal, true);
  assert.ok(await froid.driver.executeScript(`return document.querySelector('.view-pane[data-vue="lecteur"]').classList.contains("active")
    && document.getElementById("lecteur-barre-lecture").classList.contains("lecteur-barre-lecture-video")
    && elLecteurMediaPrincipal.videoWidth === 320`));
});

test("un MKV et un WMA jouent tels quels et se parcourent, un fichier illisible le dit, un WebM montre ses sous-titres francais", async (t) => {
  const d = dossierMedias(t);
  const mkv = generer(d, "film.mkv", ["-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=10", "-f", "lavfi",
    "-i", "sine=frequency=440:duration=10", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"]);
  const wma = generer(d, "chanson.wma", ["-f", "lavfi", "-i", "sine=frequency=550:duration=12", "-c:a", "wmav2", "-b:a", "64k"]);
  const casse = path.join(d, "casse.mp3");
  fs.writeFileSync(casse, crypto.randomBytes(64 * 1024));
  const webm = generer(d, "concert.webm", ["-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=8", "-f", "lavfi",
    "-i", "sine=frequency=440:duration=8", "-c:v", "libvpx", "-deadline", "realtime", "-b:v", "300k", "-c:a", "libopus", "-shortest"]);
  fs.writeFileSync(path.join(d, "concert.fr.vtt"), "WEBVTT\n\n00:00.000 --> 00:08.000\nBonjour a tous\n");
  fs.writeFileSync(path.join(d, "concert.en.vtt"), "WEBVTT\n\n00:00.000 --> 00:08.000\nHello everyone\n");
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;

  for (const [fichier, saut] of [[mkv, 7], [wma, 9]]) {
    assert.deepStrictEqual(await jouerFile(driver, [fichier]), { ok: true }, fichier);
    const parcours = await dansLaPage(driver, function (saut, fini) {
      elLecteurMedia.addEventListener("seeked", function () {
        setTimeout(function () { fini({ t: elLecteurMedia.currentTime, src: elLecteurMedia.src, enPause: elLecteurMedia.paused }); }, 500);
      }, { once: true });
      elLecteurMedia.currentTime = saut;
    }, saut);
    assert.ok(parcours.t > saut && !parcours.enPause, JSON.stringify(parcours));
    assert.ok(parcours.src.endsWith(encodeURIComponent(path.basename(fichier))), "the file itself, no copy: " + parcours.src);
  }
  const tailleCache = await invoquer(driver, "taille_cache_disque");
  assert.strictEqual(tailleCache.ok, "0 Mo");

  await driver.executeScript("window.__CADRE__.core.invoke('fichiers_media_depuis_chemins', { chemins: [arguments[0]] }).then(function (f) { lireGroupeFichiers(f, 0); });", casse);
  const message = await driver.wait(async () => {
    const m = await driver.executeScript(`const s = document.getElementById("lecteur-barre-statut");
      return !s.hidden && s.textContent && { barre: s.textContent, toast: document.getElementById("notification-toast-texte").textContent, blobs: urlsBlobParElement.size };`);
    return m || null;
  }, 30000);
  assert.deepStrictEqual(message, { barre: "Impossible de lire ce fichier : casse", toast: "Impossible de lire ce fichier : casse", blobs: 0 });

  await driver.executeScript("if (!sousTitresActifs) document.querySelector('.lecteur-barre-sous-titres').click();");
  assert.deepStrictEqual(await jouerFile(driver, [webm]), { ok: true });
  const vu = await dansLaPage(driver, function (fini) {
    const limite = Date.now() + 20000;
    const attendre = function () {
      const piste = elLecteurMedia.querySelector("track");
      const repliques = piste && piste.track.activeCues;
      if (repliques && repliques.length > 0) fini({ langue: piste.srclang, mode: piste.track.mode, texte: repliques[0].text });
      else if (Date.now() > limite) fini({ piste: !!piste, mode: piste && piste.track.mode });
      else setTimeout(attendre, 100);
    };
    attendre();
  });
  assert.deepStrictEqual(vu, { langue: "fr", mode: "showing", texte: "Bonjour a tous" });
});

// A long file streams from the host with ranges: a seek to its last minute plays at once,
// and the page never holds the whole file.
test("un long fichier se lit en flux : un saut a la derniere minute joue sans lire tout le fichier", async (t) => {
  const d = dossierMedias(t);
  const long = generer(d, "long 100% écoute.mp3", ["-f", "lavfi", "-i", "sine=frequency=440:duration=600", "-b:a", "32k"]);
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;
  assert.deepStrictEqual(await jouerFile(driver, [long]), { ok: true });
  const src = await driver.executeScript("return elLecteurMedia.src");
  assert.match(src, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\//);
  const vu = await dansLaPage(driver, function (fini) {
    elLecteurMedia.currentTime = 560;
    const limite = Date.now() + 30000;
    const attendre = function () {
      if (!elLecteurMedia.paused && elLecteurMedia.currentTime > 561) fini({ ok: true, blobs: urlsBlobParElement.size });
      else if (Date.now() > limite) fini({ t: elLecteurMedia.currentTime, paused: elLecteurMedia.paused, erreur: elLecteurMedia.error && elLecteurMedia.error.code });
      else setTimeout(attendre, 50);
    };
    attendre();
  });
  assert.deepStrictEqual(vu, { ok: true, blobs: 0 });

  await t.test("le serveur du lecteur sert des plages, et rien sans sa cle", async () => {
    const octets = fs.readFileSync(long);
    const plage = await fetch(src, { headers: { Range: "bytes=2000000-2000099" } });
    assert.strictEqual(plage.status, 206);
    assert.strictEqual(plage.headers.get("content-range"), `bytes 2000000-2000099/${octets.length}`);
    assert.strictEqual(plage.headers.get("content-type"), "audio/mpeg");
    assert.deepStrictEqual(Buffer.from(await plage.arrayBuffer()), octets.subarray(2000000, 2000100));
    const fin = await fetch(src, { headers: { Range: "bytes=-10" } });
    assert.deepStrictEqual(Buffer.from(await fin.arrayBuffer()), octets.subarray(octets.length - 10));
    const tete = await fetch(src, { method: "HEAD" });
    assert.strictEqual(tete.status, 200);
    assert.strictEqual(tete.headers.get("content-length"), String(octets.length));
    assert.strictEqual(tete.headers.get("accept-ranges"), "bytes");
    assert.strictEqual((await fetch(src, { headers: { Range: `bytes=${octets.length}-` } })).status, 416);
    const url = new URL(src);
    const [, cle, ...reste] = url.pathname.split("/");
    for (const autre of [cle.replace(/./, (c) => (c === "0" ? "1" : "0")), cle.slice(0, -1), ""]) {
      const r = await fetch(`${url.origin}/${[autre, ...reste].join("/")}`);
      assert.strictEqual(r.status, 403, autre);
    }
    assert.strictEqual((await fetch(`${url.origin}/${cle}${d}/absent.mp3`)).status, 404);
    assert.strictEqual((await fetch(src, { method: "POST" })).status, 405);
  });

  await t.test("un fichier servi entier arrive intact, et un fichier raccourci pendant l'envoi n'arrete pas l'application", async () => {
    const entier = await fetch(src);
    assert.strictEqual(entier.status, 200);
    assert.deepStrictEqual(Buffer.from(await entier.arrayBuffer()), fs.readFileSync(long));

    const gros = path.join(d, "raccourci.mp3");
    fs.writeFileSync(gros, crypto.randomBytes(24 * 1024 * 1024));
    const url = new URL(src);
    const cle = url.pathname.split("/")[1];
    const reponse = await fetch(`${url.origin}/${cle}${encodeURI(gros)}`);
    assert.strictEqual(reponse.status, 200);
    const lecteur = reponse.body.getReader();
    await lecteur.read();
    fs.truncateSync(gros, 1024 * 1024);
    let recus = 0;
    try {
      for (;;) { const { done, value } = await lecteur.read(); if (done) break; recus += value.length; }
    } catch (_) { /* the answer ends short: the file is shorter than announced */ }
    assert.ok(recus < 24 * 1024 * 1024);
    assert.strictEqual((await fetch(src, { method: "HEAD" })).status, 200);
    assert.strictEqual(await driver.executeScript("return typeof elLecteurMedia"), "object");
  });
});
