// The history tab in the real page with a fake host: pages of cards, filters and sorts, the
// missing-file marks, the selection with its confirmations, and a playlist's detail view.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

const solo = (id, qualiteValeur, dateAjout, extra = {}) => ({
  id, type: "video", titre: `Video ${id}`, vignette: null, sousTitre: "", qualiteValeur, dateAjout, chemin: `/d/${id}.mp4`,
  urlOrigine: null, vignettes: null, videosTerminees: null, ...extra,
});
const liste = (id, videos, extra = {}) => ({
  id, type: "playlist", titre: `Liste ${id}`, vignette: null, sousTitre: `${videos.length} videos terminees`, qualiteValeur: "720",
  dateAjout: 1000 + id, chemin: null, urlOrigine: `https://p.example/${id}`, vignettes: ["https://i.example/a.jpg"],
  videosTerminees: videos.map((v) => ({ titre: `Clip ${v}`, url: `https://v.example/${v}`, vignette: null, chemin: `/d/clip-${v}.mp4` })),
  ...extra,
});

async function page(historique, reponses = {}, ouvrir = true) {
  const p = chargerPage({
    reponses: {
      charger_preferences: { assistantPremierLancementVu: true, historique },
      generer_miniature: null,
      verifier_fichiers_existants: (a) => a.chemins.map(() => true),
      ...reponses,
    },
  });
  await p.horloge.avancer(0);
  // The list is drawn once its tab is shown.
  if (ouvrir) p.page('basculerOnglet("historique")');
  p.cartes = () => [...p.document.querySelectorAll("#historique-liste .carte-historique")];
  p.titres = () => p.cartes().map((c) => c.querySelector(".titre-carte-historique").textContent);
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  p.clic = (id) => p.document.getElementById(id).click();
  p.menu = (id) => {
    p.clic("btn-menu-historique");
    p.clic(id);
  };
  // Values of the page's realm, as plain data.
  p.val = (expression) => JSON.parse(JSON.stringify(p.page(expression)));
  // The history as last saved; a removal's save leaves once its frame is drawn.
  p.stocke = async () => {
    await p.horloge.avancer(20);
    const s = p.appels.filter((a) => a[0] === "sauvegarder_preferences").pop();
    return s && JSON.parse(JSON.stringify(s[1].preferences.historique));
  };
  return p;
}

test("250 entries render 100, 200 then 250 cards as the list scrolls; a re-render starts at 100 again", async () => {
  const p = await page(Array.from({ length: 250 }, (_, i) => solo(i + 1, "720", i)));
  assert.strictEqual(p.cartes().length, 100);
  assert.strictEqual(p.document.getElementById("historique-compteurs").textContent, "250 fichiers · 0 playlists");
  const vue = p.document.querySelector('.view-pane[data-vue="historique"]');
  Object.defineProperty(vue, "scrollHeight", { get: () => p.cartes().length * 70 });
  Object.defineProperty(vue, "clientHeight", { get: () => 600 });
  const defiler = (haut) => { vue.scrollTop = haut; vue.dispatchEvent(new p.window.Event("scroll")); };
  defiler(2000);
  assert.strictEqual(p.cartes().length, 100, "far from the end: nothing more");
  const premiere = p.cartes()[0];
  defiler(6500);
  assert.strictEqual(p.cartes().length, 200);
  assert.strictEqual(p.cartes()[0], premiere, "the cards already there stay");
  defiler(13500);
  assert.strictEqual(p.cartes().length, 250);
  defiler(13600);
  assert.strictEqual(p.cartes().length, 250);
  p.page("rendreHistorique()");
  assert.strictEqual(p.cartes().length, 100);
});

