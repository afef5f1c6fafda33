// Shared display helpers and the journal, as the screens call them.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("./shell-page");

test("formatDuree", () => {
  const { page } = chargerPage();
  const formatDuree = page("formatDuree");
  for (const [secondes, attendu] of [
    [0, "0:00"], [59.6, "1:00"], [245, "4:05"], [3599, "59:59"], [3600, "01:00:00"], [4818, "01:20:18"],
    [undefined, ""], [null, ""], ["", ""], [NaN, ""],
  ]) assert.strictEqual(formatDuree(secondes), attendu, `formatDuree(${secondes})`);
});

test("texteVitesse", () => {
  const { page } = chargerPage();
  const texteVitesse = page("texteVitesse");
  for (const [vitesse, attendu] of [
    [0.5, "512 Ko/s"], [1, "1.00 Mo/s"], [2.349, "2.35 Mo/s"], [0.9999, "1024 Ko/s"], [0, "0 Ko/s"],
    [undefined, ""], [null, ""], [NaN, ""],
  ]) assert.strictEqual(texteVitesse(vitesse), attendu, `texteVitesse(${vitesse})`);
});

test("une miniature dont l'adresse contient une apostrophe se peint, sans adresse le fond est vide", () => {
  const { page, document } = chargerPage();
  const el = document.createElement("div");
  page("definirFondMiniature")(el, "asset://asset.localhost/l'été.jpg");
  assert.strictEqual(el.style.backgroundImage, `url("asset://asset.localhost/l%27été.jpg")`);
  page("definirFondMiniature")(el, null);
  assert.strictEqual(el.style.backgroundImage, "none");
});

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

test("les poignees de decoupe ne se croisent jamais et le remplissage les suit", () => {
  const captures = [];
  const { page, window } = chargerPage({ apres: "function mettreAJourReglagesDepuisPanneauRiche() { window.captures.push(1); }" });
  window.captures = captures;
  // The dialog is detached at start: reach its fields through the page's own handles.
  const debut = page("elSliderDebut");
  const fin = page("elSliderFin");
  debut.max = fin.max = "200";
  const bouger = (el, v) => { el.value = String(v); el.dispatchEvent(new window.Event("input")); };
  const etat = () => [debut.value, fin.value, page("elValeurDebut").textContent, page("elValeurFin").textContent,
    page("elDecoupeRemplissage").style.left, page("elDecoupeRemplissage").style.width];
  for (const [el, v, attendu] of [
    ["fin", 150, ["0", "150", "0:00", "2:30", "0%", "75%"]],
    ["debut", 50, ["50", "150", "0:50", "2:30", "25%", "50%"]],
    ["debut", 180, ["180", "180", "3:00", "3:00", "90%", "0%"]],
    ["fin", 20, ["20", "20", "0:20", "0:20", "10%", "0%"]],
  ]) {
    bouger(el === "debut" ? debut : fin, v);
    assert.deepStrictEqual(etat(), attendu);
  }
  assert.strictEqual(captures.length, 4);
  debut.max = fin.max = "0";
  debut.value = fin.value = "0";
  page("majRemplissageDecoupe")();
  assert.deepStrictEqual(etat().slice(4), ["0%", "0%"]);
});
