// The preference declarations: a stored value made sound by its declared kind and bounds,
// and a key owned twice refused at load.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

test("une valeur stockee prend le genre et les bornes de sa declaration, sinon le defaut", () => {
  const p = chargerPage();
  const valeur = p.page("valeurPreference");
  const compte = { defaut: 2, min: 1, max: 8 };
  for (const [declaration, stockee, attendue] of [
    [{ defaut: true }, false, false], [{ defaut: true }, "non", true], [{ defaut: false }, undefined, false],
    [compte, 5, 5], [compte, 12, 8], [compte, -3, 1], [compte, 0, 2], [compte, "4", 2], [compte, NaN, 2],
    [{ defaut: "clair" }, "sombre", "sombre"], [{ defaut: "clair" }, "", "clair"], [{ defaut: "clair" }, null, "clair"],
    [{ defaut: null }, 1700000000000, 1700000000000], [{ defaut: null }, 0, null],
    [{ defaut: 0, nombre: true }, 0, 0], [{ defaut: 62, nombre: true }, "x", 62],
  ]) assert.deepStrictEqual(valeur(declaration, stockee), attendue, JSON.stringify([declaration, stockee]));
});

test("une cle declaree deux fois, ou declaree et encore en attente, est refusee", () => {
  for (const double of [
    'declarerPreferences({ nom: "x", cles: { telechargementsParalleles: { defaut: 1, lire: () => 1 } } })',
    'declarerPreferences({ nom: "x", cles: { favoris: { defaut: [], lire: () => [] } } })',
    'preferencesEnAttente("qualiteDefaut")',
  ]) {
    const p = chargerPage();
    assert.throws(() => p.page(double), /preference declaree deux fois/, double);
  }
  const p = chargerPage();
  assert.strictEqual(p.page("defautsPreferences()").telechargementsSimultanes, 2);
});

// A page started on `stocke`, whose saves wait until the test answers them.
async function pageSauvegardes(stocke, reponses = {}) {
  const enAttente = [];
  const p = chargerPage({
    reponses: {
      charger_preferences: { assistantPremierLancementVu: true, ...stocke },
      sauvegarder_preferences: () => new Promise((resolve, reject) => enAttente.push({ resolve, reject })),
      generer_miniature: null,
      verifier_fichiers_existants: (a) => a.chemins.map(() => true),
      ...reponses,
    },
  });
  await p.horloge.avancer(0);
  p.enAttente = enAttente;
  p.envois = () => p.appels.filter((a) => a[0] === "sauvegarder_preferences").map((a) => a[1].preferences);
  // Answers the oldest save, then lets the page go on.
  p.repondre = async (erreur) => {
    const s = enAttente.shift();
    if (erreur) s.reject(erreur);
    else s.resolve(null);
    await p.horloge.avancer(0);
  };
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  return p;
}

test("une sauvegarde a la fois: celles demandees pendant donnent une seule suivante, du dernier etat", async () => {
  const p = await pageSauvegardes({});
  const avant = p.envois().length;
  p.page('basculerMode("sombre")');
  p.page('basculerMode("verre")');
  p.page('basculerMode("clair")');
  p.page('basculerMode("sombre")');
  assert.strictEqual(p.envois().length, avant + 1);
  assert.strictEqual(p.envois().pop().themeMode, "sombre");
  p.page('basculerMode("verre")');
  await p.repondre();
  assert.strictEqual(p.envois().length, avant + 2);
  assert.strictEqual(p.envois().pop().themeMode, "verre");
  await p.repondre();
  assert.strictEqual(p.envois().length, avant + 2, "nothing more was asked");
  assert.strictEqual(p.enAttente.length, 0);
});