test("removing an entry on page 3 of 10,000: its card goes, the next entry comes last, the record loses it once the frame is drawn", async () => {
  // Newest first: the card at place i shows the entry of id 10000 - i.
  const p = await page(Array.from({ length: 10000 }, (_, i) => solo(i + 1, "720", i)));
  const vue = p.document.querySelector('.view-pane[data-vue="historique"]');
  Object.defineProperty(vue, "scrollHeight", { get: () => p.cartes().length * 70 });
  Object.defineProperty(vue, "clientHeight", { get: () => 600 });
  for (const haut of [6500, 13500]) { vue.scrollTop = haut; vue.dispatchEvent(new p.window.Event("scroll")); }
  assert.strictEqual(p.cartes().length, 300);
  const ids = () => p.cartes().map((c) => Number(c.dataset.idHistorique));
  const avant = ids();
  const sauvegardes = () => p.appels.filter((a) => a[0] === "sauvegarder_preferences").length;
  const dejaSauvees = sauvegardes();
  const premiere = p.cartes()[0];
  p.cartes()[250].querySelector(".btn-retirer-historique").click();
  p.cartes()[10].querySelector(".btn-retirer-historique").click();
  assert.strictEqual(sauvegardes(), dejaSauvees, "nothing is saved in the clicks' tasks");
  assert.deepStrictEqual(ids(), [...avant.filter((id) => id !== 9750 && id !== 9990), 9700, 9699]);
  assert.strictEqual(p.cartes()[0], premiere, "the other cards stay as they were");
  assert.strictEqual(p.document.getElementById("historique-compteurs").textContent, "9998 fichiers · 0 playlists");
  const stocke = await p.stocke();
  assert.strictEqual(sauvegardes(), dejaSauvees + 1, "both removals go in one save");
  const attendu = Array.from({ length: 10000 }, (_, i) => i + 1).filter((id) => id !== 9750 && id !== 9990);
  assert.deepStrictEqual(stocke.map((h) => h.id), attendu, "the record keeps its own order");
  // The save names the entries the host keeps: no entry's text crosses.
  const envoi = p.appels.filter((a) => a[0] === "sauvegarder_preferences").pop()[1];
  assert.deepStrictEqual(envoi.morceauxHistorique, [{ gardees: [0, 9749] }, { gardees: [9750, 9989] }, { gardees: [9990, 10000] }]);
  assert.ok(!("historique" in envoi.changements));
});

test("a hidden history tab is drawn after the start's frame; opened before, or after a change, it shows the history as it is then", async () => {
  let repondre;
  const p = await page([solo(1, "720", 1), solo(2, "720", 2), liste(3, ["a"])], {
    verifier_fichiers_existants: (a) => new Promise((r) => { repondre = () => r(a.chemins.map((c) => c !== "/d/2.mp4")); }),
  }, false);
  assert.strictEqual(p.cartes().length, 0, "the start's tasks draw no card for a tab nobody looks at");
  p.page('basculerOnglet("historique")');
  assert.deepStrictEqual(p.titres(), ["Liste 3", "Video 2", "Video 1"], "drawn in the switch itself");
  assert.strictEqual(p.document.getElementById("historique-compteurs").textContent, "2 fichiers · 1 playlist");
  p.page('basculerOnglet("navigateur")');
  repondre();
  await p.horloge.avancer(0);
  p.page("ajouterVideoTermineeAHistorique")({ url: "https://p.example/9", info: { title: "Nouvelle", entries: [] } }, { url: "https://v.example/z", chemin: null });
  assert.strictEqual(p.cartes().length, 3, "still the list drawn before");
  await p.horloge.avancer(50);
  assert.strictEqual(p.cartes().length, 4, "drawn in a task of its own once the frame is painted");
  p.page("ajouterVideoTermineeAHistorique")({ url: "https://p.example/8", info: { title: "Autre", entries: [] } }, { url: "https://v.example/y", chemin: null });
  p.page('basculerOnglet("historique")');
  assert.deepStrictEqual(p.titres(), ["Autre", "Nouvelle", "Liste 3", "Video 2", "Video 1"]);
  const marquees = p.cartes().filter((c) => c.querySelector(".historique-introuvable")).map((c) => c.dataset.idHistorique);
  assert.deepStrictEqual(marquees, ["2"], "the answer that came while hidden is shown");
});

