// The translation mechanism in a page: lookup, markup pass, language application and menu.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { lireCatalogues, ouvrirPage } = require("./i18n_page.js");

const FR = lireCatalogues().fr;

// Small catalogues beside the real French one, to see the lookup across languages.
const CATALOGUES_ESSAI = {
  fr: FR,
  en: { "commun.n_fichiers_one": "{{count}} file", "commun.n_fichiers_other": "{{count}} files", "nav.historique": "History" },
  // Polish without its `other` form: a fractional count falls back to French.
  pl: { "commun.n_fichiers_one": "{{count}} plik", "commun.n_fichiers_few": "{{count}} pliki", "commun.n_fichiers_many": "{{count}} plików" },
  ar: { "commun.et": "و" },
};

test("t answers in French at once, with plural forms, placeholders and the key for a missing one", () => {
  const w = ouvrirPage();
  const cas = [
    ["commun.n_fichiers", { count: 0 }, "0 fichier"],
    ["commun.n_fichiers", { count: 1 }, "1 fichier"],
    ["commun.n_fichiers", { count: 2 }, "2 fichiers"],
    ["commun.n_fichiers", { count: 1500 }, "1500 fichiers"],
    ["parametres.n_fichiers_trouves", { count: 0 }, "0 fichier trouvé"],
    ["telecharger.playlist_terminee", { count: 1, titre: "Mix" }, 'Playlist terminee : "Mix" (1 video).'],
    ["historique.confirm_retirer_liste", { count: 3 },
      "Retirer ces 3 elements de l'historique ? Les fichiers deja telecharges ne seront pas supprimes."],
    ["telecharger.telechargement_termine_titre", { titre: 'Rock & <Roll> "live"' },
      'Téléchargement terminé : "Rock & <Roll> "live"".'],
    ["outils.dimensions_label", { largeur: 1920, hauteur: 1080 }, "Dimensions : 1920 x 1080"],
    ["reglages.telechargement_pourcentage", {}, "Telechargement... {{pourcentage}}%"],
    ["reglages.version_prefix", undefined, "Version "],
    ["cle.absente", undefined, "cle.absente"],
    ["cle.absente", { count: 2 }, "cle.absente"],
  ];
  for (const [cle, options, attendu] of cas) assert.equal(w.t(cle, options), attendu, `${cle} ${JSON.stringify(options)}`);
});

test("a catalogue text is read only when its language is first needed", () => {
  // A text that could not be read would throw at load if every language were read then.
  const w = ouvrirPage({ catalogues: { fr: FR, de: '{"nav.historique": "Verlauf"}', en: "{" } });
  assert.equal(w.t("nav.historique"), "Historique");
  w.appliquerLangue("de");
  assert.equal(w.t("nav.historique"), "Verlauf");
  assert.equal(w.eval("RESSOURCES_TRADUCTION.de.translation[\"nav.historique\"]"), "Verlauf");
});

test("each language takes its own plural category and falls back to French", () => {
  const w = ouvrirPage({ catalogues: CATALOGUES_ESSAI });
  const cas = [
    ["en", "commun.n_fichiers", { count: 0 }, "0 files"],
    ["en", "commun.n_fichiers", { count: 1 }, "1 file"],
    ["en", "nav.historique", undefined, "History"],
    ["en", "nav.reglages", undefined, "Reglages"],
    ["pl", "commun.n_fichiers", { count: 1 }, "1 plik"],
    ["pl", "commun.n_fichiers", { count: 3 }, "3 pliki"],
    ["pl", "commun.n_fichiers", { count: 22 }, "22 pliki"],
    ["pl", "commun.n_fichiers", { count: 0 }, "0 plików"],
    ["pl", "commun.n_fichiers", { count: 12 }, "12 plików"],
    ["pl", "commun.n_fichiers", { count: 1.5 }, "1.5 fichier"],
    ["ar-EG", "commun.et", undefined, "و"],
    ["ar-EG", "commun.n_fichiers", { count: 2 }, "2 fichiers"],
    ["zh-Hant", "nav.historique", undefined, "Historique"],
  ];
  for (const [langue, cle, options, attendu] of cas) {
    w.appliquerLangue(langue);
    assert.equal(w.t(cle, options), attendu, `${langue} ${cle} ${JSON.stringify(options)}`);
  }
});

