// Legibility and fit in the real window: the playing row of the lists, the error toast
// and the Theme tab's badges read against what is really painted behind them, in the three
// modes and with several accents; the Home cards stay inside their page, wide and narrow,
// left to right and right to left.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerAvecBibliotheque, dansLaPage, serveurSonMuet, jouerPistes, RACINE } = require("./aide");

const FFMPEG = fs.existsSync(path.join(RACINE, "build/bin/ffmpeg")) ? path.join(RACINE, "build/bin/ffmpeg") : "ffmpeg";
const CLICHES = process.env.VANTELOR_CLICHES;
const MODES = ["clair", "sombre", "verre"];
const CONTRASTE_MIN = 4.5;

serveurSonMuet();

const GENRES = ["Pop", "Hip Hop", "Rap", "Dance", "R&B", "Reggae"];

// Tracks over three albums in two folders, with the genres the mood cards draw from.
function genererBibliotheque(racine) {
  const chemins = [];
  for (let i = 0; i < 12; i++) {
    const dossier = path.join(racine, i < 6 ? "Premier dossier" : "Second dossier");
    fs.mkdirSync(dossier, { recursive: true });
    const chemin = path.join(dossier, `piste${String(i + 1).padStart(2, "0")}.mp3`);
    const r = spawnSync(FFMPEG, ["-v", "error", "-y", "-f", "lavfi", "-i", `sine=frequency=${220 + 40 * i}:duration=30`, "-b:a", "32k",
      "-metadata", `title=Une chanson au titre assez long numero ${i + 1}`, "-metadata", `artist=Artiste ${1 + (i % 3)}`,
      "-metadata", `album=Album ${1 + (i % 4)}`, "-metadata", `genre=${GENRES[i % GENRES.length]}`, chemin], { encoding: "utf8" });
    assert.strictEqual(r.status, 0, r.stderr);
    chemins.push(chemin);
  }
  return chemins;
}

const attendreImages = (driver) => dansLaPage(driver, function (fini) {
  requestAnimationFrame(function () { requestAnimationFrame(function () { setTimeout(fini, 50); }); });
});

// The lowest contrast (its 3rd percentile, so that a few blended edge pixels do not decide)
// between a text's colour and the pixels painted behind it: the text and its shadow are
// hidden, the window is shot, and each pixel of the text's box is read back on a canvas.
async function contraste(driver, selecteur) {
  const boite = await driver.executeScript(function (selecteur) {
    const el = document.querySelector(selecteur);
    if (!el) return null;
    // The content box: a pill's rounded ends show what lies under the pill, not under the text.
    const r = el.getBoundingClientRect();
    const s = getComputedStyle(el);
    const bord = (cote) => parseFloat(s["padding" + cote]) + parseFloat(s["border" + cote + "Width"]);
    const resultat = { x: r.left + bord("Left"), y: r.top + bord("Top"), l: r.width - bord("Left") - bord("Right"),
      h: r.height - bord("Top") - bord("Bottom"), couleur: s.color, ratio: window.devicePixelRatio || 1 };
    el.style.setProperty("color", "transparent", "important");
    el.style.setProperty("text-shadow", "none", "important");
    return resultat;
  }, selecteur);
  assert.ok(boite && boite.l > 0 && boite.h > 0, `no box for ${selecteur}`);
  await attendreImages(driver);
  const png = await driver.takeScreenshot();
  return dansLaPage(driver, function (selecteur, png, boite, fini) {
    const el = document.querySelector(selecteur);
    el.style.removeProperty("color");
    el.style.removeProperty("text-shadow");
    const image = new Image();
    image.onload = function () {
      const toile = document.createElement("canvas");
      toile.width = image.width;
      toile.height = image.height;
      const ctx = toile.getContext("2d");
      ctx.drawImage(image, 0, 0);
      const x = Math.round(boite.x * boite.ratio), y = Math.round(boite.y * boite.ratio);
      const l = Math.max(1, Math.round(boite.l * boite.ratio)), h = Math.max(1, Math.round(boite.h * boite.ratio));
      const pixels = ctx.getImageData(x, y, l, h).data;
      const m = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?/.exec(boite.couleur);
      const texte = [Number(m[1]), Number(m[2]), Number(m[3])];
      const alpha = m[4] === undefined ? 1 : Number(m[4]);
      const lin = function (c) { c /= 255; return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); };
      const lum = function (rgb) { return 0.2126 * lin(rgb[0]) + 0.7152 * lin(rgb[1]) + 0.0722 * lin(rgb[2]); };
      const ratios = [];
      for (let i = 0; i < pixels.length; i += 4) {
        const fond = [pixels[i], pixels[i + 1], pixels[i + 2]];
        const vu = texte.map(function (c, k) { return alpha * c + (1 - alpha) * fond[k]; });
        const a = lum(vu), b = lum(fond);
        ratios.push((Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05));
      }
      ratios.sort(function (a, b) { return a - b; });
      fini({ ratio: Math.round(ratios[Math.floor(ratios.length * 0.03)] * 100) / 100, couleur: boite.couleur });
    };
    image.onerror = function () { fini({ erreur: "screenshot unreadable" }); };
    image.src = "data:image/png;base64," + png;
  }, selecteur, png, boite);
}

