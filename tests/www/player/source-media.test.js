"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { pageLecteur, fichier } = require("./lecteur");

const FLUX = "window.__CADRE__.core.convertMediaSrc = (c) => 'http://127.0.0.1:9/cle' + c.split('/').map(encodeURIComponent).join('/');";

test("un fichier se lit en flux, et ne passe au blob entier que si son flux echoue", async () => {
  const p = pageLecteur({ apres: FLUX + "window.lus = []; const f = window.fetch; window.fetch = (u) => { window.lus.push(u); return f(u); };" });
  await p.horloge.avancer(0);
  p.window.album = [fichier("/m/long morceau.mp3"), fichier("/m/b.mp3")];
  p.page("lireGroupeFichiers(window.album, 0)");
  await p.horloge.avancer(0);
  assert.equal(p.principal.src, "http://127.0.0.1:9/cle/m/long%20morceau.mp3");
  assert.deepEqual([...p.window.lus], [], "nothing read by the page");

  p.principal.currentTime = 42;
  p.principal.dispatchEvent(new p.window.Event("error"));
  await p.horloge.avancer(0);
  assert.equal(p.principal.getAttribute("src"), "blob:/m/long morceau.mp3");
  assert.equal(p.principal.currentTime, 42, "the fallback keeps the position");
  assert.equal(p.principal.paused, false);
  assert.equal(p.window.lus.length, 1);
  // The blob's own failure does not start another read.
  p.principal.dispatchEvent(new p.window.Event("error"));
  await p.horloge.avancer(0);
  assert.equal(p.window.lus.length, 1);

  // The next file streams again, and a failure of the previous one's stream is not its own.
  p.page("lirePisteSuivante()");
  await p.horloge.avancer(0);
  assert.equal(p.principal.src, "http://127.0.0.1:9/cle/m/b.mp3");
  assert.equal(p.window.lus.length, 1);
});

test("un element qui charge encore sa source ne la change qu'une fois ses metadonnees lues, pour la derniere demandee", async () => {
  const p = pageLecteur({ apres: FLUX });
  await p.horloge.avancer(0);
  p.window.album = [fichier("/m/a.mp3"), fichier("/m/b.mp3"), fichier("/m/c.mp3")];
  p.page("lireGroupeFichiers(window.album, 0)");
  await p.horloge.avancer(0);
  assert.equal(p.principal.src, "http://127.0.0.1:9/cle/m/a.mp3");
  // The element now loads that source, as a real pipeline does until its metadata.
  let pret = 0;
  Object.defineProperty(p.principal, "networkState", { get: () => 2, configurable: true });
  Object.defineProperty(p.principal, "readyState", { get: () => pret, configurable: true });
  p.page("lirePisteSuivante(); lirePisteSuivante();");
  await p.horloge.avancer(0);
  assert.equal(p.principal.src, "http://127.0.0.1:9/cle/m/a.mp3", "no source replaced while loading");
  assert.equal(p.index(), 2);

  pret = 1;
  p.principal.dispatchEvent(new p.window.Event("loadedmetadata"));
  await p.horloge.avancer(0);
  assert.equal(p.principal.src, "http://127.0.0.1:9/cle/m/c.mp3");
  assert.equal(p.principal.paused, false);

  // A load that never settles gives way after a while.
  pret = 0;
  p.page("lirePistePrecedente()");
  await p.horloge.avancer(0);
  assert.equal(p.principal.src, "http://127.0.0.1:9/cle/m/c.mp3");
  await p.horloge.avancer(5000);
  assert.equal(p.principal.src, "http://127.0.0.1:9/cle/m/b.mp3");
});
