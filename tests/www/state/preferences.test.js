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
async function pageSauvegardes(stocke, reponses = {}, options = {}) {
  const enAttente = [];
  const p = chargerPage({
    ...options,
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

// The keys each save sent (the history, then the play counts, last when they went by pieces),
// its keys left out, and the record the host keeps.
const instantane = (p) => JSON.parse(JSON.stringify(p.page("instantanePreferences()")));
const envoisPartiels = (p) => p.appels.filter((a) => a[0] === "sauvegarder_preferences")
  .map((a) => [[...Object.keys(a[1].changements || {}), ...(a[1].morceauxHistorique ? ["historique"] : []),
    ...(a[1].morceauxEcoutes ? ["nombreEcoutes"] : [])], a[1].retirees || []]);
const envoisEcoutes = (p) => p.appels.filter((a) => a[0] === "sauvegarder_preferences").map((a) => a[1].morceauxEcoutes);

test("une sauvegarde n'envoie que les cles changees depuis ce que l'hote garde, et rien quand rien n'a change", async () => {
  const h = (id) => ({ id, type: "video", titre: `V${id}`, vignette: null, sousTitre: "", qualiteValeur: "720", dateAjout: id,
    chemin: null, urlOrigine: null, vignettes: null, videosTerminees: null });
  // A record as the host answers it: every key, the two the page never reads included.
  const p0 = await pageSauvegardes({});
  const complet = { ...p0.page("instantanePreferences()"), historique: [h(1), h(2)], nombreEcoutes: { "/m/a.mp3": 2 },
    favoris: [{ chemin: "/m/a.mp3", dateAjout: 5 }], cookiesNavigateur: "firefox", cheminCookiesFichier: null };
  const p = await pageSauvegardes(complet);
  // The first save: only the keys the page never writes, left out as a whole record did (the
  // host stores their default).
  p.page("sauvegarderPreferences()");
  assert.deepStrictEqual(envoisPartiels(p), [[[], ["cookiesNavigateur", "cheminCookiesFichier"]]]);
  await p.repondre();
  p.page("sauvegarderPreferences()");
  assert.strictEqual(envoisPartiels(p).length, 1, "nothing changed: the host is not called");
  p.page('basculerMode("sombre")');
  await p.repondre();
  p.page('enregistrerEcoute({ chemin: "/m/a.mp3" }); sauvegarderPreferences()');
  await p.repondre();
  p.page(`historique.unshift(${JSON.stringify(h(3))}); sauvegarderPreferences()`);
  await p.repondre();
  assert.deepStrictEqual(envoisPartiels(p).slice(1),
    [[["themeMode"], []], [["dernieresEcoutes", "nombreEcoutes"], []], [["historique"], []]]);
  assert.deepStrictEqual(envoisEcoutes(p)[2], { changees: { "/m/a.mp3": 3 } }, "a play sends its count alone");
  const garde = p.recordHote();
  assert.strictEqual(garde.themeMode, "sombre");
  assert.deepStrictEqual(garde.nombreEcoutes, { "/m/a.mp3": 3 });
  assert.deepStrictEqual(garde.historique.map((e) => e.id), [3, 1, 2]);
  assert.ok(!("cookiesNavigateur" in garde));
  assert.deepStrictEqual(garde, instantane(p));
});

// What each save sent of the history: its pieces, the new entries by their ids.
const morceauxEnvoyes = (p) => p.appels.filter((a) => a[0] === "sauvegarder_preferences").map((a) => a[1].morceauxHistorique &&
  a[1].morceauxHistorique.map((m) => (m.gardees ? m.gardees : m.nouvelles.map((e) => "+" + e.id))));

test("l'historique part par morceaux de la liste que l'hote garde; s'il ne la reconnait pas, le record part entier", async () => {
  const h = (id) => ({ id, type: "video", titre: `V${id}`, sousTitre: "", qualiteValeur: "720", dateAjout: id });
  let refus = null;
  const p = await pageSauvegardes({ historique: [1, 2, 3, 4, 5, 6].map(h) }, {
    sauvegarder_preferences: (a) => (refus && a.morceauxHistorique ? Promise.reject(refus) : null),
  });
  const etapes = [
    // Removed in the middle, at both ends, two apart; added first; changed in place; moved.
    ["historique = historique.filter((e) => e.id !== 3)", [[0, 2], [3, 6]]],
    ["historique = historique.filter((e) => e.id !== 1 && e.id !== 6)", [[1, 4]]],
    [`historique.unshift(${JSON.stringify(h(7))})`, [["+7"], [0, 3]]],
    ["historique[2].titre = 'Autre'; historiqueModifie(historique[2])", [[0, 2], ["+4"], [3, 4]]],
    ["historique.push(historique.shift()); historiqueModifie()", [[1, 4], ["+7"]]],
    ["historique = historique.filter((e) => e.id !== 2 && e.id !== 5)", [[1, 2], [3, 4]]],
    ["historique = []", []],
  ];
  for (const [changer, attendu] of etapes) {
    p.page(changer + "; sauvegarderPreferences()");
    await p.horloge.avancer(0);
    assert.deepStrictEqual(morceauxEnvoyes(p).at(-1), attendu, changer);
    assert.deepStrictEqual(p.recordHote(), instantane(p), changer);
  }
  // A host whose list differs from the one the pieces were cut from: the whole record.
  refus = "Enregistrement partiel impossible : l'historique garde ne correspond pas";
  p.page(`historique.push(${JSON.stringify(h(8))}); sauvegarderPreferences()`);
  await p.horloge.avancer(0);
  const derniers = p.appels.filter((a) => a[0] === "sauvegarder_preferences").slice(-2).map((a) => a[1]);
  assert.ok(derniers[0].morceauxHistorique);
  assert.deepStrictEqual(derniers[1], { preferences: instantane(p) });
  assert.deepStrictEqual(p.journal().filter((l) => l.includes("enregistrer")), []);
  // Pieces again from the record then written.
  refus = null;
  p.page(`historique.unshift(${JSON.stringify(h(9))}); sauvegarderPreferences()`);
  await p.horloge.avancer(0);
  assert.deepStrictEqual(morceauxEnvoyes(p).at(-1), [["+9"], [0, 1]]);
  assert.deepStrictEqual(p.recordHote(), instantane(p));
});

test("une sauvegarde venue avant les textes du record charge laisse l'historique partir par morceaux ensuite", async () => {
  const h = (id) => ({ id, type: "video", titre: `V${id}`, sousTitre: "", qualiteValeur: "720", dateAjout: id });
  const p = await pageSauvegardes({ historique: [1, 2, 3, 4].map(h) }, {}, { apres: "preparerTextesCharges = function () {};" });
  p.page("sauvegarderPreferences()");
  assert.ok(!envoisPartiels(p)[0][0].includes("historique"));
  await p.repondre();
  p.page("historique = historique.filter((e) => e.id !== 2); sauvegarderPreferences()");
  assert.deepStrictEqual(morceauxEnvoyes(p).at(-1), [[0, 1], [2, 4]]);
  await p.repondre();
  assert.deepStrictEqual(p.recordHote(), instantane(p));
});

// With the texts of the values as loaded built after the start, and without (a save that
// comes first builds them).
for (const [avant, apres] of [["textes prepares", ""], ["textes a la sauvegarde", "preparerTextesCharges = function () {};"]]) {
  test(`une valeur chargee que son application corrige est envoyee telle que l'etat la tient (${avant})`, async () => {
    // Counts that are not whole or not positive, a favourite without a date: the apply
    // mends them, and the first save writes them mended, as a whole record would.
    const p = await pageSauvegardes({ nombreEcoutes: { "/m/a.mp3": 2.5, "/m/b.mp3": -1 }, favoris: ["/m/c.mp3"],
      historique: [{ id: 1, type: "video", titre: "V" }],
      playlists: [{ id: "p1", nom: "Soir", icone: "lune", couleur1: null, couleur2: "#a0b1c2", dateCreation: 5, fichiers: [{ chemin: "/m/a.mp3", dateAjout: 6 }] }] },
      {}, { apres });
    p.page("sauvegarderPreferences()");
    const [cles] = envoisPartiels(p)[0];
    assert.ok(cles.includes("nombreEcoutes") && cles.includes("favoris"), cles.join());
    assert.ok(!cles.includes("historique") && !cles.includes("playlists"), "the values the apply kept as they were stay the host's");
    await p.repondre();
    assert.deepStrictEqual(p.recordHote().nombreEcoutes, { "/m/a.mp3": 2 });
    assert.deepStrictEqual(envoisEcoutes(p)[0], { changees: { "/m/a.mp3": 2 }, retirees: ["/m/b.mp3"] });
    assert.strictEqual(p.recordHote().favoris[0].chemin, "/m/c.mp3");
    // Changed in place before any save (the live history is the loaded list itself): sent.
    const q = await pageSauvegardes({ historique: [{ id: 1, type: "video", titre: "V" }] }, {}, { apres });
    q.page('historique[0].titre = "Renomme"; historiqueModifie(historique[0]); historique.push({ id: 2 }); sauvegarderPreferences()');
    assert.ok(envoisPartiels(q)[0][0].includes("historique"));
    await q.repondre();
    assert.deepStrictEqual(q.recordHote().historique, [{ id: 1, type: "video", titre: "Renomme" }, { id: 2 }]);
  });
}

test("une sauvegarde refusee laisse a l'hote son record: la suivante renvoie ses cles avec les nouvelles", async () => {
  const p = await pageSauvegardes({});
  p.page("sauvegarderPreferences()");
  await p.repondre();
  const garde = p.recordHote();
  p.page('basculerMode("sombre")');
  await p.repondre("Impossible d'ecrire les preferences : No space left on device");
  assert.deepStrictEqual(p.recordHote(), garde);
  p.page('ajouterFavori("/m/b.mp3"); sauvegarderPreferences()');
  await p.repondre("Impossible d'ecrire les preferences : No space left on device");
  p.page('elLecteurMedia.volume = 0.5; sauvegarderPreferences()');
  await p.repondre();
  assert.deepStrictEqual(envoisPartiels(p).slice(1).map(([cles]) => cles.sort()),
    [["themeMode"], ["favoris", "themeMode"], ["favoris", "themeMode", "volume"]]);
  assert.deepStrictEqual(p.recordHote(), instantane(p));
  p.page("sauvegarderPreferences()");
  assert.strictEqual(p.enAttente.length, 0);
});

test("dix changements en une seconde, les sauvegardes lentes, aucun n'est perdu", async () => {
  const p = await pageSauvegardes({});
  p.page("sauvegarderPreferences()");
  await p.repondre();
  // Each answer comes 250 ms after its call; a change every 100 ms.
  const changements = ['basculerMode("sombre")', 'basculerMode("verre")', 'enregistrerEcoute({ chemin: "/m/a.mp3" }); sauvegarderPreferences()',
    'ajouterFavori("/m/a.mp3"); sauvegarderPreferences()', 'elLecteurMedia.volume = 0.3; sauvegarderPreferences()',
    'enregistrerEcoute({ chemin: "/m/b.mp3" }); sauvegarderPreferences()', 'basculerMode("clair")',
    'ajouterFavori("/m/b.mp3"); sauvegarderPreferences()', 'elLecteurMedia.volume = 0.7; sauvegarderPreferences()', 'basculerMode("sombre")'];
  let enCours = 0;
  for (const c of changements) {
    p.page(c);
    for (let t = 0; t < 100; t += 50) {
      await p.horloge.avancer(50);
      if (p.enAttente.length && ++enCours % 5 === 0) await p.repondre();
    }
    assert.ok(p.enAttente.length <= 1, "one save at a time");
  }
  while (p.enAttente.length) await p.repondre();
  const garde = p.recordHote();
  assert.strictEqual(garde.themeMode, "sombre");
  assert.strictEqual(garde.volume, 0.7);
  assert.deepStrictEqual(garde.nombreEcoutes, { "/m/a.mp3": 1, "/m/b.mp3": 1 });
  assert.deepStrictEqual(garde.favoris.map((f) => f.chemin), ["/m/a.mp3", "/m/b.mp3"]);
  assert.deepStrictEqual(garde, instantane(p));
});

test("un hote qui ne garde aucun record recoit le record entier, puis seulement les changements", async () => {
  let sansRecord = true;
  const p = await pageSauvegardes({}, {
    sauvegarder_preferences: (a) => {
      if (a.changements && sansRecord) return Promise.reject("Enregistrement partiel impossible : aucun record des preferences charge");
      sansRecord = false;
      return null;
    },
  });
  p.page('basculerMode("sombre")');
  await p.horloge.avancer(0);
  const appels = p.appels.filter((a) => a[0] === "sauvegarder_preferences").map((a) => a[1]);
  assert.strictEqual(appels.length, 2);
  assert.deepStrictEqual(appels[1], { preferences: instantane(p) });
  assert.deepStrictEqual(p.journal().filter((l) => l.includes("enregistrer")), []);
  p.page('basculerMode("verre")');
  await p.horloge.avancer(0);
  assert.deepStrictEqual(envoisPartiels(p).at(-1), [["themeMode"], []]);
});

test("les ecoutes vont par leurs comptes changes: une sauvegarde refusee les renvoie, un hote qui ne peut pas les appliquer recoit le record entier", async () => {
  const p = await pageSauvegardes({ nombreEcoutes: { "/m/a.mp3": 2, "/m/b.mp3": 5, ["__proto__"]: 1 } });
  p.page("sauvegarderPreferences()");
  await p.repondre();
  // A failed write: the next save sends its counts with the new ones. (Each play asks for
  // a save: those asked for while one runs make one more.)
  p.page('enregistrerEcoute({ chemin: "/m/a.mp3" })');
  await p.repondre("Impossible d'ecrire les preferences : No space left on device");
  p.page('enregistrerEcoute({ chemin: "__proto__" }); enregistrerEcoute({ chemin: "/m/c.mp3" }); enregistrerEcoute({ chemin: "/m/a.mp3" })');
  await p.repondre();
  await p.repondre();
  assert.deepStrictEqual(envoisEcoutes(p).slice(-3), [{ changees: { "/m/a.mp3": 3 } }, { changees: { "/m/a.mp3": 3, ["__proto__"]: 2 } },
    { changees: { "/m/a.mp3": 4, "/m/c.mp3": 1 } }]);
  assert.deepStrictEqual(p.recordHote(), instantane(p));
  // A host that can't apply them gets the whole record, and the next play goes by its count again.
  p.page('enregistrerEcoute({ chemin: "/m/b.mp3" })');
  await p.repondre("Enregistrement partiel impossible : aucun record des preferences charge");
  const envois = p.appels.filter((a) => a[0] === "sauvegarder_preferences").map((a) => a[1]);
  assert.strictEqual(envois.at(-1).preferences.nombreEcoutes["/m/b.mp3"], 6);
  assert.ok(!envois.at(-1).changements, "the whole record");
  await p.repondre();
  p.page('enregistrerEcoute({ chemin: "/m/b.mp3" })');
  assert.deepStrictEqual(envoisEcoutes(p).at(-1), { changees: { "/m/b.mp3": 7 } });
  await p.repondre();
  assert.deepStrictEqual(p.recordHote(), instantane(p));
});