test("filters and sorts: media, format, height; best first then heights, no quality, audio last; ties keep creation order", async () => {
  const p = await page([
    solo(1, "audio-320", 10), solo(2, "best", 20), solo(3, "", 30), solo(4, "1080", 40),
    liste(5, [1], { dateAjout: 50 }), solo(6, "best", 60), solo(7, "audio", 70), solo(8, "360", 5),
  ]);
  const ids = () => p.val("historiqueFiltreeEtTriee().map((h) => h.id)");
  for (const [reglage, attendu] of [
    ["", [7, 6, 5, 4, 3, 2, 1, 8]],
    ["triDateHistorique = 'ancien'", [8, 1, 2, 3, 4, 5, 6, 7]],
    ["triQualiteHistorique = 'meilleure'", [2, 6, 4, 5, 8, 3, 1, 7]],
    ["triQualiteHistorique = 'pire'", [1, 7, 3, 8, 5, 4, 2, 6]],
    ["filtreMediaHistorique = 'audio'", [7, 1]],
    ["filtreMediaHistorique = 'video'; filtreFormatHistorique = 'solo'", [6, 4, 3, 2, 8]],
    ["filtreFormatHistorique = 'playlist'", [5]],
    ["triQualiteHistorique = '1080'", [4]],
  ]) {
    // The date sort reads dateAjout, not the stored order.
    p.page("triDateHistorique = 'recent'; triQualiteHistorique = null; filtreMediaHistorique = null; filtreFormatHistorique = null");
    p.page(reglage);
    assert.deepStrictEqual(ids(), attendu, reglage);
  }
});

test("the sort dialog offers the heights present, toggles its chips, and a height filter outlives its last entry", async () => {
  const p = await page([solo(1, "1080", 1), solo(2, "360", 2), solo(3, "audio", 3), solo(4, "best", 4), solo(5, "1080", 5)]);
  p.menu("menu-historique-trier");
  const chips = () => [...p.page("elementParId('chips-tri-qualite-historique')").querySelectorAll(".chip-single")];
  assert.deepStrictEqual(chips().map((c) => c.textContent), ["Meilleure qualite", "Qualite la plus basse", "1080p", "360p"]);
  chips()[3].click();
  assert.deepStrictEqual(p.titres(), ["Video 2"]);
  assert.ok(chips()[3].classList.contains("selectionne"));
  p.page("elementParId('chips-tri-date-historique')").querySelector('[data-valeur="ancien"]').click();
  p.page("elementParId('chips-tri-date-historique')").querySelector('[data-valeur="ancien"]').click();
  assert.strictEqual(p.page("triDateHistorique"), "ancien", "the date block never goes back to none");
  p.clic("btn-valider-tri-historique");
  p.cartes()[0].querySelector(".btn-retirer-historique").click();
  assert.strictEqual(p.document.getElementById("historique-vide").textContent, "Aucun element ne correspond a ces filtres.");
  assert.strictEqual(p.document.getElementById("historique-vide").hidden, false);
  p.menu("menu-historique-trier");
  assert.deepStrictEqual(chips().map((c) => c.textContent), ["Meilleure qualite", "Qualite la plus basse", "1080p"]);
  p.clic("btn-fermer-modal-tri-historique");
  p.menu("menu-historique-reinitialiser");
  assert.strictEqual(p.cartes().length, 4);
  assert.deepStrictEqual((await p.stocke()).map((h) => h.id), [1, 3, 4, 5]);
});

