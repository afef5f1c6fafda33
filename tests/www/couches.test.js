// The interface's layers, over the joined scripts of app.js and app-suite.js: the floor
// (app/common/) names nothing declared outside it, and a folder's top-level variables are
// written by its own files alone. Uses shadowed by a local binding do not count.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { sourcesApp, analyserPage } = require("./portees.js");

// Known exceptions, "file name": each is a debt with the reason it stands.
const EXCEPTIONS = new Set([
  // The preferences' save chain marks the start done; it moves to common/ with the chain.
  "app/state/preferences.js initialisationTerminee",
]);

function fautesCouches(sources) {
  const fautes = [];
  for (const f of analyserPage(sources).fichiers) {
    for (const u of f.usages) {
      const o = u.proprietaire;
      if (o.dossier === f.dossier || EXCEPTIONS.has(f.nom + " " + u.nom)) continue;
      const lieu = f.nom + ":" + u.ligne + " ";
      if (f.dossier === "common") fautes.push(lieu + "the floor names " + u.nom + " (" + o.fichier + ")");
      else if (u.ecriture && o.genre === "variable") fautes.push(lieu + "writes " + u.nom + " (" + o.fichier + ")");
    }
  }
  return fautes;
}

test("les couches de l'interface: le socle ne nomme que le socle, chaque dossier ecrit ses variables", () => {
  assert.deepStrictEqual(fautesCouches(sourcesApp()), []);
});

test("l'analyse des couches voit un nom d'en haut dans le socle et une ecriture etrangere", () => {
  const fautes = fautesCouches([
    { nom: "app/common/a.js", texte: "let compteur = 0;\nfunction aider(log) { log(); compteur++; return ouvrir; }" },
    { nom: "app/shell/b.js", texte: "let ouvert = false;\nfunction ouvrir() { ouvert = true; aider(); }" },
    { nom: "app/library/c.js", texte: "function f(ouvert) { ouvert = 1; }\nfunction g() { [ouvert] = [1]; compteur += 1; ouvrir = null; }" },
  ]);
  assert.deepStrictEqual(fautes, [
    "app/common/a.js:2 the floor names ouvrir (app/shell/b.js)",
    "app/library/c.js:2 writes ouvert (app/shell/b.js)",
    "app/library/c.js:2 writes compteur (app/common/a.js)",
  ]);
});
