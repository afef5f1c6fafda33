// A scope analysis of the page's classic scripts, parsed with acorn: the top-level names each
// file declares, and each use of a top-level name that no local binding shadows (read,
// write, `typeof`), with its file and line. Shared by the tests that check the page's names
// and by bench/couches_interface.js, which counts them.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const acorn = require("acorn");

const WWW = path.resolve(__dirname, "../../www");
const ORDRES_APP = ["app/ordre.txt", "app/ordre-suite.txt"];

// The sources of app.js then app-suite.js, in join order: [{ nom, texte }], nom below www/.
function sourcesApp() {
  return ORDRES_APP.flatMap((ordre) => fs.readFileSync(path.join(WWW, ordre), "utf8").split("\n"))
    .filter((l) => l && !l.startsWith("#"))
    .map((l) => ({ nom: l, texte: fs.readFileSync(path.join(WWW, l), "utf8") }));
}

// "app/shell/socle.js" -> "shell".
const dossierDe = (nom) => nom.split("/")[1];

function nomsMotif(motif, sortie) {
  if (!motif) return sortie;
  switch (motif.type) {
    case "Identifier": sortie.push(motif.name); break;
    case "AssignmentPattern": nomsMotif(motif.left, sortie); break;
    case "RestElement": nomsMotif(motif.argument, sortie); break;
    case "ArrayPattern": motif.elements.forEach((e) => nomsMotif(e, sortie)); break;
    case "ObjectPattern": motif.properties.forEach((p) => nomsMotif(p.type === "RestElement" ? p : p.value, sortie)); break;
  }
  return sortie;
}

const FONCTIONS = new Set(["FunctionDeclaration", "FunctionExpression", "ArrowFunctionExpression"]);

function enfants(noeud) {
  const liste = [];
  for (const [cle, v] of Object.entries(noeud)) {
    if (cle === "type" || !v || typeof v !== "object") continue;
    for (const e of Array.isArray(v) ? v : [v]) if (e && typeof e.type === "string") liste.push(e);
  }
  return liste;
}

// The names a function body (or the program) declares, nested blocks included, nested
// functions excluded but for their own name.
function declarationsCorps(corps) {
  const noms = [];
  const visiter = (n) => {
    if (n.type === "VariableDeclaration") n.declarations.forEach((d) => nomsMotif(d.id, noms));
    if ((n.type === "FunctionDeclaration" || n.type === "ClassDeclaration") && n.id) noms.push(n.id.name);
    if (FONCTIONS.has(n.type) || n.type === "ClassDeclaration") return;
    enfants(n).forEach(visiter);
  };
  (Array.isArray(corps) ? corps : [corps]).forEach(visiter);
  return noms;
}

const analyserTexte = (texte) => acorn.parse(texte, { ecmaVersion: "latest", sourceType: "script", locations: true });

// What the program's top level declares: name -> "fonction", "classe" or "variable".
function declarationsHaut(programme) {
  const noms = new Map();
  for (const n of declarationsCorps(programme.body)) noms.set(n, "variable");
  const visiter = (n) => {
    if (n.type === "FunctionDeclaration" && n.id) noms.set(n.id.name, "fonction");
    if (n.type === "ClassDeclaration" && n.id) noms.set(n.id.name, "classe");
    if (FONCTIONS.has(n.type) || n.type === "ClassDeclaration" || n.type === "ClassExpression") return;
    enfants(n).forEach(visiter);
  };
  programme.body.forEach(visiter);
  return noms;
}

