// The Toolbox tab's audio and video cards over a fake host: the offered formats, the batch
// loop with its line states, summary and cancel, the bars that follow their own job, the
// cut's range and the compression's target.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");
const { scriptsTraduction } = require("../i18n_page");

// The dialog answers the next list of `choix`; `reponses` add to the default host;
// `traductions`: the translation scripts run first, as in the application.
async function page(reponses, choix = [], traductions = false) {
  const p = chargerPage({
    reponses: { duree_fichier: 60, taille_fichier: null, ...reponses },
    avant: (traductions ? scriptsTraduction() : "") + `window.__choix = ${JSON.stringify(choix)};
      window.__CADRE__.dialog = { open: (o) => { window.__optionsDialogue = o; return Promise.resolve(window.__choix.shift() ?? null); } };`,
  });
  await p.horloge.avancer(0);
  p.clic = async (id) => { p.document.getElementById(id).click(); await p.horloge.avancer(0); };
  p.etats = (liste) => Array.from(p.document.querySelectorAll(`#${liste} .ligne-fichier-lot`))
    .map((l) => [l.querySelector(".nom-fichier-lot").textContent, l.querySelector(".etat-fichier-lot").textContent]);
  p.chips = () => Array.from(p.document.querySelectorAll("#chips-format-convertir .chip-single"))
    .map((c) => c.textContent + (c.classList.contains("selectionne") ? "*" : ""));
  p.appelsDe = (cmd) => p.appels.filter((a) => a[0] === cmd).map((a) => a[1]);
  return p;
}

test("the formats offered follow the selection, and the dialog filters media", async () => {
  const p = await page({}, [["/m/a.flac", "/m/B.MP3"], ["/m/a.flac", "/v/clip.mp4"]]);
  await p.clic("btn-parcourir");
  assert.deepStrictEqual(p.chips(), ["MP3 (audio seul)*"]);
  assert.strictEqual(p.page("formatConvertirChoisi"), "mp3");
  const o = p.page("window.__optionsDialogue");
  assert.strictEqual(o.multiple, true);
  assert.deepStrictEqual(Array.from(o.filters[0].extensions), ["mp4", "mkv", "webm", "avi", "mov", "flv", "mp3", "m4a", "wav", "flac", "aac", "ogg"]);
  assert.deepStrictEqual(Array.from(o.filters[1].extensions), ["*"]);
  await p.clic("btn-parcourir");
  assert.deepStrictEqual(p.chips(), ["MP4*", "MKV", "WebM", "MP3 (audio seul)"]);
  p.document.querySelectorAll("#chips-format-convertir .chip-single")[2].click();
  assert.strictEqual(p.page("formatConvertirChoisi"), "webm");
  assert.strictEqual(p.document.getElementById("resume-convertir").textContent, "2 fichiers sélectionnés");
  // A cancelled dialog changes nothing.
  await p.clic("btn-parcourir");
  assert.strictEqual(p.etats("liste-convertir").length, 2);
});

