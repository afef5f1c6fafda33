"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { pageLecteur, fichier } = require("./lecteur");

const ALBUM = ["/m/1.mp3", "/m/2.mp3", "/m/3.mp3"];

async function jouer(p, chemins, depart = 0, types = {}) {
  p.window.album = chemins.map((c) => fichier(c, types[c] || "audio"));
  p.page(`lireGroupeFichiers(window.album, ${depart})`);
  await p.horloge.avancer(0);
}

test("suivant et precedent suivent la repetition aux deux bouts de la file", async () => {
  for (const [mode, depart, action, attendu] of [
    ["off", 2, "lirePisteSuivante", 2], ["piste", 2, "lirePisteSuivante", 2], ["liste", 2, "lirePisteSuivante", 0],
    ["off", 0, "lirePistePrecedente", 0], ["piste", 0, "lirePistePrecedente", 0], ["liste", 0, "lirePistePrecedente", 2],
    ["off", 1, "lirePisteSuivante", 2], ["off", 1, "lirePistePrecedente", 0],
  ]) {
    const p = pageLecteur();
    await p.horloge.avancer(0);
    await jouer(p, ALBUM, depart);
    p.page(`appliquerModeRepetition("${mode}")`);
    p.page(`${action}()`);
    await p.horloge.avancer(0);
    assert.equal(p.index(), attendu, `${mode} ${depart} ${action}`);
    assert.equal(p.principal.loop, mode === "piste");
  }
});

test("l'aleatoire joue chaque piste une fois avant d'en rejouer une, et une seule piste ne se rejoue qu'en liste", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  const chemins = Array.from({ length: 6 }, (_, i) => `/m/${i}.mp3`);
  await jouer(p, chemins);
  p.document.querySelector(".lecteur-barre-aleatoire").click();
  for (let tour = 0; tour < 3; tour++) {
    const vus = new Set([p.index()]);
    for (let i = 0; i < 5; i++) { p.page("lirePisteSuivante()"); vus.add(p.index()); }
    assert.equal(vus.size, 6, `tour ${tour}`);
  }
  await jouer(p, ["/m/seul.mp3"]);
  p.page("lirePisteSuivante(); lirePistePrecedente()");
  assert.equal(p.index(), 0);
  assert.equal(p.page("lectureAleatoire"), true);
});

test("une ecoute ne compte que lorsque la lecture a vraiment commence", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  p.window.lecturesRefusees.add("blob:/m/casse.mp3");
  await jouer(p, ["/m/casse.mp3", "/m/bon.mp3"]);
  assert.deepEqual([...p.window.ecoutes], []);
  assert.deepEqual(p.journal(), ["Lecture impossible : NotSupportedError"]);
  p.page("lirePisteSuivante()");
  await p.horloge.avancer(0);
  assert.deepEqual([...p.window.ecoutes], ["/m/bon.mp3"]);
  // The silent restore only loads.
  p.page("allerAIndex(0, false)");
  await p.horloge.avancer(0);
  assert.deepEqual([...p.window.ecoutes], ["/m/bon.mp3"]);
});

// What the engine does with a file it cannot decode: a media error of format.
function refuser(p, el) {
  Object.defineProperty(el, "error", { value: { code: 4 }, configurable: true });
  el.dispatchEvent(new p.window.Event("error"));
  delete el.error;
}