test("missing files: two of three gone mark the rows, all gone mark the card; removing the marked ones removes exactly those", async () => {
  const presents = new Set(["/d/1.mp4", "/d/clip-b.mp4"]);
  const p = await page([
    solo(1, "720", 1), solo(2, "720", 2), liste(3, ["a", "b", "c"]), liste(4, ["d", "e"]), solo(6, "720", 6, { chemin: null }),
  ], { verifier_fichiers_existants: (a) => a.chemins.map((c) => presents.has(c)) });
  const verif = p.appels.filter((a) => a[0] === "verifier_fichiers_existants");
  assert.strictEqual(verif.length, 1);
  assert.deepStrictEqual([...verif[0][1].chemins], ["/d/1.mp4", "/d/2.mp4", "/d/clip-a.mp4", "/d/clip-b.mp4", "/d/clip-c.mp4", "/d/clip-d.mp4", "/d/clip-e.mp4"]);
  const marquees = () => p.cartes().filter((c) => c.querySelector(".historique-introuvable")).map((c) => c.dataset.idHistorique);
  assert.deepStrictEqual(marquees(), ["4", "2"]);
  p.cartes().find((c) => c.dataset.idHistorique === "3").click();
  const lignes = [...p.document.querySelectorAll("#historique-detail-liste .ligne-historique-detail")];
  assert.deepStrictEqual(lignes.map((l) => !!l.querySelector(".historique-introuvable")), [true, false, true]);
  p.clic("btn-retour-historique-playlist");

  p.menu("menu-historique-supprimer-introuvables");
  assert.strictEqual(p.document.getElementById("texte-confirmation-historique").textContent,
    "Supprimer ces 2 éléments non localisables de l'historique ? Les fichiers correspondants sont déjà introuvables sur votre ordinateur.");
  p.clic("btn-confirmer-historique");
  assert.deepStrictEqual((await p.stocke()).map((h) => h.id), [1, 3, 6]);
  assert.ok(!p.appels.some((a) => /supprimer_fichier/.test(a[0])), "no file is deleted");
  p.menu("menu-historique-supprimer-introuvables");
  assert.strictEqual(p.page("elNotificationToastTexte.textContent"), "Aucun fichier non localisable trouvé.");
});

test("a failed check only writes the journal", async () => {
  const p = await page([solo(1, "720", 1)], { verifier_fichiers_existants: () => { throw "hors service"; } });
  assert.ok(p.journal().includes("Impossible de verifier les fichiers de l'Historique : hors service"));
  assert.strictEqual(p.page("historiqueFichiersIntrouvables.size"), 0);
});

test("select all checks the filtered entries only; deleting the selection after a filter change removes hidden ones too", async () => {
  const p = await page([solo(1, "audio", 1), solo(2, "720", 2), solo(3, "audio-256", 3), solo(4, "1080", 4)]);
  assert.ok(p.page("elMenuHistorique.querySelector('#menu-historique-supprimer-selection').hidden"), "no selection, no selection actions");
  p.page("filtreMediaHistorique = 'audio'; rendreHistorique()");
  p.menu("menu-historique-tout-cocher");
  assert.deepStrictEqual(p.val("[...historiqueSelection].sort()"), [1, 3]);
  assert.ok(p.document.getElementById("historique-liste").classList.contains("historique-selection-active"));
  assert.strictEqual(p.document.getElementById("historique-suffixe-selection").textContent, " : 2");
  p.page("filtreMediaHistorique = 'video'; rendreHistorique()");
  p.cartes()[1].querySelector(".case-historique input").click();
  assert.strictEqual(p.document.getElementById("historique-suffixe-selection").textContent, " : 3");
  p.menu("menu-historique-supprimer-selection");
  assert.strictEqual(p.document.getElementById("texte-confirmation-historique").textContent,
    "Retirer ces 3 elements de l'historique ? Les fichiers deja telecharges ne seront pas supprimes.");
  // Closing without confirming changes nothing.
  p.clic("btn-fermer-modal-confirmation-historique");
  assert.strictEqual(p.page("historique.length"), 4);
  p.menu("menu-historique-supprimer-selection");
  p.clic("btn-confirmer-historique");
  assert.deepStrictEqual((await p.stocke()).map((h) => h.id), [4]);
  assert.strictEqual(p.page("historiqueSelection.size"), 0);
  assert.strictEqual(p.document.getElementById("historique-suffixe-selection").textContent, "");
});

