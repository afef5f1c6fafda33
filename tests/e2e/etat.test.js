// The state files as the page meets them: first start, save then load, the stored queue
// text, and a refused record, then the same files after a restart.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { demarrerApplication, invoquer, dansLaPage, dossiersFrais, supprimerDossiers } = require("./aide");

const CLES = [
  "sponsorblockActif", "sponsorblockCategories", "sponsorblockDerniereConfirmation", "notificationsToastActives",
  "notificationsWindowsActives", "telechargementsSimultanes", "telechargementsParalleles", "numeroterFichiers",
  "accueilVantelorPlayer", "themeMode", "langue", "themeSwatch", "themeCouleurPerso", "themeFondPerso",
  "themeFondGalerie", "themeOpacite", "themeFlou", "themePolice", "dossiersSources", "fondDynamiqueAudio", "favoris",
  "dernieresEcoutes", "nombreEcoutes", "triPreferences", "playlists", "lectureAutoSuivant", "reprendreLecture",
  "dernierFichierLu", "dernierePositionLue", "pochetteCoinActive", "dossierSortieDefaut", "qualiteDefaut",
  "pochetteFondAppActive", "adapterModeParPisteActif", "historique", "profilPseudo", "profilProfession",
  "profilPhoto", "derniereAnnonceVue", "themeEffetVerreActif", "themeOpaciteAvantEffetVerre",
  "themeFlouAvantEffetVerre", "themeLecteurPageActuel", "pageLectureFlouFond", "pageLectureAssombrissementFond",
  "appFlouFond", "pageLectureFondSuitPochette", "pageLectureVarianteDisque", "albumMinTitres", "dossierMusiquesMin",
  "dossierVideosMin", "artisteMinTitres", "menuLecteurPersistantActif", "modeRepetition", "vitesseLecture", "volume",
  "cookiesNavigateur", "cheminCookiesFichier", "indiceMenuLecteurVu", "assistantPremierLancementVu",
  "filtresRechercheActifs", "rotationThemeActive", "rotationThemeIntervalleMs", "rotationThemeDerniere",
  "fonduEnchaineActif", "dureeFonduSecondes", "sousTitresActifs", "bandesEgaliseur", "boostVolumePourcentage",
];

test("les fichiers d'etat par le pont", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const donnees = path.join(dossiers.donnees, "rev.irorererovizirov.eru");
  const prefs = path.join(donnees, "preferences.json");
  const file = path.join(donnees, "file-attente.json");
  let app = await demarrerApplication({ dossiers });
  const { driver } = app;
  let enregistre;

  await t.test("premier demarrage: les 69 cles par defaut et une file vide", async () => {
    // The key order is read in the page: the driver's own transfer of objects doesn't keep it.
    const cles = await dansLaPage(driver, function (fini) {
      window.__CADRE__.core.invoke("charger_preferences", {}).then(function (v) { fini(Object.keys(v)); });
    });
    assert.deepStrictEqual(cles, CLES);
    const r = await invoquer(driver, "charger_preferences");
    assert.strictEqual(r.ok.themeFondGalerie, "image1.jpg");
    assert.strictEqual(r.ok.cookiesNavigateur, "");
    assert.deepStrictEqual(r.ok.bandesEgaliseur, [0, 0, 0, 0, 0]);
    assert.deepStrictEqual(await invoquer(driver, "charger_file_attente"), { ok: "[]" });
    // The folder exists (the web view keeps its own data there too), the queue file doesn't.
    // The start's analysis of Theme 1 may end after the set-up and then saves its colour:
    // any preferences file there is that save, and nothing else.
    assert.ok(fs.statSync(donnees).isDirectory());
    assert.ok(!fs.existsSync(file));
    await dansLaPage(driver, function (fini) { derniereAnalyseTheme.then(function () { fini(); }); });
    if (fs.existsSync(prefs)) {
      const ecrit = JSON.parse(fs.readFileSync(prefs, "utf8"));
      assert.strictEqual(ecrit.themeSwatch, "Theme 1");
      assert.match(ecrit.themeCouleurPerso, /^#[0-9a-f]{6}$/i);
    }
  });

  await t.test("une sauvegarde puis un chargement redonnent le meme record", async () => {
    const p = (await invoquer(driver, "charger_preferences")).ok;
    p.langue = "en";
    // A configured theme: a never-configured one is analysed again at the next start, and
    // that analysis may save once the set-up is done.
    p.themeSwatch = "Theme 2";
    p.themeCouleurPerso = "#123456";
    p.themeOpacite = 0.5;
    p.volume = 0.75;
    p.nombreEcoutes = { "/m/a.mp3": 3 };
    p.favoris = [{ chemin: "/m/a.mp3", dateAjout: 1700000000000 }];
    p.playlists = [{ id: "p1", nom: "Soir", icone: "lune", couleur1: null, couleur2: "#fff", dateCreation: 5,
      fichiers: [{ chemin: "C:\\m\\b.mp3", dateAjout: 6 }] }];
    assert.deepStrictEqual(await invoquer(driver, "sauvegarder_preferences", { preferences: p }), { ok: null });
    assert.deepStrictEqual((await invoquer(driver, "charger_preferences")).ok, p);
    const texte = fs.readFileSync(prefs, "utf8");
    assert.ok(texte.startsWith('{\n  "sponsorblockActif": false,\n'), texte.slice(0, 40));
    assert.ok(texte.includes('\n  "themeFlou": 40.0,\n'));
    assert.ok(texte.endsWith("\n}"));
    enregistre = p;
  });

  await t.test("un record refuse laisse le fichier tel quel", async () => {
    const avant = fs.readFileSync(prefs);
    const r = await invoquer(driver, "sauvegarder_preferences", { preferences: { telechargementsSimultanes: -1 } });
    assert.deepStrictEqual(r, { err: "invalid args `preferences` for command `sauvegarder_preferences`: " +
      "invalid value: integer `-1`, expected u32" });
    assert.deepStrictEqual(fs.readFileSync(prefs), avant);
  });

  await t.test("la file d'attente est gardee octet pour octet", async () => {
    assert.deepStrictEqual(await invoquer(driver, "sauvegarder_file_attente", { contenu: "pas du json" }), { ok: null });
    assert.deepStrictEqual(fs.readFileSync(file), Buffer.from("pas du json"));
    assert.deepStrictEqual(await invoquer(driver, "charger_file_attente"), { ok: "pas du json" });
  });

  await app.fermer({ garderDossiers: true });
  app = await demarrerApplication({ dossiers });
  t.after(() => app.fermer());

  await t.test("apres un redemarrage les deux fichiers sont relus", async () => {
    assert.deepStrictEqual((await invoquer(app.driver, "charger_preferences")).ok, enregistre);
    assert.deepStrictEqual(await invoquer(app.driver, "charger_file_attente"), { ok: "pas du json" });
  });
});
