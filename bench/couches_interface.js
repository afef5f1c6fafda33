// Counts how the interface's folders lean on each other's page-wide names, over the joined
// scripts of app.js and app-suite.js: each folder's top-level names, and their uses in
// another folder that no local binding shadows.
// node bench/couches_interface.js [--detail]
"use strict";
const { sourcesApp, analyserPage, accesParTexte } = require("../tests/www/portees.js");

function compter(sources) {
  const { fichiers, proprietaires } = analyserPage(sources);
  const utilisesAilleurs = new Set();
  const paires = new Set();
  const usagesCoquille = [];
  const nomsCoquille = new Set();
  const gardesTypeof = [];
  const ecrituresEtrangeres = [];
  const appelsParTexte = [];
  for (const f of fichiers) {
    for (const u of f.usages) {
      const o = u.proprietaire;
      const lieu = f.nom + ":" + u.ligne + " " + u.nom;
      if (u.typeof) gardesTypeof.push(lieu + " (" + o.dossier + ")");
      if (o.dossier === f.dossier) continue;
      utilisesAilleurs.add(u.nom);
      paires.add(f.dossier + " -> " + o.dossier);
      if (o.dossier === "shell") { usagesCoquille.push(lieu); nomsCoquille.add(u.nom); }
      if (u.ecriture) ecrituresEtrangeres.push(lieu + " (" + o.fichier + ")");
    }
    for (const ligne of accesParTexte(f.programme)) appelsParTexte.push(f.nom + ":" + ligne);
  }
  const deuxSens = [...paires].filter((p) => {
    const [a, b] = p.split(" -> ");
    return a < b && paires.has(b + " -> " + a);
  });
  return {
    fichiers: fichiers.length, noms: proprietaires.size, utilisesAilleurs: utilisesAilleurs.size,
    paires: [...paires].sort(), deuxSens, usagesCoquille, nomsCoquille: [...nomsCoquille].sort(),
    gardesTypeof, ecrituresEtrangeres, appelsParTexte,
  };
}

if (require.main === module) {
  const c = compter(sourcesApp());
  const detail = process.argv.includes("--detail");
  console.log("files                                          " + c.fichiers);
  console.log("page names                                     " + c.noms);
  console.log("names used by another folder                   " + c.utilisesAilleurs);
  console.log("folder pairs (user -> owner)                   " + c.paires.length);
  console.log("pairs both ways                                " + c.deuxSens.length);
  console.log("uses of shell names from other folders         " + c.usagesCoquille.length + " (" + c.nomsCoquille.length + " names)");
  console.log("typeof guards on page names                    " + c.gardesTypeof.length);
  console.log("window[...] / globalThis[...] by a string      " + c.appelsParTexte.length);
  console.log("writes of another folder's top-level variable  " + c.ecrituresEtrangeres.length);
  if (detail) {
    console.log("\npairs:\n  " + c.paires.join("\n  "));
    console.log("\nboth ways:\n  " + c.deuxSens.join("\n  "));
    console.log("\nshell names used elsewhere:\n  " + c.nomsCoquille.join(" "));
    console.log("\ntypeof guards:\n  " + c.gardesTypeof.join("\n  "));
    console.log("\nwindow[...]:\n  " + c.appelsParTexte.join("\n  "));
    console.log("\nforeign writes:\n  " + c.ecrituresEtrangeres.join("\n  "));
  }
}

module.exports = { compter };