async function cliche(driver, nom) {
  if (!CLICHES) return;
  fs.mkdirSync(CLICHES, { recursive: true });
  fs.writeFileSync(path.join(CLICHES, `${nom}.png`), await driver.takeScreenshot(), "base64");
}

async function cliches(driver, nom, modes = MODES) {
  if (!CLICHES) return;
  fs.mkdirSync(CLICHES, { recursive: true });
  for (const mode of modes) {
    await driver.executeScript(`basculerMode('${mode}')`);
    await driver.sleep(500);
    fs.writeFileSync(path.join(CLICHES, `${nom}-${mode}.png`), await driver.takeScreenshot(), "base64");
  }
}

const cliquer = (driver, selecteur) => driver.executeScript(`document.querySelector(${JSON.stringify(selecteur)}).click()`);

// What lies outside the box that clips it without scrolling, in the Home page.
function horsCadre() {
  const fautes = [];
  for (const el of document.querySelectorAll(".lecteur-accueil *, #lecteur-accueil-selection-mini *")) {
    const r = el.getBoundingClientRect();
    if (!r.width || !r.height || el.closest("[hidden]")) continue;
    let a = el.parentElement;
    while (a && getComputedStyle(a).overflowX === "visible") a = a.parentElement;
    if (!a) continue;
    const s = getComputedStyle(a);
    if ((s.overflowX === "auto" || s.overflowX === "scroll") && a.scrollWidth > a.clientWidth + 1) continue;
    const ra = a.getBoundingClientRect();
    if (r.right > ra.right + 1 || r.left < ra.left - 1) fautes.push(`${el.className} hors de ${a.className || a.id}`);
  }
  return fautes;
}

// Each sideways row of the Home page: its cards cut by an edge, whether that edge's arrow
// shows, and no card wider than the row.
function rangeesAccueil() {
  const rtl = document.documentElement.dir === "rtl";
  return [...document.querySelectorAll(".lecteur-defilement-enveloppe")].filter((e) => e.offsetParent).map(function (enveloppe) {
    const rangee = enveloppe.querySelector(":scope > :not(button)");
    const vue = rangee.getBoundingClientRect();
    const cartes = [...rangee.children].filter((c) => c.getBoundingClientRect().width > 0 && !c.classList.contains("note"));
    const visible = (b) => Number(getComputedStyle(b).opacity) > 0.5 && getComputedStyle(b).pointerEvents !== "none";
    const droite = enveloppe.querySelector(rtl ? ".lecteur-defilement-bouton-gauche" : ".lecteur-defilement-bouton-droite");
    const gauche = enveloppe.querySelector(rtl ? ".lecteur-defilement-bouton-droite" : ".lecteur-defilement-bouton-gauche");
    return {
      id: rangee.id,
      tropLarges: cartes.filter((c) => c.getBoundingClientRect().width > rangee.clientWidth).length,
      coupeesDroite: cartes.filter((c) => c.getBoundingClientRect().right > vue.right + 1).length,
      coupeesGauche: cartes.filter((c) => c.getBoundingClientRect().left < vue.left - 1).length,
      flecheDroite: visible(droite), flecheGauche: visible(gauche),
    };
  });
}

