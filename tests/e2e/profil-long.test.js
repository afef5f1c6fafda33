// A long-time user's profile (bench/profil_long.js: 10,000 history entries, 20,000 play
// counts, 3,000 favourites, 200 playlists of 100 files) through the real window: changes
// saved while the record is large come back whole after a restart, ten changes within a
// second (saves running meanwhile) lose none, and a data folder that refuses the saves is
// told once.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { demarrerApplication, dansLaPage } = require("./aide");
const { genererProfilLong } = require("../../bench/profil_long");

const LOURDES = ["historique", "nombreEcoutes", "favoris", "playlists"];

// FNV-1a over the JSON text with every object's keys sorted, run in the page and here.
function empreinte(valeur) {
  const trie = (v) => (Array.isArray(v) ? v.map(trie) : v && typeof v === "object"
    ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, trie(v[k])])) : v);
  const texte = JSON.stringify(trie(valeur));
  let h = 0x811c9dc5;
  for (let i = 0; i < texte.length; i++) h = Math.imul(h ^ texte.charCodeAt(i), 0x01000193) >>> 0;
  return texte.length + ":" + h;
}

// The page's next saves are over: every change asked so far is on disk or refused.
const sauvegardesFinies = (driver) => dansLaPage(driver, function (fini) {
  chaineSauvegardePreferences.then(function () { fini(); });
});

// The record has the first-launch assistant seen: the start is waited for here, with the
// time a record of this size may take on a loaded machine.
async function demarrer(dossiers) {
  const app = await demarrerApplication({ dossiers, assistant: true });
  await app.driver.wait(() => app.driver.executeScript(
    "return typeof initialisationTerminee !== 'undefined' && initialisationTerminee === true"), 300000);
  return app;
}

