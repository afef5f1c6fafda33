// Source folders: the folder list and its counters, the bounded start-up wait, the one
// rebuild when the last scan ends, adding and removing, the welcome card and the
// first-launch assistant.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerBibliotheque, fichier, appelsDe } = require("./aide");

const lignes = (p) => [...p.document.querySelectorAll("#liste-dossiers-sources .ligne-dossier-source")].map((l) => [
  l.querySelector(".ligne-dossier-source-titre").textContent, l.querySelector(".ligne-dossier-source-statut").textContent,
  !l.querySelector(".ligne-dossier-source-chargement").hidden]);
const morceaux = (p) => [...p.document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist-titre")].map((e) => e.textContent);
const scans = (p) => p.appels.filter((a) => a[0] === "scanner_dossier_source").map((a) => a[1].dossier);
const sauvegardes = (p) => p.appels.filter((a) => a[0] === "sauvegarder_preferences").map((a) => JSON.parse(JSON.stringify(a[1].preferences)));
const js = (v) => JSON.parse(JSON.stringify(v));

// An answer that arrives after `ms` of the page's clock.
const apres = (p, ms, valeur) => new p.window.Promise((r) => p.window.setTimeout(() => r(valeur), ms));

test("sans dossier source: la note, la carte de bienvenue avec le dossier de sortie, aucun scan", async () => {
  const p = chargerBibliotheque();
  await p.horloge.avancer(0);
  assert.strictEqual(p.document.getElementById("liste-dossiers-sources").textContent,
    "Aucun dossier source pour l'instant. Cliquez sur + pour en ajouter un.");
  assert.ok(p.document.getElementById("lecteur-app").hidden);
  assert.ok(!p.document.getElementById("lecteur-bienvenue").hidden);
  assert.strictEqual(p.document.getElementById("lecteur-bienvenue-dossier-suggere").textContent, "/tmp/sortie");
  assert.deepStrictEqual(scans(p), []);

  p.document.getElementById("btn-bienvenue-continuer").click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(scans(p), ["/tmp/sortie"]);
  assert.ok(!p.document.getElementById("lecteur-app").hidden);
  assert.deepStrictEqual(sauvegardes(p).at(-1).dossiersSources, ["/tmp/sortie"]);
});

test("trois scans de 2, 5 et 20 s: l'ecran de chargement part a 8 s, une seule reconstruction a 20 s", async () => {
  let p;
  const lent = [fichier("/lent/a.mp3"), fichier("/lent/b.mp3"), fichier("/lent/c.mp3")];
  p = chargerBibliotheque({
    dossiers: {
      "/deux": () => apres(p, 2000, [fichier("/deux/d.mp3")]),
      "/cinq": () => apres(p, 5000, [fichier("/cinq/e.mp3")]),
      "/vingt": () => apres(p, 20000, lent),
    },
    apres: "const rafraichirVrai = rafraichirBibliotheque; window.reconstructions = 0; " +
      "window.rafraichirBibliotheque = () => { window.reconstructions++; rafraichirVrai(); };",
  });
  await p.horloge.avancer(0);
  assert.deepStrictEqual(lignes(p).map((l) => l[1]), ["Analyse en cours...", "Analyse en cours...", "Analyse en cours..."]);
  assert.deepStrictEqual(scans(p), ["/deux", "/cinq", "/vingt"], "all at once");
  await p.horloge.avancer(7900);
  assert.ok(p.document.getElementById("ecran-chargement").isConnected);
  assert.strictEqual(p.ecoute("scan-lot"), 0, "events are subscribed after the wait");
  assert.deepStrictEqual(lignes(p).slice(0, 2), [["/deux", "1 fichier trouvé", false], ["/cinq", "1 fichier trouvé", false]]);
  await p.horloge.avancer(1000);
  assert.strictEqual(p.page("initialisationTerminee"), true);
  assert.strictEqual(p.window.reconstructions, 0);
  assert.deepStrictEqual(morceaux(p), []);

  // The slow folder's batches after the subscription join the two finished folders.
  p.emettre("scan-progression", { dossier: "/vingt", traites: 50, total: 120 });
  assert.deepStrictEqual(lignes(p)[2], ["/vingt", "Analyse en cours... 50 / 120", true]);
  p.emettre("scan-lot", { dossier: "/vingt", fichiers: [lent[0]] });
  assert.deepStrictEqual(morceaux(p), [], "a batch is drawn at the next frame");
  await p.horloge.avancer(20);
  assert.deepStrictEqual(morceaux(p), ["a", "d", "e"]);
  assert.strictEqual(p.window.reconstructions, 0);

  await p.horloge.avancer(12000);
  assert.strictEqual(p.window.reconstructions, 1);
  assert.deepStrictEqual(morceaux(p), ["a", "b", "c", "d", "e"]);
  assert.deepStrictEqual(lignes(p)[2], ["/vingt", "3 fichiers trouvés", false]);
  // Batches of a folder added while the library holds records wait for its answer.
  p.page("dossiersSources.push('/tard'); rescannerDossierSource('/tard')");
  assert.ok(!p.page("dossiersAffichageProgressifActif.has('/tard')"));
});

test("des lots en rafale: un rendu par image, le suivant apres les etapes du precedent, rien de perdu", async () => {
  let p;
  const pistes = Array.from({ length: 3200 }, (_, i) => fichier(`/g/A${i % 40}/p${String(i).padStart(4, "0")}.mp3`, { album: "Album " + (i % 40) }));
  p = chargerBibliotheque({
    dossiers: { "/g": () => apres(p, 60000, pistes) },
    apres: "const fusionVraie = fusionnerBibliothequeReelle; window.fusions = 0; " +
      "window.fusionnerBibliothequeReelle = () => { window.fusions++; fusionVraie(); }; " +
      "const albumsVrai = rendreAlbums; window.nomsRangesAuxAlbums = []; " +
      "window.rendreAlbums = () => { nomsRangesAuxAlbums.push(travailRangsGroupes().fini); albumsVrai(); };",
  });
  await p.horloge.avancer(9000);
  const compte = () => p.document.getElementById("lecteur-compte-morceaux").textContent;
  const lots = (debut, fin) => {
    for (let i = debut; i < fin; i += 50) p.emettre("scan-lot", { dossier: "/g", fichiers: pistes.slice(i, i + 50) });
  };
  // Sixty batches between two frames: one redraw takes them all.
  lots(0, 3000);
  assert.strictEqual(p.window.fusions, 0);
  await p.horloge.avancer(20);
  assert.strictEqual(p.window.fusions, 1);
  // The redraw's steps now outlast a slice each: the batches that come meanwhile wait for its end.
  p.page("(() => { let t = 0; performance.now = () => (t += 1000); })()");
  p.page("fusionnerBibliothequeReelle(); rendreVuesBibliotheque({ videos: true })");
  assert.ok(p.page("etapesBibliothequeEnAttente()") > 5);
  lots(3000, 3200);
  await p.horloge.avancer(20);
  assert.strictEqual(p.window.fusions, 2, "no redraw of the batches while the last one runs");
  assert.ok(p.page("etapesBibliothequeEnAttente()") > 0);
  await p.horloge.avancer(5000);
  assert.strictEqual(p.page("etapesBibliothequeEnAttente()"), 0);
  assert.strictEqual(p.window.fusions, 3);
  assert.strictEqual(compte(), "3200 fichiers");
  assert.strictEqual(morceaux(p)[0], "p0000");
  // The albums were drawn each time after their names' ranking, however many steps it took.
  assert.ok(p.window.nomsRangesAuxAlbums.length >= 2);
  assert.ok(p.window.nomsRangesAuxAlbums.every((x) => x === true), JSON.stringify(p.window.nomsRangesAuxAlbums));

  // The folder's answer, 10 ms before the frame a last batch waits for, makes the one rebuild.
  await p.horloge.avancer(60000 - 9000 - 5040 - 10);
  lots(3150, 3200);
  await p.horloge.avancer(5000);
  assert.strictEqual(p.page("etapesBibliothequeEnAttente()"), 0);
  assert.strictEqual(p.window.fusions, 4);
  assert.strictEqual(compte(), "3200 fichiers");
});

test("une grande bibliotheque se redessine par tranches, une petite d'un coup", async () => {
  const grande = Array.from({ length: 3200 }, (_, i) => fichier(`/b/A${i % 40}/p${i}.mp3`, { album: "Album " + (i % 40), artiste: "Art " + (i % 7) }));
  const p = chargerBibliotheque({ dossiers: { "/b": grande, "/c": [fichier("/c/x.mp3")] } });
  // A loaded machine draws the first time in slices too, a frame apart.
  await p.horloge.avancer(200);
  const compte = () => p.document.getElementById("lecteur-compte-morceaux").textContent;
  assert.strictEqual(compte(), "3201 fichiers");
  // Each step then outlasts a slice's budget.
  p.page("(() => { let t = 0; performance.now = () => (t += 1000); })()");
  p.page("fichiersParDossier.get('/b').push(" + JSON.stringify(fichier("/b/A0/neuve.mp3", { album: "Album 0" })) + ")");
  p.page("rafraichirBibliotheque()");
  assert.ok(p.page("etapesBibliothequeEnAttente()") > 10, "the first slice leaves the views and Home to the next ones");
  assert.strictEqual(compte(), "3201 fichiers");
  const albumsAccueil = p.page("albumsAleatoiresActuels");
  // Each slice waits for a frame.
  await p.horloge.avancer(0);
  assert.ok(p.page("etapesBibliothequeEnAttente()") > 10);
  // A step a slice, each after a frame (a hidden page's frame is its timer's).
  await p.horloge.avancer(3000);
  assert.strictEqual(p.page("etapesBibliothequeEnAttente()"), 0);
  assert.strictEqual(compte(), "3202 fichiers");
  assert.notStrictEqual(p.page("albumsAleatoiresActuels"), albumsAccueil, "Home drew again");
  assert.strictEqual(p.document.querySelectorAll("#lecteur-grille-albums .lecteur-carte-album").length, 40);

  // A small library: one go, whatever the clock says.
  p.page("retirerDossierSource('/b')");
  assert.strictEqual(p.page("etapesBibliothequeEnAttente()"), 0);
  assert.strictEqual(compte(), "1 fichier");
});

test("un dossier introuvable: la ligne le dit, le journal dit pourquoi, il n'apporte rien", async () => {
  const p = chargerBibliotheque({ dossiers: { "/m": [fichier("/m/a.mp3")] }, prefs: { dossiersSources: ["/parti", "/m"] } });
  await p.horloge.avancer(0);
  assert.deepStrictEqual(lignes(p), [["/parti", "Dossier introuvable", false], ["/m", "1 fichier trouvé", false]]);
  assert.match(p.document.getElementById("journal").textContent, /^Impossible de scanner \/parti : Dossier introuvable : \/parti$/m);
  assert.deepStrictEqual(morceaux(p), ["a"]);
});

test("ajouter plusieurs dossiers d'un coup, sans doublon; retirer reconstruit aussitot", async () => {
  const p = chargerBibliotheque({
    dossiers: { "/m": [fichier("/m/a.mp3")], "/n": [fichier("/n/b.mp3")], "/n\\": [fichier("/n/b.mp3")] },
    prefs: { dossiersSources: ["/m"] },
  });
  let choix = null;
  const options = [];
  p.window.__CADRE__.dialog = { open: (o) => { options.push(o); return Promise.resolve(choix); } };
  await p.horloge.avancer(0);
  p.document.getElementById("btn-ajouter-dossier-source").click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(js(options[0]), { directory: true, multiple: true });
  assert.deepStrictEqual(scans(p), ["/m"], "a cancelled dialog changes nothing");

  choix = ["/m", "/n", "/n\\"];
  p.document.getElementById("btn-ajouter-dossier-source").click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(scans(p), ["/m", "/n", "/n\\"], "a trailing separator is another folder");
  assert.deepStrictEqual(sauvegardes(p).at(-1).dossiersSources, ["/m", "/n", "/n\\"]);
  assert.deepStrictEqual(morceaux(p), ["a", "b", "b"]);
  choix = "/n";
  p.document.getElementById("btn-ajouter-dossier-source").click();
  await p.horloge.avancer(0);
  assert.strictEqual(scans(p).length, 3);

  p.document.querySelector('.ligne-dossier-source[data-dossier="/n"] .ligne-dossier-source-retirer').click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(morceaux(p), ["a", "b"]);
  assert.deepStrictEqual(lignes(p).map((l) => l[0]), ["/m", "/n\\"]);
  assert.deepStrictEqual(sauvegardes(p).at(-1).dossiersSources, ["/m", "/n\\"]);
});

test("le dossier source d'un chemin: un separateur doit suivre, casse comprise", async () => {
  const p = chargerBibliotheque({ dossiers: { "C:\\Musique": [], "/media/son": [] } });
  await p.horloge.avancer(0);
  const de = p.page("dossierSourceDe");
  for (const [chemin, dossier] of [["C:\\MusiqueAutre\\a.mp3", null], ["C:\\Musique/a.mp3", "C:\\Musique"],
    ["C:\\Musique\\x\\a.mp3", "C:\\Musique"], ["c:\\musique\\a.mp3", null], ["/media/son", "/media/son"], ["/ailleurs/a.mp3", null]]) {
    assert.strictEqual(de(chemin), dossier, chemin);
  }
});

test("le dernier fichier lu est restaure quand le dossier le plus lent a fini, pas avant", async () => {
  let p;
  p = chargerBibliotheque({
    dossiers: { "/vite": [fichier("/vite/a.mp3")], "/lent": () => apres(p, 20000, [fichier("/lent/dernier.mp3")]) },
    apres: "window.essais = []; window.restaurerLecture = async () => { " +
      "const ok = bibliothequeReelle.some((f) => f.chemin === '/lent/dernier.mp3'); window.essais.push(ok); return ok; };",
  });
  await p.horloge.avancer(10000);
  assert.deepStrictEqual(js(p.window.essais), []);
  await p.horloge.avancer(10000);
  assert.deepStrictEqual(js(p.window.essais), [true]);
  p.page("retirerDossierSource('/vite')");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(js(p.window.essais), [true], "never tried again once restored");
});

test("assistant du premier lancement: une langue du menu, Continuer ajoute le dossier de sortie", async () => {
  const p = chargerBibliotheque({
    prefs: { assistantPremierLancementVu: false },
    // The head of the translation script's list, which this page loads without it.
    avant: "window.langues = []; function changerLangue(code) { window.langues.push(code); } const LANGUES_DISPONIBLES = " +
      JSON.stringify([["fr", "Français"], ["en", "English"], ["ja", "日本語"], ["de", "Deutsch"], ["pt", "Português"], ["es", "Español"],
        ["it", "Italiano"], ["nl", "Nederlands"]].map(([code, nom]) => ({ code, nom }))) + ";",
  });
  await p.horloge.avancer(20);
  const fond = p.document.getElementById("fond-modal-premier-lancement");
  assert.ok(fond && fond.classList.contains("ouvert"));
  fond.click();
  assert.ok(fond.isConnected, "the backdrop does not close it");
  assert.strictEqual(p.document.getElementById("premier-lancement-dossier-suggere").textContent, "/tmp/sortie");
  const pastilles = [...p.document.querySelectorAll("#premier-lancement-langues [data-valeur]")];
  assert.strictEqual(pastilles.length, 6);
  assert.ok(p.document.querySelector('#premier-lancement-langues [data-valeur="fr"]').classList.contains("selectionne"));

  const plus = p.document.getElementById("btn-premier-lancement-plus-langues");
  plus.click();
  const menu = p.document.getElementById("premier-lancement-menu-langues");
  assert.ok(!menu.hidden);
  p.document.dispatchEvent(new p.window.KeyboardEvent("keydown", { key: "Escape" }));
  assert.ok(menu.hidden);
  plus.click();
  menu.querySelector('[data-valeur="it"]').click();
  assert.strictEqual(plus.textContent, "Italiano");
  assert.ok(menu.hidden);
  assert.deepStrictEqual(js(p.window.langues), [], "the language changes only on Continue");
  pastilles[1].click();
  assert.strictEqual(plus.textContent, "Plus de langues...");
  menu.querySelector('[data-valeur="it"]').click();

  p.document.getElementById("btn-premier-lancement-continuer").click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(js(p.window.langues), ["it"]);
  assert.ok(!fond.isConnected);
  assert.deepStrictEqual(scans(p), ["/tmp/sortie"]);
  const enregistre = sauvegardes(p).at(-1);
  assert.strictEqual(enregistre.assistantPremierLancementVu, true);
  assert.deepStrictEqual(enregistre.dossiersSources, ["/tmp/sortie"]);
  assert.ok(!p.document.getElementById("lecteur-app").hidden);
  assert.strictEqual(appelsDe(p, "lireGroupeFichiers").length, 0);
});