test("lisibilite et place dans la vraie fenetre", async (t) => {
  const { driver } = await demarrerAvecBibliotheque(t, genererBibliotheque, { width: 1600, height: 900 }, 12);
  await jouerPistes(driver, 0);
  await driver.executeScript("basculerLecturePause()");
  const mode = async (m) => { await driver.executeScript(`basculerMode('${m}')`); await driver.sleep(500); };

  await t.test("la ligne en cours se lit dans chaque mode, avec le theme par defaut, un clair et des accents satures", async () => {
    await cliquer(driver, '[data-lecteur-section="musiques"]');
    const titre = ".lecteur-liste-morceaux .piste-en-cours .ligne-video-playlist-titre";
    const titreFile = "#lecteur-file-attente-detail-liste .piste-en-cours .ligne-video-playlist-titre";
    await driver.wait(async () => driver.executeScript(`return !!document.querySelector(${JSON.stringify(titre)})`), 15000);
    await cliches(driver, "ligne-en-cours");
    const mesures = [];
    // The start's own theme, a light wallpaper's theme, then a pale and a dark saturated accent.
    for (const choix of [null, "Theme 14", "#FFFF00", "#000080"]) {
      if (choix && choix.startsWith("#")) await driver.executeScript(`choisirCouleur('${choix}')`);
      else if (choix) await dansLaPage(driver, function (nom, fini) { choisirTheme(trouverTheme(nom)); derniereAnalyseTheme.then(fini); }, choix);
      for (const m of MODES) {
        await mode(m);
        mesures.push({ choix, mode: m, liste: "musiques", ...await contraste(driver, titre) });
      }
      await driver.executeScript("ouvrirPageFileAttente()");
      await driver.wait(async () => driver.executeScript(`return !!document.querySelector(${JSON.stringify(titreFile)})`), 15000);
      // The queue is a page with a mode of its own, taken from its picture.
      for (const m of MODES) {
        await driver.executeScript(`appliquerModePage(elCoquilleFile, '${m}')`);
        await driver.sleep(500);
        if (choix === "Theme 14") await cliche(driver, `file-${m}`);
        mesures.push({ choix, mode: m, liste: "file", ...await contraste(driver, titreFile) });
      }
      await driver.executeScript("fermerToutesLesPagesDetail()");
      await driver.sleep(500);
    }
    const faibles = mesures.filter((m) => !(m.ratio >= CONTRASTE_MIN));
    assert.deepStrictEqual(faibles, [], JSON.stringify(mesures));
  });

  await t.test("le toast d'erreur cache ce qui est derriere lui et son texte se lit", async () => {
    // A title right behind the toast, in the mode's text colour.
    await driver.executeScript(`const toast = document.getElementById("notification-toast");
      const titre = document.createElement("div");
      titre.id = "titre-sous-toast";
      titre.textContent = "TITRE DERRIERE LE TOAST TITRE DERRIERE";
      titre.style.cssText = "position:absolute;top:60px;left:50%;transform:translateX(-50%);z-index:150;font:800 30px sans-serif;white-space:nowrap;color:var(--text-primary)";
      toast.parentElement.insertBefore(titre, toast);
      afficherNotificationTemporaire("Impossible de lire ce fichier", 120000, { type: "erreur" });`);
    await driver.sleep(500);
    const mesures = [];
    for (const m of MODES) {
      await mode(m);
      mesures.push({ mode: m, ...await contraste(driver, "#notification-toast-texte") });
    }
    await cliches(driver, "toast");
    await driver.executeScript("document.getElementById('titre-sous-toast').remove(); document.getElementById('notification-toast').hidden = true");
    assert.deepStrictEqual(mesures.filter((m) => !(m.ratio >= CONTRASTE_MIN)), [], JSON.stringify(mesures));
  });

  await t.test("un long titre se coupe a sa fin et un long toast reste dans la fenetre, dans les deux sens", async () => {
    const latin = "Concert_integral_enregistre_en_direct_au_festival_" + "x".repeat(150);
    const arabe = "أغنية طويلة جدا عن البحر والسماء والليل والنجوم والقمر والرياح الباردة في الشتاء الطويل النسخة الكاملة مع الكلمات ".repeat(2).trim();
    await driver.executeScript(`const titres = arguments;
      fileAttente = Array.from(titres, (titre, i) => ({ id: 900 + i, type: "video", url: "https://exemple.test/v" + i, titre: titre, vignette: null,
        sousTitre: "3:00", info: { title: titre, duration: 180, ext: "mp4" }, statut: "pause", idTelechargement: null, jeton: 0,
        pourcentage: 42, vitesseMoS: null, reglages: null }));
      dessinerFileAttente();
      historique = Array.from(titres, (titre, i) => ({ id: 50 + i, type: "video", titre: titre, vignette: null, sousTitre: "3:00 · MP4",
        qualiteValeur: "best", dateAjout: i, chemin: "/tmp/absent" + i }));
      rendreHistorique();`, latin, arabe);
    // Each cell's first letter, laid out without the ellipsis, lies inside the cell, and the
    // cell runs in its text's direction, whose end takes the ellipsis.
    const cellules = (selecteur) => driver.executeScript(function (selecteur) {
      return Array.from(document.querySelectorAll(selecteur)).filter((el) => el.getClientRects().length).map(function (el) {
        el.style.textOverflow = "clip";
        const b = el.getBoundingClientRect();
        const r = document.createRange();
        r.setStart(el.firstChild, 0);
        r.setEnd(el.firstChild, 1);
        const premier = r.getBoundingClientRect();
        el.style.textOverflow = "";
        return { texte: el.textContent.slice(0, 12), direction: getComputedStyle(el).direction, coupe: el.scrollWidth > el.clientWidth,
          debutVisible: premier.left >= b.left - 1 && premier.right <= b.right + 1 };
      });
    }, selecteur);
    const attendu = [latin, arabe].map((texte, i) => ({ texte: texte.slice(0, 12), direction: i ? "rtl" : "ltr", coupe: true, debutVisible: true }));
    for (const langue of ["fr", "ar"]) {
      await driver.executeScript(`appliquerLangue('${langue}')`);
      await driver.executeScript("basculerOnglet('telecharger')");
      await driver.sleep(400);
      await cliches(driver, `titres-file-${langue}`);
      assert.deepStrictEqual(await cellules(".titre-ligne-file-attente"), attendu, `${langue}: queue`);
      await driver.executeScript("basculerOnglet('historique')");
      await driver.sleep(400);
      await cliches(driver, `titres-historique-${langue}`);
      assert.deepStrictEqual(await cellules(".titre-carte-historique"), [...attendu].reverse(), `${langue}: history`);
      await driver.executeScript(`basculerOnglet('lecteur'); document.querySelector('[data-lecteur-section="musiques"]').click();`);
      await driver.sleep(400);
      await driver.executeScript(`const titres = document.querySelectorAll(".lecteur-liste-morceaux .ligne-video-playlist-titre");
        titres[0].textContent = arguments[0]; titres[1].textContent = arguments[1];`, latin, arabe);
      await cliches(driver, `titres-bibliotheque-${langue}`);
      assert.deepStrictEqual((await cellules(".lecteur-liste-morceaux .ligne-video-playlist-titre")).slice(0, 2), attendu, `${langue}: library`);

      // An error naming a link, which has no space to break at.
      const erreur = `Échec du téléchargement de "${latin}" : ERROR: https://exemple.test/${"z".repeat(200)}`;
      await driver.executeScript("basculerOnglet('telecharger'); afficherNotificationTemporaire(arguments[0], 120000, { type: 'erreur' });", erreur);
      await driver.sleep(500);
      await cliches(driver, `toast-long-${langue}`);
      const toast = await driver.executeScript(`const el = document.getElementById("notification-toast"), r = el.getBoundingClientRect();
        const cadre = el.parentElement.getBoundingClientRect();
        return { deborde: el.scrollWidth > el.clientWidth, dansLeCadre: r.left >= cadre.left && r.right <= cadre.right };`);
      assert.deepStrictEqual(toast, { deborde: false, dansLeCadre: true }, `${langue}: toast`);
      await driver.executeScript("document.getElementById('notification-toast').hidden = true");
    }
    await driver.executeScript("appliquerLangue('fr'); fileAttente = []; dessinerFileAttente(); historique = []; rendreHistorique();");
  });

  await t.test("le badge Recommande ne couvre pas le rang et se lit, dans chaque langue essayee", async () => {
    await driver.executeScript("document.querySelector('.nav-item[data-onglet=\"theme\"]').click()");
    for (const langue of ["fr", "en", "ar", "ja", "ta"]) {
      await driver.executeScript(`appliquerLangue('${langue}'); afficherSuggestionsCouleur(["#FFFF00", "#000080", "#39FF14", "#E5E4E2"]);
        const bloc = document.getElementById("bloc-suggestions-couleur"), vue = bloc.closest(".view-pane");
        vue.scrollTop += bloc.getBoundingClientRect().top - vue.getBoundingClientRect().top - 200;`);
      await driver.sleep(300);
      const r = await driver.executeScript(function () {
        const pastille = document.querySelector("#suggestions-couleur-liste .galerie-couleur-pastille");
        const [a, b, p] = [".badge-recommande-couleur", ".badge-rang-couleur", null].map((s) => (s ? pastille.querySelector(s) : pastille).getBoundingClientRect());
        const dedans = (x) => x.left >= p.left - 0.5 && x.right <= p.right + 0.5 && x.top >= p.top - 0.5 && x.bottom <= p.bottom + 0.5;
        return { chevauche: a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom, dedans: dedans(a) && dedans(b) };
      });
      if (langue === "fr" || langue === "ja") await cliches(driver, `badge-${langue}`);
      assert.deepStrictEqual(r, { chevauche: false, dedans: true }, langue);
    }
    for (const m of MODES) {
      await mode(m);
      const c = await contraste(driver, "#suggestions-couleur-liste .badge-recommande-couleur");
      assert.ok(c.ratio >= CONTRASTE_MIN, `${m}: ${JSON.stringify(c)}`);
    }
  });

  await t.test("les cartes de l'accueil restent dans la page ou s'annoncent defilables", async () => {
    await driver.executeScript(`document.querySelector('.nav-item[data-onglet="lecteur"]').click();
      document.querySelector('[data-lecteur-section="accueil"]').click();`);
    for (const [largeur, hauteur] of [[1600, 900], [1024, 700]]) {
      await driver.manage().window().setRect({ width: largeur, height: hauteur });
      for (const langue of ["fr", "ar"]) {
        await driver.executeScript(`appliquerLangue('${langue}')`);
        await driver.sleep(800);
        const quoi = `${largeur}x${hauteur} ${langue}`;
        await cliches(driver, `accueil-${largeur}-${langue}`, largeur === 1024 || langue === "ar" ? MODES : []);
        assert.deepStrictEqual(await driver.executeScript(horsCadre), [], quoi);
        const rangees = await driver.executeScript(rangeesAccueil);
        assert.ok(rangees.some((r) => r.coupeesDroite + r.coupeesGauche > 0), `${quoi}: a row holds more cards than it shows`);
        for (const r of rangees) {
          assert.strictEqual(r.tropLarges, 0, `${quoi} ${r.id}: a card wider than its row`);
          assert.deepStrictEqual([r.flecheDroite, r.flecheGauche], [r.coupeesDroite > 0, r.coupeesGauche > 0], `${quoi} ${JSON.stringify(r)}`);
        }
      }
    }
    // The arrow toward the hidden cards brings them in, right to left as left to right.
    for (const langue of ["ar", "fr"]) {
      await driver.executeScript(`appliquerLangue('${langue}')`);
      const avant = await driver.executeScript(`const r = document.getElementById("lecteur-rangee-selection-rapide"); return Math.abs(r.scrollLeft)`);
      await driver.executeScript(`document.getElementById("lecteur-rangee-selection-rapide").parentElement.querySelector(".lecteur-defilement-bouton-droite").click()`);
      await driver.wait(async () => (await driver.executeScript(`return Math.abs(document.getElementById("lecteur-rangee-selection-rapide").scrollLeft)`)) > avant + 50, 5000, langue);
      const r = (await driver.executeScript(rangeesAccueil)).find((x) => x.id === "lecteur-rangee-selection-rapide");
      assert.strictEqual(langue === "ar" ? r.flecheDroite : r.flecheGauche, true, `${langue}: the way back shows`);
      await driver.executeScript(`document.getElementById("lecteur-rangee-selection-rapide").scrollLeft = 0`);
    }
  });
});