test("appliquerLangue sets lang, dir and the language button, and refuses unknown codes", () => {
  const w = ouvrirPage({ corps: '<button id="reglages-langue-bouton"></button><div id="reglages-langue-menu" hidden></div>' });
  const racine = w.document.documentElement;
  // The page is translated into the start's language (French without a mark) as it loads.
  assert.equal(racine.getAttribute("dir"), "ltr");
  assert.equal(w.document.getElementById("reglages-langue-bouton").textContent, "Français");
  const cas = [
    ["ar-EG", "ar-EG", "rtl", "العربية المصرية"],
    ["en", "en", "ltr", "English"],
    ["ur", "ur", "rtl", "اردو"],
    ["EN", "fr", "ltr", "Français"],
    ["zh-hant", "fr", "ltr", "Français"],
    ["", "fr", "ltr", "Français"],
    [undefined, "fr", "ltr", "Français"],
    ["ar", "ar", "rtl", "العربية"],
    ["xx", "fr", "ltr", "Français"],
  ];
  for (const [code, lang, dir, nom] of cas) {
    w.appliquerLangue(code);
    assert.deepEqual(
      [racine.getAttribute("lang"), racine.getAttribute("dir"), w.document.getElementById("reglages-langue-bouton").textContent, w.i18next.language],
      [lang, dir, nom, lang], `code ${JSON.stringify(code)}`);
  }
  assert.equal(w.t("commun.n_fichiers", { count: 2 }), "2 fichiers");
});

const BALISAGE = `
  <span id="texte" data-i18n="nav.historique">Historique</span>
  <button id="bouton" data-i18n-titre="fenetre.fermer" title="Fermer"></button>
  <input id="champ" data-i18n-placeholder="navigateur.barre_adresse_placeholder">
  <button id="info" data-i18n-tooltip="lecteur.suivant"></button>
  <input id="curseur" type="range" data-i18n-aria="nav.historique" aria-label="Historique">
  <span id="absent" data-i18n="cle.absente">Texte</span>
  <div class="fond-modal" id="fond-modal-essai" data-i18n-titre="nav.reglages">
    <div class="modal-centre"><h2 id="titre-modal" data-i18n="nav.historique">Historique</h2></div>
  </div>`;

test("the markup pass writes every mark, in the page and in a dialog kept out of it", () => {
  // The dialog is detached at the end of the page's scripts, as the dialogs are.
  const w = ouvrirPage({
    corps: BALISAGE,
    catalogues: CATALOGUES_ESSAI,
    apres: "var fondEssai = document.getElementById('fond-modal-essai'); fondEssai.remove();",
  });
  const d = w.document;
  w.appliquerLangue("en");
  const fond = w.fondEssai;
  assert.equal(fond.isConnected, false);
  assert.equal(d.getElementById("texte").textContent, "History");
  assert.equal(d.getElementById("bouton").getAttribute("title"), "Fermer");
  assert.equal(d.getElementById("champ").getAttribute("placeholder"), "Rechercher ou entrer une adresse");
  assert.equal(d.getElementById("info").getAttribute("data-tooltip"), "Suivant");
  assert.equal(d.getElementById("info").getAttribute("aria-label"), "Suivant");
  assert.equal(d.getElementById("curseur").getAttribute("aria-label"), "History");
  assert.equal(d.getElementById("absent").textContent, "cle.absente");
  assert.equal(fond.querySelector("#titre-modal").textContent, "History");
  assert.equal(fond.getAttribute("title"), "Reglages");
  // Opened again later: it reads in the language applied while it was closed.
  d.body.appendChild(fond);
  w.appliquerLangue("fr");
  assert.equal(fond.querySelector("#titre-modal").textContent, "Historique");
  fond.remove();
  w.appliquerLangue("en");
  d.body.appendChild(fond);
  assert.equal(fond.querySelector("#titre-modal").textContent, "History");
});

test("a button named by its title gets the translated title as its accessible name too", () => {
  // The name read aloud stays what the markup gave when it is not the title.
  const w = ouvrirPage({
    corps: '<button id="meme" title="Fermer" aria-label="Fermer" data-i18n-titre="fenetre.fermer"></button>' +
      '<button id="autre" title="Reglages" aria-label="Ouvrir" data-i18n-titre="nav.reglages"></button>',
    catalogues: { fr: FR, en: { "fenetre.fermer": "Close", "nav.reglages": "Settings" } },
  });
  const attributs = () => ["meme", "autre"].map((id) => ["title", "aria-label"].map((a) => w.document.getElementById(id).getAttribute(a)));
  w.appliquerLangue("en");
  assert.deepEqual(attributs(), [["Close", "Close"], ["Settings", "Ouvrir"]]);
  w.appliquerLangue("fr");
  assert.deepEqual(attributs(), [["Fermer", "Fermer"], ["Reglages", "Ouvrir"]]);
});