test("play next and the queue take the selection in history order; emptying an empty history leaves the menu open", async () => {
  const p = await page([solo(1, "720", 1), liste(2, ["a", "b"]), solo(3, "audio", 30)]);
  p.page("triDateHistorique = 'ancien'; historiqueSelection = new Set([1, 2, 3]); rendreHistorique()");
  // Nothing plays: they go to the end of the queue, in their order.
  p.menu("menu-historique-lire-ensuite");
  assert.deepStrictEqual(p.val("fileDattente.map((e) => e.fichier.chemin)"), ["/d/1.mp4", "/d/clip-a.mp4", "/d/clip-b.mp4", "/d/3.mp4"]);
  assert.strictEqual(p.page("historiqueSelection.size"), 0);
  assert.strictEqual(p.page("elMenuHistorique.hidden"), true);
  p.cartes().find((c) => c.dataset.idHistorique === "3").click();
  assert.deepStrictEqual(p.val("fileDattente.map((e) => [e.fichier.chemin, e.fichier.typeMedia])"), [["/d/3.mp4", "audio"]]);

  p.menu("menu-historique-vider");
  p.clic("btn-confirmer-historique");
  assert.deepStrictEqual((await p.stocke()), []);
  assert.strictEqual(p.document.getElementById("historique-vide").textContent, "Aucun telechargement termine pour l'instant.");
  p.menu("menu-historique-vider");
  assert.strictEqual(p.page("elMenuHistorique.hidden"), false);
});

test("the detail view: rows play the whole list from their file, the cross and the confirmed selection remove videos, the last takes the entry", async () => {
  const p = await page([solo(1, "720", 1), liste(2, ["a", "b", "c"])]);
  p.cartes().find((c) => c.dataset.idHistorique === "2").click();
  assert.strictEqual(p.document.getElementById("historique-vue-liste").hidden, true);
  assert.strictEqual(p.document.getElementById("historique-detail-titre").textContent, "Liste 2");
  const lignes = () => [...p.document.querySelectorAll("#historique-detail-liste .ligne-historique-detail")];
  lignes()[1].click();
  assert.deepStrictEqual(p.val("[fileDattente.map((e) => e.fichier.chemin), indexLectureActuelle]"), [["/d/clip-a.mp4", "/d/clip-b.mp4", "/d/clip-c.mp4"], 1]);

  lignes()[0].querySelector(".btn-retirer-historique").click();
  assert.deepStrictEqual(lignes().map((l) => l.textContent), ["Clip b", "Clip c"]);
  assert.strictEqual((await p.stocke())[1].sousTitre, "2 videos terminees");
  assert.strictEqual(p.document.getElementById("btn-historique-detail-supprimer-selection").hidden, true);
  p.clic("btn-historique-detail-tout-cocher");
  assert.strictEqual(p.document.getElementById("historique-detail-titre").textContent, "Liste 2 : 2");
  p.clic("btn-historique-detail-supprimer-selection");
  assert.strictEqual(p.document.getElementById("texte-confirmation-historique").textContent,
    "Retirer ces 2 videos de la playlist ? Les fichiers deja telecharges ne seront pas supprimes.");
  p.clic("btn-confirmer-historique");
  assert.strictEqual(p.document.getElementById("historique-vue-liste").hidden, false);
  assert.strictEqual(p.document.getElementById("historique-detail-playlist").hidden, true);
  assert.deepStrictEqual((await p.stocke()).map((h) => h.id), [1]);
});

test("a playlist link downloaded twice keeps one card, dated by its first video; its stack repeats a lone thumbnail", async () => {
  const p = await page([]);
  p.page(`var entreePl = { url: "https://p.example/x", reglages: { quality: "1080" },
    info: { title: "X", entries: [{ url: "u1", title: "Un", thumbnail: null }, { url: "u2", title: "Deux", thumbnail: "https://i.example/2.jpg" }] } }`);
  p.page(`ajouterVideoTermineeAHistorique(entreePl, { url: "u1", chemin: "/d/un.mp4" })`);
  const date = p.page("historique[0].dateAjout");
  p.page(`ajouterVideoTermineeAHistorique(entreePl, { url: "u2", chemin: null })`);
  p.page(`ajouterVideoTermineeAHistorique(entreePl, { url: "u9", chemin: "/d/neuf.mp4" })`);
  assert.strictEqual(p.page("historique.length"), 1);
  assert.strictEqual(p.page("historique[0].dateAjout"), date);
  assert.deepStrictEqual(p.val("historique[0].videosTerminees.map((v) => v.titre)"), ["Un", "Deux", "u9"]);
  assert.deepStrictEqual(p.val("historique[0].vignettes"), ["https://i.example/2.jpg"]);
  const pile = [...p.cartes()[0].querySelectorAll(".miniature-historique-pile > div")].map((d) => d.style.backgroundImage);
  assert.deepStrictEqual(pile, Array(3).fill('url("https://i.example/2.jpg")'));
  assert.strictEqual(p.cartes()[0].querySelector(".sous-titre-carte-historique").textContent, "3 videos terminees");
});

