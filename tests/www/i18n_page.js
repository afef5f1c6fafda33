// A jsdom page with the real translation library and the real i18n.js, joined with the
// catalogues the way the packaging joins them.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { JSDOM, VirtualConsole } = require("jsdom");

const RACINE = path.resolve(__dirname, "../..");
const DOSSIER_LOCALES = path.join(RACINE, "www/locales");
const I18NEXT = fs.readFileSync(path.join(RACINE, "node_modules/i18next/dist/umd/i18next.min.js"), "utf8");
const I18N = fs.readFileSync(path.join(RACINE, "www/i18n.js"), "utf8");
// The floating menus' placement, which the language menu uses, comes with app.js.
const MENUS = fs.readFileSync(path.join(RACINE, "www/app/common/menus.js"), "utf8");

function lireCatalogues() {
  const catalogues = {};
  for (const nom of fs.readdirSync(DOSSIER_LOCALES).sort()) {
    if (!nom.endsWith(".json")) continue;
    catalogues[nom.slice(0, -5)] = JSON.parse(fs.readFileSync(path.join(DOSSIER_LOCALES, nom), "utf8"));
  }
  return catalogues;
}

// Same shape as the packaging's generated head of /i18n.js: each catalogue as its JSON text
// (a catalogue given as a text goes in unchanged).
function scriptCatalogues(catalogues) {
  let texte = '"use strict";\nconst CATALOGUES_TRADUCTION = {\n';
  for (const [code, catalogue] of Object.entries(catalogues)) {
    const json = typeof catalogue === "string" ? catalogue : JSON.stringify(catalogue);
    texte += JSON.stringify(code) + ": " + JSON.stringify(json) + ",\n";
  }
  return texte + "};\n";
}

// `avant` runs before i18n.js, `apres` after it and the menus' placement (where app.js would run).
function ouvrirPage({ corps = "", avant = "", apres = "", catalogues = lireCatalogues() } = {}) {
  // A script error inside the page would only be printed: the tests see every one.
  const erreurs = [];
  const console = new VirtualConsole();
  console.on("jsdomError", (e) => erreurs.push(e));
  const dom = new JSDOM(`<!DOCTYPE html><html lang="fr"><head></head><body>${corps}</body></html>`, {
    runScripts: "dangerously",
    virtualConsole: console,
  });
  const document = dom.window.document;
  for (const source of [I18NEXT, avant, scriptCatalogues(catalogues) + I18N, MENUS, apres]) {
    if (!source) continue;
    const script = document.createElement("script");
    script.textContent = source;
    document.body.appendChild(script);
  }
  if (erreurs.length) throw erreurs[0];
  dom.window.erreursScript = erreurs;
  return dom.window;
}

// The translation scripts with every catalogue, to run before a page's own (chargerPage's
// `avant`): its screens then follow a language change as in the application.
function scriptsTraduction() {
  const catalogues = Object.entries(lireCatalogues()).map(([code, c]) => JSON.stringify(code) + ": " + JSON.stringify(c)).join(",\n");
  return I18NEXT + `;\nconst CATALOGUES_TRADUCTION = {${catalogues}};\n` + I18N;
}

module.exports = { RACINE, DOSSIER_LOCALES, lireCatalogues, ouvrirPage, scriptsTraduction };