test("un .mkv se lit tel quel, et refuse, passe par la copie des flux puis par la copie reencodee", async () => {
  const demandes = [];
  const p = pageLecteur({ reponses: { remuxer_pour_lecture: (a) => new Promise((r) => { demandes.push({ a, r }); }) } });
  await p.horloge.avancer(0);
  await jouer(p, ["/v/Film.MKV", "/v/clip.mp4"], 0, { "/v/Film.MKV": "video", "/v/clip.mp4": "video" });
  const statut = p.document.getElementById("lecteur-barre-statut");
  assert.equal(p.principal.getAttribute("src"), "blob:/v/Film.MKV");
  assert.equal(demandes.length, 0, "no copy for a file the engine plays");
  assert.equal(statut.hidden, true);

  for (const [reencoder, copie] of [[false, "/cache/flux.mp4"], [true, "/cache/x.mp4"]]) {
    refuser(p, p.principal);
    await p.horloge.avancer(0);
    assert.deepEqual({ ...demandes.at(-1).a }, { chemin: "/v/Film.MKV", reencoder });
    assert.equal(statut.hidden, false);
    assert.equal(statut.textContent, "Préparation du fichier pour la lecture...");
    demandes.at(-1).r(copie);
    await p.horloge.avancer(0);
    assert.equal(p.principal.getAttribute("src"), "blob:" + copie);
    assert.equal(statut.hidden, true);
    assert.equal(p.principal.paused, false);
  }
  refuser(p, p.principal);
  await p.horloge.avancer(0);
  assert.equal(demandes.length, 2, "a refused re-encoded copy is the end");
  assert.equal(statut.textContent, "Impossible de lire ce fichier : Film.MKV");
  assert.ok(statut.classList.contains("erreur"));

  // A copy that arrives after the user moved on replaces nothing.
  p.page("allerAIndex(0)");
  await p.horloge.avancer(0);
  assert.equal(statut.hidden, true);
  refuser(p, p.principal);
  await p.horloge.avancer(0);
  p.page("allerAIndex(1)");
  await p.horloge.avancer(0);
  demandes.at(-1).r("/cache/flux.mp4");
  await p.horloge.avancer(0);
  assert.equal(p.principal.getAttribute("src"), "blob:/v/clip.mp4");
  assert.equal(statut.hidden, true);

  const q = pageLecteur({ reponses: { remuxer_pour_lecture: () => { throw "ffmpeg absent"; } } });
  await q.horloge.avancer(0);
  await jouer(q, ["/v/a.mkv"], 0, { "/v/a.mkv": "video" });
  refuser(q, q.principal);
  await q.horloge.avancer(0);
  assert.equal(q.journal()[0], "Lecture impossible : ffmpeg absent");
  assert.equal(q.document.getElementById("lecteur-barre-statut").textContent, "Impossible de lire ce fichier : a.mkv");
});

test("un fichier que le moteur refuse n'est pas lu en entier et le message le dit", async () => {
  const p = pageLecteur({ apres: "window.__CADRE__.core.convertMediaSrc = (c) => 'http://127.0.0.1:9/cle' + c;"
    + "window.lus = []; const f = window.fetch; window.fetch = (u) => { window.lus.push(u); return f(u); };" });
  await p.horloge.avancer(0);
  await jouer(p, ["/m/casse.mp3", "/m/b.mp3"]);
  refuser(p, p.principal);
  await p.horloge.avancer(0);
  assert.deepEqual([...p.window.lus], []);
  assert.equal(p.document.getElementById("lecteur-barre-statut").textContent, "Impossible de lire ce fichier : casse.mp3");
  assert.equal(p.document.getElementById("notification-toast-texte").textContent, "Impossible de lire ce fichier : casse.mp3");
  assert.ok(p.document.getElementById("notification-toast").classList.contains("erreur"));
  assert.equal(p.index(), 0, "the queue waits for the user");
});

test("les reglages stockes reviennent au demarrage et l'aleatoire repart desactive", async () => {
  const p = pageLecteur({ preferences: { modeRepetition: "liste", vitesseLecture: 1.5, volume: 0, lectureAutoSuivant: false } });
  await p.horloge.avancer(0);
  assert.equal(p.page("modeRepetition"), "liste");
  assert.equal(p.principal.playbackRate, 1.5);
  assert.equal(p.principal.volume, 0);
  assert.equal(p.secondaire.volume, 0);
  assert.equal(p.page("lectureAutoSuivant"), false);
  assert.equal(p.page("lectureAleatoire"), false);
  assert.equal(p.document.querySelector(".lecteur-barre-repeter").dataset.modeRepetition, "liste");
  // A track that ends without automatic advance rests there.
  await jouer(p, ALBUM);
  p.principal.dispatchEvent(new p.window.Event("ended"));
  assert.equal(p.index(), 0);
  p.document.querySelector(".lecteur-barre-repeter").click();
  await p.horloge.avancer(0);
  assert.equal(p.sauvegardes().at(-1).modeRepetition, "off");
  assert.equal(p.sauvegardes().at(-1).volume, 0);
});

