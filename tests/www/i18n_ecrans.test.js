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
  // The button, how it turns busy, the host command it waits for, and its key.
  const cas = [
    ["elBtnValiderSignalement", "elChampMessageSignalement.value = 'Un souci'; envoyerSignalement()", "envoyer_signalement", "commun.valider"],
    ["document.getElementById('btn-rogner-image')",
      "executerOutilImage('rogner-image', 'traiter_image', {}, 'debut', 'outils.rognage_termine', 'Rognage termine.')",
      "traiter_image", "outils.tuile_rogner"],
  ];
  for (const [bouton, lancer, commande, cle] of cas) {
    let finir;
    const p = await page({ [commande]: () => new Promise((ok) => { finir = ok; }) });
    const el = p.page(bouton);
    p.page(lancer);
    await p.horloge.avancer(0);
    assert.ok(el.querySelector(".icone-chargement"), cle);
    for (const code of ["en", "ar"]) {
      await p.langue(code);
      assert.ok(el.querySelector(".icone-chargement"), `${cle} ${code}`);
      assert.strictEqual(el.textContent, CATALOGUES[code][cle], `${cle} ${code}`);
      assert.strictEqual(el.disabled, true, `${cle} ${code}`);
    }
    finir("fini");
    await p.horloge.avancer(0);
    assert.strictEqual(el.querySelector(".icone-chargement"), null, cle);
    assert.strictEqual(el.textContent, CATALOGUES.ar[cle], cle);
  }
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
  // The host's size text, shown as it comes in every language.
  assert.strictEqual(p.texte("reglages-taille-cache"), "1.5 Go");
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
    assert.strictEqual(p.texte("reglages-taille-cache"), "1.5 Go", code);
  }
  // A check-all button keeps its ticked state through the pass.
  p.page("appliquerEtatVisuelToutCocherDecocher(elBtnToutCocher, elBtnToutDecocher, 2, 2)");
  await p.langue("en");
  assert.strictEqual(p.texte("btn-tout-cocher"), CATALOGUES.en["commun.tout_cocher"]);
  assert.ok(p.document.getElementById("btn-tout-cocher").classList.contains("etat-selection-globale-actif"));
  // The chosen interval stays marked through the rebuild.
  assert.strictEqual(p.document.querySelectorAll("#theme-rotation-intervalle-chips .selectionne").length, 1);
});