test("a batch converts file by file; a refusal fails its line only; each bar follows its own job", async () => {
  const enCours = [];
  const p = await page({
    duree_fichier: (a) => (a.chemin.endsWith("sans-duree.mkv") ? null : 100),
    convertir_fichier: (a) => {
      if (a.cheminSource.endsWith(".mp3")) throw "Ce fichier est deja dans ce format.";
      return new Promise((fin) => enCours.push(() => fin("Conversion terminee (remux rapide, sans reencodage, aucune perte de qualite).")));
    },
  }, [["/v/un.mkv", "/m/deux.mp3", "/v/sans-duree.mkv"]]);
  await p.clic("btn-parcourir");
  await p.clic("btn-convertir");
  assert.strictEqual(p.document.getElementById("btn-convertir").disabled, true);
  assert.strictEqual(p.document.getElementById("btn-annuler-conversion").hidden, false);
  const barre = p.document.querySelector("#outil-convertir .barre-progression-outil");
  const largeur = () => barre.querySelector(".barre-progression-remplissage").style.width;
  const [premier] = p.appelsDe("convertir_fichier");
  assert.strictEqual(barre.hidden, false);
  // Another job's time stamps and the shared lines leave this bar alone.
  p.emettre("outil-progres", { id: premier.id + 50, secondes: 90 });
  p.emettre("raduveva-log", "frame=1 time=00:01:30.00");
  assert.strictEqual(largeur(), "0%");
  p.emettre("outil-progres", { id: premier.id, secondes: 42.5 });
  assert.strictEqual(largeur(), "42.5%");
  p.emettre("outil-progres", { id: premier.id, secondes: 300 });
  assert.strictEqual(largeur(), "100%");
  assert.deepStrictEqual(p.etats("liste-convertir")[0], ["un.mkv", "En cours..."]);
  enCours.shift()();
  await p.horloge.avancer(0);
  // The second is refused at once; the third has no duration, so no bar.
  assert.strictEqual(barre.hidden, true);
  enCours.shift()();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.etats("liste-convertir"), [
    ["un.mkv", "✓ Terminé"], ["deux.mp3", "⚠ Ce fichier est deja dans ce format."], ["sans-duree.mkv", "✓ Terminé"],
  ]);
  const args = p.appelsDe("convertir_fichier");
  assert.deepStrictEqual(args.map((a) => [a.cheminSource, a.formatCible]),
    [["/v/un.mkv", "mp4"], ["/m/deux.mp3", "mp4"], ["/v/sans-duree.mkv", "mp4"]]);
  assert.strictEqual(new Set(args.map((a) => a.id)).size, 3);
  const statut = p.document.querySelector("#outil-convertir .statut-outil");
  assert.strictEqual(statut.textContent, "✓ 2 réussis, 1 échec.");
  assert.ok(statut.classList.contains("succes"));
  assert.strictEqual(p.document.getElementById("notification-toast-texte").textContent, "Traitement terminé : 2 réussis, 1 échec.");
  assert.strictEqual(p.document.getElementById("btn-convertir").disabled, false);
  assert.strictEqual(p.document.getElementById("btn-annuler-conversion").hidden, true);
  assert.strictEqual(p.page("progresLocalActifs.length"), 0);
});

test("a cancel stops the running job and skips the rest of the batch", async () => {
  for (const premierReussi of [true, false]) {
    const enCours = [];
    const p = await page({
      convertir_fichier: () => new Promise((ok, ko) => enCours.push({ ok, ko })),
      cancel_raduveva: "Telechargement annule (1 fichier(s) partiel(s) supprime(s)).",
    }, [["/v/1.mkv", "/v/2.mkv", "/v/3.mkv", "/v/4.mkv", "/v/5.mkv"]]);
    await p.clic("btn-parcourir");
    await p.clic("btn-convertir");
    if (premierReussi) enCours.shift().ok("Conversion terminee.");
    else enCours.shift().ko("Le process a quitte avec une erreur (code 1).");
    await p.horloge.avancer(0);
    const deuxieme = p.appelsDe("convertir_fichier")[1];
    await p.clic("btn-annuler-conversion");
    assert.deepStrictEqual(p.appelsDe("cancel_raduveva").map((a) => ({ ...a })), [{ id: deuxieme.id }]);
    enCours.shift().ko("Conversion annulee.");
    await p.horloge.avancer(0);
    assert.deepStrictEqual(p.etats("liste-convertir").slice(1),
      [["2.mkv", "⚠ Conversion annulee."], ["3.mkv", "Annulé"], ["4.mkv", "Annulé"], ["5.mkv", "Annulé"]]);
    assert.strictEqual(p.appelsDe("convertir_fichier").length, 2);
    const statut = p.document.querySelector("#outil-convertir .statut-outil");
    assert.strictEqual(statut.textContent, premierReussi ? "✓ 1 réussi, 1 échec." : "⚠ 0 réussis, 2 échecs.");
    assert.ok(statut.classList.contains(premierReussi ? "succes" : "erreur"));
  }
});

