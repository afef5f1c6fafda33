"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { pageLecteur, fichier } = require("./lecteur");

const st = (...langues) => langues.map((l) => ({ langue: l, chemin: `/v/A.${l}.vtt` }));

test("la piste de sous-titres prend le francais, sinon l'anglais, sinon la premiere, et suit le bouton", async () => {
  for (const [liste, attendue] of [[st("en", "fr"), "fr"], [st("de", "en"), "en"], [st("de", "es"), "de"], [st("fr-FR", "en-US"), "fr-FR"]]) {
    const p = pageLecteur({ reponses: { detecter_sous_titres: liste } });
    await p.horloge.avancer(0);
    p.window.f = fichier("/v/A.mp4", "video");
    p.page("lireUnSeulFichier(window.f)");
    await p.horloge.avancer(0);
    const pistes = p.principal.querySelectorAll("track");
    assert.equal(pistes.length, 1);
    assert.equal(pistes[0].srclang, attendue);
  }
  const p = pageLecteur({ reponses: { detecter_sous_titres: (a) => (a.cheminVideo.endsWith(".mkv") ? st("fr") : []), remuxer_pour_lecture: "/cache/x.mp4" } });
  await p.horloge.avancer(0);
  p.window.album = [fichier("/v/B.mkv", "video"), fichier("/m/c.mp3")];
  p.page("lireGroupeFichiers(window.album)");
  await p.horloge.avancer(0);
  assert.equal(p.appels.find((a) => a[0] === "detecter_sous_titres")[1].cheminVideo, "/v/B.mkv", "the source, not the copy");
  const piste = p.principal.querySelector("track");
  assert.equal(piste.track.mode, "hidden");
  p.document.querySelector(".lecteur-barre-sous-titres").click();
  assert.equal(piste.track.mode, "showing");
  assert.ok(p.document.querySelector(".lecteur-barre-sous-titres").classList.contains("sous-titres-actifs"));
  await p.horloge.avancer(0);
  assert.equal(p.sauvegardes().at(-1).sousTitresActifs, true);
  p.page("lirePisteSuivante()");
  await p.horloge.avancer(0);
  assert.equal(p.document.querySelectorAll("track").length, 0, "an audio file removes the video's track");
});

test("une reponse de sous-titres arrivee apres un changement de fichier n'attache rien", async () => {
  const finir = [];
  const p = pageLecteur({ reponses: { detecter_sous_titres: () => new Promise((r) => finir.push(() => r(st("fr")))) } });
  await p.horloge.avancer(0);
  p.window.album = [fichier("/v/1.mp4", "video"), fichier("/v/2.mp4", "video")];
  p.page("lireGroupeFichiers(window.album)");
  await p.horloge.avancer(0);
  p.page("allerAIndex(1)");
  await p.horloge.avancer(0);
  finir[1]();
  await p.horloge.avancer(0);
  finir[0]();
  await p.horloge.avancer(0);
  assert.equal(p.principal.querySelectorAll("track").length, 1);
});

test("la capture vise le fichier source a la position de lecture, et rien pendant un audio", async () => {
  const p = pageLecteur({ reponses: { dossier_captures: "/home/u/Images/Vantelor Raduveva - Captures", capturer_image_video: null } });
  await p.horloge.avancer(0);
  p.window.f = fichier("/m/a.mp3");
  p.page("lireUnSeulFichier(window.f)");
  await p.horloge.avancer(0);
  await p.page("capturerImageVideo()");
  assert.ok(!p.commandes().includes("dossier_captures"));
  assert.equal(p.journal().at(-1), "Capture impossible : aucune video reelle en cours de lecture.");

  p.window.f = fichier("/v/Film.mkv", "video");
  p.page("lireUnSeulFichier(window.f)");
  await p.horloge.avancer(0);
  p.principal.currentTime = 75.5;
  await p.page("capturerImageVideo()");
  const args = p.appels.find((a) => a[0] === "capturer_image_video")[1];
  assert.equal(args.chemin, "/v/Film.mkv");
  assert.equal(args.positionSecondes, 75.5);
  assert.match(args.cheminSortie, /^\/home\/u\/Images\/Vantelor Raduveva - Captures\/\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.png$/);
  assert.equal(p.page('horodatageCapture(new Date(2026, 2, 7, 9, 5, 3))'), "2026-03-07_09-05-03");
  assert.equal(p.page('cheminCapture("C:\\\\Images", new Date(2026, 2, 7, 9, 5, 3))'), "C:\\Images\\2026-03-07_09-05-03.png");
});