test("les grandes valeurs gardees ecrites suivent chaque changement dit par leur proprietaire", async () => {
  const h = (id) => ({ id, type: "video", titre: `V${id}`, vignette: null, sousTitre: "", qualiteValeur: "720", dateAjout: id,
    chemin: `/d/${id}.mp4`, urlOrigine: null, vignettes: null, videosTerminees: null });
  const p = await pageSauvegardes({ historique: [h(1), h(2), h(3)], favoris: [{ chemin: "/m/a.mp3", dateAjout: 5 }],
    nombreEcoutes: { "/m/a.mp3": 2 } });
  const derniere = async () => {
    while (p.enAttente.length) await p.repondre();
    return p.envois().pop();
  };
  p.page("sauvegarderPreferences()");
  let r = await derniere();
  assert.deepStrictEqual(r.historique.map((e) => e.id), [1, 2, 3]);
  // An entry changed in place, one removed, one added by another screen.
  p.page('historique[0].titre = "Renomme"; historiqueModifie(historique[0])');
  p.page("retirerEntreeHistorique(historique[1])");
  p.page(`historique.unshift(${JSON.stringify(h(9))}); sauvegarderPreferences()`);
  p.page('enregistrerEcoute({ chemin: "/m/a.mp3" }); ajouterFavori("/m/b.mp3"); sauvegarderPreferences()');
  r = await derniere();
  assert.deepStrictEqual(r.historique.map((e) => [e.id, e.titre]), [[9, "V9"], [1, "Renomme"], [3, "V3"]]);
  assert.deepStrictEqual(r.nombreEcoutes, { "/m/a.mp3": 3 });
  assert.deepStrictEqual(r.favoris.map((f) => f.chemin), ["/m/a.mp3", "/m/b.mp3"]);
  // The keys sent keep the declaration order of the record's.
  const ordre = Object.keys(p.page("instantanePreferences()"));
  for (const envoi of p.appels.filter((a) => a[0] === "sauvegarder_preferences")) {
    const cles = Object.keys(envoi[1].changements);
    assert.deepStrictEqual(cles, ordre.filter((c) => cles.includes(c)));
  }
});

test("une sauvegarde refusee: une ligne du journal a chaque fois, une notification par cause", async () => {
  const p = await pageSauvegardes({}, { sauvegarder_file_attente: () => Promise.reject("Impossible d'ecrire la file d'attente : Disk full") });
  const notifications = [];
  p.page("afficherNotificationTemporaire = function (m, d, o) { __notes.push([m, o && o.type]); }");
  p.window.__notes = notifications;
  const refus = "Impossible d'ecrire les preferences : Permission denied";
  for (let i = 0; i < 3; i++) {
    p.page("sauvegarderPreferences()");
    await p.repondre(refus);
  }
  assert.deepStrictEqual(JSON.parse(JSON.stringify(notifications)), [["Enregistrement impossible : " + refus, "erreur"]]);
  assert.strictEqual(p.journal().filter((l) => l.includes("Impossible d'enregistrer les preferences : " + refus)).length, 3);
  // Another cause is told too; after a save that went through, the first is told again.
  p.page("sauvegarderPreferences()");
  await p.repondre("Impossible de finaliser l'enregistrement des preferences : No space left on device");
  p.page("sauvegarderPreferences()");
  await p.repondre();
  // Once a save went through, one more has something to send only after a change.
  p.page('basculerMode("sombre")');
  await p.repondre(refus);
  assert.strictEqual(notifications.length, 3);
  assert.match(notifications[1][0], /No space left on device$/);
  assert.strictEqual(notifications[2][0], "Enregistrement impossible : " + refus);
  // The queue's saves are told the same way, apart from the preferences'.
  p.page("sauvegarderFileAttentePersistante()");
  await p.horloge.avancer(0);
  p.page("sauvegarderFileAttentePersistante()");
  await p.horloge.avancer(0);
  assert.strictEqual(notifications.length, 4);
  assert.strictEqual(notifications[3][0], "Enregistrement impossible : Impossible d'ecrire la file d'attente : Disk full");
});
