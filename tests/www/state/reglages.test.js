// Saving and applying the preferences, and the Settings tab, in the real page with a fake
// host that keeps the last record it was sent.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

const plat = (v) => JSON.parse(JSON.stringify(v));

// charger_preferences answers `stocke` (or waits for `attendre`); every save goes to
// hote.fichier unless `sauvegarde` decides otherwise.
function page({ stocke = {}, attendre, sauvegarde, reponses = {}, apres = "" } = {}) {
  const hote = { fichier: null, envois: [] };
  const p = chargerPage({
    apres,
    reponses: {
      default_raduveva_dir: "/home/u/Raduvevas",
      charger_preferences: () => (attendre ? attendre.then(() => stocke) : stocke),
      sauvegarder_preferences: (args) => {
        const record = plat(args.preferences);
        hote.envois.push(record);
        const suite = sauvegarde ? sauvegarde(record, hote.envois.length) : undefined;
        return Promise.resolve(suite).then(() => { hote.fichier = record; return null; });
      },
      ...reponses,
    },
  });
  p.hote = hote;
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  p.saisir = (id, valeur) => {
    const el = p.document.getElementById(id);
    el.value = valeur;
    el.dispatchEvent(new p.window.Event("input"));
  };
  p.basculer = (id) => p.document.getElementById(id).click();
  return p;
}

// The translation library, every catalogue and i18n.js, placed before the page's scripts.
const { scriptsTraduction } = require("../i18n_page");

test("une sauvegarde demandee avant l'application du record est perdue, pas rejouee", async () => {
  let charger;
  const p = page({ stocke: { notificationsToastActives: false }, attendre: new Promise((r) => { charger = r; }) });
  await p.horloge.avancer(0);
  p.basculer("chk-notifications-toast");
  p.saisir("reglages-telechargements-paralleles", "3");
  await p.horloge.avancer(0);
  assert.strictEqual(p.hote.envois.length, 0);
  charger();
  await p.horloge.avancer(0);
  assert.strictEqual(p.page("initialisationTerminee"), true);
  assert.strictEqual(p.hote.envois.length, 0);
  // The stored value won over what was clicked during the load.
  assert.strictEqual(p.document.getElementById("chk-notifications-toast").checked, false);
  p.basculer("chk-notifications-toast");
  await p.horloge.avancer(0);
  assert.strictEqual(p.hote.envois.length, 1);
  assert.strictEqual(p.hote.fichier.notificationsToastActives, true);
});

test("les sauvegardes partent une a une: celles demandees pendant n'en font qu'une, du dernier etat, meme apres un echec", async () => {
  const reponses = [];
  const p = page({ sauvegarde: (record, n) => new Promise((ok, ko) => { reponses[n] = { ok, ko }; }) });
  await p.horloge.avancer(0);
  for (const v of ["2", "3", "4"]) p.saisir("reglages-telechargements-paralleles", v);
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.hote.envois.map((r) => r.telechargementsParalleles), [2]);
  reponses[1].ok();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.hote.envois.map((r) => r.telechargementsParalleles), [2, 4]);
  p.saisir("reglages-telechargements-paralleles", "5");
  reponses[2].ko("Impossible d'ecrire les preferences : disque plein");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.hote.envois.map((r) => r.telechargementsParalleles), [2, 4, 5]);
  reponses[3].ok();
  await p.horloge.avancer(0);
  assert.strictEqual(p.hote.fichier.telechargementsParalleles, 5);
  assert.deepStrictEqual(p.journal(), ["Impossible d'enregistrer les preferences : Impossible d'ecrire les preferences : disque plein"]);
});

test("une etape qui leve laisse les autres appliquees et le fichier intact", async () => {
  const stocke = {
    langue: "de", telechargementsParalleles: 12, qualiteDefaut: "720", accueilVantelorPlayer: true,
    historique: [{ id: 4, type: "video", titre: "gardee" }], favoris: [{ chemin: "/m/a.mp3", dateAjout: 5 }],
  };
  const p = page({ stocke, apres: "function appliquerLangue() { throw new Error('catalogue casse'); }" });
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.journal(), ["Impossible de charger les preferences : langue : Error: catalogue casse"]);
  assert.strictEqual(p.document.getElementById("reglages-telechargements-paralleles").value, "8");
  assert.strictEqual(p.document.querySelector("#reglages-qualite-defaut-chips .selectionne").dataset.valeur, "720");
  assert.strictEqual(p.document.getElementById("chk-accueil-vantelor-player").checked, true);

  p.basculer("chk-notifications-windows");
  await p.horloge.avancer(0);
  const envoye = p.hote.fichier;
  // Not applied: the stored language stays; no screen owns these yet: stored values go back.
  assert.strictEqual(envoye.langue, "de");
  assert.deepStrictEqual(envoye.historique, stocke.historique);
  assert.deepStrictEqual(envoye.favoris, stocke.favoris);
  assert.strictEqual(envoye.notificationsWindowsActives, false);
  assert.strictEqual(envoye.telechargementsParalleles, 8);
  // Neither a live source nor a stored value: left to the host's default.
  assert.ok(!("cookiesNavigateur" in envoye));

  // Once the user picks a language, theirs is saved.
  p.document.documentElement.setAttribute("lang", "it");
  p.basculer("chk-notifications-windows");
  await p.horloge.avancer(0);
  assert.strictEqual(p.hote.fichier.langue, "it");
});