test("the cut card: no duration, the whole range refused, a sub-range sent as a fast cut", async () => {
  const p = await page({
    duree_fichier: (a) => (a.chemin === "/v/flux.ts" ? null : 30.4),
    traiter_fichier_local: "Traitement termine : clip-10s-30s.mkv",
  }, [["/v/flux.ts"], ["/v/clip.mkv"]]);
  p.document.querySelector('[data-outil-local="couper"]').click();
  assert.strictEqual(p.document.getElementById("outil-couper").hidden, false);
  assert.strictEqual(p.document.getElementById("outil-convertir").hidden, true);
  await p.clic("btn-parcourir-couper");
  assert.strictEqual(p.page("window.__optionsDialogue.multiple"), false);
  assert.strictEqual(p.document.getElementById("fichier-couper").textContent,
    "/v/flux.ts (durée introuvable - découpe indisponible pour ce fichier)");
  assert.strictEqual(p.document.getElementById("bloc-couper").hidden, true);
  assert.strictEqual(p.document.getElementById("btn-couper").disabled, true);

  await p.clic("btn-parcourir-couper");
  assert.strictEqual(p.document.getElementById("infos-fichier-couper").textContent, "Durée : 0:30");
  assert.strictEqual(p.document.getElementById("valeur-fin-couper").textContent, "0:30");
  assert.strictEqual(p.document.getElementById("btn-couper").disabled, true);
  const debut = p.document.getElementById("slider-debut-couper");
  const fin = p.document.getElementById("slider-fin-couper");
  // The start pushed past the end pulls the end along; then the end brought back to 30.
  fin.value = "5";
  fin.dispatchEvent(new p.window.Event("input"));
  debut.value = "10";
  debut.dispatchEvent(new p.window.Event("input"));
  assert.strictEqual(fin.value, "10");
  fin.value = "30";
  fin.dispatchEvent(new p.window.Event("input"));
  assert.strictEqual(p.document.getElementById("couper-remplissage").style.left, String((10 / 30) * 100) + "%");
  assert.strictEqual(p.document.getElementById("btn-couper").disabled, false);
  await p.clic("btn-couper");
  const [envoi] = p.appelsDe("traiter_fichier_local");
  assert.deepStrictEqual({ ...envoi, id: 0 }, { id: 0, cheminSource: "/v/clip.mkv", decoupePrecise: false, debut: 10, fin: 30 });
  const statut = p.document.querySelector("#outil-couper .statut-outil");
  assert.strictEqual(statut.textContent, "✓ Traitement termine : clip-10s-30s.mkv");
  assert.strictEqual(p.document.getElementById("notification-toast-texte").textContent, "Découpe terminée.");
});

test("the compress card: sizes when known, the target required, duration and passes sent", async () => {
  const p = await page({
    duree_fichier: (a) => (a.chemin === "/v/b.mp4" ? null : 120),
    taille_fichier: (a) => (a.chemin === "/v/a.mp4" ? 50 * 1048576 : 0),
    traiter_fichier_local: (a) => "Traitement termine : " + a.cheminSource,
  }, [["/v/a.mp4", "/v/b.mp4"]]);
  await p.clic("btn-parcourir-compresser");
  const tailles = Array.from(p.document.querySelectorAll("#liste-compresser .taille-fichier-lot")).map((s) => [s.hidden, s.textContent]);
  assert.deepStrictEqual(tailles, [[false, "50 Mo"], [true, ""]]);
  const bouton = p.document.getElementById("btn-compresser");
  assert.strictEqual(bouton.disabled, true);
  const champ = p.document.getElementById("taille-visee-compresser");
  champ.value = "20";
  champ.dispatchEvent(new p.window.Event("input"));
  p.document.getElementById("chk-double-passage-compresser").checked = true;
  assert.strictEqual(bouton.disabled, false);
  await p.clic("btn-compresser");
  assert.deepStrictEqual(p.appelsDe("traiter_fichier_local").map((a) => ({ ...a, id: 0 })), [
    { id: 0, cheminSource: "/v/a.mp4", decoupePrecise: false, tailleViseeMo: 20, dureeTotale: 120, doublePassage: true },
    { id: 0, cheminSource: "/v/b.mp4", decoupePrecise: false, tailleViseeMo: 20, dureeTotale: 0, doublePassage: true },
  ]);
  // Removing a file leaves the action as the list decides.
  p.document.querySelector("#liste-compresser .carte-fermer").click();
  assert.deepStrictEqual(p.etats("liste-compresser").map((e) => e[0]), ["b.mp4"]);
  p.document.querySelector("#liste-compresser .carte-fermer").click();
  assert.strictEqual(p.document.getElementById("liste-compresser").hidden, true);
  assert.strictEqual(bouton.disabled, true);
});

