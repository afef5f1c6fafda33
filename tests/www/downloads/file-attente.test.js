// The download queue in the real page with a fake host: the scheduler, the runs of video
// entries, the stored queue text and its saves.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

function differe() {
  let resoudre, rejeter;
  const promesse = new Promise((a, b) => { resoudre = a; rejeter = b; });
  return { promesse, resoudre, rejeter };
}

const infoDe = (url) => ({
  title: "Titre " + url, thumbnail: null, duration: 75, extractor: "generic",
  qualities: [{ value: "best", label: "Meilleure" }, { value: "720", label: "720p" }, { value: "audio", label: "Audio" }],
  has_chapters: false, artist: null, ext: "mp4",
});

// Every raduveva_video call waits on its own deferred answer, kept in hote.runs by job id.
function page({ stocke = "[]", sauvegarde, reponses = {}, notification } = {}) {
  const hote = { runs: new Map(), sauvegardes: [] };
  const p = chargerPage({
    notification,
    reponses: {
      charger_file_attente: stocke,
      fetch_info: (a) => (a.url.includes("refuse") ? Promise.reject("lien refuse") : infoDe(a.url)),
      taille_pour_qualite: 10 * 1048576,
      raduveva_video: (a) => { const d = differe(); hote.runs.set(a.id, { args: a, ...d }); return d.promesse; },
      pause_raduveva: "Pause demandee.",
      cancel_raduveva: (a) => (typeof a.id !== "number" ? Promise.reject("argument id invalide") : "Telechargement annule."),
      sauvegarder_file_attente: (a) => {
        hote.sauvegardes.push(a.contenu);
        return sauvegarde ? sauvegarde(a.contenu) : null;
      },
      ...reponses,
    },
  });
  p.hote = hote;
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  p.file = () => JSON.parse(p.page("JSON.stringify(fileAttente.map((e) => [e.url, e.statut]))"));
  p.ajouter = async (url) => { p.page(`ajouterAFileAttente(${JSON.stringify(url)})`); await p.horloge.avancer(0); };
  p.ligne = (id) => p.document.querySelector(`[data-id-file-attente="${id}"]`);
  p.toast = () => {
    const el = p.document.getElementById("notification-toast");
    return { texte: el.textContent, erreur: el.classList.contains("erreur"), cache: el.hidden };
  };
  return p;
}

function pluginNotification() {
  const envoyees = [];
  return {
    envoyees,
    isPermissionGranted: () => Promise.resolve(true),
    requestPermission: () => Promise.resolve("granted"),
    sendNotification: (n) => { envoyees.push(JSON.parse(JSON.stringify(n))); },
  };
}

test("newest first, the parallel limit, and the next entry starts when one ends", async () => {
  const p = page();
  await p.horloge.avancer(0);
  await p.ajouter("http://a");
  await p.ajouter("http://b");
  await p.ajouter("http://c");
  assert.deepStrictEqual(p.file(), [["http://c", "attente"], ["http://b", "attente"], ["http://a", "actif"]]);
  assert.deepStrictEqual([...p.document.querySelectorAll("#file-attente-liste .titre-ligne-file-attente")].map((e) => e.textContent),
    ["Titre http://c", "Titre http://b", "Titre http://a"]);
  assert.strictEqual(p.document.getElementById("badge-nav-telecharger").textContent, "3");

  // Raising the limit starts the newest waiting entry.
  const champ = p.document.getElementById("reglages-telechargements-paralleles");
  champ.value = "2";
  champ.dispatchEvent(new p.window.Event("input"));
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.file(), [["http://c", "actif"], ["http://b", "attente"], ["http://a", "actif"]]);

  // The first run succeeds: the entry leaves, a toast says so, and b takes the slot.
  const run = [...p.hote.runs.values()].find((r) => r.args.url === "http://a");
  assert.strictEqual(run.args.quality, "best");
  assert.strictEqual(run.args.outDir, "/tmp/sortie");
  run.resoudre({ message: "Termine.", chemin: "/tmp/sortie/a.mp4", qualite_reelle: "1080p" });
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.file(), [["http://c", "actif"], ["http://b", "actif"]]);
  assert.match(p.document.getElementById("notification-toast-texte").textContent, /Titre http:\/\/a/);
});