test("sans record charge, aucune sauvegarde n'ecrase le fichier", async () => {
  const p = page({ reponses: { charger_preferences: () => { throw "pont indisponible"; } } });
  await p.horloge.avancer(0);
  p.basculer("chk-notifications-toast");
  p.basculer("chk-notifications-toast");
  await p.horloge.avancer(0);
  assert.strictEqual(p.hote.envois.length, 0);
  assert.deepStrictEqual(p.journal(), ["Impossible de charger les preferences : pont indisponible",
    "Preferences non enregistrees : le fichier n'a pas pu etre lu au demarrage"]);
});

test("le record charge est applique avec ses bornes et ses valeurs par defaut", async () => {
  const cas = [
    [{}, { paralleles: "1", qualite: "best", dossier: "/home/u/Raduvevas", sponsor: false, cases: "sponsor,selfpromo,intro,outro,preview,interaction", toast: true }],
    [{ telechargementsParalleles: 0, qualiteDefaut: "audio-320", dossierSortieDefaut: "/films" },
      { paralleles: "1", qualite: "audio-320", dossier: "/films" }],
    [{ telechargementsParalleles: 12, notificationsToastActives: false }, { paralleles: "8", toast: false }],
    [{ sponsorblockActif: true, sponsorblockCategories: "filler,intro" }, { sponsor: true, cases: "intro,filler" }],
    [{ sponsorblockActif: false, sponsorblockCategories: "" }, { sponsor: false, cases: "sponsor,selfpromo,intro,outro,preview,interaction" }],
  ];
  for (const [stocke, attendu] of cas) {
    const p = page({ stocke });
    await p.horloge.avancer(0);
    const d = p.document;
    const lu = {
      paralleles: d.getElementById("reglages-telechargements-paralleles").value,
      qualite: d.querySelector("#reglages-qualite-defaut-chips .selectionne").dataset.valeur,
      dossier: d.getElementById("reglages-dossier-sortie-defaut").textContent,
      sponsor: !d.getElementById("categories-sponsorblock").hidden,
      cases: Array.from(d.querySelectorAll(".cat-sponsorblock:checked"), (b) => b.value).join(","),
      toast: d.getElementById("chk-notifications-toast").checked,
    };
    for (const cle of Object.keys(attendu)) assert.strictEqual(lu[cle], attendu[cle], JSON.stringify(stocke) + " " + cle);
    assert.strictEqual(p.page("limiteTelechargementsParalleles"), Number(lu.paralleles));
    assert.deepStrictEqual(p.journal(), []);
  }
});

test("le champ des telechargements simultanes garde un chiffre de 1 a 8 et sauvegarde a chaque saisie qui le change", async () => {
  const p = page();
  await p.horloge.avancer(0);
  const champ = p.document.getElementById("reglages-telechargements-paralleles");
  // The stored record holds none: the first input is written whatever its value.
  let precedent;
  for (const [tape, attendu] of [["12", 1], ["9", 8], ["0", 1], ["", 1], ["3", 3], ["-5", 5]]) {
    const avant = p.hote.envois.length;
    p.saisir("reglages-telechargements-paralleles", tape);
    await p.horloge.avancer(0);
    assert.strictEqual(champ.value, String(attendu), tape);
    // The same value again has nothing to write.
    assert.strictEqual(p.hote.envois.length, avant + (attendu === precedent ? 0 : 1), tape);
    precedent = attendu;
    assert.strictEqual(p.hote.fichier.telechargementsParalleles, attendu, tape);
  }
});

test("les passages sponsorises: categories masquees et texte vide quand c'est coupe, date a chaque changement", async () => {
  const p = page();
  await p.horloge.avancer(0);
  const d = p.document;
  p.basculer("chk-sponsorblock");
  await p.horloge.avancer(0);
  assert.strictEqual(d.getElementById("categories-sponsorblock").hidden, false);
  assert.strictEqual(p.hote.fichier.sponsorblockCategories, "sponsor,selfpromo,intro,outro,preview,interaction");
  assert.strictEqual(typeof p.hote.fichier.sponsorblockDerniereConfirmation, "number");
  d.querySelector('.cat-sponsorblock[value="sponsor"]').click();
  d.querySelector('.cat-sponsorblock[value="filler"]').click();
  await p.horloge.avancer(0);
  assert.strictEqual(p.hote.envois.length, 3);
  assert.strictEqual(p.hote.fichier.sponsorblockCategories, "selfpromo,intro,outro,preview,interaction,filler");
  p.basculer("chk-sponsorblock");
  await p.horloge.avancer(0);
  assert.strictEqual(d.getElementById("categories-sponsorblock").hidden, true);
  assert.deepStrictEqual([p.hote.fichier.sponsorblockActif, p.hote.fichier.sponsorblockCategories], [false, ""]);
});

