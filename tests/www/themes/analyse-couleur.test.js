// The interface's twin of the colour analysis, over the same table of cases as the host.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { chargerPage } = require("../page");

const TABLE = JSON.parse(fs.readFileSync(path.join(__dirname, "../../host/themes/cas_analyse_couleur.json"), "utf8"));

test("les candidats du jumeau suivent la table partagee avec l'hote", () => {
  const p = chargerPage();
  for (const cas of TABLE.cas) {
    const pixels = [];
    for (const [r, g, b, n] of cas.pixels) for (let i = 0; i < n; i++) pixels.push([r, g, b]);
    const resultat = p.window.couleurDominante(pixels);
    assert.deepStrictEqual([...resultat.candidats], cas.candidats, cas.nom);
    assert.strictEqual(resultat.couleur, cas.candidats[0], cas.nom);
  }
});

test("le mode par bandes de luminance, bornes comprises", () => {
  const p = chargerPage();
  const cas = [[0, "verre"], [17.8, "verre"], [17.9, "sombre"], [63.75, "sombre"], [64, "verre"], [76.245, "verre"],
    [140.2, "verre"], [141, "clair"], [255, "clair"]];
  for (const [l, mode] of cas) assert.strictEqual(p.window.classifierMode(l), mode, String(l));
});

test("aides de teinte : gris sans teinte, distance circulaire", () => {
  const p = chargerPage();
  assert.deepStrictEqual(JSON.parse(JSON.stringify(p.page("rgbVersHsl(128, 128, 128)"))), { h: 0, s: 0, l: 128 / 255 });
  assert.strictEqual(p.page("rgbVersHsl(0, 0, 255).h"), 240);
  for (const [a, b, d] of [[359, 2, 3], [2, 359, 3], [0, 180, 180], [10, 350, 20], [0, 15, 15]]) {
    assert.strictEqual(p.window.distanceHueCirculaire(a, b), d, a + " " + b);
  }
});

test("l'analyse d'un fichier passe par l'hote et classe sa luminance ; un echec rejette", async () => {
  const p = chargerPage({
    reponses: {
      analyser_couleur_image: (args) => {
        if (args.chemin === "/x/casse.png") throw "decodage impossible";
        return { couleur: "#ff0000", luminance: 76.245, candidats: ["#ff0000"] };
      },
    },
  });
  const r = await p.page("analyserImageDepuisChemin('/x/rouge.png')");
  assert.deepStrictEqual(JSON.parse(JSON.stringify(r)), { couleur: "#ff0000", candidats: ["#ff0000"], mode: "verre" });
  await assert.rejects(p.page("analyserImageDepuisChemin('/x/casse.png')"), /decodage impossible/);
});