test("a manual click starts an older waiting entry, or shows the limit toast", async () => {
  const p = page();
  await p.horloge.avancer(0);
  await p.ajouter("http://a");
  await p.ajouter("http://b");
  const idB = p.page("fileAttente[0].id");
  p.ligne(idB).click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.file(), [["http://b", "attente"], ["http://a", "actif"]]);
  assert.match(p.journal().at(-1), /^Limite de telechargements simultanes atteinte/);
});

test("pause frees the slot without starting anything; resume takes a new job id and token", async () => {
  const p = page();
  await p.horloge.avancer(0);
  await p.ajouter("http://a");
  await p.ajouter("http://b");
  const a = p.page("fileAttente[1]");
  const premier = a.idTelechargement;
  p.ligne(a.id).querySelector(".miniature-overlay").click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.file(), [["http://b", "attente"], ["http://a", "pause"]]);
  assert.strictEqual(p.ligne(a.id).querySelector(".progres-video").textContent, "Pause");
  // The paused attempt's failure (the kill) changes nothing.
  p.hote.runs.get(premier).rejeter("tue");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.file(), [["http://b", "attente"], ["http://a", "pause"]]);

  p.ligne(a.id).querySelector(".miniature-overlay").click();
  await p.horloge.avancer(0);
  assert.notStrictEqual(a.idTelechargement, premier);
  assert.strictEqual(a.jeton, 2);
  // Only the resumed run may take the partial files of its name as its own.
  assert.deepStrictEqual([p.hote.runs.get(premier).args.reprise, p.hote.runs.get(a.idTelechargement).args.reprise], [false, true]);
  // Each run tells the title the information request read.
  assert.deepStrictEqual([p.hote.runs.get(premier).args.titreInfo, p.hote.runs.get(a.idTelechargement).args.titreInfo],
    ["Titre http://a", "Titre http://a"]);
  assert.match(p.journal().find((l) => l.startsWith("Reprise")), /qualite : best/);
  assert.deepStrictEqual(p.file(), [["http://b", "attente"], ["http://a", "actif"]]);
});

test("a pause asked as the run ends: the finished answer wins, and a failed pause revives only a run still going", async () => {
  const pauses = [];
  const p = page({ reponses: { pause_raduveva: () => { const d = differe(); pauses.push(d); return d.promesse; } } });
  await p.horloge.avancer(0);
  await p.ajouter("http://a");
  await p.ajouter("http://b");
  await p.ajouter("http://c");
  const pauser = async (e) => { p.ligne(e.id).querySelector(".miniature-overlay").click(); await p.horloge.avancer(0); };
  const a = p.page("fileAttente[2]");
  await pauser(a);
  // The file is complete before the host hears of the pause, which then finds no process.
  p.hote.runs.get(a.idTelechargement).resoudre({ message: "Termine.", chemin: "/tmp/sortie/a.mp4", qualite_reelle: "720p" });
  await p.horloge.avancer(0);
  pauses[0].rejeter("Aucun telechargement en cours.");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.file(), [["http://c", "actif"], ["http://b", "attente"]]);
  assert.deepStrictEqual(JSON.parse(p.page("JSON.stringify(historique.map((h) => [h.titre, h.chemin]))")), [["Titre http://a", "/tmp/sortie/a.mp4"]]);
  assert.ok(p.journal().includes("Erreur : Aucun telechargement en cours."));

  // A run that failed on its own as it was paused stays paused, out of the parallel limit.
  const c = p.page("fileAttente[0]");
  await pauser(c);
  p.hote.runs.get(c.idTelechargement).rejeter("Le process a quitte avec une erreur (code 1).");
  await p.horloge.avancer(0);
  pauses[1].rejeter("Aucun telechargement en cours.");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.file(), [["http://c", "pause"], ["http://b", "attente"]]);
  assert.strictEqual(p.page("semaphoreDisponible()"), true);

  // A pause refused while the run still goes: the entry is running again.
  const b = p.page("fileAttente[1]");
  p.ligne(b.id).click();
  await p.horloge.avancer(0);
  await pauser(b);
  pauses[2].rejeter("Aucun telechargement en cours.");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.file(), [["http://c", "pause"], ["http://b", "actif"]]);
  p.hote.runs.get(b.idTelechargement).resoudre({ message: "Termine.", chemin: "/tmp/sortie/b.mp4", qualite_reelle: null });
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.file(), [["http://c", "pause"]]);
  assert.strictEqual(p.page("historique.length"), 2);
});