test("sans lecture, le widget et les commandes du systeme n'ont rien", async () => {
  const p = pageLecteur({ reponses: { generer_miniature: "/cache/l'album.jpg" } });
  await p.horloge.avancer(0);
  p.page("emettreEtatWidget()");
  await p.horloge.avancer(0);
  const etats = () => p.appels.filter((a) => a[0] === "plugin:event|emit").map((a) => a[1].payload);
  const accent = p.page("getComputedStyle(document.documentElement).getPropertyValue('--accent-primary').trim()");
  assert.ok(/^#[0-9A-Fa-f]{6}$/.test(accent), accent);
  assert.deepEqual({ ...etats().at(-1) }, { titre: "Aucune lecture en cours", sousTitre: "", pochette: null, enLecture: false, modeRepetition: "off", accentColor: accent });
  await jouer(p, ["/m/1.mp3"]);
  const etat = etats().at(-1);
  assert.equal(etat.sousTitre, "Artiste inconnu");
  assert.equal(etat.enLecture, true);
  assert.ok(etat.pochette.includes("%27") && !etat.pochette.includes("'"), etat.pochette);
});

test("l'etat des controles du systeme suit la derniere piste, meme quand la pochette de la precedente arrive apres", async () => {
  const enAttente = new Map();
  const p = pageLecteur({ reponses: {
    generer_miniature: (a) => new Promise((r) => enAttente.set(a.chemin, [...(enAttente.get(a.chemin) || []), r])),
  } });
  await p.horloge.avancer(0);
  p.window.album = [fichier("/m/a.mp3"), fichier("/m/b.mp3")];
  p.page("lireGroupeFichiers(window.album, 0)");
  await p.horloge.avancer(0);
  p.page("allerAIndex(1); emettreEtatWidget();");
  await p.horloge.avancer(0);
  enAttente.get("/m/b.mp3").forEach((r) => r("/c/b.jpg"));
  await p.horloge.avancer(0);
  enAttente.get("/m/a.mp3").forEach((r) => r("/c/a.jpg"));
  await p.horloge.avancer(0);
  const etats = p.appels.filter((a) => a[0] === "plugin:event|emit" && a[1].event === "widget-etat").map((a) => a[1].payload.titre);
  assert.equal(etats.at(-1), "b.mp3", JSON.stringify(etats));
});

// The web view pauses by itself an element whose source changed while it played, which
// aborts the play() asked for the new source.
test("un demarrage interrompu n'est pas un echec : relance une fois si rien ne l'a voulu, jamais apres une pause", async () => {
  for (const [cas, entre, relances] of [
    ["pause du moteur web", "", 1],
    ["pause demandee par la page", "elLecteurMedia.pause()", 0],
    ["source plus recente", "elLecteurMedia.setAttribute('src', 'blob:autre')", 0],
  ]) {
    const p = pageLecteur();
    await p.horloge.avancer(0);
    await jouer(p, ALBUM);
    const P = p.window.HTMLMediaElement.prototype;
    const jouerVraiment = P.play;
    let appels = 0;
    P.play = function () {
      appels++;
      if (appels > 1) return jouerVraiment.call(this);
      p.page(entre);
      // The element stops as the web view does, without the page's pause().
      this.dispatchEvent(new p.window.Event("pause"));
      return Promise.reject(new p.window.DOMException("The operation was aborted.", "AbortError"));
    };
    p.page("elLecteurMedia.pause()");
    Object.defineProperty(p.principal, "paused", { get: () => appels < 2, configurable: true });
    p.page("demarrerLecture(elLecteurMedia)");
    await p.horloge.avancer(0);
    assert.equal(appels - 1, relances, cas);
    assert.deepEqual(p.journal().filter((l) => l.startsWith("Lecture impossible")), [], cas);
  }
  // Any other refusal is told.
  const p = pageLecteur();
  await p.horloge.avancer(0);
  await jouer(p, ALBUM);
  p.window.HTMLMediaElement.prototype.play = () => Promise.reject(new p.window.DOMException("refus", "NotAllowedError"));
  p.page("demarrerLecture(elLecteurMedia)");
  await p.horloge.avancer(0);
  assert.equal(p.journal().filter((l) => l.startsWith("Lecture impossible")).length, 1);
});
