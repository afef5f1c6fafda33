// Translations of the interface: the catalogue, the lookup `t`, the pass over the marked
// markup, the application of a language and the language menu of the Settings tab.
// At packaging the catalogues of www/locales/ are placed before this file as
// CATALOGUES_TRADUCTION (one member per file, named by the language code, holding the
// file's JSON text).
"use strict";

const LANGUES_DISPONIBLES = Object.freeze([
  { code: "fr", nom: "Français" },
  { code: "en", nom: "English" },
  { code: "ja", nom: "日本語" },
  { code: "de", nom: "Deutsch" },
  { code: "pt", nom: "Português" },
  { code: "es", nom: "Español" },
  { code: "it", nom: "Italiano" },
  { code: "zh-Hant", nom: "繁體中文" },
  { code: "ko", nom: "한국어" },
  { code: "tr", nom: "Türkçe" },
  { code: "zh-Hans", nom: "中文（简体）" },
  { code: "pl", nom: "Język polski" },
  { code: "ru", nom: "Русский" },
  { code: "sv", nom: "Svenska" },
  { code: "hu", nom: "Magyar" },
  { code: "nl", nom: "Nederlands" },
  { code: "cs", nom: "Čeština" },
  { code: "fi", nom: "Suomi" },
  { code: "id", nom: "Bahasa Indonesia" },
  { code: "vi", nom: "Tiếng Việt" },
  { code: "pcm", nom: "Naijá" },
  { code: "ha", nom: "Hausa" },
  { code: "wo", nom: "Wolof" },
  { code: "hi", nom: "हिन्दी" },
  { code: "mr", nom: "मराठी" },
  { code: "bn", nom: "বাংলা" },
  { code: "te", nom: "తెలుగు" },
  { code: "ta", nom: "தமிழ்" },
  { code: "ar", nom: "العربية" },
  { code: "ar-EG", nom: "العربية المصرية" },
  { code: "ur", nom: "اردو" },
].map(Object.freeze));

const LANGUES_RTL = Object.freeze(["ar", "ar-EG", "ur"]);

// A catalogue stores only some plural forms (Arabic only `_one` and `_other`, Polish no
// `_few`/`_many` for a few bases), while the lookup asks for every category of the
// language; a missing form would fall back to the French text. It reads the language's
// own `_other` instead. The forms are added in place, before the first lookup with a
// count: the language's rules come from Intl.PluralRules, whose first use starts ICU, some
// milliseconds that the start does not need to spend.
const cataloguesSansFormesPlurielles = new Map();

function completerFormesPlurielles(code, catalogue) {
  let categories;
  try {
    categories = new Intl.PluralRules(code).resolvedOptions().pluralCategories;
  } catch (e) {
    return;
  }
  for (const cle of Object.keys(catalogue)) {
    if (!cle.endsWith("_other")) continue;
    const base = cle.slice(0, -"_other".length);
    for (const categorie of categories) {
      if (!((base + "_" + categorie) in catalogue)) catalogue[base + "_" + categorie] = catalogue[cle];
    }
  }
}

function completerCataloguesLus() {
  // The lookup may fall back along the language's chain: those catalogues are read first.
  for (const code of i18next.languages || []) void RESSOURCES_TRADUCTION[code];
  for (const [code, catalogue] of cataloguesSansFormesPlurielles) completerFormesPlurielles(code, catalogue);
  cataloguesSansFormesPlurielles.clear();
}

// A catalogue the packaging left out of this script: the file beside the page, read when
// the lookup first asks for that language (a change of language waits for it).
function lireCatalogueServi(code) {
  try {
    const requete = new XMLHttpRequest();
    requete.open("GET", "locales/" + encodeURIComponent(code) + ".json", false);
    requete.send();
    return requete.status === 200 ? requete.responseText : null;
  } catch (e) {
    return null;
  }
}

// In the order of the language table, whatever order the packaging joined the files in.
// The packaging places the start's language before this script, as text; the others are
// read from their files when first asked for. A language's text is parsed the first time
// the lookup reads it, which keeps the 30 languages that a start does not show off the
// page's critical path. A catalogue given as an object is taken as it is.
const RESSOURCES_TRADUCTION = (function () {
  const catalogues = typeof CATALOGUES_TRADUCTION === "object" && CATALOGUES_TRADUCTION ? CATALOGUES_TRADUCTION : {};
  // Only the application's own page has the files beside it.
  const servis = typeof location === "object" && location.protocol === "app:";
  const ressources = {};
  for (const langue of LANGUES_DISPONIBLES) {
    const source = catalogues[langue.code] || (servis ? function () { return lireCatalogueServi(langue.code); } : null);
    if (!source) continue;
    const fixer = function (valeur) {
      Object.defineProperty(ressources, langue.code, { value: valeur, writable: true, enumerable: true, configurable: true });
      return valeur;
    };
    Object.defineProperty(ressources, langue.code, {
      enumerable: true,
      configurable: true,
      get: function () {
        const texte = typeof source === "function" ? source() : source;
        if (!texte) return fixer(undefined);
        // Filled in place later: a catalogue given as an object stays as it was given.
        const catalogue = typeof texte === "string" ? JSON.parse(texte) : Object.assign({}, texte);
        cataloguesSansFormesPlurielles.set(langue.code, catalogue);
        return fixer({ translation: catalogue });
      },
      set: fixer,
    });
  }
  return ressources;
})();

