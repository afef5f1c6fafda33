// Favourites, recent plays and play counts: what is loaded and saved, the rules of the four
// lists at their caps, the counters before and after the library is known, and the hearts.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerBibliotheque, fichier } = require("./aide");

const js = (v) => JSON.parse(JSON.stringify(v));

async function bibliotheque(fichiers, prefs = {}) {
  const p = chargerBibliotheque({ dossiers: { "/b": fichiers }, prefs });
  await p.horloge.avancer(0);
  return p;
}

function derniereSauvegarde(p) {
  const s = p.appels.filter((a) => a[0] === "sauvegarder_preferences");
  return s.length ? s[s.length - 1][1].preferences : null;
}

const chemins = (liste) => js([...liste].map((f) => f.chemin));

test("favoris stockes sans date: dates en millisecondes, ordre garde; le plus recent d'abord", async () => {
  const a = fichier("/b/a.mp3", { dateAjout: 1600000000 });
  const b = fichier("/b/b.mp3");
  const c = fichier("/b/c.mp3");
  const avant = Date.now();
  const p = await bibliotheque([a, b, c], {
    favoris: [{ chemin: "/b/a.mp3", dateAjout: 0 }, "/b/c.mp3", { chemin: "/b/absent.mp3", dateAjout: 1650000000000 }, { chemin: "/b/b.mp3", dateAjout: 1700000000000 }],
  });
  const favoris = js(p.page("fichiersFavoris()"));
  assert.deepStrictEqual(chemins(favoris), ["/b/b.mp3", "/b/c.mp3", "/b/a.mp3"], "newest added first, the absent path left out");
  const [fb, fc, fa] = favoris;
  assert.strictEqual(fb.dateAjout, 1700000000000);
  // Undated ones are dated now, a second apart in stored order: never a file's seconds.
  assert.ok(fa.dateAjout >= avant - 5000 && fa.dateAjout < fc.dateAjout && fc.dateAjout <= Date.now(), JSON.stringify(favoris));
  assert.strictEqual(p.page("bibliothequeReelle")[0].dateAjout, 1600000000, "the library's record is not changed");
  assert.strictEqual(p.document.querySelector(".lecteur-favoris-compteur").textContent, "3 fichiers");

  p.page("sauvegarderPreferences()");
  await p.horloge.avancer(0);
  const stocke = derniereSauvegarde(p).favoris;
  assert.deepStrictEqual(chemins(stocke), ["/b/a.mp3", "/b/c.mp3", "/b/absent.mp3", "/b/b.mp3"], "a path out of the library stays stored");
  assert.ok(stocke.every((e) => e.dateAjout > 1e12), "every stored date is in milliseconds");

  // Marked again (as from a multiple selection): same place, new date.
  p.page("ajouterFavori('/b/a.mp3')");
  const apres = js(p.page("fichiersFavoris()"));
  assert.deepStrictEqual(chemins(apres), ["/b/b.mp3", "/b/c.mp3", "/b/a.mp3"]);
  assert.ok(apres[2].dateAjout > fa.dateAjout);
  // Removed and marked again: it goes last, so it shows first.
  p.page("retirerFavori('/b/a.mp3'); ajouterFavori('/b/a.mp3')");
  assert.deepStrictEqual(chemins(js(p.page("fichiersFavoris()"))), ["/b/a.mp3", "/b/b.mp3", "/b/c.mp3"]);
});

test("ecoutes: deux fois de suite compte 2; la 101e chasse la plus ancienne, son compte reste", async () => {
  const fichiers = Array.from({ length: 101 }, (_, i) => fichier(`/b/f${String(i).padStart(3, "0")}.mp3`));
  const p = await bibliotheque(fichiers);
  p.page("enregistrerEcoute(bibliothequeReelle[0]); enregistrerEcoute(bibliothequeReelle[0])");
  assert.strictEqual(p.page("nombreEcoutesDe(bibliothequeReelle[0])"), 2);
  assert.deepStrictEqual(chemins(p.page("fichiersDernieresEcoutes()")), ["/b/f000.mp3"]);
  for (let i = 1; i <= 100; i++) p.page(`enregistrerEcoute(bibliothequeReelle[${i}])`);
  const recentes = chemins(p.page("fichiersDernieresEcoutes()"));
  assert.strictEqual(recentes.length, 100);
  assert.strictEqual(recentes[0], "/b/f100.mp3", "newest first");
  assert.ok(!recentes.includes("/b/f000.mp3"), "the oldest is pushed out");
  assert.strictEqual(p.page("nombreEcoutesDe(bibliothequeReelle[0])"), 2);
  assert.strictEqual(p.page("fichiersLesPlusEcoutes()")[0].chemin, "/b/f000.mp3");
  assert.strictEqual(p.page("nombreEcoutesDe(null)"), 0);
  assert.strictEqual(p.document.querySelector(".lecteur-dernieres-ecoutes-compteur").textContent, "100 fichiers");
  assert.strictEqual(p.document.querySelector(".lecteur-plus-ecoutes-compteur").textContent, "101 fichiers");
  // The recent plays are the library's own records; the rank follows the stored order.
  assert.strictEqual(p.page("fichiersDernieresEcoutes()[0] === bibliothequeReelle[100]"), true);
  assert.strictEqual(p.page("comparateurTriFichiers('recence-desc')(bibliothequeReelle[100], bibliothequeReelle[1])") < 0, true);

  p.page("sauvegarderPreferences()");
  await p.horloge.avancer(0);
  const stocke = derniereSauvegarde(p);
  assert.strictEqual(stocke.dernieresEcoutes.length, 100);
  assert.strictEqual(stocke.dernieresEcoutes[99], "/b/f100.mp3", "stored oldest first");
  assert.strictEqual(stocke.nombreEcoutes["/b/f000.mp3"], 2);
});

