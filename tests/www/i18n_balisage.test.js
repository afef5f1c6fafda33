// Translated texts are inserted unescaped, which is safe only because they, like every
// text from outside, reach the page as text content or attributes. This scan holds the
// interface's scripts to that: markup may be written only from fixed texts (literals and
// upper-case constants such as icons), never from a variable, a call or an interpolation.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { RACINE } = require("./i18n_page.js");

const CONSTANTE = String.raw`[A-Z][A-Z0-9_]*(?:\.[A-Z][A-Z0-9_]*|\[[^\]\n]*\])*`;
const LITTERAL = String.raw`'(?:\\.|[^'\\\n])*'|"(?:\\.|[^"\\\n])*"|` + "`(?:\\\\.|\\$\\{\\s*" + CONSTANTE + "\\s*\\}|[^`\\\\$])*`";
const FIXE = new RegExp(String.raw`^\s*(?:${LITTERAL}|${CONSTANTE})(?:\s*\+\s*(?:${LITTERAL}|${CONSTANTE}))*\s*(?:[;,)}]|$)`);
const ECRITURES = [
  /\.(?:innerHTML|outerHTML)\s*\+?=(?!=)/g,
  /\.insertAdjacentHTML\s*\(\s*(?:'[^']*'|"[^"]*"|[\w.]+)\s*,/g,
  /\bdocument\.write(?:ln)?\s*\(/g,
  /\.createContextualFragment\s*\(/g,
  /\.parseFromString\s*\(/g,
];

// Markup writes whose value is not fixed, as "file:line: code".
function ecrituresSuspectes(source, nom) {
  const trouvees = [];
  for (const motif of ECRITURES) {
    for (const m of source.matchAll(motif)) {
      const suite = source.slice(m.index + m[0].length);
      if (FIXE.test(suite)) continue;
      const ligne = source.slice(0, m.index).split("\n").length;
      trouvees.push(`${nom}:${ligne}: ${source.split("\n")[ligne - 1].trim()}`);
    }
  }
  return trouvees;
}

function scriptsInterface(dossier) {
  const fichiers = [];
  for (const entree of fs.readdirSync(dossier, { withFileTypes: true })) {
    const chemin = path.join(dossier, entree.name);
    if (entree.isDirectory()) {
      if (entree.name !== "vendor") fichiers.push(...scriptsInterface(chemin));
    } else if (entree.name.endsWith(".js")) {
      fichiers.push(chemin);
    }
  }
  return fichiers;
}

test("the scan tells fixed markup from markup built out of texts", () => {
  const cas = [
    ['el.innerHTML = "";', true],
    ["el.innerHTML = '<b>x</b>';", true],
    ["el.innerHTML = SVG_TELECHARGER;", true],
    ["el.innerHTML = ICONES.LECTURE + '<span></span>';", true],
    ["el.innerHTML = ICONES_MODE[mode];", true],
    ["el.innerHTML = `<svg>${ICONE_COEUR}</svg>`;", true],
    ["if (el) el.innerHTML = SVG_A\n", true],
    ['el.innerHTML = t("nav.historique");', false],
    ["el.innerHTML = titre;", false],
    ["el.innerHTML = '<b>' + entree.titre + '</b>';", false],
    ["el.innerHTML += `<li>${nom}</li>`;", false],
    ["el.outerHTML = html;", false],
    ["el.innerHTML = SVG_A + titre;", false],
    ["el.innerHTML = actif ? SVG_A : SVG_B;", false],
    ['el.insertAdjacentHTML("beforeend", ligne);', false],
    ['el.insertAdjacentHTML("beforeend", "<hr>");', true],
    ["document.write(texte);", false],
    ["new DOMParser().parseFromString(reponse, 'text/html');", false],
    ["if (el.innerHTML === texte) {}", true],
  ];
  for (const [code, fixe] of cas) assert.equal(ecrituresSuspectes(code, "essai").length === 0, fixe, code);
});

test("no interface script writes markup from a translated or outside text", () => {
  const fichiers = scriptsInterface(path.join(RACINE, "www"));
  assert.ok(fichiers.some((f) => f.endsWith(path.join("www", "i18n.js"))));
  const trouvees = fichiers.flatMap((f) => ecrituresSuspectes(fs.readFileSync(f, "utf8"), path.relative(RACINE, f)));
  assert.deepEqual(trouvees, []);
});