test("cancel ignores the killed attempt's late failure and removes the entry", async () => {
  const p = page();
  await p.horloge.avancer(0);
  await p.ajouter("http://a");
  await p.ajouter("http://b");
  const a = p.page("fileAttente[1]");
  const id = a.idTelechargement;
  p.ligne(a.id).querySelector(".carte-fermer").click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.commandes().filter((c) => c === "cancel_raduveva").length, 1);
  assert.deepStrictEqual(p.file(), [["http://b", "actif"]]);
  p.hote.runs.get(id).rejeter("tue");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.file(), [["http://b", "actif"]]);
  assert.ok(!p.journal().includes("Erreur : tue"));
});

test("a run that fails leaves the queue with an error toast naming the video and why, and a system notification", async () => {
  const plugin = pluginNotification();
  const p = page({ notification: plugin });
  await p.horloge.avancer(0);
  await p.ajouter("http://a");
  await p.ajouter("http://b");
  const a = p.page("fileAttente[1]");
  p.hote.runs.get(a.idTelechargement).rejeter("ERROR: unable to open for writing:\n  [Errno 13] Permission denied");
  await p.horloge.avancer(0);
  const texte = "Échec du téléchargement de \"Titre http://a\" : ERROR: unable to open for writing: [Errno 13] Permission denied";
  assert.deepStrictEqual(p.toast(), { texte, erreur: true, cache: false });
  assert.deepStrictEqual(plugin.envoyees.map((n) => [n.title, n.body]), [["Vantelor Raduveva", texte]]);
  assert.ok(p.journal().includes("Erreur : ERROR: unable to open for writing:"));
  // The queue goes on as before: the failed entry leaves, the next one starts.
  assert.deepStrictEqual(p.file(), [["http://b", "actif"]]);
  assert.strictEqual(p.page("historique.length"), 0);

  // The setting that silences the success notification silences this one too.
  p.page("notificationsWindowsActives = false");
  p.hote.runs.get(p.page("fileAttente[0].idTelechargement")).rejeter("Le process a quitte avec une erreur (code 1).");
  await p.horloge.avancer(0);
  assert.strictEqual(p.toast().texte, "Échec du téléchargement de \"Titre http://b\" : Le process a quitte avec une erreur (code 1).");
  assert.strictEqual(plugin.envoyees.length, 1);
});

test("a paused or cancelled run's failure shows no error", async () => {
  const plugin = pluginNotification();
  const p = page({ notification: plugin });
  await p.horloge.avancer(0);
  await p.ajouter("http://a");
  await p.ajouter("http://b");
  const a = p.page("fileAttente[1]");
  p.ligne(a.id).querySelector(".miniature-overlay").click();
  await p.horloge.avancer(0);
  p.hote.runs.get(a.idTelechargement).rejeter("Le process a quitte avec une erreur (code 137).");
  // The freed slot goes to b by hand, then b is cancelled.
  const b = p.page("fileAttente[0]");
  p.ligne(b.id).click();
  await p.horloge.avancer(0);
  assert.strictEqual(b.statut, "actif");
  p.ligne(b.id).querySelector(".carte-fermer").click();
  await p.horloge.avancer(0);
  p.hote.runs.get(b.idTelechargement).rejeter("Telechargement annule.");
  await p.horloge.avancer(0);
  assert.ok(!p.toast().erreur);
  assert.deepStrictEqual(plugin.envoyees, []);
});

