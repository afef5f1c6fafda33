// The video settings card and the options every download shares, in the real page with a
// fake host: quality resolution, the cut and target-size capture, late size answers, the
// playlist note and the weekly sponsor-segment reminder.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

function differe() {
  let resoudre, rejeter;
  const promesse = new Promise((a, b) => { resoudre = a; rejeter = b; });
  return { promesse, resoudre, rejeter };
}

const HAUTEURS = [{ value: "1080", label: "1080p" }, { value: "720", label: "720p" }];
const FIXES = [{ value: "best", label: "Meilleure qualite" }, { value: "audio", label: "Audio (MP3) - Automatique" },
  { value: "audio-320", label: "Audio (MP3) - 320 kbps" }];

const infoDe = (url, plus = {}) => ({
  title: "Titre " + url, thumbnail: null, duration: 212.5, extractor: "generic",
  qualities: [FIXES[0], ...HAUTEURS, ...FIXES.slice(1)], has_chapters: false, artist: null, ext: "mp4", ...plus,
});

// Size and bitrate questions wait on deferred answers (hote.tailles, hote.debits) unless a
// test gives its own reponses; the parallel limit is 1 and a first entry keeps the slot, so
// the entries a test adds after it stay waiting.
async function page({ reponses = {}, infos = {}, preferences = {}, avant = "" } = {}) {
  const hote = { tailles: [], debits: [], preferences: [] };
  const p = chargerPage({
    avant,
    reponses: {
      charger_preferences: preferences,
      sauvegarder_preferences: (a) => { hote.preferences.push(a.preferences); return null; },
      sauvegarder_file_attente: null,
      fetch_info: (a) => infoDe(a.url, infos[a.url]),
      raduveva_video: () => new Promise(() => {}),
      taille_pour_qualite: (a) => { const d = differe(); hote.tailles.push({ args: a, ...d }); return d.promesse; },
      debit_audio_pour_qualite_auto: (a) => { const d = differe(); hote.debits.push({ args: a, ...d }); return d.promesse; },
      ...reponses,
    },
  });
  p.hote = hote;
  await p.horloge.avancer(0);
  p.ajouter = async (url) => { p.page(`ajouterAFileAttente(${JSON.stringify(url)})`); await p.horloge.avancer(0); return p.page("fileAttente[0]"); };
  p.champ = (id) => p.page("elFondModalVideo").querySelector("#" + id);
  p.ouvrir = async (entree) => {
    p.document.querySelector(`[data-id-file-attente="${entree.id}"] .carte-reglages`).click();
    await p.horloge.avancer(20);
  };
  p.saisir = (id, valeur, evenement = "input") => {
    const el = p.champ(id);
    if (typeof valeur === "boolean") el.checked = valeur; else el.value = String(valeur);
    el.dispatchEvent(new p.window.Event(evenement, { bubbles: true }));
  };
  p.reglages = (entree) => JSON.parse(JSON.stringify(entree.reglages));
  await p.ajouter("http://occupe");
  hote.tailles.length = 0;
  return p;
}

test("the preferred quality against a video's list", async () => {
  const p = await page();
  const h = (...v) => v.map((x) => ({ value: String(x), label: x + "p" }));
  for (const [options, preference, attendu] of [
    [h(2160, 1440, 720), "1080", "720"],
    [h(1080, 720), "480", "720"],
    [[...FIXES.slice(0, 1), ...h(1440, 1080)], "best", "1440"],
    [FIXES, "best", "best"],
    [FIXES, "1080", "best"],
    [FIXES.slice(1), "720", "best"],
    [h(1080, 720), "audio-320", "audio-320"],
    [[], "audio", "audio"],
  ]) assert.strictEqual(p.page(`resoudreQualitePreferee(${JSON.stringify(options)}, ${JSON.stringify(preference)})`), attendu, preference);

  for (const [octets, texte] of [[1073741824, "1.0 Go"], [1073741823, "1024 Mo"], [1048576, "1 Mo"], [1048575, "1024 Ko"], [1536, "2 Ko"]]) {
    assert.strictEqual(p.page(`tailleLisible(${octets})`), texte, String(octets));
  }

  for (const [lien, pure] of [
    ["https://www.youtube.com/playlist?list=PL1", true],
    ["https://exemple.org/serie?list=abc", true],
    ["https://www.youtube.com/watch?v=a&list=PL1", false],
    ["https://youtu.be/abc?list=PL1", false],
    // Plain substring tests: "v=" anywhere counts, and case matters.
    ["https://exemple.org/playlist?list=x&nav=2", false],
    ["https://exemple.org/playlist?LIST=x", false],
  ]) assert.strictEqual(p.page(`estPlaylistPure(${JSON.stringify(lien)})`), pure, lien);
});