// Screens of other scripts, declared the way app.js declares them.
const ECRANS = `
  var appels = [];
  function noter(nom) { return function () { appels.push([nom, document.documentElement.lang, ...arguments]); }; }
  var rendreHistorique = noter("rendreHistorique");
  var rendreProfil = function () { appels.push(["rendreProfil"]); throw new Error("panne"); };
  var rafraichirBoutonsVolume = noter("rafraichirBoutonsVolume");
  var appliquerVisibiliteMenuPrincipal = noter("appliquerVisibiliteMenuPrincipal");
  var appliquerModeRepetition = noter("appliquerModeRepetition");
  var rendreCarteRapide = noter("rendreCarteRapide");
  var rendreDossiersSources = noter("rendreDossiersSources");
  const elMenuPrincipal = document.createElement("nav");
  elMenuPrincipal.hidden = true;
  let modeRepetition = "piste";
  const CARTES_RAPIDES = [{ cle: "concentration" }, { cle: "velours" }];
  var invocations = [];
  window.__CADRE__ = { core: { invoke: function (nom, args) { invocations.push([nom, args]); return Promise.reject("absente"); } } };
`;

test("appliquerLangue rebuilds the screens the page has, in order, after the markup pass", () => {
  const w = ouvrirPage({ corps: BALISAGE, apres: ECRANS + "var texteAuRendu; rendreHistorique = function () { texteAuRendu = document.getElementById('texte').textContent; appels.push(['rendreHistorique']); };" });
  w.appliquerLangue("ar-EG");
  assert.deepEqual(JSON.parse(JSON.stringify(w.appels)), [
    ["rendreHistorique"],
    ["rendreProfil"],
    ["appliquerVisibiliteMenuPrincipal", "ar-EG", false],
    ["rafraichirBoutonsVolume", "ar-EG"],
    ["appliquerModeRepetition", "ar-EG", "piste"],
    ["rendreCarteRapide", "ar-EG", "concentration"],
    ["rendreCarteRapide", "ar-EG", "velours"],
    ["rendreDossiersSources", "ar-EG"],
  ]);
  // The screens rebuild with the texts of the language just applied, whichever catalogues exist.
  assert.equal(w.texteAuRendu, w.t("nav.historique"));
  // Without the player's own refresh, the verb label is sent from here; its failure is ignored.
  assert.deepEqual(JSON.parse(JSON.stringify(w.invocations)),
    [["definir_libelle_verbe_ajouter_file", { libelle: w.t("systeme.verbe_ajouter_file") }]]);
});

test("the page loads in the language the host marked, and applying it again redoes no screen", () => {
  const cas = [
    ["de", "de", "Verlauf"],
    ["ar-EG", "ar-EG", "Historique"],
    ["de\");alert(1);//", "fr", "Historique"],
    ["xx", "fr", "Historique"],
  ];
  for (const [marque, langue, texte] of cas) {
    const w = ouvrirPage({
      corps: BALISAGE,
      catalogues: { ...CATALOGUES_ESSAI, de: { "nav.historique": "Verlauf" } },
      avant: `document.documentElement.setAttribute("data-langue-demarrage", ${JSON.stringify(marque)});`,
      apres: ECRANS,
    });
    const racine = w.document.documentElement;
    assert.deepEqual([w.i18next.language, racine.lang, racine.dir, w.document.getElementById("texte").textContent],
      [langue, langue, langue === "ar-EG" ? "rtl" : "ltr", texte], marque);
    // The stored preferences apply the same language: no screen renders again, what the
    // language drives outside the texts still follows.
    w.appliquerLangue(langue);
    assert.deepEqual(JSON.parse(JSON.stringify(w.appels)), [["appliquerVisibiliteMenuPrincipal", langue, false]], marque);
    assert.deepEqual(JSON.parse(JSON.stringify(w.invocations)), [["definir_libelle_verbe_ajouter_file", { libelle: w.t("systeme.verbe_ajouter_file") }]], marque);
    // Another language renders them all.
    w.appliquerLangue(langue === "en" ? "fr" : "en");
    assert.ok(w.appels.some((a) => a[0] === "rendreHistorique"), marque);
  }
});

