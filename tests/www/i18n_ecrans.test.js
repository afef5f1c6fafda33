// A language change over screens whose texts a script wrote after the markup: each keeps
// what it showed, in the new language, in the real page with every catalogue.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("./page");
const { scriptsTraduction, lireCatalogues } = require("./i18n_page");

const CATALOGUES = lireCatalogues();

async function page(reponses = {}) {
  const p = chargerPage({ reponses, avant: scriptsTraduction() });
  await p.horloge.avancer(0);
  p.texte = (id) => p.document.getElementById(id).textContent;
  p.langue = async (code) => { p.page(`appliquerLangue(${JSON.stringify(code)})`); await p.horloge.avancer(0); };
  return p;
}

test("a button busy at the language change keeps its spinner, then reads the new language", async () => {
  let finir;
  const p = await page({ envoyer_signalement: () => new Promise((ok) => { finir = ok; }) });
  const bouton = p.page("elBtnValiderSignalement");
  p.page("elChampMessageSignalement.value = 'Un souci'; envoyerSignalement()");
  await p.horloge.avancer(0);
  assert.ok(bouton.querySelector(".icone-chargement"));
  for (const code of ["en", "ar"]) {
    await p.langue(code);
    assert.ok(bouton.querySelector(".icone-chargement"), code);
    assert.strictEqual(bouton.textContent, CATALOGUES[code]["commun.valider"], code);
    assert.strictEqual(bouton.disabled, true, code);
  }
  finir(null);
  await p.horloge.avancer(0);
  assert.strictEqual(bouton.querySelector(".icone-chargement"), null);
  assert.strictEqual(bouton.textContent, CATALOGUES.ar["commun.valider"]);
  assert.strictEqual(bouton.disabled, false);
});

test("texts written by the screens follow a language change", async () => {
  const p = await page({ taille_cache_disque: "1.5 Go" });
  const chips = () => Array.from(p.document.querySelectorAll("#theme-rotation-intervalle-chips .chip-single"), (c) => c.textContent);
  const accueil = () => p.document.querySelector("#lecteur-rangee-albums-aleatoires").textContent.trim();
  p.page("choisirEtRendreAlbumsAleatoiresAccueil()");
  p.page("elChampRecherche.value = 'zzz'; lancerRecherche()");
  p.document.querySelector('.nav-item[data-onglet="reglages"]').click();
  await p.horloge.avancer(0);
  assert.strictEqual(p.texte("recherche-message-vide"), 'Aucun résultat pour "zzz".');
  assert.strictEqual(p.texte("reglages-taille-cache"), "1,5 Go");
  assert.strictEqual(accueil(), CATALOGUES.fr["accueil.message_vide_ajouter_dossier"]);
  const cles = ["theme.rotation_6h", "theme.rotation_12h", "theme.rotation_24h", "theme.rotation_3j", "theme.rotation_7j"];
  for (const code of ["en", "ru", "fr"]) {
    await p.langue(code);
    const c = CATALOGUES[code];
    assert.deepStrictEqual(chips(), cles.map((k) => c[k]), code);
    assert.ok(p.document.querySelector('#theme-police-chips [data-valeur="systeme"]').textContent.endsWith(`(${c["theme.police_par_defaut"]})`), code);
    assert.strictEqual(p.texte("recherche-message-vide"), c["recherche.aucun_resultat"].replace("{{requete}}", "zzz"), code);
    assert.strictEqual(accueil(), c["accueil.message_vide_ajouter_dossier"], code);
    assert.strictEqual(p.texte("menu-fichier-supprimer-texte"), c["menu.supprimer"], code);
    assert.strictEqual(p.texte("menu-fichier-favoris-texte"), c["menu.ajouter_favoris"], code);
    assert.strictEqual(p.texte("reglages-taille-cache"), c["commun.taille_go"].replace("{{taille}}", code === "en" ? "1.5" : "1,5"), code);
  }
  // The chosen interval stays marked through the rebuild.
  assert.strictEqual(p.document.querySelectorAll("#theme-rotation-intervalle-chips .selectionne").length, 1);
});