test("an entry started without its card sends the preference itself with the resolved option's label", async () => {
  for (const [preference, qualities, label] of [
    ["1080", [{ value: "2160", label: "4K (2160p)" }, { value: "1440", label: "1440p" }, { value: "720", label: "720p" }], "720p"],
    ["best", FIXES, "Meilleure qualite"],
    ["audio-256", FIXES, ""],
  ]) {
    const p = await page({ preferences: { qualiteDefaut: preference }, infos: { "http://occupe": { qualities } } });
    const entree = p.page("fileAttente[0]");
    assert.strictEqual(entree.statut, "actif", preference);
    assert.deepStrictEqual(p.reglages(entree), { quality: preference, qualityLabel: label }, preference);
    assert.strictEqual(p.appels.find((a) => a[0] === "raduveva_video")[1].quality, preference);
  }
});

test("the card: chips drive the select, reopening shows the stored quality, blocks follow the information", async () => {
  const p = await page({ infos: { "http://chap": { has_chapters: true }, "http://sans-duree": { duration: null } } });
  const a = await p.ajouter("http://a");
  await p.ouvrir(a);
  assert.strictEqual(p.champ("panneau-video-titre").textContent, "Titre http://a");
  const chips = () => [...p.champ("format-video-chips").querySelectorAll(".chip-single")];
  assert.deepStrictEqual(chips().map((c) => [c.textContent, c.dataset.valeur, c.classList.contains("selectionne")]), [
    ["Meilleure qualite", "best", false], ["1080p", "1080", true], ["720p", "720", false],
    ["Audio (MP3) - Automatique", "audio", false], ["Audio (MP3) - 320 kbps", "audio-320", false],
  ]);
  assert.strictEqual(p.champ("dossier").textContent, "/tmp/sortie");
  assert.strictEqual(p.champ("bloc-chapitres").hidden, true);
  assert.strictEqual(p.champ("bloc-decoupe").hidden, false);
  assert.strictEqual(p.champ("bloc-taille").hidden, false);
  assert.strictEqual(p.champ("chk-decoupe-precise").closest("label").hidden, true);

  chips()[2].click();
  await p.horloge.avancer(0);
  assert.strictEqual(p.champ("qualite").value, "720");
  assert.deepStrictEqual(chips().filter((c) => c.classList.contains("selectionne")).map((c) => c.dataset.valeur), ["720"]);
  assert.strictEqual(a.reglages.quality, "720");
  assert.deepStrictEqual(p.hote.tailles.map((t) => t.args.quality), ["1080", "720"]);

  // The three ways out all end the link between the fields and the entry.
  const fond = p.page("elFondModalVideo");
  for (const fermer of [() => p.champ("btn-fermer-panneau-video").click(), () => p.champ("btn-valider-reglages-video").click(),
    () => fond.dispatchEvent(new p.window.MouseEvent("click", { bubbles: true }))]) {
    await p.ouvrir(a);
    assert.ok(fond.isConnected);
    assert.strictEqual(p.page("entreeReglagesOuverte"), a);
    assert.strictEqual(p.champ("qualite").value, "720");
    assert.deepStrictEqual(chips().filter((c) => c.classList.contains("selectionne")).map((c) => c.dataset.valeur), ["720"]);
    fermer();
    assert.ok(!fond.isConnected);
    assert.strictEqual(p.page("entreeReglagesOuverte"), null);
  }
  // A field changed after closing writes nowhere.
  p.saisir("chk-double-passage", true, "change");
  assert.strictEqual(a.reglages.quality, "720");

  const chap = await p.ajouter("http://chap");
  await p.ouvrir(chap);
  assert.strictEqual(p.champ("bloc-chapitres").hidden, false);
  p.saisir("chk-split-chapitres", true, "change");
  assert.strictEqual(chap.reglages.splitChapters, true);
  p.champ("btn-valider-reglages-video").click();

  const sans = await p.ajouter("http://sans-duree");
  await p.ouvrir(sans);
  assert.strictEqual(p.champ("bloc-decoupe").hidden, true);
  assert.strictEqual(p.champ("bloc-taille").hidden, true);
  p.saisir("taille-visee", "50");
  assert.deepStrictEqual(p.reglages(sans), { quality: "1080", qualityLabel: "1080p", splitChapters: false });
});