test("the verb label goes through the player's refresh when it exists, and never on Android", () => {
  const cas = [
    ["var rafraichirVerbeMenuWindowsAjouterFile = noter('verbe');", [["verbe", "fr"]], []],
    ["function estAndroid() { return true; }", [], []],
    ["function estAndroid() { return false; }", [], [["definir_libelle_verbe_ajouter_file", { libelle: "Ajouter à la file d'attente de Vantelor Player" }]]],
  ];
  for (const [ajout, appelsVerbe, invocations] of cas) {
    const w = ouvrirPage({ apres: ECRANS + "appels = []; " + ajout });
    w.appels.length = 0;
    w.appliquerLangue("fr");
    assert.deepEqual(JSON.parse(JSON.stringify(w.appels.filter((a) => a[0] === "verbe"))), appelsVerbe, ajout);
    assert.deepEqual(JSON.parse(JSON.stringify(w.invocations)), invocations, ajout);
  }
});

test("a page without any screen still applies a language", () => {
  const w = ouvrirPage({ corps: BALISAGE });
  w.appliquerLangue("en");
  w.changerLangue("fr");
  assert.equal(w.document.getElementById("texte").textContent, "Historique");
  assert.deepEqual(w.erreursScript, []);
});

const MENU = '<div id="carte"><button id="reglages-langue-bouton"></button></div><span id="ailleurs">x</span>' +
  '<div id="reglages-langue-menu" class="lecteur-barre-menu-dropdown" hidden></div>';

test("the language menu lists the autonyms in order and toggles from its button", () => {
  const w = ouvrirPage({ corps: MENU, apres: "var clicsBouton = 0; document.body.addEventListener('click', function (e) { if (e.target.id === 'reglages-langue-bouton') clicsBouton++; });" });
  const d = w.document;
  const menu = d.getElementById("reglages-langue-menu");
  const items = Array.from(menu.children);
  assert.deepEqual(items.map((b) => b.textContent), [...w.eval("LANGUES_DISPONIBLES")].map((l) => l.nom));
  assert.equal(items.length, 31);
  assert.ok(items.every((b) => b.type === "button" && b.className === "lecteur-barre-menu-item"));
  const bouton = d.getElementById("reglages-langue-bouton");
  const fermetures = [
    () => bouton.click(),
    () => d.getElementById("ailleurs").click(),
    () => d.dispatchEvent(new w.KeyboardEvent("keydown", { key: "Escape", bubbles: true })),
  ];
  for (const fermer of fermetures) {
    bouton.click();
    assert.equal(menu.hidden, false);
    assert.ok(menu.style.top.endsWith("px") && menu.style.left.endsWith("px"));
    menu.click();
    assert.equal(menu.hidden, false, "a click inside the menu keeps it");
    fermer();
    assert.equal(menu.hidden, true, String(fermer));
  }
  assert.equal(w.clicsBouton, 0, "the button's clicks stop at the button");
});

test("choosing a language in the menu applies it, saves it and closes the menu", () => {
  const w = ouvrirPage({
    corps: MENU,
    apres: "var sauvegardes = []; function sauvegarderPreferences() { sauvegardes.push(document.documentElement.lang); return Promise.reject(new Error('disque plein')); }",
  });
  const d = w.document;
  const menu = d.getElementById("reglages-langue-menu");
  d.getElementById("reglages-langue-bouton").click();
  const deutsch = Array.from(menu.children).find((b) => b.textContent === "Deutsch");
  deutsch.click();
  assert.equal(d.documentElement.lang, "de");
  assert.equal(d.getElementById("reglages-langue-bouton").textContent, "Deutsch");
  assert.deepEqual(Array.from(w.sauvegardes), ["de"]);
  assert.equal(menu.hidden, true);
  assert.deepEqual(w.erreursScript, []);
});

test("the menu is not built when the page lacks its button or its list", () => {
  const w = ouvrirPage({ corps: '<div id="reglages-langue-menu" hidden></div>' });
  assert.equal(w.document.getElementById("reglages-langue-menu").children.length, 0);
});

test("a plural form a catalogue leaves out reads the language's own other form, not French", () => {
  const w = ouvrirPage({
    catalogues: { fr: FR, ru: { "commun.n_fichiers_one": "{{count}} файл", "commun.n_fichiers_other": "{{count}} файла" } },
  });
  w.appliquerLangue("ru");
  assert.equal(w.t("commun.n_fichiers", { count: 1 }), "1 файл");
  assert.equal(w.t("commun.n_fichiers", { count: 3 }), "3 файла");
  assert.equal(w.t("commun.n_fichiers", { count: 5 }), "5 файла");
});

