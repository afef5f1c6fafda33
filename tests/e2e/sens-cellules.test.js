// Single-line cells that hold a user's text (titles, artists, albums, playlist names, file
// names) take that text's own direction in the real window: a long Arabic title in the French
// interface, or a long Latin one in the Arabic interface, keeps its beginning and is cut at its
// end. Every visible cut-off cell of each screen is checked, so that one left out shows.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerApplication, dossiersFrais, serveurSonMuet, jouerPistes, RACINE, supprimerDossiers } = require("./aide");

const FFMPEG = fs.existsSync(path.join(RACINE, "build/bin/ffmpeg")) ? path.join(RACINE, "build/bin/ffmpeg") : "ffmpeg";
const CAPTURES = path.join(RACINE, "docs/captures/audit-navigateur");
const MODES = ["clair", "sombre", "verre"];

serveurSonMuet();

const ARABE = "أغنية طويلة جدا عن البحر والسماء والليل والنجوم والقمر والرياح الباردة في الشتاء الطويل النسخة الكاملة";
const LATIN = "Concert integral enregistre en direct au festival des nuits longues, version complete remasterisee";

function genererBibliotheque(racine) {
  const pistes = [
    [ARABE, "فرقة الموسيقى الشرقية الكبرى للحفلات الطويلة جدا", "ألبوم الليالي الطويلة في المدينة القديمة"],
    [LATIN, "The Very Long Named Orchestra Of The Northern Coast", "Live recordings from the northern coast festival"],
  ];
  for (let i = 0; i < 6; i++) {
    const [titre, artiste, album] = pistes[i % 2];
    const dossier = path.join(racine, i % 2 ? "Dossier aux noms latins tres longs pour la grille" : "مجلد الأغاني العربية الطويلة جدا للشبكة");
    fs.mkdirSync(dossier, { recursive: true });
    const r = spawnSync(FFMPEG, ["-v", "error", "-y", "-f", "lavfi", "-i", `sine=frequency=${300 + 50 * i}:duration=20`, "-b:a", "32k",
      "-metadata", `title=${titre} ${i + 1}`, "-metadata", `artist=${artiste}`, "-metadata", `album=${album}`,
      path.join(dossier, `${i % 2 ? "piste" : "أغنية"}-${i + 1}-${"x".repeat(40)}.mp3`)], { encoding: "utf8" });
    assert.strictEqual(r.status, 0, r.stderr);
  }
}