// Every use of a name no local binding shadows, in one program: [{ nom, ligne, ecriture,
// typeof }]. Local bindings are a function's parameters and the names its body declares
// (nested blocks included: a block-level name shadows for the whole function, which can
// only hide a use, never invent one), a catch parameter, a named class or function expression.
function usagesLibres(programme) {
  const usages = [];
  const noter = (id, portees, ecriture, estTypeof) => {
    if (!portees.some((p) => p.has(id.name))) usages.push({ nom: id.name, ligne: id.loc.start.line, ecriture, typeof: estTypeof });
  };
  // A binding or assignment target: its identifiers are written (when `ecrit`), its
  // defaults and computed keys read.
  const cible = (m, portees, ecrit) => {
    if (!m) return;
    switch (m.type) {
      case "Identifier": if (ecrit) noter(m, portees, true, false); break;
      case "AssignmentPattern": cible(m.left, portees, ecrit); visiter(m.right, portees); break;
      case "RestElement": cible(m.argument, portees, ecrit); break;
      case "ArrayPattern": m.elements.forEach((e) => cible(e, portees, ecrit)); break;
      case "ObjectPattern":
        for (const p of m.properties) {
          if (p.type === "RestElement") { cible(p, portees, ecrit); continue; }
          if (p.computed) visiter(p.key, portees);
          cible(p.value, portees, ecrit);
        }
        break;
      default: visiter(m, portees);
    }
  };
  const visiter = (n, portees) => {
    switch (n.type) {
      case "Identifier": noter(n, portees, false, false); return;
      case "MemberExpression":
        visiter(n.object, portees);
        if (n.computed) visiter(n.property, portees);
        return;
      case "Property": case "MethodDefinition": case "PropertyDefinition":
        if (n.computed) visiter(n.key, portees);
        if (n.value) visiter(n.value, portees);
        return;
      case "LabeledStatement": visiter(n.body, portees); return;
      case "BreakStatement": case "ContinueStatement": case "MetaProperty": return;
      case "UnaryExpression":
        if (n.operator === "typeof" && n.argument.type === "Identifier") { noter(n.argument, portees, false, true); return; }
        break;
      case "UpdateExpression":
        if (n.argument.type === "Identifier") { noter(n.argument, portees, true, false); return; }
        break;
      case "AssignmentExpression":
        if (n.left.type === "Identifier" && n.operator !== "=") noter(n.left, portees, false, false);
        cible(n.left, portees, true);
        visiter(n.right, portees);
        return;
      case "ForInStatement": case "ForOfStatement":
        if (n.left.type === "VariableDeclaration") visiter(n.left, portees); else cible(n.left, portees, true);
        visiter(n.right, portees);
        visiter(n.body, portees);
        return;
      case "VariableDeclarator":
        cible(n.id, portees, false);
        if (n.init) visiter(n.init, portees);
        return;
      case "CatchClause": {
        const suite = n.param ? [...portees, new Set(nomsMotif(n.param, []))] : portees;
        if (n.param) cible(n.param, suite, false);
        visiter(n.body, suite);
        return;
      }
      case "ClassDeclaration": case "ClassExpression": {
        const suite = n.id ? [...portees, new Set([n.id.name])] : portees;
        if (n.superClass) visiter(n.superClass, suite);
        visiter(n.body, suite);
        return;
      }
    }
    if (FONCTIONS.has(n.type)) {
      const locaux = new Set(declarationsCorps(n.body));
      n.params.forEach((p) => nomsMotif(p, []).forEach((x) => locaux.add(x)));
      if (n.id && n.type !== "FunctionDeclaration") locaux.add(n.id.name);
      if (n.type !== "ArrowFunctionExpression") locaux.add("arguments");
      const suite = [...portees, locaux];
      n.params.forEach((p) => cible(p, suite, false));
      visiter(n.body, suite);
      return;
    }
    enfants(n).forEach((e) => visiter(e, portees));
  };
  for (const instruction of programme.body) {
    // A top-level function's own name is its declaration, not a use.
    if (instruction.type === "FunctionDeclaration" || instruction.type === "ClassDeclaration") {
      const { id, ...reste } = instruction;
      visiter({ ...reste, id: null }, []);
    } else {
      visiter(instruction, []);
    }
  }
  return usages;
}

// The page's names over sources in join order: { fichiers: [{ nom, dossier, declares,
// usages }], proprietaires: name -> { fichier, dossier, genre } (the first declaration) },
// each usage of a page name carrying its owner.
function analyserPage(sources) {
  const fichiers = sources.map(({ nom, texte }) => {
    const programme = analyserTexte(texte);
    return { nom, dossier: dossierDe(nom), programme, declares: declarationsHaut(programme) };
  });
  const proprietaires = new Map();
  for (const f of fichiers) {
    for (const [n, genre] of f.declares) if (!proprietaires.has(n)) proprietaires.set(n, { fichier: f.nom, dossier: f.dossier, genre });
  }
  for (const f of fichiers) {
    f.usages = usagesLibres(f.programme)
      .filter((u) => proprietaires.has(u.nom))
      .map((u) => ({ ...u, proprietaire: proprietaires.get(u.nom) }));
  }
  return { fichiers, proprietaires };
}

const GLOBAUX = new Set(["window", "globalThis", "self"]);

// The lines where the program reads the page's global object by a computed key
// (`window[nom]`, `globalThis["nom"]`): the host's own handles (`window["__CADRE__"]`) aside.
function accesParTexte(programme) {
  const lignes = [];
  const visiter = (n) => {
    if (n.type === "MemberExpression" && n.computed && n.object.type === "Identifier" && GLOBAUX.has(n.object.name)
        && !(n.property.type === "Literal" && String(n.property.value).startsWith("__"))) {
      lignes.push(n.loc.start.line);
    }
    enfants(n).forEach(visiter);
  };
  visiter(programme);
  return lignes;
}

module.exports = { accesParTexte, WWW, sourcesApp, dossierDe, nomsMotif, enfants, declarationsCorps, FONCTIONS, analyserTexte, analyserPage, usagesLibres };