test("a local thumbnail that comes for a drawn card redraws that card alone; one for an entry not drawn redraws nothing", async () => {
  const reponses = [];
  const p = await page(Array.from({ length: 150 }, (_, i) => solo(i + 1, "720", i, { vignette: `https://i.example/${i + 1}.jpg` })), {
    generer_miniature: (a) => new Promise((r) => reponses.push([a.chemin, () => r(`/cache/${a.chemin.slice(3)}.jpg`)])),
  });
  await p.horloge.avancer(20);
  const avant = p.cartes();
  const repondre = async (chemin) => {
    reponses.find((x) => x[0] === chemin)[1]();
    await p.horloge.avancer(20);
  };
  // Newest first: the third card is entry 148's; entry 3 is not drawn.
  await repondre("/d/148.mp4");
  await repondre("/d/3.mp4");
  const apres = p.cartes();
  assert.strictEqual(apres.length, 100);
  assert.deepStrictEqual(apres.map((c, i) => c === avant[i]), avant.map((_, i) => i !== 2));
  assert.strictEqual(apres[2].dataset.idHistorique, "148");
  assert.match(apres[2].querySelector(".miniature-historique").style.backgroundImage, /asset\.localhost.*148\.mp4\.jpg/);
  assert.deepStrictEqual((await p.stocke()).filter((h) => h.vignette.startsWith("asset:")).map((h) => h.id), [3, 148]);
});

test("the entry's menu is the shared file menu, on the entry's files, with the history's own items", async () => {
  const p = await page([solo(1, "audio", 1), liste(2, ["a", "b"]), solo(3, "720", 3, { chemin: null })]);
  p.page(`var ouvertures = [];
    ouvrirMenuContexte = function (e, fichier, contexte, groupe) {
      ouvertures.push([fichier && fichier.chemin, contexte, groupe ? groupe.map((f) => f.chemin) : null]);
    };
    for (const id of ["menu-fichier-afficher-album", "menu-fichier-afficher-dossier", "menu-fichier-modifier-metadonnees",
      "menu-fichier-selection", "menu-fichier-tout-cocher", "menu-fichier-tout-decocher"]) {
      const b = document.createElement("button"); b.id = id; b.hidden = id === "menu-fichier-selection"; document.body.appendChild(b);
    }
    bibliothequeReelle = [{ chemin: "/d/clip-b.mp4", nom: "B de la bibliotheque", typeMedia: "video" }];`);
  const carte = (id) => p.cartes().find((c) => c.dataset.idHistorique === String(id));
  carte(3).dispatchEvent(new p.window.MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
  assert.deepStrictEqual(p.val("ouvertures"), [], "nothing to play, no menu");
  carte(2).querySelector(".btn-menu-carte-historique").click();
  carte(1).dispatchEvent(new p.window.MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
  assert.deepStrictEqual(p.val("ouvertures"), [[null, "historique", ["/d/clip-a.mp4", "/d/clip-b.mp4"]], ["/d/1.mp4", "historique", null]]);
  assert.strictEqual(p.page("contexteMenuEntreeHistorique.id"), 1);
  assert.deepStrictEqual(p.val(`["menu-fichier-afficher-album", "menu-fichier-afficher-dossier", "menu-fichier-modifier-metadonnees", "menu-fichier-selection"]
    .map((id) => document.getElementById(id).hidden)`), [true, true, true, false]);
  // The library's own record is the one played.
  assert.strictEqual(p.page("fichiersJouablesHistorique(historique[1])[1].nom"), "B de la bibliotheque");
});