test("the packaged page's markup is written in the French catalogue's texts, which a French start does not rewrite", () => {
  const { JSDOM } = require("jsdom");
  const html = require("./page").joindre("app/ordre-page.txt", "");
  const d = new JSDOM(html).window.document;
  const ecarts = [];
  const verifier = (selecteur, attribut, lire) => {
    for (const el of d.querySelectorAll(selecteur)) {
      const cle = el.getAttribute(attribut);
      const texte = lire(el);
      if (texte !== FR[cle]) ecarts.push(`${attribut}=${cle}: ${JSON.stringify(texte)} / ${JSON.stringify(FR[cle])}`);
    }
  };
  verifier("[data-i18n]", "data-i18n", (el) => el.textContent);
  verifier("[data-i18n-titre]", "data-i18n-titre", (el) => el.getAttribute("title"));
  verifier("[data-i18n-placeholder]", "data-i18n-placeholder", (el) => el.getAttribute("placeholder"));
  verifier("[data-i18n-tooltip]", "data-i18n-tooltip", (el) => el.getAttribute("data-tooltip"));
  verifier("[data-i18n-tooltip]", "data-i18n-tooltip", (el) => el.getAttribute("aria-label"));
  verifier("[data-i18n-aria]", "data-i18n-aria", (el) => el.getAttribute("aria-label"));
  assert.deepEqual(ecarts, []);
  assert.ok(d.querySelectorAll("[data-i18n]").length > 400);

  // Started in French by the host, the page leaves its markup as written; in another
  // language it translates it.
  const corps = '<span id="texte" data-i18n="nav.historique">Ecrit a la main</span>';
  const marquee = (code) => ouvrirPage({ corps, catalogues: CATALOGUES_ESSAI,
    avant: `document.documentElement.setAttribute("data-langue-demarrage", "${code}");` });
  assert.equal(marquee("fr").document.getElementById("texte").textContent, "Ecrit a la main");
  assert.equal(marquee("en").document.getElementById("texte").textContent, "History");
  assert.equal(ouvrirPage({ corps }).document.getElementById("texte").textContent, "Historique");
});

test("markup that comes after the start is put in the page's language before it goes in, and its dialogs follow later changes", () => {
  const corps = '<span data-i18n="nav.historique">Historique</span>';
  for (const [code, attendu, ensuite, attenduEnsuite] of [["fr", "Ecrit a la main", "en", "History"], ["en", "History", "fr", "Historique"]]) {
    const w = ouvrirPage({ corps, catalogues: CATALOGUES_ESSAI,
      avant: `document.documentElement.setAttribute("data-langue-demarrage", "${code}");` });
    const modele = w.document.createElement("template");
    modele.innerHTML = '<p id="arrive" data-i18n="nav.historique">Ecrit a la main</p>' +
      '<div class="fond-modal" id="fond"><b data-i18n="nav.historique">Ecrit a la main</b></div>';
    w.traduireMarquageArrive(modele.content);
    assert.equal(modele.content.getElementById("arrive").textContent, attendu, code);
    w.document.body.append(modele.content);
    const fond = w.document.getElementById("fond");
    fond.remove();
    w.appliquerLangue(ensuite);
    assert.equal(fond.querySelector("b").textContent, attenduEnsuite, code);
    assert.equal(w.document.getElementById("arrive").textContent, attenduEnsuite, code);
  }
});

test("the plural rules are first asked by the first lookup with a count, not by the start", () => {
  // The page's Intl.PluralRules, counted: its first use starts ICU.
  const avant = `window.reglesDemandees = [];
    const ReglesOrigine = Intl.PluralRules;
    Intl.PluralRules = function (code, options) { window.reglesDemandees.push(String(code)); return new ReglesOrigine(code, options); };
    Intl.PluralRules.supportedLocalesOf = ReglesOrigine.supportedLocalesOf;`;
  const w = ouvrirPage({ avant, corps: '<p data-i18n="nav.historique">x</p>', catalogues: CATALOGUES_ESSAI });
  w.appliquerLangue("en");
  assert.equal(w.t("nav.historique"), "History");
  assert.deepEqual([...w.reglesDemandees], []);
  assert.equal(w.t("commun.n_fichiers", { count: 2 }), "2 files");
  assert.ok(w.reglesDemandees.includes("en") && w.reglesDemandees.includes("fr"), JSON.stringify([...w.reglesDemandees]));
});