// Every visible cell cut with an ellipsis whose text starts in a script (its first strong
// letter): its direction, and whether its first letter, laid out without the ellipsis, lies
// inside it. Cells of interface text in the interface's script are left aside.
function cellulesCoupees() {
  const fort = /[A-Za-z\u00C0-\u024F]|[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;
  const sortie = [];
  for (const el of document.querySelectorAll("body *")) {
    if (!el.getClientRects().length || el.children.length) continue;
    const s = getComputedStyle(el);
    if (s.textOverflow !== "ellipsis" || s.whiteSpace !== "nowrap" || s.visibility === "hidden") continue;
    if (el.scrollWidth <= el.clientWidth + 1) continue;
    const texte = el.textContent;
    const m = texte.match(fort);
    if (!m || !el.firstChild) continue;
    const sensTexte = /[A-Za-z\u00C0-\u024F]/.test(m[0]) ? "ltr" : "rtl";
    if (sensTexte === document.documentElement.dir) continue;
    const b = el.getBoundingClientRect();
    if (b.width < 20 || b.bottom < 0 || b.top > innerHeight) continue;
    el.style.textOverflow = "clip";
    const r = document.createRange();
    r.setStart(el.firstChild, m.index);
    r.setEnd(el.firstChild, m.index + 1);
    const premier = r.getBoundingClientRect();
    el.style.textOverflow = "";
    sortie.push({ classe: el.className, texte: texte.slice(0, 16), direction: s.direction, attendu: sensTexte,
      debutVisible: premier.left >= b.left - 1 && premier.right <= b.right + 1 });
  }
  return sortie;
}

test("les cellules d'une ligne prennent le sens de leur texte dans la vraie fenetre", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const source = path.join(dossiers.base, "medias");
  genererBibliotheque(source);
  fs.mkdirSync(CAPTURES, { recursive: true });
  const app = await demarrerApplication({ dossiers });
  t.after(() => app.fermer());
  const { driver } = app;
  await driver.manage().window().setRect({ width: 1280, height: 800 });
  await driver.executeScript(`window.__CADRE__.dialog.open = () => Promise.resolve([${JSON.stringify(source)}]);
    document.querySelector('.nav-item[data-onglet="lecteur"]').click();`);
  await driver.executeScript("document.getElementById('btn-bienvenue-autre-dossier').click()");
  await driver.wait(async () => driver.executeScript("return fichiersAudio().length === 6"), 60000);
  // The first Arabic track, in the sorted order.
  await jouerPistes(driver, 3);
  await driver.executeScript(`basculerLecturePause();
    const p = creerPlaylist(arguments[0]); ajouterFichiersAPlaylist(p, fichiersAudio());
    creerPlaylist(arguments[1]);`, "قائمة تشغيل الأغاني المفضلة للرحلات الطويلة في الصيف", "Ma liste de lecture pour les tres longs voyages d'ete");

  // Each screen, how to show it, and the cells it must show cut.
  const ecrans = [
    ["musiques", "appliquerSectionLecteur('musiques')", ["ligne-video-playlist-titre", "ligne-video-playlist-sous-titre"]],
    ...["album", "dossiers", "artiste"].map((o) => [o, `document.querySelector('[data-onglet-musiques="${o}"]').click()`, ["lecteur-carte-album-titre"]]),
    ["retour-morceaux", "document.querySelector('[data-onglet-musiques=\"morceaux\"]').click()", []],
    ["accueil", "appliquerSectionLecteur('accueil')", ["lecteur-carte-rapide-nom"]],
    ["playlist", "appliquerSectionLecteur('playlist')", ["ligne-video-playlist-titre"]],
    // A Latin query then an Arabic one: the results hold the named playlists of each script.
    ...[["recherche", "a"], ["recherche-arabe", "ل"]].map(([n, q]) => [n, `appliquerSectionLecteur('recherche'); elChampRecherche.value = '${q}'; lancerRecherche();`,
      ["ligne-video-playlist-titre"]]),
  ];
  for (const langue of ["fr", "ar"]) {
    await driver.executeScript(`appliquerLangue('${langue}')`);
    for (const [nom, montrer, attendues] of ecrans) {
      await driver.executeScript(montrer);
      await driver.sleep(700);
      const cellules = await driver.executeScript(cellulesCoupees);
      const quoi = `${langue} ${nom}: ${JSON.stringify(cellules)}`;
      assert.deepStrictEqual(cellules.filter((c) => c.direction !== c.attendu || !c.debutVisible), [], quoi);
      for (const classe of attendues) assert.ok(cellules.some((c) => c.classe.split(" ").includes(classe)), `${classe} - ${quoi}`);
      // The player's bar holds the playing track, whose text runs against the French interface.
      if (nom === "musiques") {
        const barre = await driver.executeScript(`return ["lecteur-barre-titre", "lecteur-barre-soustitre"].map((id) => getComputedStyle(document.getElementById(id)).direction)`);
        assert.deepStrictEqual(barre, ["rtl", "rtl"], `${langue}: bar`);
      }
      const modes = ["musiques", "album", "playlist", "recherche"].includes(nom) ? MODES : [];
      for (const m of modes) {
        await driver.executeScript(`basculerMode('${m}')`);
        await driver.sleep(400);
        fs.writeFileSync(path.join(CAPTURES, `sens-${nom}-${langue}-${m}.png`), await driver.takeScreenshot(), "base64");
      }
    }
  }
});
