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
const { demarrerAvecBibliotheque, serveurSonMuet, jouerPistes, RACINE } = require("./aide");

const FFMPEG = fs.existsSync(path.join(RACINE, "build/bin/ffmpeg")) ? path.join(RACINE, "build/bin/ffmpeg") : "ffmpeg";
// Screenshots of each screen in the three modes, when a folder is named for them.
const CLICHES = process.env.VANTELOR_CLICHES;
const MODES = ["clair", "sombre", "verre"];

serveurSonMuet();

const ARABE = "أغنية طويلة جدا عن البحر والسماء والليل والنجوم والقمر والرياح الباردة في الشتاء الطويل النسخة الكاملة ".repeat(2).trim();
const LATIN = "Concert integral enregistre en direct au festival des nuits longues, version complete remasterisee ".repeat(2).trim();

function genererBibliotheque(racine) {
  const pistes = [
    [ARABE, "فرقة الموسيقى الشرقية الكبرى للحفلات الطويلة جدا في المدن القديمة والجديدة على ضفاف النهر الكبير وفي الجبال البعيدة",
      "ألبوم الليالي الطويلة في المدينة القديمة"],
    [LATIN, "The Very Long Named Orchestra Of The Northern Coast And Of All The Islands Along The Cold Sea In The Far North",
      "Live recordings from the northern coast festival"],
  ];
  for (let i = 0; i < 6; i++) {
    const [titre, artiste, album] = pistes[i % 2].map((x, j) => (j === 1 ? `${x} ${x}` : x));
    const dossier = path.join(racine, i % 2 ? "Dossier aux noms latins tres longs pour la grille" : "مجلد الأغاني العربية الطويلة جدا للشبكة");
    fs.mkdirSync(dossier, { recursive: true });
    const r = spawnSync(FFMPEG, ["-v", "error", "-y", "-f", "lavfi", "-i", `sine=frequency=${300 + 50 * i}:duration=20`, "-b:a", "32k",
      "-metadata", `title=${titre} ${i + 1}`, "-metadata", `artist=${artiste}`, "-metadata", `album=${album}`,
      path.join(dossier, `${i % 2 ? "piste" : "أغنية"}-${i + 1}-${"x".repeat(40)}.mp3`)], { encoding: "utf8" });
    assert.strictEqual(r.status, 0, r.stderr);
  }
}

