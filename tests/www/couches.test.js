// The interface's layers, over the joined scripts of app.js and app-suite.js: the floor
// (app/common/) names nothing declared outside it; a folder's top-level variables are
// written by its own files alone; the first screen's code reaches the suite's screens
// through the shell (shell/suite.js) alone; no page name is asked for by `typeof` or
// reached by a string (window[nom], globalThis[nom]). Uses shadowed by a local binding do
// not count.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { WWW, sourcesApp, analyserPage, accesParTexte } = require("./portees.js");

const lignesOrdre = (ordre) => fs.readFileSync(path.join(WWW, ordre), "utf8").split("\n").filter((l) => l && !l.startsWith("#"));

// Known exceptions, "file name": each is a debt with the reason it stands.
const EXCEPTIONS = new Set([]);

// sources: [{ nom, texte }] in join order; suite: the names of the files of app-suite.js.
function fautesCouches(sources, suite) {
  const fautes = [];
  for (const f of analyserPage(sources).fichiers) {
    for (const u of f.usages) {
      const o = u.proprietaire;
      const lieu = f.nom + ":" + u.ligne + " ";
      if (u.typeof) fautes.push(lieu + "asks by typeof for " + u.nom + " (" + o.fichier + ")");
      if (f.dossier !== "shell" && !suite.has(f.nom) && suite.has(o.fichier)) {
        fautes.push(lieu + "names the suite's " + u.nom + " (" + o.fichier + ") outside the shell");
      }
      if (o.dossier === f.dossier || EXCEPTIONS.has(f.nom + " " + u.nom)) continue;
      if (f.dossier === "common") fautes.push(lieu + "the floor names " + u.nom + " (" + o.fichier + ")");
      else if (u.ecriture && o.genre === "variable") fautes.push(lieu + "writes " + u.nom + " (" + o.fichier + ")");
    }
    for (const ligne of accesParTexte(f.programme)) fautes.push(f.nom + ":" + ligne + " reaches a page name by a string");
  }
  return fautes;
}

test("les couches de l'interface: le socle ne nomme que le socle, chaque dossier ecrit ses variables", () => {
  assert.deepStrictEqual(fautesCouches(sourcesApp(), new Set(lignesOrdre("app/ordre-suite.txt"))), []);
});

test("le socle vient le premier dans l'ordre de app.js", () => {
  const lignes = lignesOrdre("app/ordre.txt");
  const premierAutre = lignes.findIndex((l) => !l.startsWith("app/common/"));
  assert.deepStrictEqual(lignes.slice(premierAutre).filter((l) => l.startsWith("app/common/")), []);
  assert.ok(lignesOrdre("app/ordre-suite.txt").every((l) => !l.startsWith("app/common/")));
});

test("l'analyse des couches voit un nom d'en haut dans le socle, une ecriture etrangere, un ecran de la suite nomme hors de la coquille", () => {
  const fautes = fautesCouches([
    { nom: "app/common/a.js", texte: "let compteur = 0;\nfunction aider(log) { log(); compteur++; return ouvrir; }" },
    { nom: "app/shell/b.js", texte: "let ouvert = false;\nfunction ouvrir() { ouvert = true; aider(); dessiner(); }" },
    { nom: "app/library/c.js", texte: "function f(ouvert) { ouvert = 1; }\nfunction g() { [ouvert] = [1]; compteur += 1; ouvrir = null; }" },
    { nom: "app/downloads/d.js", texte: "function h() {\n  if (typeof dessiner === 'function') dessiner();\n  window['ouv' + 'rir']();\n  window.__CADRE__.core;\n}" },
    { nom: "app/player/e.js", texte: "function dessiner() { ouvrir(); }" },
  ], new Set(["app/player/e.js"]));
  assert.deepStrictEqual(fautes, [
    "app/common/a.js:2 the floor names ouvrir (app/shell/b.js)",
    "app/library/c.js:2 writes ouvert (app/shell/b.js)",
    "app/library/c.js:2 writes compteur (app/common/a.js)",
    "app/downloads/d.js:2 asks by typeof for dessiner (app/player/e.js)",
    "app/downloads/d.js:2 names the suite's dessiner (app/player/e.js) outside the shell",
    "app/downloads/d.js:2 names the suite's dessiner (app/player/e.js) outside the shell",
    "app/downloads/d.js:3 reaches a page name by a string",
  ]);
});