test("the playlist note shows only for a list the user chose", async () => {
  const p = await page();
  for (const [lien, visible] of [
    ["http://v.example/watch?v=a&list=PLabc", true],
    ["http://v.example/watch?list=UUabc&v=a", true],
    ["http://v.example/watch?v=a&list=FLx", true],
    ["http://v.example/watch?v=a&list=OLx", true],
    ["http://v.example/watch?v=a&list=RDmix", false],
    ["http://v.example/watch?v=a&xlist=PLabc", false],
    ["http://v.example/watch?v=a", false],
  ]) {
    const e = await p.ajouter(lien);
    await p.ouvrir(e);
    assert.strictEqual(p.champ("note-playlist").hidden, !visible, lien);
    p.champ("btn-fermer-panneau-video").click();
  }
});

test("the cut: untouched sliders on a non-whole duration record nothing; the handles push each other", async () => {
  const p = await page();
  const e = await p.ajouter("http://a");
  await p.ouvrir(e);
  assert.strictEqual(p.champ("valeur-debut").textContent, "0:00");
  assert.deepStrictEqual(p.reglages(e), { quality: "1080", qualityLabel: "1080p", splitChapters: false });

  p.saisir("slider-fin", 100);
  p.saisir("slider-debut", 150);
  assert.strictEqual(p.champ("slider-fin").value, "150");
  assert.deepStrictEqual(p.reglages(e), { quality: "1080", qualityLabel: "1080p", splitChapters: false, debut: 150, fin: 150, decoupePrecise: false });
  assert.strictEqual(p.champ("valeur-fin").textContent, "2:30");
  p.saisir("slider-fin", 40);
  assert.strictEqual(p.champ("slider-debut").value, "40");
  assert.strictEqual(e.reglages.debut, 40);
  p.saisir("slider-fin", 200);
  const remplissage = p.champ("decoupe-remplissage").style;
  assert.strictEqual(parseFloat(remplissage.left).toFixed(3), (40 / 212.5 * 100).toFixed(3));
  assert.strictEqual(parseFloat(remplissage.width).toFixed(3), (160 / 212.5 * 100).toFixed(3));

  // Back to both ends, the end at the last whole second: no cut again.
  p.saisir("slider-debut", 0);
  p.saisir("slider-fin", 212);
  assert.strictEqual(p.champ("valeur-fin").textContent, "3:32");
  assert.strictEqual(e.reglages.debut, undefined);

  // The target size only from a non-blank field; the stored settings come back on reopening.
  p.saisir("taille-visee", "   ");
  assert.strictEqual(e.reglages.tailleViseeMo, undefined);
  p.saisir("chk-double-passage", true, "change");
  p.saisir("taille-visee", "25");
  p.saisir("slider-debut", 10);
  assert.deepStrictEqual(p.reglages(e), {
    quality: "1080", qualityLabel: "1080p", splitChapters: false, debut: 10, fin: 212, decoupePrecise: false, tailleViseeMo: 25, doublePassage: true,
  });
  p.champ("btn-valider-reglages-video").click();
  await p.ouvrir(e);
  assert.strictEqual(p.champ("slider-debut").value, "10");
  assert.strictEqual(p.champ("taille-visee").value, "25");
  assert.strictEqual(p.champ("chk-double-passage").checked, true);
  assert.strictEqual(e.reglages.tailleViseeMo, 25);
});

test("a late size answer lands only on the entry and quality it was asked for", async () => {
  const p = await page();
  const a = await p.ajouter("http://a");
  const b = await p.ajouter("http://b");
  const ligne = () => p.champ("taille-qualite").textContent;
  await p.ouvrir(a);
  assert.strictEqual(ligne(), "Calcul de la taille...");
  const [ancienne] = p.hote.tailles.splice(0);
  p.champ("btn-fermer-panneau-video").click();
  await p.ouvrir(b);
  ancienne.resoudre(300 * 1048576);
  await p.horloge.avancer(0);
  assert.strictEqual(a.tailleReelle, 300 * 1048576);
  assert.strictEqual(b.tailleReelle, null);
  assert.strictEqual(ligne(), "Calcul de la taille...");

  // On b: a newer request makes the older one stale, in whichever order they answer.
  p.saisir("qualite", "720", "change");
  await p.horloge.avancer(0);
  const [de1080, de720] = p.hote.tailles.splice(0);
  assert.deepStrictEqual([de1080.args.url, de1080.args.quality, de720.args.quality], ["http://b", "1080", "720"]);
  de720.resoudre(2 * 1073741824);
  de1080.resoudre(5);
  await p.horloge.avancer(0);
  assert.strictEqual(b.tailleReelle, 2 * 1073741824);
  assert.strictEqual(ligne(), "Taille reelle : ~2.0 Go");

  for (const [reponse, texte] of [[(d) => d.resoudre(0), "Taille reelle : inconnue"], [(d) => d.rejeter("outil absent"), "Taille reelle : inconnue"],
    [(d) => d.resoudre(1536), "Taille reelle : ~2 Ko"]]) {
    p.saisir("qualite", "1080", "change");
    await p.horloge.avancer(0);
    reponse(p.hote.tailles.splice(0)[0]);
    await p.horloge.avancer(0);
    assert.strictEqual(ligne(), texte);
  }
  // Closed, no playlist shown: the line is emptied.
  p.champ("btn-fermer-panneau-video").click();
  p.page("rafraichirTailleQualite()");
  assert.strictEqual(ligne(), "");
});