// The stored language, marked on the root by the host's page script before the page is
// parsed: the markup is translated into it below, before the screens first render, and the
// stored preferences then find it applied. An unknown or missing mark starts in French.
const LANGUE_DEMARRAGE = (function () {
  const code = document.documentElement.getAttribute("data-langue-demarrage");
  return LANGUES_DISPONIBLES.some(function (l) { return l.code === code; }) ? code : "fr";
})();

// Synchronous: `t` answers as soon as this script has run. Values go in unescaped (a title
// with "&" or "<" reads as written): every translated text is set as text content or an
// attribute, never as markup.
i18next.init({
  lng: LANGUE_DEMARRAGE,
  fallbackLng: "fr",
  resources: RESSOURCES_TRADUCTION,
  returnEmptyString: false,
  initAsync: false,
  interpolation: { escapeValue: false },
  showSupportNotice: false,
});

// A key asked without options reads the same text until the language changes: the markup
// pass alone asks for several hundred of them.
const textesSansOptions = new Map();
let langueTextesSansOptions = null;

function t(cle, options) {
  try {
    if (options !== undefined) {
      if (cataloguesSansFormesPlurielles.size > 0 && options && options.count !== undefined) completerCataloguesLus();
      return String(i18next.t(cle, options));
    }
    if (langueTextesSansOptions !== i18next.language) {
      textesSansOptions.clear();
      langueTextesSansOptions = i18next.language;
    }
    let texte = textesSansOptions.get(cle);
    if (texte === undefined) {
      texte = String(i18next.t(cle));
      textesSansOptions.set(cle, texte);
    }
    return texte;
  } catch (e) {
    return String(cle);
  }
}

// The dialogs are detached from the document once the start is over; their references are
// taken here, while they are still in the page (the suite's as its markup arrives), so that
// a closed dialog is translated too.
const MODAUX_TRADUITS = Array.from(document.querySelectorAll(".fond-modal"));

function elementsMarques(selecteur, racine) {
  if (racine) return Array.from(racine.querySelectorAll(selecteur));
  const trouves = Array.from(document.querySelectorAll(selecteur));
  for (const modal of MODAUX_TRADUITS) {
    if (modal.isConnected) continue;
    if (modal.matches(selecteur)) trouves.push(modal);
    trouves.push(...modal.querySelectorAll(selecteur));
  }
  return trouves;
}

// A text already in place is left as it is: most of the markup is written in French.
function ecrireAttribut(el, nom, texte) {
  if (el.getAttribute(nom) !== texte) el.setAttribute(nom, texte);
}

// A button shown busy (common/chargement.js: a spinner before its text, the text to put
// back kept in `data-texte-avant-chargement`) keeps its spinner: the kept text follows the
// language, and so does the text shown beside the spinner when it is the kept one.
function ecrireTexteMarque(el, texte) {
  const garde = el.getAttribute("data-texte-avant-chargement");
  if (garde === null) {
    if (el.textContent !== texte) el.textContent = texte;
    return;
  }
  el.setAttribute("data-texte-avant-chargement", texte);
  const noeud = el.lastChild;
  if (noeud && noeud.nodeType === 3 && noeud.data === garde) noeud.data = texte;
}

