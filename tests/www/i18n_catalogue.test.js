// Integrity of the catalogues under www/locales/: French is the reference, and every other
// language present holds the same keys, placeholders and fixed names.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { DOSSIER_LOCALES, lireCatalogues, ouvrirPage } = require("./i18n_page.js");

const CATALOGUES = lireCatalogues();
const FR = CATALOGUES.fr;
const LANGUES = [...ouvrirPage({ catalogues: { fr: FR } }).eval("LANGUES_DISPONIBLES")].map((l) => l.code);
const AVEC_FEW_MANY = new Set(["pl", "ru", "cs"]);
const PLURIELS_SANS_FEW_MANY = new Set([
  "commun.n_artistes", "commun.n_playlists", "commun.n_videos", "historique.confirm_supprimer_introuvables",
  "historique.confirm_vider_tout", "lecteur.nombre_ecoutes_ligne", "suppression_fichier.texte_artiste",
]);
const SUFFIXES = ["_one", "_other", "_few", "_many"];

// Base key and plural form of a stored key (form null for a simple key).
function decomposer(cle, pluriels) {
  for (const suffixe of SUFFIXES) {
    if (cle.endsWith(suffixe) && pluriels.has(cle.slice(0, -suffixe.length))) return [cle.slice(0, -suffixe.length), suffixe];
  }
  return [cle, null];
}

const PLURIELS_FR = new Set(Object.keys(FR).filter((c) => c.endsWith("_one")).map((c) => c.slice(0, -4)));

function placeholders(texte) {
  return new Set([...texte.matchAll(/\{\{([^{}]*)\}\}/g)].map((m) => m[1]));
}

test("every catalogue file is a flat object of non-empty texts, named by a listed language", () => {
  const fichiers = fs.readdirSync(DOSSIER_LOCALES);
  assert.ok(fichiers.includes("fr.json"));
  for (const fichier of fichiers) {
    assert.match(fichier, /\.json$/, fichier);
    const code = fichier.slice(0, -5);
    assert.ok(LANGUES.includes(code), `${fichier} is not a language of the menu`);
    for (const [cle, texte] of Object.entries(CATALOGUES[code])) {
      assert.equal(typeof texte, "string", `${code} ${cle}`);
      assert.notEqual(texte.trim(), "", `${code} ${cle} is empty`);
      for (const nom of placeholders(texte)) assert.match(nom, /^[A-Za-z0-9_]+$/, `${code} ${cle}: {{${nom}}}`);
      assert.equal(texte.replace(/\{\{[A-Za-z0-9_]+\}\}/g, "").match(/\{\{|\}\}/), null, `${code} ${cle}: unbalanced braces`);
    }
  }
});

test("the French keys are complete, well formed and grouped as expected", () => {
  const cles = Object.keys(FR);
  const groupes = {};
  for (const cle of cles) {
    assert.match(cle, /^[a-z0-9_]+(\.[a-z0-9_]+){1,2}$/, cle);
    const [base, forme] = decomposer(cle, PLURIELS_FR);
    if (forme) assert.ok(forme === "_one" || forme === "_other", `${cle}: French has only one and other`);
    assert.ok(!cles.some((autre) => autre.startsWith(cle + ".")), `${cle} is the prefix of another key`);
    const groupe = base.split(".")[0];
    groupes[groupe] = (groupes[groupe] || 0) + 1;
  }
  for (const base of PLURIELS_FR) {
    assert.ok(FR[base + "_other"] !== undefined, `${base} lacks its other form`);
    assert.equal(FR[base], undefined, `${base} is stored without a suffix`);
  }
  assert.equal(PLURIELS_FR.size, 27);
  assert.ok([...PLURIELS_SANS_FEW_MANY].every((b) => PLURIELS_FR.has(b)));
  // Keys per group, plural forms included.
  assert.deepEqual(groupes, {
    nav: 8, fenetre: 3, reglages: 66, commun: 38, telecharger: 30, historique: 32, menu: 48, navigateur: 6,
    outils: 65, theme: 36, profil: 14, lecteur: 118, systeme: 1, accueil: 19, musiques: 2, videos: 1,
    recherche: 11, parametres: 63, bienvenue: 4, premier_lancement: 4, proprietes: 9, metadonnees: 10,
    signalement: 8, egaliseur: 7, suppression_fichier: 7,
  });
  assert.equal(cles.length, 610);
});

test("every language holds the French keys with the plural forms of its own rules", () => {
  for (const [code, catalogue] of Object.entries(CATALOGUES)) {
    const attendues = new Set(Object.keys(FR));
    if (AVEC_FEW_MANY.has(code)) {
      for (const base of PLURIELS_FR) {
        if (PLURIELS_SANS_FEW_MANY.has(base)) continue;
        attendues.add(base + "_few");
        attendues.add(base + "_many");
      }
    }
    const presentes = new Set(Object.keys(catalogue));
    assert.deepEqual([...attendues].filter((c) => !presentes.has(c)), [], `${code}: missing keys`);
    assert.deepEqual([...presentes].filter((c) => !attendues.has(c)), [], `${code}: unknown keys`);
  }
});

test("every text keeps the placeholders of its key", () => {
  // A plural form may write the count or leave it out ("Retirer cet element"), but holds
  // exactly the key's other placeholders.
  const attendus = {};
  for (const [cle, texte] of Object.entries(FR)) {
    const [base] = decomposer(cle, PLURIELS_FR);
    attendus[base] = attendus[base] || new Set();
    for (const nom of placeholders(texte)) attendus[base].add(nom);
  }
  for (const [code, catalogue] of Object.entries(CATALOGUES)) {
    for (const [cle, texte] of Object.entries(catalogue)) {
      const [base, forme] = decomposer(cle, PLURIELS_FR);
      const trouves = placeholders(texte);
      const voulus = new Set(attendus[base]);
      if (forme) {
        trouves.delete("count");
        voulus.delete("count");
      }
      assert.deepEqual([...trouves].sort(), [...voulus].sort(), `${code} ${cle}`);
    }
  }
});

test("the player's and the product's names stay unchanged in every language", () => {
  const avecLecteur = Object.keys(FR).filter((c) => FR[c].includes("Vantelor Player"));
  assert.equal(avecLecteur.length, 11);
  for (const [code, catalogue] of Object.entries(CATALOGUES)) {
    for (const cle of avecLecteur) assert.ok(catalogue[cle].includes("Vantelor Player"), `${code} ${cle}`);
    assert.ok(catalogue["reglages.notif_interne_toggle"].includes("⚡ Vantelor 4K Raduveva"), code);
  }
});

test("a plural text shown for a count other than one writes that count, in every language", () => {
  // Some languages file 21 or 101 under the same form as 1 (Russian): a text written for a
  // single element would then stand for 21 of them.
  const page = ouvrirPage({ catalogues: CATALOGUES });
  const autres = {};
  for (const base of PLURIELS_FR) {
    for (const nom of placeholders(FR[base + "_other"])) if (nom !== "count") autres[nom] = "X";
  }
  const fautes = [];
  for (const code of Object.keys(CATALOGUES)) {
    page.appliquerLangue(code);
    for (const base of PLURIELS_FR) {
      for (const n of [2, 3, 5, 11, 21, 22, 25, 101, 111, 1000001]) {
        const texte = page.t(base, Object.assign({ count: n }, autres));
        if (!texte.includes(String(n))) fautes.push(`${code} ${base} ${n}: ${texte}`);
      }
    }
  }
  assert.deepEqual(fautes, []);
});
