// The display helpers every screen calls.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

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
