"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { pageLecteur, fichier } = require("./lecteur");

async function jouer(p, chemins, depart = 0) {
  p.window.album = chemins.map((c) => fichier(c, c.endsWith(".mp4") ? "video" : "audio"));
  p.page(`lireGroupeFichiers(window.album, ${depart})`);
  await p.horloge.avancer(0);
}

test("retirer et deplacer gardent la piste courante, ou passent a la voisine quand on la retire", async () => {
  for (const [operation, depart, file, index, recharge] of [
    ["retirerDeLaFileDattente(2)", 2, ["a", "b", "d", "e"], 2, "d"],
    ["retirerDeLaFileDattente(4)", 4, ["a", "b", "c", "d"], 3, "d"],
    ["retirerDeLaFileDattente(0)", 2, ["b", "c", "d", "e"], 1, null],
    ["deplacerDansLaFileDattente(2, 0)", 2, ["c", "a", "b", "d", "e"], 0, null],
    ["deplacerDansLaFileDattente(0, 3)", 2, ["b", "c", "d", "a", "e"], 1, null],
    ["deplacerDansLaFileDattente(1, 1)", 2, ["a", "b", "c", "d", "e"], 2, null],
  ]) {
    const p = pageLecteur();
    await p.horloge.avancer(0);
    await jouer(p, ["a", "b", "c", "d", "e"].map((n) => `/m/${n}.mp3`), depart);
    const avant = p.principal.getAttribute("src");
    p.page(operation);
    await p.horloge.avancer(0);
    assert.deepEqual(p.file(), file.map((n) => `/m/${n}.mp3`), operation);
    assert.equal(p.index(), index, operation);
    assert.equal(p.principal.getAttribute("src"), recharge ? `blob:/m/${recharge}.mp3` : avant, operation);
    assert.equal(p.principal.paused, false, operation);
  }
  const p = pageLecteur();
  await p.horloge.avancer(0);
  await jouer(p, ["/m/seul.mp3"]);
  p.page("retirerDeLaFileDattente(0)");
  await p.horloge.avancer(0);
  assert.equal(p.index(), -1);
  assert.equal(p.principal.paused, true);
  assert.equal(p.principal.getAttribute("src"), null);
});

test("ajouter a la file rend manuelle l'entree jouee, sans doublon ni lecture", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  p.window.f = fichier("/m/x.mp3");
  p.page("ajouterALaFile([window.f])");
  assert.equal(p.index(), -1);
  assert.equal(p.principal.paused, true);
  p.page("lireGroupeFichiers([window.f]); ajouterALaFile([window.f])");
  assert.deepEqual([...p.page("fileDattente.map((e) => e.manuel)")], [true]);
  p.page("ajouterALaFile([window.f])");
  assert.deepEqual([...p.page("fileDattente.map((e) => e.manuel)")], [true, true]);
  // Each added copy takes over the next entry that a direct play put there, then is
  // appended; an equal record that is another object is another file.
  p.window.a = fichier("/m/a.mp3");
  p.window.b = fichier("/m/b.mp3");
  p.page("lireGroupeFichiers([a, b, a]); ajouterALaFile([a, a, a, b, { ...b }])");
  assert.deepEqual([...p.page("fileDattente.map((e) => [e.fichier === a ? 'a' : e.fichier === b ? 'b' : 'b2', e.manuel].join())")],
    ["a,true", "b,true", "a,true", "a,true", "b2,true"]);
  // Playing a list empties the queue, manual entries included.
  await jouer(p, ["/m/1.mp3"]);
  assert.deepEqual(p.file(), ["/m/1.mp3"]);
});

test("la page de la file rend 100 lignes, puis 200 et 250 au defilement", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  await jouer(p, Array.from({ length: 250 }, (_, i) => `/m/${i}.mp3`));
  p.page("ouvrirPageFileAttente()");
  const liste = p.document.getElementById("lecteur-file-attente-detail-liste");
  const lignes = () => liste.querySelectorAll(".ligne-video-playlist").length;
  assert.equal(lignes(), 100);
  for (const attendu of [200, 250, 250]) {
    liste.dispatchEvent(new p.window.Event("scroll"));
    assert.equal(lignes(), attendu);
  }
  liste.querySelectorAll(".ligne-video-playlist")[120].click();
  assert.equal(p.index(), 120);
});

function fonduPret(p) {
  p.page("fonduEnchaineActif = true; appliquerDureeFondu(4)");
}

test("le fondu croise deux pistes audio au volume de l'utilisateur, sur la duree choisie, avec ou sans images", async () => {
  // A hidden window (the widget's mode) gets no animation frame at all.
  for (const images of [true, false]) {
    const p = pageLecteur();
    await p.horloge.avancer(0);
    if (!images) p.window.requestAnimationFrame = () => 0;
    const arretes = new Set();
    const arreter = p.window.clearInterval;
    p.window.clearInterval = (id) => { arretes.add(id); arreter(id); };
    fonduPret(p);
    await jouer(p, ["/m/1.mp3", "/m/2.mp3"]);
    p.principal.volume = 0.8;
    p.principal.duration = 60;
    p.principal.currentTime = 55;
    p.principal.dispatchEvent(new p.window.Event("timeupdate"));
    assert.equal(p.page("fonduActuel"), null, "5 s left, the fade is 4 s");
    p.principal.currentTime = 56.5;
    p.principal.dispatchEvent(new p.window.Event("timeupdate"));
    await p.horloge.avancer(0);
    assert.equal(p.index(), 1);
    assert.equal(p.courant(), p.secondaire);
    assert.equal(p.secondaire.getAttribute("src"), "blob:/m/2.mp3");
    const minuterie = p.page("fonduActuel.minuterieId");
    await p.horloge.avancer(2000);
    assert.ok(Math.abs(p.principal.volume - 0.4) < 0.02 && Math.abs(p.secondaire.volume - 0.4) < 0.02,
      `images ${images}: ${p.principal.volume} ${p.secondaire.volume}`);
    // The outgoing track's own end changes nothing.
    p.principal.dispatchEvent(new p.window.Event("ended"));
    assert.equal(p.index(), 1);
    await p.horloge.avancer(2100);
    assert.equal(p.page("fonduActuel"), null, `images ${images}`);
    assert.equal(p.principal.paused, true);
    assert.equal(p.principal.volume, 0.8);
    assert.equal(p.secondaire.volume, 0.8);
    assert.ok(arretes.has(minuterie), "the ramp's timer stops with it");
  }
});