// Over the whole page, or over `racine` alone (markup not in the page yet).
function appliquerTraductions(racine) {
  for (const el of elementsMarques("[data-i18n]", racine)) ecrireTexteMarque(el, t(el.getAttribute("data-i18n")));
  for (const el of elementsMarques("[data-i18n-titre]", racine)) {
    const texte = t(el.getAttribute("data-i18n-titre"));
    // A button named by its title (an icon alone) is read aloud by the same text.
    if (el.hasAttribute("aria-label") && el.getAttribute("aria-label") === el.getAttribute("title")) ecrireAttribut(el, "aria-label", texte);
    ecrireAttribut(el, "title", texte);
  }
  for (const el of elementsMarques("[data-i18n-placeholder]", racine)) {
    ecrireAttribut(el, "placeholder", t(el.getAttribute("data-i18n-placeholder")));
  }
  for (const el of elementsMarques("[data-i18n-tooltip]", racine)) {
    const texte = t(el.getAttribute("data-i18n-tooltip"));
    ecrireAttribut(el, "data-tooltip", texte);
    ecrireAttribut(el, "aria-label", texte);
  }
  // An accessible name alone (a slider, a landmark, a button without a tooltip).
  for (const el of elementsMarques("[data-i18n-aria]", racine)) {
    ecrireAttribut(el, "aria-label", t(el.getAttribute("data-i18n-aria")));
  }
}

// Calls a function of another screen only when the page has it: the screens land one by
// one, and a missing or failing one must not keep the others from following the language.
// The screens declare them as functions, which makes them members of the global object.
function appelerSiPresent(nom, ...args) {
  const fonction = globalThis[nom];
  if (typeof fonction !== "function") return;
  try {
    fonction(...args);
  } catch (e) {
    if (typeof log === "function") log("Traduction de l'ecran " + nom + " impossible : " + e);
  }
}

const ECRANS_HISTORIQUE_A_BARRE = [
  "rendreHistorique", "rafraichirGrillesTheme", "construireChipsRotationTheme", "construireChipsPolices",
  "rafraichirBoutonEffetVerre", "construireChipsQualiteDefaut", "rendreProfil",
  "rendreBarreLecture", "mettreAJourPochetteCoin", "rafraichirBoutonsAleatoire", "rafraichirTitreModeAffichage",
  "rafraichirTitrePleinEcran", "rafraichirTitrePageLectureMasquerControles", "rafraichirBoutonPageLectureBasculerVue",
  "rafraichirIconeMasquerBarreLecture", "rafraichirTitreModeFenetre",
];
const ECRANS_BOITE = ["rafraichirResumesLots", "rafraichirDureeCouper", "ecrireDimensionsRognage"];
const ECRANS_RACCOURCIS = [
  "rafraichirBoutonsVolume", "rafraichirTooltipsRaccourcisStatiques", "rafraichirLibellesRaccourcisMenu",
];
const ECRANS_ACCUEIL = [
  "rafraichirCompteurFavoris", "rafraichirCompteurDerniersAjouts", "rafraichirCompteurDernieresEcoutes",
  "rafraichirCompteurLesPlusEcoutes", "rendreSelectionAccueil", "rendreAlbumsAleatoiresAccueil",
  "rendreDossiersAleatoiresAccueil", "rendreArtistesSimilairesAccueil",
];
const ECRANS_BIBLIOTHEQUE = [
  "rafraichirDetailPlaylisteOuverte", "rendreMorceaux", "rendreAlbums", "rendreArtistes", "rendreDossiersMusiques",
  "rendreVideos", "rendreDossiersVideos", "rendreFileDattente", "rendrePlaylistsAutres", "rafraichirAffichageRecherche",
  "rendreDossiersSources",
];

// The file manager's verb follows the interface language. The player's screen owns the
// refresh; until it is in the page the label is sent from here.
function envoyerLibelleVerbeAjouterFile() {
  // The page's flag is a constant; a test page may stand it in as a function.
  if (typeof estAndroid === "function" ? estAndroid() : typeof estAndroid !== "undefined" && estAndroid === true) return;
  const cadre = window.__CADRE__;
  if (!cadre || !cadre.core || typeof cadre.core.invoke !== "function") return;
  try {
    Promise.resolve(cadre.core.invoke("definir_libelle_verbe_ajouter_file", { libelle: t("systeme.verbe_ajouter_file") }))
      .catch(function () {});
  } catch (e) {
    // The verb keeps its previous label.
  }
}

// What follows the language outside the page's texts: the main menu's state (with the
// window's minimum size) and the file manager's verb.
function appliquerEffetsLangue() {
  // Shared state of other scripts may be let/const bindings, reached only by their names.
  if (typeof elMenuPrincipal !== "undefined" && elMenuPrincipal) {
    appelerSiPresent("appliquerVisibiliteMenuPrincipal", !elMenuPrincipal.hidden);
  }
  if (typeof globalThis.rafraichirVerbeMenuWindowsAjouterFile === "function") {
    appelerSiPresent("rafraichirVerbeMenuWindowsAjouterFile");
  }
  else envoyerLibelleVerbeAjouterFile();
}