test("with a playlist shown behind it, the card's fields still write into the card's entry", async () => {
  const p = await page();
  const e = await p.ajouter("http://a");
  p.page(`entreePlaylistAffichee = construireEntreeFileAttente("playlist", "http://pl", { title: "PL", entries: [] });
    entreePlaylistAffichee.reglages = { quality: "best", qualityLabel: "Meilleure qualite", splitChapters: false };
    var capturesPlaylist = 0; var taillesPlaylist = 0;
    mettreAJourReglagesPlaylistAffichee = function () { capturesPlaylist += 1; };
    rafraichirTaillePlaylist = function () { taillesPlaylist += 1; };`);
  await p.ouvrir(e);
  p.saisir("qualite", "720", "change");
  p.saisir("chk-split-chapitres", true, "change");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.reglages(e), { quality: "720", qualityLabel: "720p", splitChapters: true });
  assert.strictEqual(p.page("entreePlaylistAffichee.reglages.quality"), "best");
  assert.strictEqual(p.page("[capturesPlaylist, taillesPlaylist].join()"), "0,0");
  assert.deepStrictEqual(p.hote.tailles.map((t) => [t.args.url, t.args.quality]), [["http://a", "1080"], ["http://a", "720"]]);
  // Closed, the shared fields go back to the playlist.
  p.champ("btn-valider-reglages-video").click();
  p.saisir("qualite", "1080", "change");
  assert.strictEqual(p.page("[capturesPlaylist, taillesPlaylist].join()"), "1,1");
  assert.strictEqual(e.reglages.quality, "720");
});

test("a target at or above the estimate is flagged on the field, never without an estimate", async () => {
  const p = await page();
  const e = await p.ajouter("http://a");
  await p.ouvrir(e);
  const champ = p.champ("taille-visee");
  let signale = 0;
  champ.addEventListener("invalid", () => { signale += 1; });
  p.saisir("taille-visee", "500");
  assert.strictEqual(champ.validationMessage, "");
  p.hote.tailles.at(-1).resoudre(300 * 1048576);
  await p.horloge.avancer(0);
  assert.strictEqual(champ.validationMessage, "Doit etre inferieure a la taille reelle a cette qualite (~300 Mo).");
  assert.ok(signale > 0);
  for (const [valeur, message] of [["300", true], ["299", false], ["", false], ["301", true]]) {
    p.saisir("taille-visee", valeur);
    assert.strictEqual(champ.validationMessage !== "", message, valeur);
  }
  // A new quality forgets the estimate until its own answer comes.
  p.saisir("qualite", "720", "change");
  p.saisir("taille-visee", "400");
  assert.strictEqual(champ.validationMessage, "");
});

