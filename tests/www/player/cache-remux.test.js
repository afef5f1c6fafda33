// The Settings card of the playback copies' cache, in the real page with a fake host.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

function page(reponses) {
  const p = chargerPage({ reponses: { charger_preferences: {}, ...reponses } });
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  p.basculer = (id) => p.document.getElementById(id).click();
  return p;
}

test("la taille du cache est relue a chaque entree dans l'onglet; un vidage rate la laisse", async () => {
  let taille = "12 Mo";
  let vider = () => { taille = "0 o"; return null; };
  const p = page({ taille_cache_disque: () => { if (taille === null) throw "non"; return taille; }, vider_cache_disque: () => vider() });
  await p.horloge.avancer(0);
  // Not read at start-up: the first entry into the tab reads it.
  assert.strictEqual(p.document.getElementById("reglages-taille-cache").textContent, "...");
  assert.strictEqual(p.commandes().filter((c) => c === "taille_cache_disque").length, 0);
  const texte = () => p.document.getElementById("reglages-taille-cache").textContent;
  const entrer = () => p.document.querySelector('.nav-item[data-onglet="reglages"]').click();
  entrer();
  await p.horloge.avancer(0);
  assert.strictEqual(texte(), "12 Mo");
  p.basculer("btn-reglages-vider-cache");
  await p.horloge.avancer(0);
  assert.strictEqual(texte(), "0 o");
  vider = () => { throw "occupe"; };
  taille = "5 Mo";
  p.basculer("btn-reglages-vider-cache");
  await p.horloge.avancer(0);
  assert.strictEqual(texte(), "0 o");
  assert.strictEqual(p.document.getElementById("btn-reglages-vider-cache").disabled, false);
  assert.deepStrictEqual(p.journal(), ["Impossible de vider le cache : occupe"]);
  taille = null;
  entrer();
  await p.horloge.avancer(0);
  assert.strictEqual(texte(), "?");
  assert.strictEqual(p.commandes().filter((c) => c === "taille_cache_disque").length, 3);
});
