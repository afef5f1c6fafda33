// The page's script is classic scripts sharing page-wide names: a name declared twice
// silently keeps the last one, and a call to a name nothing declares fails only when it
// runs. Over the real join order of app.js: every top-level name is declared once (the
// entry points of shell/attentes.js stand for screens not built yet, and go when their
// screen lands), and every plain call reaches a declaration.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const acorn = require("acorn");
const { JSDOM } = require("jsdom");
const { WWW, sourcesApp, nomsMotif, enfants, declarationsCorps, FONCTIONS } = require("../portees.js");

const ATTENTES = "app/shell/attentes.js";

// Names a browser page has without declaring them.
function nomsNavigateur() {
  const { window } = new JSDOM("", { pretendToBeVisual: true });
  // The web view has ResizeObserver; jsdom does not.
  const noms = new Set([...Object.getOwnPropertyNames(globalThis), "fetch", "ResizeObserver"]);
  for (let o = window; o; o = Object.getPrototypeOf(o)) for (const n of Object.getOwnPropertyNames(o)) noms.add(n);
  window.close();
  return noms;
}

// sources: [{ nom, texte }] in join order; autres: names declared by the page's other scripts.
function analyser(sources, autres) {
  const proprietaires = new Map();
  const programmes = sources.map(({ nom, texte }) => {
    const programme = acorn.parse(texte, { ecmaVersion: "latest", sourceType: "script", locations: true });
    for (const n of declarationsCorps(programme.body)) {
      if (!proprietaires.has(n)) proprietaires.set(n, []);
      proprietaires.get(n).push(nom);
    }
    return { nom, programme };
  });
  const doubles = [];
  for (const [n, fichiers] of proprietaires) {
    if (fichiers.length > 1) doubles.push(n + " : " + fichiers.join(", "));
  }
  const globaux = new Set([...proprietaires.keys(), ...autres]);
  const inconnus = [];
  for (const { nom, programme } of programmes) {
    const visiter = (n, portees) => {
      if ((n.type === "CallExpression" || n.type === "NewExpression") && n.callee.type === "Identifier") {
        const appele = n.callee.name;
        if (!globaux.has(appele) && !portees.some((p) => p.has(appele))) inconnus.push(appele + " (" + nom + ":" + n.loc.start.line + ")");
      }
      let suite = portees;
      if (FONCTIONS.has(n.type)) {
        const locaux = new Set(declarationsCorps(n.body));
        n.params.forEach((p) => nomsMotif(p, []).forEach((x) => locaux.add(x)));
        if (n.id) locaux.add(n.id.name);
        suite = [...portees, locaux];
      } else if (n.type === "CatchClause" && n.param) {
        suite = [...portees, new Set(nomsMotif(n.param, []))];
      } else if (n.type === "ClassDeclaration" || n.type === "ClassExpression") {
        if (n.id) suite = [...portees, new Set([n.id.name])];
      }
      enfants(n).forEach((e) => visiter(e, suite));
    };
    visiter(programme, []);
  }
  return { doubles, inconnus };
}

// The page's other scripts: the translation script before app.js, the device's own after it.
function nomsAutresScripts() {
  const lire = (nom) => acorn.parse(fs.readFileSync(path.join(WWW, nom), "utf8"), { ecmaVersion: "latest", sourceType: "script" });
  return [...nomsNavigateur(), ...declarationsCorps(lire("i18n.js").body), ...declarationsCorps(lire("android.js").body),
    "i18next", "CATALOGUES_TRADUCTION"];
}

test("le script de la page: chaque nom declare une fois, chaque appel a sa declaration", () => {
  const sources = sourcesApp();
  assert.ok(sources.some((s) => s.nom === ATTENTES));
  const { doubles, inconnus } = analyser(sources, nomsAutresScripts());
  assert.deepStrictEqual(doubles, []);
  assert.deepStrictEqual(inconnus, []);
});

test("l'analyse voit un nom declare deux fois et un appel sans declaration", () => {
  const { doubles, inconnus } = analyser([
    { nom: ATTENTES, texte: "function rendreAlbums() {}\nfunction rendreVideos() {}" },
    { nom: "app/a.js", texte: "function rendreVideos() {}\nfunction aider(x) { const f = () => x; try { f(); } catch (e) { e(); } return rendreArtistes(); }" },
    { nom: "app/b.js", texte: "let compte = 0;\nfunction aider() { rendreAlbums(); }" },
  ], ["setTimeout"]);
  assert.deepStrictEqual(doubles, ["rendreVideos : app/shell/attentes.js, app/a.js", "aider : app/a.js, app/b.js"]);
  assert.deepStrictEqual(inconnus, ["rendreArtistes (app/a.js:2)"]);
});
