// The journal of the tools' lines.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

test("le journal ajoute une ligne par appel et garde les plus recentes au-dela de sa borne", () => {
  const { page, document } = chargerPage();
  const max = page("JOURNAL_LIGNES_MAX");
  const journal = document.getElementById("journal");
  journal.textContent = "";
  for (let i = 0; i < max + 3; i++) page("log")(`ligne ${i}`);
  const lignes = journal.textContent.split("\n");
  assert.strictEqual(lignes.pop(), "");
  assert.strictEqual(lignes.length, max);
  assert.strictEqual(lignes[0], "ligne 3");
  assert.strictEqual(lignes[max - 1], `ligne ${max + 2}`);
});