test("a host error as one readable line, cut with an ellipsis", () => {
  const p = page();
  const lisible = p.page("texteErreurLisible");
  const x = (n) => "x".repeat(n);
  for (const [erreur, attendu] of [
    ["  court  ", "court"],
    ["ligne 1\r\n\tligne 2", "ligne 1 ligne 2"],
    [x(160), x(160)],
    [x(161), x(159) + "\u2026"],
    // The cut never splits a character outside the basic plane, nor keeps a space before the ellipsis.
    ["\u{1F600}".repeat(200), "\u{1F600}".repeat(159) + "\u2026"],
    [x(158) + " " + x(10), x(158) + "\u2026"],
    [new p.window.Error("ERROR: disque plein"), "ERROR: disque plein"],
    [undefined, ""],
  ]) assert.strictEqual(lisible(erreur), attendu, String(erreur));
  assert.strictEqual(lisible(x(20), 10), x(9) + "\u2026");
});

test("progress patches the running row; a report for an unknown job is ignored", async () => {
  const p = page();
  await p.horloge.avancer(0);
  await p.ajouter("http://a");
  const a = p.page("fileAttente[0]");
  const sauvegardes = p.hote.sauvegardes.length;
  p.emettre("telechargement-progres", { id: a.idTelechargement, pourcentage: 50, vitesse_mo_s: 2 });
  p.emettre("telechargement-progres", { id: 999, pourcentage: 10, vitesse_mo_s: 1 });
  await p.horloge.avancer(0);
  const ligne = p.ligne(a.id);
  assert.strictEqual(ligne.querySelector(".progres-video").textContent, "1:15 · MP4 · 720p | 2.00 Mo/s · 50% · 5 Mo / 10 Mo");
  assert.strictEqual(ligne.querySelector(".miniature-anneau").style.getPropertyValue("--pourcentage"), "50");
  assert.strictEqual(p.hote.sauvegardes.length, sauvegardes);
});

test("a failed link adds nothing; the same link twice gives two entries", async () => {
  const p = page();
  await p.horloge.avancer(0);
  await p.ajouter("http://refuse");
  assert.deepStrictEqual(p.file(), []);
  assert.ok(p.journal().includes("Erreur (file d'attente) : lien refuse"));
  assert.deepStrictEqual(p.toast(), { texte: "Ce lien n'a pas pu etre recupere. Reessayez plus tard.", erreur: true, cache: false });
  await p.horloge.avancer(5999);
  assert.strictEqual(p.toast().cache, false);
  await p.horloge.avancer(301);
  assert.strictEqual(p.toast().cache, true);
  assert.strictEqual(p.document.getElementById("file-attente").hidden, true);
  assert.strictEqual(p.document.getElementById("badge-nav-telecharger").classList.contains("visible"), false);
  await p.ajouter("http://a");
  await p.ajouter("http://a");
  assert.strictEqual(p.file().length, 2);
  assert.strictEqual(p.page("urlDejaPresenteFileAttente('http://a')"), true);
  assert.strictEqual(p.page("urlDejaPresenteFileAttente('http://A')"), false);
});

