// The player screen in the real window: a generated library with covers, the shortcuts
// typed on the keyboard, the now-playing page's move of the bar, full screen from a
// maximised window, focus mode's minimum-size requests, the title marquee and the volume.
// Screenshots of each screen go to RADUVEVA_CAPTURES when it is set.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawn, spawnSync } = require("node:child_process");
const { By, Key } = require("selenium-webdriver");
const { demarrerApplication, dossiersFrais, RACINE, supprimerDossiers } = require("./aide");

const FFMPEG = fs.existsSync(path.join(RACINE, "build/bin/ffmpeg")) ? path.join(RACINE, "build/bin/ffmpeg") : "ffmpeg";
const CAPTURES = process.env.RADUVEVA_CAPTURES || "";

function ffmpeg(args) {
  const r = spawnSync(FFMPEG, ["-v", "error", "-y", ...args]);
  assert.strictEqual(r.status, 0, String(r.stderr));
}

// Tracks of 90 s with a cover each (a coloured picture), one with a title far too long
// for the bar, and one video.
function bibliotheque(racine) {
  const d = path.join(racine, "Musique", "Horizon");
  fs.mkdirSync(d, { recursive: true });
  const pistes = [
    ["01.mp3", "Lumiere du matin", "c0392b"], ["02.mp3", "Les longues routes qui menent jusqu'a la mer quand le soleil se couche sur la ville", "2e86c1"],
    ["03.mp3", "Nuit claire", "27ae60"],
  ];
  for (const [nom, titre, couleur] of pistes) {
    const image = path.join(racine, nom + ".png");
    ffmpeg(["-f", "lavfi", "-i", `gradients=size=320x320:c0=0x${couleur}:c1=0x111122:duration=1:speed=0.01`, "-frames:v", "1", image]);
    ffmpeg(["-f", "lavfi", "-i", "sine=frequency=330:duration=90", "-i", image, "-map", "0", "-map", "1", "-c:a", "libmp3lame",
      "-c:v", "mjpeg", "-disposition:v", "attached_pic", "-id3v2_version", "3",
      "-metadata", `title=${titre}`, "-metadata", "artist=Ondine", "-metadata", "album=Horizon", path.join(d, nom)]);
  }
  const v = path.join(racine, "Videos");
  fs.mkdirSync(v, { recursive: true });
  ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=20", "-f", "lavfi", "-i", "sine=frequency=220:duration=20",
    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "-metadata", "title=Plage", path.join(v, "plage.mp4")]);
  return racine;
}

const script = (driver, code) => driver.executeScript(code);
async function attendre(driver, code, delaiMs = 30000) {
  await driver.wait(async () => driver.executeScript(code), delaiMs);
}

async function capturer(driver, nom) {
  if (!CAPTURES) return;
  fs.mkdirSync(CAPTURES, { recursive: true });
  fs.writeFileSync(path.join(CAPTURES, nom + ".png"), await driver.takeScreenshot(), "base64");
}

// Keys typed for real: they reach the page's keydown listener as a user's would.
async function taper(driver, ...touches) {
  await driver.actions().sendKeys(...touches).perform();
}

async function avecModificateurs(driver, modificateurs, touche) {
  let a = driver.actions();
  for (const m of modificateurs) a = a.keyDown(m);
  a = a.sendKeys(touche);
  for (const m of modificateurs.slice().reverse()) a = a.keyUp(m);
  await a.perform();
}

const ETAT = `return { t: Math.round(elLecteurMedia.currentTime * 10) / 10, index: indexLectureActuelle, pause: elLecteurMedia.paused,
  volume: Math.round(elLecteurMedia.volume * 100) / 100, muet: elLecteurMedia.muted,
  fenetre: document.getElementById("lecteur-barre-lecture").classList.contains("lecteur-mode-fenetre-actif"),
  plein: !!document.fullscreenElement, widget: window.__widgets.length, favoris: window.__favoris, captures: window.__captures }`;