function retraduireEcrans() {
  ECRANS_HISTORIQUE_A_BARRE.forEach(function (nom) { appelerSiPresent(nom); });
  appliquerEffetsLangue();
  ECRANS_RACCOURCIS.forEach(function (nom) { appelerSiPresent(nom); });
  appelerSiPresent("rendreGrilleThemesLecteurPage");
  if (typeof modeRepetition !== "undefined") appelerSiPresent("appliquerModeRepetition", modeRepetition);
  ECRANS_ACCUEIL.forEach(function (nom) { appelerSiPresent(nom); });
  if (typeof CARTES_RAPIDES !== "undefined" && Array.isArray(CARTES_RAPIDES)) {
    for (const carte of CARTES_RAPIDES) appelerSiPresent("rendreCarteRapide", carte.cle);
  }
  ECRANS_BIBLIOTHEQUE.forEach(function (nom) { appelerSiPresent(nom); });
  ECRANS_BOITE.forEach(function (nom) { appelerSiPresent(nom); });
}

function entreeLangue(code) {
  return LANGUES_DISPONIBLES.find(function (l) { return l.code === code; }) || LANGUES_DISPONIBLES[0];
}

// The language every text of the page is in: the markup's and each screen's, rendered
// since in that language.
let langueDesTextes = null;

// `marquageEnFrancais`: the page's own markup, written in the French catalogue's texts (a
// test of the page keeps them equal), needs no pass to read in French.
function traduirePage(langue, marquageEnFrancais) {
  i18next.changeLanguage(langue.code);
  const racine = document.documentElement;
  racine.setAttribute("lang", langue.code);
  racine.setAttribute("dir", LANGUES_RTL.includes(langue.code) ? "rtl" : "ltr");
  if (!(marquageEnFrancais && langue.code === "fr")) appliquerTraductions();
  const bouton = document.getElementById("reglages-langue-bouton");
  if (bouton) bouton.textContent = langue.nom;
  langueDesTextes = langue.code;
}

// Markup that comes after the start (the suite's screens), written in French as the rest:
// put in the page's language before it goes in, and its dialogs kept for the next passes.
function traduireMarquageArrive(racine) {
  MODAUX_TRADUITS.push(...racine.querySelectorAll(".fond-modal"));
  if (langueDesTextes && langueDesTextes !== "fr") appliquerTraductions(racine);
}

function appliquerLangue(code) {
  const langue = entreeLangue(code);
  // The start applies the stored language the page was already translated into: its
  // screens have nothing to redo.
  if (langue.code === langueDesTextes) {
    appliquerEffetsLangue();
    return;
  }
  traduirePage(langue);
  // After the markup pass: some screens append a shortcut suffix to the texts it wrote.
  retraduireEcrans();
}

function changerLangue(code) {
  appliquerLangue(code);
  if (typeof sauvegarderPreferences !== "function") return;
  try {
    const resultat = sauvegarderPreferences();
    // The save reports its own failures.
    if (resultat && typeof resultat.catch === "function") resultat.catch(function () {});
  } catch (e) {
    if (typeof log === "function") log("Sauvegarde de la langue impossible : " + e);
  }
}

function fermerMenuLangue() {
  const menu = document.getElementById("reglages-langue-menu");
  if (menu) menu.hidden = true;
}

(function construireMenuLangue() {
  const bouton = document.getElementById("reglages-langue-bouton");
  const menu = document.getElementById("reglages-langue-menu");
  if (!bouton || !menu) return;
  for (const langue of LANGUES_DISPONIBLES) {
    const item = document.createElement("button");
    item.type = "button";
    item.className = "lecteur-barre-menu-item";
    item.textContent = langue.nom;
    item.addEventListener("click", function () {
      changerLangue(langue.code);
      fermerMenuLangue();
    });
    menu.appendChild(item);
  }
  bouton.addEventListener("click", function (e) {
    e.stopPropagation();
    const etaitMasque = menu.hidden;
    menu.hidden = true;
    if (!etaitMasque) return;
    // Out of the page's panes, whose filters would frame it and whose later cards would paint
    // over it. The page's placement (common/menus.js) comes after this script and is there by
    // the first click.
    if (menu.parentElement !== document.body) document.body.appendChild(menu);
    placerListe(menu, bouton, 180);
  });
  document.addEventListener("click", function (e) {
    if (menu.hidden || menu.contains(e.target) || bouton.contains(e.target)) return;
    fermerMenuLangue();
  });
  document.addEventListener("keydown", function (e) {
    if (e.key === "Escape" && !menu.hidden) fermerMenuLangue();
  });
})();

// The packaged page (its root carries the stored language's mark, French included when
// the host marks it) is written in French.
traduirePage(entreeLangue(LANGUE_DEMARRAGE), document.documentElement.hasAttribute("data-langue-demarrage"));
