// The suite's screens as the packaged page gets them: app-suite.js hands in their markup and
// names their scripts; the groups go in, then the scripts run, each in a task of its own a
// frame apart.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

const HOTE = { default_raduveva_dir: "/home/u/Raduvevas", charger_preferences: { assistantPremierLancementVu: true }, sauvegarder_preferences: null };

const scriptsDemandes = (p) => [...p.document.querySelectorAll("script[src]")].map((s) => s.getAttribute("src"));
const ongletActif = (p) => p.document.querySelector(".view-pane.active").dataset.vue;

test("la suite arrive par tranches, une par image, et un onglet demande entre-temps se montre a son arrivee", async () => {
  const p = chargerPage({ suiteSeparee: true, reponses: HOTE });
  await p.horloge.avancer(0);
  const places = p.document.querySelectorAll("template[data-marquage-suite]").length;
  p.livrerSuite();
  await p.horloge.avancer(0);
  // One group in the task the first script ran in; each frame brings the next group, then
  // each script: the page runs its own tasks between them.
  assert.strictEqual(p.document.querySelectorAll("template[data-marquage-suite]").length, places - 1);
  const vus = [];
  let scripts = [];
  for (let n = 0; n < 40 && !p.page("suiteChargee"); n++) {
    const avant = [p.document.querySelectorAll("template[data-marquage-suite]").length, scriptsDemandes(p).length];
    if (n === places + 2) p.document.querySelector('.nav-item[data-onglet="lecteur"]').click();
    await p.horloge.avancer(16);
    const apres = [p.document.querySelectorAll("template[data-marquage-suite]").length, scriptsDemandes(p).length];
    vus.push(avant[0] - apres[0] + apres[1] - avant[1]);
    scripts = scriptsDemandes(p);
  }
  assert.ok(p.page("suiteChargee"));
  assert.ok(vus.every((v) => v <= 1), vus.join(","));
  const tranches = scripts.filter((s) => /^app-suite-\d+\.js$/.test(s));
  assert.ok(tranches.length >= 2);
  assert.deepStrictEqual(tranches, tranches.map((_, i) => `app-suite-${i + 1}.js`));
  // The Player tab clicked while the suite came: shown once it has, with the start's end.
  await p.horloge.avancer(100);
  assert.strictEqual(ongletActif(p), "lecteur");
  assert.ok(p.document.getElementById("lecteur-app"));
  assert.strictEqual(p.page("initialisationTerminee"), true);
  assert.deepStrictEqual(p.erreurs, []);
});

test("une tranche de la suite introuvable laisse le premier ecran utilisable", async () => {
  const p = chargerPage({ suiteSeparee: true, reponses: HOTE });
  await p.horloge.avancer(0);
  p.livrerSuite({ manquants: ["app-suite-2.js"] });
  p.document.querySelector('.nav-item[data-onglet="lecteur"]').click();
  await p.horloge.avancer(2000);
  assert.strictEqual(p.page("suiteChargee"), false);
  assert.strictEqual(p.page("suiteEchouee"), true);
  assert.ok(p.document.getElementById("journal").textContent.includes("Impossible de charger les ecrans : app-suite-2.js"));
  // The later scripts are not asked for; the start ends, and the tab asked for meanwhile is
  // switched to without reaching the screens that did not come; the others still answer.
  assert.ok(!scriptsDemandes(p).includes("app-suite-3.js"));
  assert.strictEqual(p.page("initialisationTerminee"), true);
  assert.strictEqual(ongletActif(p), "lecteur");
  p.document.querySelector('.nav-item[data-onglet="reglages"]').click();
  await p.horloge.avancer(0);
  assert.strictEqual(ongletActif(p), "reglages");
  p.document.querySelector('.nav-item[data-onglet="navigateur"]').click();
  await p.horloge.avancer(0);
  assert.strictEqual(ongletActif(p), "navigateur");
  assert.deepStrictEqual(p.erreurs, []);
});

test("sous l'ecran de chargement, la suite arrive sans attendre d'image", async () => {
  const p = chargerPage({ suiteSeparee: true, reponses: { ...HOTE, charger_preferences: { assistantPremierLancementVu: true, accueilVantelorPlayer: true } } });
  await p.horloge.avancer(0);
  assert.ok(p.document.documentElement.hasAttribute("data-sous-chargement"));
  p.livrerSuite();
  await p.horloge.avancer(0);
  // Each step is still a task of its own, but none waits for a frame the loading screen hides.
  assert.strictEqual(p.page("suiteChargee"), true);
  assert.strictEqual(p.document.querySelectorAll("template[data-marquage-suite]").length, 0);
  await p.horloge.avancer(1000);
  assert.ok(!p.document.documentElement.hasAttribute("data-sous-chargement"));
  assert.strictEqual(ongletActif(p), "lecteur");
  assert.deepStrictEqual(p.erreurs, []);
});