// Every visible single-line cell with an ellipsis whose text starts in the script against the
// interface's direction (its first strong letter): its direction, whether it is cut, and
// whether its first letter, laid out without the ellipsis, lies inside it.
function cellulesCoupees() {
  const fort = /[A-Za-z\u00C0-\u024F]|[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;
  const sortie = [];
  for (const el of document.querySelectorAll("body *")) {
    if (!el.getClientRects().length || el.children.length) continue;
    const s = getComputedStyle(el);
    if (s.textOverflow !== "ellipsis" || s.whiteSpace !== "nowrap" || s.visibility === "hidden") continue;
    const coupe = el.scrollWidth > el.clientWidth + 1;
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
    sortie.push({ classe: el.className, texte: texte.slice(0, 16), direction: s.direction, attendu: sensTexte, coupe,
      debutVisible: premier.left >= b.left - 1 && premier.right <= b.right + 1 });
  }
  return sortie;
}

test("les cellules d'une ligne prennent le sens de leur texte dans la vraie fenetre", async (t) => {
  const { driver } = await demarrerAvecBibliotheque(t, genererBibliotheque, { width: 1100, height: 800 }, 6);
  // The first Arabic track, in the sorted order.
  await jouerPistes(driver, 3);
  // Named playlists, one in each script, with names of the longest length.
  const nomsListes = await driver.executeScript(`basculerLecturePause();
    const p = creerPlaylist(arguments[0]); ajouterFichiersAPlaylist(p, fichiersAudio());
    return [p.nom, creerPlaylist(arguments[1]).nom];`, "قائمة تشغيل الأغاني المفضلة للرحلات الطويلة في الصيف ".repeat(4).trim(),
  "Ma liste de lecture pour les tres longs voyages d'ete ".repeat(4).trim());

  // Each screen, how to show it, and the cells it must show.
  const ecrans = [
    ["musiques", "appliquerSectionLecteur('musiques')", ["ligne-video-playlist-titre", "ligne-video-playlist-sous-titre"]],
    ...["album", "dossiers", "artiste"].map((o) => [o, `document.querySelector('[data-onglet-musiques="${o}"]').click()`, ["lecteur-carte-album-titre"]]),
    ["retour-morceaux", "document.querySelector('[data-onglet-musiques=\"morceaux\"]').click()", []],
    ["accueil", "appliquerSectionLecteur('accueil')", ["lecteur-carte-rapide-nom"]],
    ["playlist", "appliquerSectionLecteur('playlist')", ["ligne-video-playlist-titre"]],
    // A query in the script against the interface's: its results, then its playlists alone.
    ["recherche", `appliquerSectionLecteur('recherche'); choisirFiltreRecherche('tout');
      elChampRecherche.value = document.documentElement.dir === "rtl" ? "a" : "ل"; lancerRecherche();`, ["ligne-video-playlist-titre"]],
    ["recherche-playlists", "voirPlusRecherche('playlists')", ["ligne-video-playlist-titre"]],
    // The detail pages of the other script's album and named playlist.
    ["album-detail", `appliquerSectionLecteur('musiques'); const rtl = document.documentElement.dir === "rtl";
      const f = fichiersAudio().filter((x) => /[A-Za-z]/.test(x.album[0]) === rtl); ouvrirPageAlbum(f[0].album, f);`, ["lecteur-detail-titre"]],
    ["playlist-detail", `fermerToutesLesPagesDetail(); appliquerSectionLecteur('playlist');
      ouvrirPlaylistDetail(playlistsNommees.find((p) => /[A-Za-z]/.test(p.nom[0]) === (document.documentElement.dir === "rtl")).id);`,
    ["lecteur-detail-titre"]],
    // The toolbox's list of chosen files.
    ["boite", `fermerToutesLesPagesDetail(); basculerOnglet('fichiers-locaux'); afficherCategorieLocale('fichiers');
      gestionnaireConvertir.definir(fichiersAudio().map((x) => x.chemin));`, ["nom-fichier-lot"]],
  ];
  for (const langue of ["fr", "ar"]) {
    await driver.executeScript(`appliquerLangue('${langue}'); basculerOnglet('lecteur'); gestionnaireConvertir.definir([]);`);
    for (const [nom, montrer, attendues] of ecrans) {
      await driver.executeScript(montrer);
      await driver.sleep(700);
      const cellules = await driver.executeScript(cellulesCoupees);
      const quoi = `${langue} ${nom}: ${JSON.stringify(cellules)}`;
      assert.deepStrictEqual(cellules.filter((c) => c.direction !== c.attendu || (c.coupe && !c.debutVisible)), [], quoi);
      for (const classe of attendues) assert.ok(cellules.some((c) => c.classe.split(" ").includes(classe)), `${classe} - ${quoi}`);
      // The named playlist of the other script, among the rows and the results.
      if (nom === "playlist" || nom === "recherche-playlists")
        assert.ok(cellules.some((c) => c.texte === nomsListes[langue === "fr" ? 0 : 1].slice(0, 16)), `named playlist - ${quoi}`);
      // The player's bar holds the playing track, whose text runs against the French interface.
      if (nom === "musiques") {
        const barre = await driver.executeScript(`return ["lecteur-barre-titre", "lecteur-barre-soustitre"].map((id) => getComputedStyle(document.getElementById(id)).direction)`);
        assert.deepStrictEqual(barre, ["rtl", "rtl"], `${langue}: bar`);
      }
      // The browser's address bar: an address runs left to right, its site in view; the empty
      // bar's hint runs the interface's way.
      if (nom === "musiques") {
        await driver.executeScript("basculerOnglet('navigateur')");
        const barreAdresse = await driver.executeScript(`const b = document.getElementById("navigateur-barre-adresse");
          const sens = arguments[0].map((v) => { b.value = v; return getComputedStyle(b).direction; });
          b.value = "";
          return sens;`, ["https://exemple.test/video?v=1", ""]);
        await driver.executeScript("basculerOnglet('lecteur')");
        assert.deepStrictEqual(barreAdresse, ["ltr", langue === "ar" ? "rtl" : "ltr"], `${langue}: address bar`);
      }
      const modes = !CLICHES ? [] : ["musiques", "album", "playlist", "recherche-playlists", "album-detail", "boite"].includes(nom) ? MODES : [];
      for (const m of modes) {
        await driver.executeScript(`basculerMode('${m}')`);
        await driver.sleep(400);
        fs.mkdirSync(CLICHES, { recursive: true });
        fs.writeFileSync(path.join(CLICHES, `sens-${nom}-${langue}-${m}.png`), await driver.takeScreenshot(), "base64");
      }
    }
  }
});
