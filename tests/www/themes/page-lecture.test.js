// The now-playing page's themes and the player's appearance, on a small fixture of the
// player's markup added to the real page.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { pageTheme } = require("./aide-themes");

const LECTEUR = `
  <div id="lecteur-app">
    <div class="lecteur-page-pleine theme-1" id="page-lecture"></div>
    <div class="lecteur-barre-lecture" id="lecteur-barre-lecture"></div>
    <div id="grille-themes-lecteur-page"></div>
    <div id="bloc-config-theme-lecteur-page-conteneur" hidden><div id="bloc-config-theme-lecteur-page"></div></div>
    <input type="checkbox" id="chk-fond-dynamique-audio"><input type="checkbox" id="chk-pochette-coin" checked>
    <input type="checkbox" id="chk-page-lecture-fond-suit-pochette" checked>
    <input type="range" id="curseur-page-lecture-flou" min="0" max="100" value="62"><span id="valeur-page-lecture-flou"></span>
    <input type="range" id="curseur-page-lecture-assombrissement" min="0" max="100" value="0"><span id="valeur-page-lecture-assombrissement"></span>
    <button id="btn-page-lecture-apparence-reinitialiser"></button>
    <span id="menu-item-pochette-coin-texte"></span>
  </div>`;

async function pageLecteur(stocke) {
  const p = pageTheme({ stocke, balisage: LECTEUR });
  await p.pret();
  p.app = p.id("lecteur-app");
  p.classes = () => [...p.id("page-lecture").classList].sort();
  return p;
}

test("theme 2 : plus de carte de reglages ; theme 1 la rend avec l'etat garde de la variante", async () => {
  const p = await pageLecteur({ themeLecteurPageActuel: "", pageLectureVarianteDisque: true });
  assert.deepStrictEqual(p.classes(), ["lecteur-page-pleine", "pl-variante-disque", "theme-1"]);
  assert.strictEqual(p.id("bloc-config-theme-lecteur-page-conteneur").hidden, false);
  assert.strictEqual(p.id("chk-page-lecture-variante-disque").checked, true);
  const cartes = () => [...p.document.querySelectorAll(".carte-theme-lecteur-page")];
  assert.deepStrictEqual(cartes().map((c) => c.querySelector(".carte-theme-lecteur-page-scrim").textContent), ["Theme 1", "Theme 2"]);
  cartes()[1].click();
  assert.deepStrictEqual(p.classes(), ["lecteur-page-pleine", "pl-variante-disque", "theme-2"]);
  assert.strictEqual(p.id("bloc-config-theme-lecteur-page-conteneur").hidden, true);
  assert.ok(cartes()[1].classList.contains("active"));
  assert.strictEqual((await p.enregistre()).themeLecteurPageActuel, "2");
  cartes()[0].click();
  assert.strictEqual(p.id("bloc-config-theme-lecteur-page-conteneur").hidden, false);
  assert.strictEqual(p.id("chk-page-lecture-variante-disque").checked, true);
  p.id("chk-page-lecture-variante-disque").click();
  assert.ok(!p.id("page-lecture").classList.contains("pl-variante-disque"));
  assert.strictEqual((await p.enregistre()).pageLectureVarianteDisque, false);
});

test("fond des pages plein cadre : assombrissement a 35, reinitialiser, fond qui suit la pochette", async () => {
  const p = await pageLecteur({ pageLectureFlouFond: 20, pageLectureAssombrissementFond: 0.5, pageLectureFondSuitPochette: false });
  assert.strictEqual(p.app.style.getPropertyValue("--pl-flou-fond"), "20px");
  assert.strictEqual(p.id("valeur-page-lecture-assombrissement").textContent, "50%");
  assert.ok(p.app.classList.contains("fond-app"));
  const curseur = p.id("curseur-page-lecture-assombrissement");
  curseur.value = "35";
  curseur.dispatchEvent(new p.window.Event("input"));
  assert.strictEqual(p.app.style.getPropertyValue("--pl-scrim-alpha"), "0.35");
  assert.strictEqual(p.id("valeur-page-lecture-assombrissement").textContent, "35%");
  curseur.dispatchEvent(new p.window.Event("change"));
  assert.strictEqual((await p.enregistre()).pageLectureAssombrissementFond, 0.35);
  p.id("btn-page-lecture-apparence-reinitialiser").click();
  assert.deepStrictEqual([p.app.style.getPropertyValue("--pl-flou-fond"), p.app.style.getPropertyValue("--pl-scrim-alpha")], ["62px", "0"]);
  assert.deepStrictEqual([p.id("valeur-page-lecture-flou").textContent, p.id("valeur-page-lecture-assombrissement").textContent], ["62px", "0%"]);
  assert.ok(!p.app.classList.contains("fond-app"));
  assert.strictEqual(p.id("chk-page-lecture-fond-suit-pochette").checked, true);
  const r = await p.enregistre();
  assert.deepStrictEqual([r.pageLectureFlouFond, r.pageLectureAssombrissementFond, r.pageLectureFondSuitPochette], [62, 0, true]);
});

test("barre : fond flou audio hors Videos seulement ; apercu de pochette et son entree de menu", async () => {
  const p = await pageLecteur({ fondDynamiqueAudio: true, pochetteCoinActive: false });
  const barre = p.id("lecteur-barre-lecture");
  for (const [section, attendu] of [["accueil", true], ["musiques", true], ["videos", false]]) {
    p.window.eval("appliquerSectionLecteur('" + section + "'); mettreAJourFondAudio();");
    assert.strictEqual(barre.classList.contains("lecteur-fond-audio-actif"), attendu, section);
  }
  assert.ok(!barre.classList.contains("pochette-coin-active"));
  assert.strictEqual(p.id("menu-item-pochette-coin-texte").textContent, "Afficher la pochette");
  p.page("basculerPochetteCoin()");
  assert.ok(barre.classList.contains("pochette-coin-active"));
  assert.strictEqual(p.id("chk-pochette-coin").checked, true);
  assert.strictEqual(p.id("menu-item-pochette-coin-texte").textContent, "Masquer la pochette");
  assert.strictEqual((await p.enregistre()).pochetteCoinActive, true);
});
