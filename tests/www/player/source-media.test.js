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