test("le dossier de sortie par defaut: choisi, annule, selecteur absent, reinitialise", async () => {
  for (const [nom, dialogue, attendu] of [
    ["choisi", "() => Promise.resolve('/videos/choisies')", { dossier: "/videos/choisies", envois: 1, stocke: "/videos/choisies" }],
    ["annule", "() => Promise.resolve(null)", { dossier: "/home/u/Raduvevas", envois: 0 }],
    ["absent", null, { dossier: "/home/u/Raduvevas", envois: 0, journal: /^Impossible d'ouvrir le selecteur de dossier : / }],
  ]) {
    const p = page({ stocke: {}, apres: dialogue ? `window.__CADRE__.dialog = { open: (o) => { window.ouverture = o; return (${dialogue})(); } };` : "" });
    await p.horloge.avancer(0);
    p.basculer("btn-reglages-choisir-dossier");
    await p.horloge.avancer(0);
    assert.strictEqual(p.document.getElementById("reglages-dossier-sortie-defaut").textContent, attendu.dossier, nom);
    assert.strictEqual(p.page("dossierSortie"), attendu.dossier, nom);
    assert.strictEqual(p.hote.envois.length, attendu.envois, nom);
    if (attendu.stocke) assert.strictEqual(p.hote.fichier.dossierSortieDefaut, attendu.stocke, nom);
    if (dialogue) assert.deepStrictEqual(plat(p.window.ouverture), { directory: true, multiple: false, defaultPath: "/home/u/Raduvevas" }, nom);
    if (attendu.journal) assert.match(p.journal().join("\n"), attendu.journal, nom);
  }

  const p = page({ stocke: { dossierSortieDefaut: "/ancien" } });
  await p.horloge.avancer(0);
  assert.strictEqual(p.document.getElementById("reglages-dossier-sortie-defaut").textContent, "/ancien");
  p.basculer("btn-reglages-reinitialiser-dossier");
  await p.horloge.avancer(0);
  assert.strictEqual(p.document.getElementById("reglages-dossier-sortie-defaut").textContent, "/home/u/Raduvevas");
  assert.strictEqual(p.hote.fichier.dossierSortieDefaut, null);
});

test("la qualite par defaut se choisit par ses puces et se sauvegarde", async () => {
  const p = page();
  await p.horloge.avancer(0);
  const puces = () => Array.from(p.document.querySelectorAll("#reglages-qualite-defaut-chips .chip-single"));
  assert.deepStrictEqual(puces().map((c) => c.dataset.valeur), ["best", "2160", "1440", "1080", "720", "480", "audio", "audio-320", "audio-256"]);
  puces()[4].click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(puces().filter((c) => c.classList.contains("selectionne")).map((c) => c.textContent), ["720p ou moins"]);
  assert.strictEqual(p.document.getElementById("reglages-qualite-defaut").value, "720");
  assert.strictEqual(p.hote.fichier.qualiteDefaut, "720");
});

test("la langue: appliquee au chargement sans sauvegarde, changee puis sauvegardee, puces traduites et selection gardee", async () => {
  const hote = { envois: [] };
  const p = chargerPage({ avant: scriptsTraduction(), reponses: {
    charger_preferences: { langue: "de", qualiteDefaut: "720" },
    sauvegarder_preferences: (a) => { hote.envois.push(plat(a.preferences)); return null; },
  } });
  await p.horloge.avancer(0);
  const selection = () => Array.from(p.document.querySelectorAll("#reglages-qualite-defaut-chips .selectionne"), (c) => c.textContent);
  assert.deepStrictEqual([p.document.documentElement.lang, p.document.getElementById("reglages-langue-bouton").textContent], ["de", "Deutsch"]);
  assert.deepStrictEqual(selection(), ["720p oder niedriger"]);
  assert.strictEqual(hote.envois.length, 0);
  p.document.getElementById("reglages-langue-bouton").click();
  Array.from(p.document.querySelectorAll("#reglages-langue-menu button")).find((b) => b.textContent === "English").click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(selection(), ["720p or lower"]);
  assert.strictEqual(p.document.getElementById("reglages-langue-menu").hidden, true);
  assert.deepStrictEqual(hote.envois.map((r) => [r.langue, r.qualiteDefaut]), [["en", "720"]]);
});

test("un resultat de verification des mises a jour reste affiche quand la langue change, dans la nouvelle langue", async () => {
  const p = chargerPage({ avant: scriptsTraduction(), reponses: { charger_preferences: {}, sauvegarder_preferences: null } });
  await p.horloge.avancer(0);
  const statuts = () => ["statut-maj-systeme", "statut-maj-app"].map((id) => p.document.getElementById(id).textContent);
  p.page("changerLangue")("de");
  assert.deepStrictEqual(statuts(), ["Nicht geprüft", "Nicht geprüft"]);
  const afficher = p.page("afficherStatutMaj");
  afficher(p.document.getElementById("statut-maj-systeme"), "reglages.systeme_a_jour", "Votre systeme est a jour", "succes");
  afficher(p.document.getElementById("statut-maj-app"), "reglages.maj_disponible", "Mise à jour disponible", "erreur");
  assert.deepStrictEqual(statuts(), [p.page("t")("reglages.systeme_a_jour"), p.page("t")("reglages.maj_disponible")]);
  p.page("changerLangue")("en");
  await p.horloge.avancer(0);
  // Not "Not checked" over a green mark: what the check found stays, in the new language.
  assert.deepStrictEqual(statuts(), [p.page("t")("reglages.systeme_a_jour"), p.page("t")("reglages.maj_disponible")]);
  assert.notStrictEqual(statuts()[0], p.page("t")("reglages.systeme_a_jour", { lng: "de" }));
  assert.ok(p.document.getElementById("statut-maj-systeme").classList.contains("succes"));
});

test("la file d'attente revient en pause, sans rien demarrer; un texte illisible est journalise", async () => {
  const FILE = `fileAttente = []; prochainIdFileAttente = 1; window.rendus = 0;
    function relecteurJsonFileAttente(k, v) { return v && v.__type === "Set" ? new Set(v.valeurs) : v; }
    function dessinerFileAttente() { window.rendus++; }
    function rendreFileAttente() { dessinerFileAttente(); }`;
  const stockee = JSON.stringify([
    { id: 7, type: "video", statut: "actif", idTelechargement: 3, jeton: 9 },
    { id: 4, type: "playlist", statut: "actif", echecsUrls: { __type: "Set", valeurs: ["u"] } },
    { id: 2, type: "video", statut: "termine", idTelechargement: 1, jeton: 2 },
  ]);
  for (const [nom, texte, attendu] of [
    ["restauree", stockee, { statuts: ["pause", "pause", "termine"], ids: [null, undefined, null], jetons: [0, undefined, 0], prochain: 8, rendus: 1, journal: [] }],
    ["vide", "[]", { statuts: [], prochain: 1, rendus: 0, journal: [] }],
    ["illisible", "{pas du json", { statuts: [], prochain: 1, rendus: 0, journal: /^Impossible de restaurer la file d'attente : SyntaxError/ }],
  ]) {
    const p = page({ apres: FILE, reponses: { charger_file_attente: texte } });
    await p.horloge.avancer(0);
    const file = p.page("fileAttente");
    assert.deepStrictEqual(Array.from(file, (e) => e.statut), attendu.statuts, nom);
    if (attendu.ids) {
      assert.deepStrictEqual(Array.from(file, (e) => e.idTelechargement), attendu.ids, nom);
      assert.deepStrictEqual(Array.from(file, (e) => e.jeton), attendu.jetons, nom);
      assert.strictEqual(p.page("fileAttente[1].echecsUrls instanceof Set"), true, nom);
    }
    assert.strictEqual(p.page("prochainIdFileAttente"), attendu.prochain, nom);
    assert.strictEqual(p.window.rendus, attendu.rendus, nom);
    if (Array.isArray(attendu.journal)) assert.deepStrictEqual(p.journal(), attendu.journal, nom);
    else assert.match(p.journal().join("\n"), attendu.journal, nom);
    assert.strictEqual(p.page("initialisationTerminee"), true, nom);
  }
});

test("le bouton de l'effet verre dit toujours ce que fait un clic quand la langue change", async () => {
  const p = chargerPage({ avant: scriptsTraduction(), reponses: { charger_preferences: { themeEffetVerreActif: true }, sauvegarder_preferences: null } });
  await p.horloge.avancer(0);
  const bouton = () => p.document.getElementById("btn-effet-verre-basculer").textContent;
  const t = p.page("t");
  assert.strictEqual(bouton(), "Desactiver");
  p.page("changerLangue")("de");
  assert.strictEqual(bouton(), t("commun.desactiver"));
  p.document.getElementById("btn-effet-verre-basculer").click();
  p.page("changerLangue")("en");
  assert.strictEqual(bouton(), t("theme.effet_verre_activer"));
  assert.notStrictEqual(t("commun.desactiver"), t("theme.effet_verre_activer"));
});