// The marquee's cycle ends with the second copy where the first began, so that the loop
// shows no jump: a left-to-right title leftwards from the left edge, a right-to-left one
// rightwards from the right edge, whichever the interface's direction. The language's change
// redraws the bar: the check run again at once must measure the plain title, not the two
// copies the first one put in.
const TITRE_ARABE = "أغنية طويلة جدا عن البحر والسماء والليل والنجوم والقمر والرياح الباردة - النسخة الكاملة";
async function cycleDuTitre(driver) {
  for (const [langue, titre, animation] of [["fr", null, "defilement-titre"], ["ar", null, "defilement-titre"],
    ["ar", TITRE_ARABE, "defilement-titre-rtl"], ["fr", TITRE_ARABE, "defilement-titre-rtl"]]) {
    await driver.executeScript(`appliquerLangue("${langue}"); verifierDefilementTexte(document.getElementById("lecteur-barre-titre"), arguments[0] || undefined);`, titre);
    await attendre(driver, "return document.getElementById('lecteur-barre-titre').classList.contains('lecteur-texte-defile')");
    const cycle = await script(driver, `const el = document.getElementById("lecteur-barre-titre");
      const copies = [...el.querySelectorAll(".lecteur-texte-defile-copie")];
      const animations = copies.map((c) => c.getAnimations()[0]);
      const duree = animations[0].effect.getComputedTiming().duration;
      const a = (fraction) => {
        for (const x of animations) { x.pause(); x.currentTime = duree * fraction; }
        return copies.map((c) => { const r = c.getBoundingClientRect(); return [r.left, r.right]; });
      };
      const b = el.getBoundingClientRect();
      return { dir: document.documentElement.dir, boite: [b.left, b.right], animation: getComputedStyle(copies[0]).animationName,
        debut: a(0), milieu: a(0.39), fin: a(0.78) };`);
    const quoi = `${langue} ${titre ? "arabic" : "latin"}: ${JSON.stringify(cycle)}`;
    assert.strictEqual(cycle.animation, animation, quoi);
    const [gauche, droite] = cycle.boite;
    if (titre) assert.ok(Math.abs(cycle.debut[0][1] - droite) < 2, quoi);
    else assert.ok(Math.abs(cycle.debut[0][0] - gauche) < 2, quoi);
    assert.ok(Math.abs(cycle.fin[1][0] - cycle.debut[0][0]) < 2, quoi);
    // Half-way, one copy or the other still covers most of the bar.
    const couvert = Math.max(...cycle.milieu.map(([l, r]) => Math.min(r, droite) - Math.max(l, gauche)));
    assert.ok(couvert > (droite - gauche) / 2, quoi);
    if (langue === "ar" && titre) {
      // Captured with the Arabic title, caught as its second copy comes in from the left.
      await driver.executeScript(`for (const c of document.querySelectorAll("#lecteur-barre-titre .lecteur-texte-defile-copie")) {
        const x = c.getAnimations()[0]; x.pause(); x.currentTime = x.effect.getComputedTiming().duration * 0.7; }`);
      const modeAvant = await script(driver, 'return document.documentElement.getAttribute("data-mode")');
      for (const mode of ["clair", "sombre", "verre"]) {
        await driver.executeScript(`basculerMode("${mode}")`);
        await driver.sleep(300);
        await capturer(driver, `lecteur-titre-rtl-${mode}`);
      }
      await driver.executeScript("basculerMode(arguments[0])", modeAvant);
    }
  }
}