test("shared pieces: ffmpeg time stamps, the busy button, files sent from another screen", async () => {
  const p = await page({});
  for (const [ligne, attendu] of [
    ["frame=  50 fps=0.0 q=28.0 size=256kB time=00:01:02.50 bitrate=33.5kbits/s", 62.5],
    ["size=1kB time=01:00:00 bitrate=N/A", 3600],
    ["time=-00:00:01.20 x", 0],
    ["time=N/A bitrate=N/A", null],
    ["[download] 10%", null],
  ]) assert.strictEqual(p.page(`extraireSecondesFfmpeg(${JSON.stringify(ligne)})`), attendu, ligne);

  const b = p.document.getElementById("btn-convertir");
  p.page("definirBoutonChargement(document.getElementById('btn-convertir'), true)");
  p.page("definirBoutonChargement(document.getElementById('btn-convertir'), true, 'Conversion...')");
  assert.strictEqual(b.disabled, true);
  assert.ok(b.firstChild.classList.contains("icone-chargement"));
  assert.strictEqual(b.textContent, "Conversion...");
  p.page("definirBoutonChargement(document.getElementById('btn-convertir'), false)");
  assert.strictEqual(b.disabled, false);
  assert.strictEqual(b.textContent, "Convertir");
  assert.strictEqual(b.dataset.texteAvantChargement, undefined);

  p.page("envoyerFichiersVersConversion([{ chemin: '/v/x.webm' }, { chemin: '/m/y.ogg' }])");
  assert.ok(p.document.querySelector('[data-vue="fichiers-locaux"]').classList.contains("active"));
  assert.deepStrictEqual(p.etats("liste-convertir").map((e) => e[0]), ["x.webm", "y.ogg"]);
  assert.deepStrictEqual(p.chips(), ["MP4*", "MKV", "WebM", "MP3 (audio seul)"]);
});

test("a file chosen while a card's job runs frees no second job, so the cancel keeps following the running one", async () => {
  const enCours = [];
  const p = await page({
    duree_fichier: (a) => (a.chemin === "/v/flux.ts" ? null : 30),
    convertir_fichier: () => new Promise((ok) => enCours.push(ok)),
    traiter_fichier_local: () => new Promise((ok) => enCours.push(ok)),
    cancel_raduveva: "Telechargement annule (1 fichier(s) partiel(s) supprime(s)).",
  }, [["/v/1.mkv"], ["/v/2.mkv"], ["/v/a.mp4"], ["/v/b.mp4"], ["/v/clip.mkv"], ["/v/flux.ts"]]);
  const saisir = (id, valeur) => {
    const champ = p.document.getElementById(id);
    champ.value = valeur;
    champ.dispatchEvent(new p.window.Event("input"));
  };
  await p.clic("btn-parcourir");
  await p.clic("btn-convertir");
  await p.clic("btn-parcourir");
  assert.strictEqual(p.document.getElementById("btn-convertir").disabled, true);

  await p.clic("btn-parcourir-compresser");
  saisir("taille-visee-compresser", "5");
  await p.clic("btn-compresser");
  await p.clic("btn-parcourir-compresser");
  saisir("taille-visee-compresser", "5");
  assert.strictEqual(p.document.getElementById("btn-compresser").disabled, true);

  await p.clic("btn-parcourir-couper");
  saisir("slider-debut-couper", "10");
  await p.clic("btn-couper");
  await p.clic("btn-parcourir-couper");
  assert.strictEqual(p.document.getElementById("btn-couper").disabled, true);

  const [conversion] = p.appelsDe("convertir_fichier");
  await p.clic("btn-annuler-conversion");
  assert.deepStrictEqual(p.appelsDe("cancel_raduveva").map((a) => ({ ...a })), [{ id: conversion.id }]);
  for (const fin of enCours.splice(0)) fin("Traitement termine.");
  await p.horloge.avancer(0);
  // The new choices are free once the jobs are over; the file without a duration is not.
  assert.strictEqual(p.document.getElementById("btn-convertir").disabled, false);
  assert.strictEqual(p.document.getElementById("btn-compresser").disabled, false);
  assert.strictEqual(p.document.getElementById("btn-couper").disabled, true);
  assert.strictEqual(p.appelsDe("convertir_fichier").length, 1);
  assert.strictEqual(p.appelsDe("traiter_fichier_local").length, 2);
});

