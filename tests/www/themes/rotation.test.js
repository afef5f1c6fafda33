// Theme rotation through the stored time of the last one, with Date.now and the page's
// timers driven by the test.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { pageTheme } = require("./aide-themes");

const HEURE = 3600000;
const T0 = 1_700_000_000_000;
const DIX_MINUTES = 600000;

const themeActif = (p) => {
  const c = p.document.querySelector(".theme-carte.actif");
  return c ? c.dataset.fond : null;
};

test("allumee a 6 heures : rien avant l'intervalle, un autre theme au premier controle apres", async () => {
  const p = pageTheme({ stocke: { themeSwatch: "Theme 4", themeCouleurPerso: "#112233" }, maintenant: T0 });
  await p.pret();
  p.document.querySelector('#theme-rotation-intervalle-chips [data-valeur="21600000"]').click();
  p.id("chk-rotation-theme").click();
  const stocke = await p.enregistre();
  assert.strictEqual(stocke.rotationThemeActive, true);
  assert.strictEqual(stocke.rotationThemeIntervalleMs, 21600000);
  assert.strictEqual(stocke.rotationThemeDerniere, T0);
  assert.deepStrictEqual([...p.document.querySelectorAll("#theme-rotation-intervalle-chips .selectionne")].map((c) => c.dataset.valeur), ["21600000"]);

  p.regler(T0 + 6 * HEURE - 1);
  await p.horloge.avancer(DIX_MINUTES);
  assert.strictEqual(themeActif(p), "image4.jpg");
  p.regler(T0 + 6 * HEURE + 5 * 60000);
  await p.horloge.avancer(DIX_MINUTES);
  assert.notStrictEqual(themeActif(p), "image4.jpg");
  assert.ok(themeActif(p));
  assert.strictEqual((await p.enregistre()).rotationThemeDerniere, T0 + 6 * HEURE + 5 * 60000);
});

test("au demarrage : deux jours fermes tournent aussitot ; un redemarrage toutes les 2 heures tourne une fois par jour", async () => {
  const stocke = { themeSwatch: "Theme 7", themeCouleurPerso: "#112233", rotationThemeActive: true, rotationThemeIntervalleMs: 24 * HEURE };
  const p = pageTheme({ stocke: { ...stocke, rotationThemeDerniere: T0 - 48 * HEURE }, maintenant: T0 });
  await p.pret();
  assert.notStrictEqual(themeActif(p), "image7.jpg");
  assert.strictEqual((await p.enregistre()).rotationThemeDerniere, T0);

  let record = { ...stocke, rotationThemeDerniere: T0 };
  let rotations = 0;
  for (let h = 2; h <= 24; h += 2) {
    const q = pageTheme({ stocke: record, maintenant: T0 + h * HEURE });
    await q.pret();
    const avant = record.themeSwatch;
    record = { ...(await q.enregistre()) || record };
    if (record.themeSwatch !== avant) rotations++;
  }
  assert.strictEqual(rotations, 1);
  assert.strictEqual(record.rotationThemeDerniere, T0 + 24 * HEURE);
});

test("le nouveau theme n'est jamais l'actuel ; sans theme actuel tous les 70 peuvent venir", async () => {
  const p = pageTheme({ stocke: { themeSwatch: "Theme 1", themeCouleurPerso: "#112233", rotationThemeActive: true,
    rotationThemeIntervalleMs: 1, rotationThemeDerniere: T0 }, maintenant: T0 });
  await p.pret();
  p.window.Math.random = () => 0;
  for (let i = 1; i <= 3; i++) {
    p.regler(T0 + i * DIX_MINUTES);
    const avant = themeActif(p);
    p.page("verifierRotationThemeAutomatique()");
    assert.notStrictEqual(themeActif(p), avant);
  }
  p.window.Math.random = () => 0.999;
  p.page("choisirCouleur('#abcdef')");
  p.regler(T0 + 9 * DIX_MINUTES);
  p.page("verifierRotationThemeAutomatique()");
  assert.strictEqual(themeActif(p), "image70.jpg");
});

test("refus quand la pochette est le fond : rien ne change mais la rotation compte ; une valeur hors table est gardee", async () => {
  const p = pageTheme({ stocke: { themeSwatch: "Theme 2", themeCouleurPerso: "#112233", pochetteFondAppActive: true,
    rotationThemeActive: true, rotationThemeIntervalleMs: 5000, rotationThemeDerniere: T0 - 10000 }, maintenant: T0 });
  await p.pret();
  assert.strictEqual(themeActif(p), "image2.jpg");
  const stocke = await p.enregistre();
  assert.strictEqual(stocke.rotationThemeDerniere, T0);
  assert.strictEqual(stocke.rotationThemeIntervalleMs, 5000);
  assert.deepStrictEqual([...p.document.querySelectorAll("#theme-rotation-intervalle-chips .selectionne")], []);
});

test("eteinte, rien ne tourne ; rallumee, elle compte depuis l'heure gardee", async () => {
  const p = pageTheme({ stocke: { themeSwatch: "Theme 3", themeCouleurPerso: "#112233", rotationThemeActive: false,
    rotationThemeDerniere: T0 - 30 * HEURE }, maintenant: T0 });
  await p.pret();
  await p.horloge.avancer(DIX_MINUTES);
  assert.strictEqual(themeActif(p), "image3.jpg");
  p.id("chk-rotation-theme").click();
  assert.strictEqual((await p.enregistre()).rotationThemeDerniere, T0 - 30 * HEURE);
  await p.horloge.avancer(DIX_MINUTES);
  assert.notStrictEqual(themeActif(p), "image3.jpg");
});