test("les plus ecoutes: au moins une ecoute, les 200 premiers de 250, egalites dans l'ordre de la bibliotheque", async () => {
  const fichiers = Array.from({ length: 260 }, (_, i) => fichier(`/b/g${String(i).padStart(3, "0")}.mp3`));
  const nombreEcoutes = {};
  // 250 played: counts 1..125, each twice (g000 and g001 both 1, ...); 10 never played.
  for (let i = 0; i < 250; i++) nombreEcoutes[`/b/g${String(i).padStart(3, "0")}.mp3`] = Math.floor(i / 2) + 1;
  const p = await bibliotheque(fichiers, { nombreEcoutes });
  const liste = chemins(p.page("fichiersLesPlusEcoutes()"));
  assert.strictEqual(liste.length, 200);
  assert.deepStrictEqual(liste.slice(0, 3), ["/b/g248.mp3", "/b/g249.mp3", "/b/g246.mp3"]);
  assert.strictEqual(liste[199], "/b/g051.mp3", "the 50 least played are cut");
  assert.strictEqual(p.document.querySelector(".lecteur-plus-ecoutes-compteur").textContent, "200 fichiers");
  // Clearing a recent play keeps its count.
  p.page("enregistrerEcoute(bibliothequeReelle[255]); dernieresEcoutesSet.delete('/b/g255.mp3')");
  assert.strictEqual(p.page("fichiersDernieresEcoutes()").length, 0);
  assert.strictEqual(p.page("nombreEcoutesDe(bibliothequeReelle[255])"), 1);
});

test("stockage illisible: ni liste ni objet comptent vide; derniers ajouts: les 100 plus recents, date absente a 0", async () => {
  const fichiers = Array.from({ length: 120 }, (_, i) => fichier(`/b/h${String(i).padStart(3, "0")}.mp3`, { dateAjout: i === 5 ? null : 10 + i }));
  const p = await bibliotheque(fichiers, { favoris: "x", dernieresEcoutes: { a: 1 }, nombreEcoutes: ["/b/h000.mp3"] });
  assert.strictEqual(p.page("fichiersFavoris()").length, 0);
  assert.strictEqual(p.page("fichiersDernieresEcoutes()").length, 0);
  assert.strictEqual(p.page("fichiersLesPlusEcoutes()").length, 0);
  const ajouts = chemins(p.page("fichiersDerniersAjouts()"));
  assert.strictEqual(ajouts.length, 100);
  assert.strictEqual(ajouts[0], "/b/h119.mp3");
  assert.ok(!ajouts.includes("/b/h005.mp3"));
  assert.strictEqual(p.document.querySelector(".lecteur-derniers-ajouts-compteur").textContent, "100 fichiers");
});

test("compteurs a 0 avant le scan, reels une fois la bibliotheque connue", async () => {
  let finirScan = null;
  const fichiers = [fichier("/b/a.mp3"), fichier("/b/b.mp3")];
  const p = chargerBibliotheque({
    dossiers: { "/b": () => new Promise((r) => { finirScan = () => r(fichiers); }) },
    prefs: { favoris: [{ chemin: "/b/a.mp3", dateAjout: 1 }], dernieresEcoutes: ["/b/b.mp3"], nombreEcoutes: { "/b/b.mp3": 3 } },
  });
  // The loading screen gives up on the scan at 8 s; the lists are applied then.
  await p.horloge.avancer(9000);
  const compteurs = () => ["favoris", "derniers-ajouts", "dernieres-ecoutes", "plus-ecoutes"]
    .map((n) => p.document.querySelector(`.lecteur-${n}-compteur`).textContent);
  assert.deepStrictEqual(compteurs(), ["0 fichier", "0 fichier", "0 fichier", "0 fichier"]);
  finirScan();
  await p.horloge.avancer(100);
  assert.deepStrictEqual(compteurs(), ["1 fichier", "2 fichiers", "1 fichier", "1 fichier"]);
});

