// The preference declarations: a stored value made sound by its declared kind and bounds,
// and a key owned twice refused at load.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

test("une valeur stockee prend le genre et les bornes de sa declaration, sinon le defaut", () => {
  const p = chargerPage();
  const valeur = p.page("valeurPreference");
  const compte = { defaut: 2, min: 1, max: 8 };
  for (const [declaration, stockee, attendue] of [
    [{ defaut: true }, false, false], [{ defaut: true }, "non", true], [{ defaut: false }, undefined, false],
    [compte, 5, 5], [compte, 12, 8], [compte, -3, 1], [compte, 0, 2], [compte, "4", 2], [compte, NaN, 2],
    [{ defaut: "clair" }, "sombre", "sombre"], [{ defaut: "clair" }, "", "clair"], [{ defaut: "clair" }, null, "clair"],
    [{ defaut: null }, 1700000000000, 1700000000000], [{ defaut: null }, 0, null],
    [{ defaut: 0, nombre: true }, 0, 0], [{ defaut: 62, nombre: true }, "x", 62],
  ]) assert.deepStrictEqual(valeur(declaration, stockee), attendue, JSON.stringify([declaration, stockee]));
});

test("une cle declaree deux fois, ou declaree et encore en attente, est refusee", () => {
  for (const double of [
    'declarerPreferences({ nom: "x", cles: { telechargementsParalleles: { defaut: 1, lire: () => 1 } } })',
    'declarerPreferences({ nom: "x", cles: { favoris: { defaut: [], lire: () => [] } } })',
    'preferencesEnAttente("qualiteDefaut")',
  ]) {
    const p = chargerPage();
    assert.throws(() => p.page(double), /preference declaree deux fois/, double);
  }
  const p = chargerPage();
  assert.strictEqual(p.page("defautsPreferences()").telechargementsSimultanes, 2);
});