test("the stored text: running entries stored paused, sets and maps tagged, restored as they were", async () => {
  const p = page();
  await p.horloge.avancer(0);
  await p.ajouter("http://a");
  await p.ajouter("http://b");
  p.page(`fileAttente.push(Object.assign(construireEntreeFileAttente("playlist", "http://pl",
    { title: "PL", entries: [{ url: "u1", thumbnail: "t1" }, { url: "u2", thumbnail: "" }] }),
    { statut: "actif" }));
    fileAttente[2].reglagesParVideo.set("u2", { quality: "720", splitChapters: true });
    fileAttente[2].echecsUrls.add("u2");
    rendreFileAttente();`);
  await p.horloge.avancer(0);
  const texte = p.hote.sauvegardes.at(-1);
  const brut = JSON.parse(texte);
  assert.deepStrictEqual(brut.map((e) => [e.url, e.statut]), [["http://b", "attente"], ["http://a", "pause"], ["http://pl", "pause"]]);
  assert.strictEqual(brut[1].idTelechargement, null);
  assert.strictEqual(brut[1].jeton, 0);
  assert.deepStrictEqual(brut[2].videosCochees, { __type: "Set", valeurs: ["u1", "u2"] });
  assert.deepStrictEqual(brut[2].progressionParVideo, { __type: "Map", valeurs: [] });
  assert.deepStrictEqual(brut[2].vignettes, ["t1"]);
  assert.ok(!/\s/.test(texte.replace(/"[^"]*"/g, "")), "compact text");
  // The live entry keeps running.
  assert.strictEqual(p.page("fileAttente[1].statut"), "actif");

  const q = page({ stocke: texte });
  await q.horloge.avancer(0);
  assert.deepStrictEqual(q.file(), [["http://b", "attente"], ["http://a", "pause"], ["http://pl", "pause"]]);
  assert.strictEqual(q.commandes().filter((c) => c === "raduveva_video").length, 0);
  const pl = q.page("fileAttente[2]");
  assert.ok(pl.videosCochees instanceof q.window.Set);
  assert.deepStrictEqual(JSON.parse(JSON.stringify([...pl.videosCochees])), ["u1", "u2"]);
  assert.deepStrictEqual(JSON.parse(JSON.stringify([...pl.reglagesParVideo])), [["u2", { quality: "720", splitChapters: true }]]);
  assert.ok(pl.progressionParVideo instanceof q.window.Map);
  assert.deepStrictEqual(JSON.parse(JSON.stringify([...pl.echecsUrls])), ["u2"]);
  assert.strictEqual(q.ligne(q.page("fileAttente[1].id")).querySelector(".progres-video").textContent, "Pause");
  await q.ajouter("http://c");
  assert.ok(q.page("fileAttente[0].id") > Math.max(...brut.map((e) => e.id)));
  // A restored paused entry has no job: its cancel names a fresh job and the entry's request,
  // by which the host finds its files, and the entry leaves the queue.
  q.page(`fileAttente[2].reglages = { quality: "720", qualityLabel: "720p", debut: 5, fin: 9, decoupePrecise: true };
    fileAttente[2].titreForce = "Titre force";`);
  q.ligne(q.page("fileAttente[2].id")).querySelector(".carte-fermer").click();
  await q.horloge.avancer(0);
  const annulation = q.appels.filter((a) => a[0] === "cancel_raduveva").map((a) => JSON.parse(JSON.stringify(a[1])));
  assert.strictEqual(annulation.length, 1);
  assert.ok(annulation[0].id > q.page("prochainIdTelechargement") - 2 && annulation[0].id >= 1, JSON.stringify(annulation));
  const { id, outDir, ...demande } = annulation[0];
  assert.deepStrictEqual(demande, {
    url: "http://a", quality: "720", sponsorCategories: "", embedChapters: true, cookiesBrowser: "", splitChapters: false,
    sousTitres: false, titreForce: "Titre force", debut: 5, fin: 9, decoupePrecise: true,
  });
  assert.strictEqual(outDir, q.page("dossierSortie"));
  assert.ok(q.journal().includes("Telechargement annule."), q.journal().join("\n"));
  assert.deepStrictEqual(q.file().map((e) => e[0]), ["http://c", "http://b", "http://pl"]);
  // A job of this run is cancelled by its id alone.
  const c = q.page("fileAttente[0]");
  assert.strictEqual(c.statut, "actif");
  q.ligne(c.id).querySelector(".carte-fermer").click();
  await q.horloge.avancer(0);
  assert.deepStrictEqual(JSON.parse(JSON.stringify(q.appels.filter((a) => a[0] === "cancel_raduveva").at(-1)[1])),
    { id: c.idTelechargement });
});

test("stored texts that restore nothing", async () => {
  for (const stocke of ["[]", "{}", "3", "pas du json"]) {
    const p = page({ stocke });
    await p.horloge.avancer(0);
    assert.deepStrictEqual(p.file(), [], stocke);
    assert.strictEqual(p.hote.sauvegardes.length, 0, stocke);
  }
});

test("a stored queue of 1,000 comes back drawn a slice a frame, in its order, and is not written back", async () => {
  const stockee = Array.from({ length: 1000 }, (_, i) => ({ id: i + 1, type: "video", url: "http://q" + i, titre: "En attente " + i,
    vignette: null, sousTitre: "4:05", info: { title: "En attente " + i, duration: 245 }, statut: i === 0 ? "actif" : "pause",
    idTelechargement: i === 0 ? 7 : null, jeton: i === 0 ? 2 : 0, pourcentage: null, vitesseMoS: null, reglages: null }));
  const texte = JSON.stringify(stockee);
  const p = page({ stocke: texte });
  const titres = () => [...p.document.querySelectorAll("#file-attente-liste .titre-ligne-file-attente")].map((el) => el.textContent);
  const attendus = stockee.map((e) => e.titre);
  await p.horloge.avancer(0);
  const premiere = titres();
  assert.ok(premiere.length > 0 && premiere.length < 100, "one slice at once: " + premiere.length);
  assert.deepStrictEqual(premiere, attendus.slice(0, premiere.length));
  assert.strictEqual(p.document.getElementById("file-attente").hidden, false);
  assert.strictEqual(p.document.getElementById("badge-nav-telecharger").textContent, "99+");
  await p.horloge.avancer(1000);
  assert.deepStrictEqual(titres(), attendus);
  assert.strictEqual(p.hote.sauvegardes.length, 0, "the restore writes nothing");
  // The same state gives the same bytes, save for the one running entry stored paused.
  assert.strictEqual(p.page("texteFileAttente()"), JSON.stringify(stockee.map((e, i) => (i === 0 ? { ...e, statut: "pause", idTelechargement: null, jeton: 0 } : e))));

  // A change while the slices are still due draws the new queue once, with no row twice.
  const q = page({ stocke: texte });
  await q.horloge.avancer(40);
  await q.ajouter("http://nouveau");
  await q.horloge.avancer(1000);
  const lignes = [...q.document.querySelectorAll("#file-attente-liste [data-id-file-attente]")].map((el) => el.dataset.idFileAttente);
  assert.strictEqual(lignes.length, 1001);
  assert.strictEqual(new Set(lignes).size, 1001);
  assert.deepStrictEqual(lignes, JSON.parse(q.page("JSON.stringify(fileAttente.map((e) => String(e.id)))")));
  assert.strictEqual(JSON.parse(q.hote.sauvegardes.at(-1)).length, 1001);
});

test("saves are single flight: many changes during a slow save give one more save with the latest queue", async () => {
  const attentes = [];
  const p = page({ sauvegarde: () => { const d = differe(); attentes.push(d); return d.promesse; } });
  await p.horloge.avancer(0);
  await p.ajouter("http://a");
  assert.strictEqual(p.hote.sauvegardes.length, 1);
  await p.ajouter("http://b");
  await p.ajouter("http://c");
  p.page("retirerDeFileAttente(fileAttente[0].id)");
  assert.strictEqual(p.hote.sauvegardes.length, 1);
  attentes[0].rejeter("disque plein");
  await p.horloge.avancer(0);
  assert.ok(p.journal().includes("Impossible de sauvegarder la file d'attente : disque plein"));
  assert.strictEqual(p.hote.sauvegardes.length, 2);
  assert.deepStrictEqual(JSON.parse(p.hote.sauvegardes[1]).map((e) => e.url), ["http://b", "http://a"]);
  attentes[1].resoudre(null);
  await p.horloge.avancer(0);
  assert.strictEqual(p.hote.sauvegardes.length, 2);
});

test("badge counts up to 99, then 99+", async () => {
  const p = page();
  await p.horloge.avancer(0);
  for (const [n, texte] of [[99, "99"], [100, "99+"]]) {
    p.page(`fileAttente = Array.from({ length: ${n} }, (_, i) => construireEntreeFileAttente("video", "http://x" + i, { title: "x" }));
      fileAttente.forEach((e) => { e.statut = "pause"; }); mettreAJourBadgeTelecharger();`);
    const badge = p.document.getElementById("badge-nav-telecharger");
    assert.strictEqual(badge.textContent, texte);
    assert.ok(badge.classList.contains("visible"));
  }
});

test("a title from a site reaches the row as text", async () => {
  const p = page({ reponses: { fetch_info: { ...infoDe("x"), title: "<img src=x onerror=alert(1)>" } } });
  await p.horloge.avancer(0);
  await p.ajouter("http://a");
  const ligne = p.ligne(p.page("fileAttente[0].id"));
  assert.strictEqual(ligne.querySelector(".titre-ligne-file-attente").textContent, "<img src=x onerror=alert(1)>");
  assert.strictEqual(ligne.querySelector("img"), null);
});

test("the same link pasted twice asks first: cancel adds nothing, re-download adds a second entry", async () => {
  const p = page();
  await p.horloge.avancer(0);
  const coller = async (url) => {
    p.document.getElementById("url").value = "  " + url + " ";
    p.document.getElementById("btn-fetch").click();
    await p.horloge.avancer(20);
  };
  const fond = () => p.page("elFondDoublon");
  await coller("http://a");
  assert.strictEqual(p.document.getElementById("url").value, "");
  assert.ok(!fond().isConnected);
  for (const [bouton, attendu] of [["btn-doublon-annuler", 1], ["btn-fermer-doublon-file-attente", 1], ["btn-doublon-retelecharger", 2]]) {
    await coller("http://a");
    assert.ok(fond().isConnected, bouton);
    fond().querySelector("#" + bouton).click();
    await p.horloge.avancer(20);
    assert.ok(!fond().isConnected, bouton);
    assert.strictEqual(p.file().length, attendu, bouton);
  }
  assert.strictEqual(p.commandes().filter((c) => c === "fetch_info").length, 2);
});

test("a link sent again while its first read runs asks too; a read that failed asks nothing", async () => {
  const lectures = [];
  const p = page({ reponses: { fetch_info: (a) => { const d = differe(); lectures.push({ url: a.url, ...d }); return d.promesse; } } });
  await p.horloge.avancer(0);
  const fond = () => p.page("elFondDoublon");
  const envoyer = async (url) => { p.page(`traiterNouvelleUrlDepuisChamp(${JSON.stringify(url)})`); await p.horloge.avancer(20); };
  await envoyer("http://a");
  await envoyer("http://a");
  assert.ok(fond().isConnected);
  assert.strictEqual(lectures.length, 1);
  // Confirmed, the second read runs beside the first; both entries come.
  fond().querySelector("#btn-doublon-retelecharger").click();
  await p.horloge.avancer(20);
  assert.strictEqual(lectures.length, 2);
  await envoyer("http://a");
  fond().querySelector("#btn-doublon-annuler").click();
  lectures[0].resoudre(infoDe("http://a"));
  lectures[1].resoudre(infoDe("http://a"));
  await p.horloge.avancer(20);
  assert.deepStrictEqual(p.file().map((e) => e[0]), ["http://a", "http://a"]);

  await envoyer("http://b");
  lectures[2].rejeter("lien refuse");
  await p.horloge.avancer(20);
  await envoyer("http://b");
  assert.ok(!fond().isConnected);
  assert.strictEqual(lectures.length, 4);
});

test("links are canonicalised before the duplicate check", async () => {
  const p = page();
  await p.horloge.avancer(0);
  for (const [lien, attendu] of [
    ["https://youtu.be/abc123?si=partage", "https://www.youtube.com/watch?v=abc123"],
    ["https://www.youtube.com/watch?v=abc123&list=PL1&index=3", "https://www.youtube.com/watch?v=abc123"],
    ["https://m.youtube.com/shorts/xyz", "https://www.youtube.com/watch?v=xyz"],
    ["https://music.youtube.com/watch?v=abc123", "https://music.youtube.com/watch?v=abc123"],
    ["https://www.youtube.com/@chaine", "https://www.youtube.com/@chaine"],
    ["https://www.youtube.com/playlist?list=PL1", "https://www.youtube.com/playlist?list=PL1"],
    ["pas une adresse", "pas une adresse"],
  ]) assert.strictEqual(p.page(`canonicaliserUrlYoutube(${JSON.stringify(lien)})`), attendu, lien);
  assert.strictEqual(p.page("estPlaylistPure('https://www.youtube.com/playlist?list=PL1')"), true);
  assert.strictEqual(p.page("estPlaylistPure('https://www.youtube.com/watch?v=a&list=PL1')"), false);

  p.page("traiterNouvelleUrlDepuisChamp('https://youtu.be/abc123?si=x')");
  await p.horloge.avancer(20);
  p.page("traiterNouvelleUrlDepuisChamp('https://www.youtube.com/watch?v=abc123&list=PL1&index=3')");
  await p.horloge.avancer(20);
  assert.strictEqual(p.file().length, 1);
  assert.ok(p.page("elFondDoublon.isConnected"));
});

test("the settings card writes the entry's settings; a size answer lands only on its own entry and quality", async () => {
  const tailles = [];
  const p = page({ reponses: { taille_pour_qualite: (a) => { const d = differe(); tailles.push({ a, ...d }); return d.promesse; } } });
  await p.horloge.avancer(0);
  await p.ajouter("http://a");
  await p.ajouter("http://b");
  const b = p.page("fileAttente[0]");
  const debut = tailles.length;
  p.ligne(b.id).querySelector(".carte-reglages").click();
  await p.horloge.avancer(20);
  const fond = p.page("elFondModalVideo");
  assert.strictEqual(fond.querySelector(".panneau-titre").textContent, "Titre http://b");
  assert.strictEqual(fond.querySelector("#qualite").value, "720");
  assert.deepStrictEqual(JSON.parse(JSON.stringify(b.reglages)), { quality: "720", qualityLabel: "720p", splitChapters: false });
  const select = fond.querySelector("#qualite");
  select.value = "audio";
  select.dispatchEvent(new p.window.Event("change"));
  await p.horloge.avancer(0);
  assert.strictEqual(b.reglages.quality, "audio");
  // The 720 answer comes after the audio request: it is stale.
  tailles[debut].resoudre(111);
  tailles[debut + 1].resoudre(222);
  await p.horloge.avancer(0);
  assert.strictEqual(b.tailleReelle, 222);
  assert.strictEqual(p.page("fileAttente[1].tailleReelle"), undefined);
});

test("the paste button takes the clipboard's text, or keeps the field's when the clipboard cannot be read", async () => {
  let pressePapiers = "  https://youtu.be/abc?si=x \n";
  const p = page({ reponses: { "plugin:clipboard-manager|read_text": () => (pressePapiers === null ? Promise.reject("vide") : pressePapiers) } });
  await p.horloge.avancer(0);
  const champ = p.document.getElementById("url");
  champ.value = "http://tape";
  p.document.getElementById("btn-fetch").click();
  await p.horloge.avancer(20);
  assert.deepStrictEqual(p.file(), [["https://www.youtube.com/watch?v=abc", "actif"]]);

  pressePapiers = null;
  champ.value = " http://tape ";
  p.document.getElementById("btn-fetch").click();
  await p.horloge.avancer(20);
  assert.ok(p.journal().includes("Impossible de lire le presse-papier : vide"), p.journal().join("\n"));
  assert.deepStrictEqual(p.file().map((e) => e[0]), ["http://tape", "https://www.youtube.com/watch?v=abc"]);
});