test("coeurs: rien sans piste; basculent, s'allument partout, enregistrent; s'eteignent quand la file se vide", async () => {
  const a = fichier("/b/a.mp3");
  const p = await bibliotheque([a]);
  const coeurs = [...p.document.querySelectorAll(".lecteur-barre-favoris")];
  assert.ok(coeurs.length >= 3, "bar, extra and full-page hearts");
  const sauvegardes = () => p.appels.filter((c) => c[0] === "sauvegarder_preferences").length;
  const avant = sauvegardes();
  coeurs[0].click();
  await p.horloge.avancer(0);
  assert.strictEqual(sauvegardes(), avant, "no current track: nothing happens");
  assert.strictEqual(p.page("fichiersFavoris()").length, 0);

  p.page("fileDattente = [{ fichier: bibliothequeReelle[0], manuel: false }]; indexLectureActuelle = 0; rendreBarreLecture()");
  coeurs[1].click();
  await p.horloge.avancer(0);
  assert.ok(coeurs.every((c) => c.classList.contains("favori-actif")));
  assert.strictEqual(p.document.querySelector(".lecteur-favoris-compteur").textContent, "1 fichier");
  assert.deepStrictEqual(chemins(derniereSauvegarde(p).favoris), ["/b/a.mp3"]);
  // The shortcut "f" toggles it back.
  p.document.dispatchEvent(new p.window.KeyboardEvent("keydown", { key: "f", bubbles: true }));
  assert.ok(coeurs.every((c) => !c.classList.contains("favori-actif")));
  p.page("basculerFavoriPisteActuelle()");
  assert.ok(coeurs[0].classList.contains("favori-actif"));

  p.page("fileDattente = []; indexLectureActuelle = -1; rendreBarreLecture()");
  assert.ok(coeurs.every((c) => !c.classList.contains("favori-actif")), "no current track: no highlight");
  assert.strictEqual(p.page("estFavori(bibliothequeReelle[0])"), true, "the favourite itself stays");
});

test("le texte des comptes, tenu par blocs, reste celui de JSON avant, pendant et apres leur construction", async () => {
  const fichiers = Array.from({ length: 600 }, (_, i) => fichier(`/b/e${String(i).padStart(3, "0")}.mp3`));
  const nombreEcoutes = {};
  for (let i = 0; i < 600; i++) nombreEcoutes[`/b/e${String(i).padStart(3, "0")}.mp3`] = (i % 7) + 1;
  Object.assign(nombreEcoutes, { '/b/"guillemets"\u2028.mp3': 2, __proto__x: 1, "/b/\u00e9t\u00e9.mp3": 4 });
  const p = chargerBibliotheque({ dossiers: { "/b": fichiers }, prefs: { nombreEcoutes } });
  const egal = (quand) => assert.strictEqual(p.page("texteJsonNombreEcoutes()"), p.page("JSON.stringify(nombreEcoutesParChemin)"), quand);
  await p.horloge.avancer(0);
  egal("as loaded");
  // Plays while the blocks are being built again (as at a load), between two of its steps
  // (each one made to run out of time at once): one known path, one new.
  p.page(`const maintenant = performance.now; let t = 0; performance.now = function () { return t += 5; };
    preparerBlocsEcoutes();
    setTimeout(function () {
      enregistrerEcoute(bibliothequeReelle[300]); enregistrerEcoute({ chemin: '/b/nouveau-1.mp3' });
      window.pendant = [blocsEcoutesPrets, texteJsonNombreEcoutes() === JSON.stringify(nombreEcoutesParChemin)];
      performance.now = maintenant;
    }, 0);`);
  await p.horloge.avancer(100);
  assert.deepStrictEqual([...p.page("window.pendant")], [false, true], "while built");
  assert.strictEqual(p.page("blocsEcoutesPrets"), true);
  egal("once built");
  p.page("enregistrerEcoute(bibliothequeReelle[10]); enregistrerEcoute({ chemin: '/b/nouveau-2.mp3' }); enregistrerEcoute({ chemin: '/b/nouveau-1.mp3' })");
  egal("after plays");
  assert.strictEqual(p.page("nombreEcoutesDe({ chemin: '/b/nouveau-1.mp3' })"), 2);
  assert.strictEqual(p.page("nombreEcoutesDe(bibliothequeReelle[300])"), 300 % 7 + 2);
  // A play writes its own block again, not the others.
  p.page("texteJsonNombreEcoutes(); enregistrerEcoute(bibliothequeReelle[520])");
  assert.strictEqual(p.page("blocsEcoutes.filter(function (b) { return b.texte === null; }).length"), 1);
  egal("one block written again");
  p.page("sauvegarderPreferences()");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(derniereSauvegarde(p).nombreEcoutes, JSON.parse(p.page("JSON.stringify(nombreEcoutesParChemin)")));

  // An array index as a key comes first in JSON's text, whatever its place.
  const q = chargerBibliotheque({ dossiers: { "/b": [] }, prefs: { nombreEcoutes: { "/b/a.mp3": 1, 42: 3, "/b/b.mp3": 2 } } });
  await q.horloge.avancer(100);
  q.page("enregistrerEcoute({ chemin: '7' })");
  assert.strictEqual(q.page("texteJsonNombreEcoutes()"), '{"7":1,"42":3,"/b/a.mp3":1,"/b/b.mp3":2}');
});