test("pas de fondu vers une video, en repetition de piste, a l'arret ou au premier morceau", async () => {
  for (const [nom, preparer, chemins] of [
    ["video", () => {}, ["/m/1.mp3", "/v/2.mp4"]],
    ["piste", (p) => p.page('appliquerModeRepetition("piste")'), ["/m/1.mp3", "/m/2.mp3"]],
    ["pause", (p) => p.principal.pause(), ["/m/1.mp3", "/m/2.mp3"]],
  ]) {
    const p = pageLecteur();
    await p.horloge.avancer(0);
    fonduPret(p);
    await jouer(p, chemins);
    assert.equal(p.page("fonduActuel"), null, "no fade into the first track");
    preparer(p);
    p.page("lirePisteSuivante()");
    await p.horloge.avancer(0);
    assert.equal(p.page("fonduActuel"), null, nom);
    assert.equal(p.courant(), p.principal, nom);
    assert.equal(p.index(), 1, nom);
  }
});

test("une piste plus courte que le fondu fait quand meme avancer la file, et un second suivant coupe le premier fondu", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  fonduPret(p);
  await jouer(p, ["/m/1.mp3", "/m/court.mp3", "/m/3.mp3", "/m/4.mp3", "/m/5.mp3"]);
  p.page("lirePisteSuivante()");
  await p.horloge.avancer(500);
  // A media element that reaches its end pauses, then fires "ended".
  p.secondaire.pause();
  p.secondaire.dispatchEvent(new p.window.Event("ended"));
  await p.horloge.avancer(0);
  assert.equal(p.index(), 2);
  assert.equal(p.page("fonduActuel"), null);
  assert.equal(p.principal.volume, 1, "the cut fade left no element half-way");
  assert.equal(p.principal.paused, true);
  assert.equal(p.secondaire.paused, false);

  p.page("lirePisteSuivante()");
  await p.horloge.avancer(100);
  p.page("lirePisteSuivante()");
  await p.horloge.avancer(0);
  assert.equal(p.index(), 4);
  assert.equal(p.courant(), p.secondaire);
  assert.equal(p.secondaire.volume, 0, "the new fade starts from zero");
  assert.equal(p.principal.volume, 1, "the first fade was cut at full level");
});

test("une piste plus courte que deux fondus a un fondu de sa demi-duree, a l'entree comme a la sortie", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  fonduPret(p);
  p.window.album = [fichier("/m/1.mp3"), fichier("/m/court.mp3", "audio", { duree: 3 }), fichier("/m/3.mp3")];
  p.page("lireGroupeFichiers(window.album, 0)");
  await p.horloge.avancer(0);
  const temps = (el, duree, t) => { el.duration = duree; el.currentTime = t; el.dispatchEvent(new p.window.Event("timeupdate")); };
  temps(p.principal, 60, 57);
  await p.horloge.avancer(0);
  assert.equal(p.index(), 1);
  assert.equal(p.page("fonduActuel.dureeMs"), 1500, "the fade-in is half the short track");
  await p.horloge.avancer(1600);
  assert.equal(p.page("fonduActuel"), null);
  assert.equal(p.secondaire.volume, 1);
  temps(p.secondaire, 3, 1.4);
  assert.equal(p.page("fonduActuel"), null, "more than half its length left");
  temps(p.secondaire, 3, 1.6);
  await p.horloge.avancer(0);
  assert.equal(p.index(), 2);
  assert.equal(p.page("fonduActuel.dureeMs"), 1500);
  assert.equal(p.principal.volume, 0, "the next track fades in from silence");
  await p.horloge.avancer(800);
  assert.ok(p.principal.volume > 0.3 && p.principal.volume < 0.7);
});

test("apres des fondus qui finissent sur l'element secondaire, une video joue sur le principal", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  fonduPret(p);
  await jouer(p, ["/m/1.mp3", "/m/2.mp3", "/v/3.mp4"]);
  p.page("lirePisteSuivante()");
  await p.horloge.avancer(5000);
  assert.equal(p.courant(), p.secondaire);
  p.page("ouvrirPageFileAttente()");
  p.document.getElementById("lecteur-file-attente-detail-liste").querySelectorAll(".ligne-video-playlist")[2].click();
  await p.horloge.avancer(0);
  assert.equal(p.courant(), p.principal);
  assert.equal(p.principal.getAttribute("src"), "blob:/v/3.mp4");
  assert.equal(p.secondaire.paused, true);
});