test("l'ecran du lecteur dans la vraie fenetre", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const source = bibliotheque(path.join(dossiers.base, "medias"));
  const wm = spawnSync("sh", ["-c", "command -v openbox"]).status === 0 ? spawn("openbox", ["--sm-disable"], { stdio: "ignore" }) : null;
  t.after(() => { if (wm) wm.kill("SIGTERM"); });
  const app = await demarrerApplication({ dossiers });
  const { driver } = app;
  t.after(() => app.fermer());
  await driver.executeScript(`window.__CADRE__.dialog.open = () => Promise.resolve([${JSON.stringify(source)}]);
    window.__min = []; window.__widgets = []; window.__favoris = 0; window.__captures = 0;
    const envoyer = invoquerSansAttendre;
    window.invoquerSansAttendre = function (c, a) { if (c === "ajuster_taille_min_fenetre") window.__min.push(a.largeurMin); return envoyer(c, a); };
    window.basculerFavoriPisteActuelle = function () { window.__favoris++; };
    window.capturerImageVideo = function () { window.__captures++; };
    document.querySelector('.nav-item[data-onglet="lecteur"]').click();`);
  await driver.findElement(By.id("btn-bienvenue-autre-dossier")).click();
  await attendre(driver, "return document.getElementById('lecteur-compte-morceaux').textContent === '3 fichiers'", 60000);
  await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="musiques"]')).click();
  await attendre(driver, "return document.querySelectorAll('#lecteur-liste-morceaux .ligne-video-playlist').length === 3");
  // The widget window itself is another screen: its opening is counted.
  await driver.executeScript(`window.activerWidget = function () { window.__widgets.push(1); };
    lireGroupeFichiers(bibliothequeReelle.filter(estFichierAudio).sort((a, b) => a.chemin.localeCompare(b.chemin)), 0);`);
  await attendre(driver, "return !elLecteurMedia.paused && elLecteurMedia.currentTime > 0.3 && elLecteurMedia.duration > 80");
  await driver.findElement(By.css("#lecteur-barre-lecture .lecteur-barre-play")).click();
  await attendre(driver, "return elLecteurMedia.paused");
  await driver.executeScript("document.activeElement.blur(); document.body.focus();");

  await t.test("chaque raccourci agit au clavier", async () => {
    const etat = () => script(driver, ETAT);
    await driver.executeScript("elLecteurMedia.currentTime = 20");
    for (const [mods, touche, attendu] of [
      [[], Key.ARROW_RIGHT, 30], [[], Key.ARROW_LEFT, 20], [[Key.SHIFT], Key.ARROW_RIGHT, 23], [[Key.SHIFT], Key.ARROW_LEFT, 20],
      [[Key.ALT], Key.ARROW_RIGHT, 80], [[Key.ALT], Key.ARROW_LEFT, 20], [[Key.CONTROL, Key.SHIFT], Key.ARROW_LEFT, 0],
    ]) {
      await avecModificateurs(driver, mods, touche);
      // A seek lands on the nearest frame of the decoded stream.
      assert.ok(Math.abs((await etat()).t - attendu) < 0.3, JSON.stringify(mods) + touche);
    }
    await avecModificateurs(driver, [Key.CONTROL], Key.ARROW_RIGHT);
    await attendre(driver, "return indexLectureActuelle === 1 && !elLecteurMedia.paused");
    await avecModificateurs(driver, [Key.CONTROL], Key.ARROW_LEFT);
    await attendre(driver, "return indexLectureActuelle === 0");
    await taper(driver, Key.SPACE);
    await attendre(driver, "return elLecteurMedia.paused");
    await taper(driver, Key.SPACE);
    await attendre(driver, "return !elLecteurMedia.paused");
    await driver.executeScript("elLecteurMedia.volume = 0.5");
    await taper(driver, Key.ARROW_UP);
    assert.strictEqual((await etat()).volume, 0.55);
    await taper(driver, Key.ARROW_DOWN, Key.ARROW_DOWN);
    assert.strictEqual((await etat()).volume, 0.45);
    await taper(driver, "m");
    assert.strictEqual((await etat()).muet, true);
    await taper(driver, "M");
    assert.strictEqual((await etat()).muet, false);
    await taper(driver, "f", "c", "w");
    const s = await etat();
    assert.deepStrictEqual([s.favoris, s.captures, s.widget], [1, 1, 1]);
    await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="videos"]')).click();
    await driver.executeScript("document.activeElement.blur()");
    await taper(driver, "r");
    assert.strictEqual((await etat()).fenetre, true);
    await taper(driver, "R");
    assert.strictEqual((await etat()).fenetre, false);
    await taper(driver, "e");
    await attendre(driver, "return document.fullscreenElement === document.getElementById('lecteur-barre-lecture')");
    await taper(driver, "E");
    await attendre(driver, "return !document.fullscreenElement");
    await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="musiques"]')).click();
  });

  await t.test("aucun raccourci n'agit quand un champ ou un bouton a le focus", async () => {
    await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="parametres"]')).click();
    const champ = await driver.findElement(By.id("parametres-album-min-titres"));
    // Paused, so that the time moves only if a key seeks, however slow the typing; Space
    // acting would show in the pause state.
    await driver.executeScript("elLecteurMedia.pause(); elLecteurMedia.currentTime = 10; elLecteurMedia.volume = 0.5");
    await attendre(driver, "return elLecteurMedia.paused && !elLecteurMedia.seeking");
    try {
      const avant = await script(driver, ETAT);
      await champ.click();
      await taper(driver, Key.ARROW_RIGHT, Key.ARROW_UP, "m", "r", "e", "w", "f", "c", Key.SPACE);
      const bouton = await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="parametres"]'));
      await driver.executeScript("arguments[0].focus()", bouton);
      await taper(driver, Key.ARROW_LEFT, Key.ARROW_DOWN, "m", "r", "w", "f");
      const apres = await script(driver, ETAT);
      for (const cle of ["index", "pause", "volume", "muet", "fenetre", "plein", "widget", "favoris", "captures"]) {
        assert.deepStrictEqual(apres[cle], avant[cle], cle);
      }
      assert.ok(Math.abs(apres.t - avant.t) < 3, "no seek");
    } finally {
      // The next subtests read the bar of the music section, whatever happened here.
      await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="musiques"]')).click();
    }
  });

  await t.test("un titre trop long defile, un titre court non", async () => {
    await driver.executeScript("allerAIndex(1)");
    await attendre(driver, "return document.getElementById('lecteur-barre-titre').classList.contains('lecteur-texte-defile')");
    const defile = await script(driver, `const el = document.getElementById("lecteur-barre-titre");
      const copie = el.querySelector(".lecteur-texte-defile-copie");
      return { largeur: parseFloat(el.style.getPropertyValue("--largeur-texte-defile")), duree: el.style.getPropertyValue("--duree-defilement"),
        animation: getComputedStyle(copie).animationName, copies: el.querySelectorAll(".lecteur-texte-defile-copie").length, visible: el.clientWidth }`);
    assert.strictEqual(defile.copies, 2);
    assert.strictEqual(defile.animation, "defilement-titre");
    assert.ok(defile.largeur > defile.visible + 2);
    assert.strictEqual(defile.duree, (Math.max(6, defile.largeur / 25) + 3) + "s");
    await capturer(driver, "lecteur-musiques");
    try {
      await cycleDuTitre(driver);
    } finally {
      await driver.executeScript('appliquerLangue("fr")');
    }
    await driver.executeScript("allerAIndex(0)");
    await attendre(driver, "return document.getElementById('lecteur-barre-titre').dataset.texteDefilement === 'Lumiere du matin'");
    await driver.sleep(100);
    assert.strictEqual(await script(driver, "return document.getElementById('lecteur-barre-titre').classList.contains('lecteur-texte-defile')"), false);
  });

  await t.test("la page de lecture s'ouvre et se ferme en deplacant la barre en 320 ms", async () => {
    for (const theme of ["1", "2"]) {
      await driver.executeScript(`themeLecteurPageActuel = "${theme}"; appliquerThemeLecteurPage();`);
      await driver.findElement(By.css("#lecteur-barre-piste-texte")).click();
      await attendre(driver, "return document.getElementById('lecteur-page-pleine').classList.contains('ouvert')");
      const ou = theme === "1" ? "page-lecture-slot-seek" : "page-lecture-slot-seek-2";
      assert.strictEqual(await script(driver, "return document.getElementById('lecteur-barre-seek').parentElement.id"), ou);
      await driver.sleep(600);
      for (const mode of ["clair", "verre", "sombre"]) {
        await driver.findElement(By.id("mode-" + mode)).click();
        await driver.sleep(250);
        await capturer(driver, `page-lecture-theme${theme}-${mode}`);
      }
      const temps = await driver.executeAsyncScript(function (theme, fini) {
        const seek = document.getElementById("lecteur-barre-seek");
        const debut = performance.now();
        const dansBarre = () => seek.parentElement === document.getElementById("lecteur-barre-lecture");
        document.getElementById(theme === "1" ? "btn-fermer-page-lecture" : "btn-pl2-fermer").click();
        const a200 = () => setTimeout(() => {
          const encore = !dansBarre();
          const attendreRetour = () => (dansBarre() ? fini({ encore, ms: performance.now() - debut }) : requestAnimationFrame(attendreRetour));
          attendreRetour();
        }, 200);
        a200();
      }, theme);
      assert.strictEqual(temps.encore, true, "the bar's elements stay in the page while it slides out");
      // At least the slide's 320 ms; the upper bound only tells a bar that comes back from
      // one that never does: its speed is the benchmarks' to measure, and a loaded machine
      // (the full suite's files side by side) stretched it past 1.9 s once.
      assert.ok(temps.ms >= 320 && temps.ms < 6000, String(temps.ms));
    }
  });

  await t.test("le plein ecran depuis une fenetre agrandie la desagrandit d'abord puis la restaure", { skip: !wm && "no window manager" }, async (st) => {
    await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="videos"]')).click();
    await driver.findElement(By.id("btn-fenetre-agrandir")).click();
    try {
      await attendre(driver, "return document.body.classList.contains('fenetre-maximisee')", 10000);
    } catch (_) {
      st.skip("the window manager left the window as it was");
      return;
    }
    await driver.executeScript("document.activeElement.blur()");
    await taper(driver, "e");
    await attendre(driver, "return !!document.fullscreenElement");
    assert.strictEqual(await driver.executeScript("return window.__CADRE__.window.getCurrentWindow().isMaximized()"), false);
    await taper(driver, "e");
    await attendre(driver, "return !document.fullscreenElement && document.body.classList.contains('fenetre-maximisee')");
    await driver.findElement(By.id("btn-fenetre-agrandir")).click();
    await attendre(driver, "return !document.body.classList.contains('fenetre-maximisee')");
  });

  await t.test("le focus ne demande la taille minimale qu'a un changement", async () => {
    await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="musiques"]')).click();
    await driver.executeScript("window.__min.length = 0");
    const focus = await driver.findElement(By.id("btn-focus-musical"));
    await focus.click();
    assert.strictEqual(await script(driver, "return document.querySelector('.floating-sidebar').hidden"), true);
    await driver.executeScript("appliquerVisibiliteMenuPrincipal(false)");
    await focus.click();
    await driver.executeScript("appliquerVisibiliteMenuPrincipal(true)");
    assert.deepStrictEqual(await script(driver, "return window.__min"), [868, 1085]);
  });

  await t.test("le curseur du volume le regle, la molette par pas de 0.05", async () => {
    await driver.executeScript("elLecteurMedia.volume = 0.5");
    await driver.executeScript("document.querySelector('#lecteur-barre-lecture .lecteur-barre-extra .lecteur-barre-volume').click()");
    assert.strictEqual(await script(driver, "return !document.getElementById('volume-popover').hidden"), true);
    assert.strictEqual(await script(driver, "return document.getElementById('curseur-volume-popover').value"), "50");
    const curseur = await driver.findElement(By.id("curseur-volume-popover"));
    await curseur.click();
    await taper(driver, Key.ARROW_RIGHT);
    assert.strictEqual(await script(driver, "return Math.round(elLecteurMedia.volume * 100)"), 51, "the slider's own step");
    await taper(driver, Key.ESCAPE);
    assert.strictEqual(await script(driver, "return document.getElementById('volume-popover').hidden"), true);
    await driver.executeScript("elLecteurMedia.volume = 0.5");
    // This driver sends no wheel action: the page gets the wheel events a mouse sends.
    const molette = (dy) => driver.executeScript(`document.querySelector("#lecteur-barre-lecture .lecteur-barre-piste-texte")
      .dispatchEvent(new WheelEvent("wheel", { deltaY: ${dy}, bubbles: true, cancelable: true }))`);
    await molette(-120);
    assert.strictEqual(await script(driver, "return Math.round(elLecteurMedia.volume * 100)"), 55);
    await molette(120);
    await molette(120);
    assert.strictEqual(await script(driver, "return Math.round(elLecteurMedia.volume * 100)"), 45);
    await attendre(driver, "return document.getElementById('lecteur-indicateur-volume').textContent === 'Volume 45%'");
  });

  await t.test("captures des sections", async () => {
    for (const mode of ["clair", "verre", "sombre"]) {
      await driver.findElement(By.id("mode-" + mode)).click();
      await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="musiques"]')).click();
      await driver.sleep(400);
      await capturer(driver, `lecteur-musiques-${mode}`);
      await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="videos"]')).click();
      await driver.sleep(400);
      await capturer(driver, `lecteur-videos-${mode}`);
      await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="parametres"]')).click();
      await driver.sleep(300);
      await capturer(driver, `lecteur-parametres-${mode}`);
    }
    await driver.findElement(By.css('.lecteur-menu-item[data-lecteur-section="videos"]')).click();
    await driver.executeScript(`lireUnSeulFichier(bibliothequeReelle.find((f) => f.typeMedia !== "audio"))`);
    await attendre(driver, "return !elLecteurMedia.paused && elLecteurMedia.currentTime > 1");
    await driver.actions().move({ origin: await driver.findElement(By.id("lecteur-barre-lecture")) }).perform();
    await driver.sleep(300);
    await capturer(driver, "lecteur-videos-lecture");
  });
});