test("un profil d'un an d'usage", async (t) => {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), "profil-long-"));
  let app = null;
  // The application goes first: it writes into the folder until it is closed.
  t.after(async () => {
    if (app) await app.fermer({ garderDossiers: true });
    fs.rmSync(base, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  });
  const dossiers = genererProfilLong(base);
  const fichier = path.join(dossiers.application, "preferences.json");
  const genere = JSON.parse(fs.readFileSync(fichier, "utf8"));
  // Seven tracks of the record, each played once more.
  const joues = Object.keys(genere.nombreEcoutes).slice(0, 7);
  let ajout = null;

  app = await demarrer(dossiers);
  await t.test("dix changements en une seconde, pendant que les sauvegardes tournent, sont tous enregistres", async () => {
    // A setting, seven plays, a playlist renamed and a file added to another, 100 ms apart:
    // most come while a save of the whole record is under way.
    ajout = await dansLaPage(app.driver, function (joues, fini) {
      let ajoute = null;
      const changements = [function () { basculerMode("sombre"); }].concat(joues.map(function (chemin) {
        return function () { enregistrerEcoute({ chemin: chemin }); };
      }), [function () {
        const p = playlistsNommees[0];
        renommerPlaylist(p.id, "Renommee", p.icone, p.couleur1, p.couleur2);
      }, function () {
        ajouterFichiersAPlaylist(playlistsNommees[1], [{ chemin: playlistsNommees[0].fichiers[0].chemin }]);
        ajoute = playlistsNommees[1].fichiers.at(-1);
        sauvegarderPreferences();
      }]);
      (function suivant(k) {
        if (k === changements.length) return chaineSauvegardePreferences.then(function () { fini(ajoute); });
        changements[k]();
        setTimeout(function () { suivant(k + 1); }, 100);
      })(0);
    }, joues);
    const ecrit = JSON.parse(fs.readFileSync(fichier, "utf8"));
    assert.strictEqual(ecrit.themeMode, "sombre");
    for (const chemin of joues) assert.strictEqual(ecrit.nombreEcoutes[chemin], genere.nombreEcoutes[chemin] + 1, chemin);
    assert.strictEqual(ecrit.playlists[0].nom, "Renommee");
    assert.deepStrictEqual(ecrit.playlists[1].fichiers.at(-1), ajout);
  });
  await app.fermer({ garderDossiers: true });

  app = await demarrer(dossiers);
  await t.test("apres un redemarrage le record est relu entier", async () => {
    // Each heavy value is compared by a hash of its JSON text (map keys in byte order, as
    // the host stores them): megabytes do not cross the driver.
    // The page's policy forbids evaluating text: the hash comes within the driver's script.
    const relu = await app.driver.executeAsyncScript(`const empreinte = ${empreinte.toString()};
      const [cles, fini] = arguments;
      window.__CADRE__.core.invoke("charger_preferences", {}).then(function (p) {
        const r = { themeMode: p.themeMode, page: historique.length };
        for (const cle of cles) r[cle] = empreinte(p[cle]);
        fini(r);
      });`, LOURDES);
    assert.strictEqual(relu.themeMode, "sombre");
    assert.strictEqual(relu.page, 10000);
    const attendu = structuredClone(genere);
    for (const chemin of joues) attendu.nombreEcoutes[chemin] += 1;
    attendu.playlists[0].nom = "Renommee";
    attendu.playlists[1].fichiers.push(ajout);
    for (const cle of LOURDES) assert.strictEqual(relu[cle], empreinte(attendu[cle]), cle);
  });

  await t.test("une page rechargee relit le record entier, et sa sauvegarde ne perd rien", async () => {
    const avant = fs.readFileSync(fichier, "utf8");
    await app.driver.navigate().refresh();
    await app.driver.wait(() => app.driver.executeScript(
      "return typeof initialisationTerminee !== 'undefined' && initialisationTerminee === true"), 300000);
    const r = await dansLaPage(app.driver, function (fini) {
      const etat = { historique: historique.length, playlists: playlistsNommees.length, favoris: favorisSet.size,
        ecoutes: Object.keys(nombreEcoutesParChemin).length };
      dernierePositionLue += 1;
      sauvegarderPreferences();
      chaineSauvegardePreferences.then(function () { fini(etat); });
    });
    assert.deepStrictEqual(r, { historique: 10000, playlists: 200, favoris: genere.favoris.length,
      ecoutes: Object.keys(genere.nombreEcoutes).length });
    const ecrit = JSON.parse(fs.readFileSync(fichier, "utf8"));
    assert.strictEqual(ecrit.dernierePositionLue, JSON.parse(avant).dernierePositionLue + 1);
    for (const cle of LOURDES) assert.strictEqual(empreinte(ecrit[cle]), empreinte(JSON.parse(avant)[cle]), cle);
  });

  await t.test("une entree retiree en page 3 de l'Historique quitte ses cartes et le record, seule", async () => {
    // The texts of the history's entries as loaded are built in steps after the start (the
    // page was reloaded just before): a removal before they are known sends the whole list.
    await app.driver.wait(() => app.driver.executeScript("return elementsAcquittes.has('historique')"), 60000);
    const r = await dansLaPage(app.driver, function (fini) {
      const envois = [];
      const texteOriginal = texteChangements;
      texteChangements = function () {
        const texte = texteOriginal.apply(this, arguments);
        envois.push({ taille: texte.length, morceaux: texte.includes('"morceauxHistorique":[{"gardees":[0,250]},{"gardees":[251,10000]}]') });
        return texte;
      };
      document.querySelector('.nav-item[data-onglet="historique"]').click();
      const vue = document.querySelector('.view-pane[data-vue="historique"]');
      const cartes = () => [...document.querySelectorAll("#historique-liste .carte-historique")];
      const ids = () => cartes().map(function (c) { return Number(c.dataset.idHistorique); });
      const premier = cartes().length;
      // Each scroll near the end draws the next page.
      for (let i = 0; i < 2; i++) {
        vue.scrollTop = vue.scrollHeight;
        vue.dispatchEvent(new Event("scroll"));
      }
      const avant = ids();
      cartes()[250].querySelector(".btn-retirer-historique").click();
      const apres = ids();
      // The save leaves once the frame is drawn: waited for after it.
      setTimeout(function () {
        chaineSauvegardePreferences.then(function () {
          texteChangements = texteOriginal;
          fini({ premier: premier, avant: avant, apres: apres, envois: envois });
        });
      }, 300);
    });
    assert.strictEqual(r.premier, 100);
    assert.strictEqual(r.avant.length, 300);
    // Newest first: the 251st card is the entry of id 9750; the 301st comes in last.
    assert.strictEqual(r.avant[250], 9750);
    assert.deepStrictEqual(r.apres, [...r.avant.filter((id) => id !== 9750), 9700]);
    // The removal sent the host the places of the entries it keeps, not their texts (the
    // record is stored oldest first).
    assert.strictEqual(r.envois.length, 1);
    assert.ok(r.envois[0].morceaux && r.envois[0].taille < 10000, JSON.stringify(r.envois));
    const octets = fs.readFileSync(fichier);
    const ecrit = JSON.parse(octets.toString("utf8"));
    assert.strictEqual(empreinte(ecrit.historique), empreinte(genere.historique.filter((h) => h.id !== 9750)));
    // The file is byte for byte what a whole save of the same state writes.
    await dansLaPage(app.driver, function (fini) {
      invoke("sauvegarder_preferences", null, { texteJson: textePreferences('{"preferences":', "}") }).then(function () { fini(); });
    });
    assert.ok(fs.readFileSync(fichier).equals(octets));
  });

  await t.test("une ecoute n'envoie que son compte, et le fichier est celui qu'ecrit une sauvegarde entiere", async () => {
    await sauvegardesFinies(app.driver);
    const deja = joues[3];
    const nouveau = path.join(dossiers.musique, "jamais-joue.mp3");
    const r = await dansLaPage(app.driver, function (chemins, fini) {
      const envois = [];
      const texteOriginal = texteChangements;
      texteChangements = function () {
        const texte = texteOriginal.apply(this, arguments);
        envois.push(texte);
        return texte;
      };
      const debut = performance.now();
      for (const chemin of chemins) enregistrerEcoute({ chemin: chemin });
      chaineSauvegardePreferences.then(function () {
        const duree = performance.now() - debut;
        texteChangements = texteOriginal;
        fini({ envois: envois, duree: duree });
      });
    }, [deja, nouveau]);
    t.diagnostic("two plays saved in " + r.duree.toFixed(1) + " ms: " + r.envois.map((e) => e.length + " bytes").join(", "));
    // Each save sends the plays' counts (and the recent plays' list), not the 20,000 counts.
    assert.ok(r.envois.length >= 1 && r.envois.every((e) => e.length < 20000 && !e.includes('"nombreEcoutes"')), r.envois.join("\n"));
    const octets = fs.readFileSync(fichier);
    const ecrit = JSON.parse(octets.toString("utf8"));
    assert.strictEqual(ecrit.nombreEcoutes[deja], genere.nombreEcoutes[deja] + 2);
    assert.strictEqual(ecrit.nombreEcoutes[nouveau], 1);
    assert.strictEqual(Object.keys(ecrit.nombreEcoutes).length, Object.keys(genere.nombreEcoutes).length + 1);
    // The file is byte for byte what a whole save of the same state writes.
    await dansLaPage(app.driver, function (fini) {
      invoke("sauvegarder_preferences", null, { texteJson: textePreferences('{"preferences":', "}") }).then(function () { fini(); });
    });
    assert.ok(fs.readFileSync(fichier).equals(octets));
  });

  await t.test("un dossier qui refuse les sauvegardes le dit une fois", async () => {
    await sauvegardesFinies(app.driver);
    // A folder with something in it where the file goes: every rename over it fails.
    fs.rmSync(fichier);
    fs.mkdirSync(path.join(fichier, "occupe"), { recursive: true });
    const r = await dansLaPage(app.driver, function (fini) {
      const textes = [];
      const original = afficherNotificationTemporaire;
      afficherNotificationTemporaire = function (message) {
        textes.push(message);
        return original.apply(this, arguments);
      };
      let n = 0;
      (function suivante() {
        if (n++ === 3) {
          afficherNotificationTemporaire = original;
          return fini({ textes: textes, journal: document.getElementById("journal").textContent });
        }
        // Never the mode last written ("sombre"): each save has a change to send.
        basculerMode(n % 2 ? "clair" : "verre");
        chaineSauvegardePreferences.then(suivante);
      })();
    });
    assert.strictEqual(r.textes.length, 1, JSON.stringify(r.textes));
    assert.match(r.textes[0], /^Enregistrement impossible : Impossible de finaliser l'enregistrement des preferences : /);
    const lignes = r.journal.split("\n").filter((l) => l.includes("Impossible d'enregistrer les preferences : "));
    assert.strictEqual(lignes.length, 3, r.journal);
    fs.rmSync(fichier, { recursive: true });
  });
});