test("a language change leaves the chosen files' lines to their cards, the count in the new language; an empty card's line follows it", async () => {
  const p = await page({}, [["/m/a.flac", "/m/b.mp3"], ["/v/clip.mkv"], ["/m/c.ogg"]], true);
  await p.clic("btn-parcourir");
  p.document.querySelector('[data-outil-local="couper"]').click();
  await p.clic("btn-parcourir-couper");
  const lignes = () => ["resume-convertir", "fichier-couper", "resume-compresser"].map((id) => p.document.getElementById(id).textContent);
  assert.deepStrictEqual(lignes(), ["2 fichiers sélectionnés", "/v/clip.mkv", "Aucun fichier choisi"]);
  p.page("changerLangue")("en");
  const t = p.page("t");
  assert.deepStrictEqual(lignes(), [t("outils.fichiers_selectionnes", { count: 2 }), "/v/clip.mkv", t("outils.aucun_fichier_choisi")]);
  assert.notStrictEqual(lignes()[0], "2 fichiers sélectionnés");
  assert.notStrictEqual(t("outils.aucun_fichier_choisi"), "Aucun fichier choisi");
  // Emptied again, the card's line is the language's once more.
  p.page("gestionnaireConvertir").definir([]);
  p.page("changerLangue")("de");
  assert.strictEqual(lignes()[0], t("outils.aucun_fichier_choisi"));
});

test("after a batch, a language change writes the lines' states, the formats and the cut's duration in the new language", async () => {
  const p = await page({
    duree_fichier: 75,
    convertir_fichier: (a) => { if (a.cheminSource.endsWith(".mp3")) throw "Ce fichier est deja dans ce format."; return "ok"; },
  }, [["/m/a.flac", "/m/b.mp3", "/m/c.ogg"], ["/v/clip.mkv"]], true);
  await p.clic("btn-parcourir");
  await p.clic("btn-convertir");
  p.document.querySelector('[data-outil-local="couper"]').click();
  await p.clic("btn-parcourir-couper");
  const etats = () => p.etats("liste-convertir").map(([, etat]) => etat);
  assert.deepStrictEqual(etats(), ["✓ Terminé", "⚠ Ce fichier est deja dans ce format.", "✓ Terminé"]);
  for (const code of ["en", "ar"]) {
    p.page("changerLangue")(code);
    const t = p.page("t");
    const quoi = (x) => `${code}: ${x}`;
    // An error's own text stays as the host wrote it.
    assert.deepStrictEqual(etats(), ["✓ " + t("outils.etat_termine"), "⚠ Ce fichier est deja dans ce format.", "✓ " + t("outils.etat_termine")], quoi("states"));
    assert.deepStrictEqual(p.chips(), [t("outils.mp3_audio_seul") + "*"], quoi("formats"));
    assert.strictEqual(p.document.getElementById("infos-fichier-couper").textContent, t("outils.duree_label", { duree: "1:15" }), quoi("duration"));
    assert.strictEqual(p.document.querySelector("#liste-convertir .carte-fermer").title, t("outils.retirer_ce_fichier"), quoi("remove"));
  }
});