test("automatic audio: the real bitrate becomes the label, unless the quality moved on first", async () => {
  const p = await page();
  const e = await p.ajouter("http://a");
  await p.ouvrir(e);
  p.saisir("qualite", "audio", "change");
  p.saisir("slider-debut", 5);
  p.saisir("slider-debut", 6);
  assert.strictEqual(p.hote.debits.length, 1, "one question per entry");
  assert.deepStrictEqual(JSON.parse(JSON.stringify(p.hote.debits[0].args)), { url: "http://a", cookiesBrowser: "" });
  p.hote.debits[0].resoudre(129);
  await p.horloge.avancer(0);
  assert.strictEqual(e.reglages.qualityLabel, "129kbps");
  // Known: later captures take it at once.
  p.saisir("slider-debut", 7);
  await p.horloge.avancer(0);
  assert.strictEqual(e.reglages.qualityLabel, "129kbps");

  // The answer for audio comes after a switch to 320: the switch wins.
  const enAudio = async (url) => {
    const entree = await p.ajouter(url);
    p.champ("btn-fermer-panneau-video").click();
    await p.ouvrir(entree);
    p.saisir("qualite", "audio", "change");
    return entree;
  };
  const f = await enAudio("http://b");
  p.saisir("qualite", "audio-320", "change");
  p.hote.debits[1].resoudre(160);
  await p.horloge.avancer(0);
  assert.strictEqual(f.reglages.qualityLabel, "Audio (MP3) - 320 kbps");

  // A failed question leaves the generic label, and the next capture asks again.
  const g = await enAudio("http://c");
  p.hote.debits[2].rejeter("indisponible");
  await p.horloge.avancer(0);
  assert.strictEqual(g.reglages.qualityLabel, "Audio (MP3) - Automatique");
  p.saisir("slider-debut", 3);
  assert.strictEqual(p.hote.debits.length, 4);
});

test("the sponsor-segment reminder fires only strictly after seven days, at start", async () => {
  const SEMAINE = 7 * 24 * 3600 * 1000;
  const MAINTENANT = 1_800_000_000_000;
  const TEXTE = "SponsorBlock est toujours actif depuis plus d'une semaine - un rappel, au cas ou vous l'auriez oublie.";
  for (const [actif, horodatage, rappel, nouveau] of [
    [true, MAINTENANT - SEMAINE, false, MAINTENANT - SEMAINE],
    [true, MAINTENANT - SEMAINE - 1, true, MAINTENANT],
    [true, null, false, MAINTENANT],
    [true, 0, false, MAINTENANT],
    [false, MAINTENANT - 3 * SEMAINE, false, MAINTENANT - 3 * SEMAINE],
  ]) {
    const cas = `${actif} ${horodatage}`;
    const p = await page({
      avant: `Date.now = () => ${MAINTENANT};`,
      preferences: { sponsorblockActif: actif, sponsorblockDerniereConfirmation: horodatage },
    });
    await p.horloge.avancer(100);
    const toast = p.document.getElementById("notification-toast-texte").textContent;
    assert.strictEqual(toast === TEXTE, rappel, cas);
    assert.strictEqual(p.page("sponsorblockDerniereConfirmation") || 0, nouveau || 0, cas);
    const envoyes = p.hote.preferences.filter((pr) => pr.sponsorblockDerniereConfirmation === MAINTENANT);
    assert.strictEqual(envoyes.length > 0, nouveau !== horodatage, cas);
    if (rappel) {
      await p.horloge.avancer(5900);
      assert.strictEqual(p.document.getElementById("notification-toast").hidden, false, cas);
      await p.horloge.avancer(500);
      assert.strictEqual(p.document.getElementById("notification-toast").classList.contains("visible"), false, cas);
    }
  }
});

test("les poignees de decoupe ne se croisent jamais et le remplissage les suit", () => {
  const captures = [];
  const { page, window } = chargerPage({ apres: "function mettreAJourReglagesDepuisPanneauRiche() { window.captures.push(1); }" });
  window.captures = captures;
  // The dialog is detached at start: reach its fields through the page's own handles.
  const debut = page("elSliderDebut");
  const fin = page("elSliderFin");
  debut.max = fin.max = "200";
  const bouger = (el, v) => { el.value = String(v); el.dispatchEvent(new window.Event("input")); };
  const etat = () => [debut.value, fin.value, page("elValeurDebut").textContent, page("elValeurFin").textContent,
    page("elDecoupeRemplissage").style.left, page("elDecoupeRemplissage").style.width];
  for (const [el, v, attendu] of [
    ["fin", 150, ["0", "150", "0:00", "2:30", "0%", "75%"]],
    ["debut", 50, ["50", "150", "0:50", "2:30", "25%", "50%"]],
    ["debut", 180, ["180", "180", "3:00", "3:00", "90%", "0%"]],
    ["fin", 20, ["20", "20", "0:20", "0:20", "10%", "0%"]],
  ]) {
    bouger(el === "debut" ? debut : fin, v);
    assert.deepStrictEqual(etat(), attendu);
  }
  assert.strictEqual(captures.length, 4);
  debut.max = fin.max = "0";
  debut.value = fin.value = "0";
  page("majRemplissageDecoupe")();
  assert.deepStrictEqual(etat().slice(4), ["0%", "0%"]);
});
