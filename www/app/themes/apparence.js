// The look of the whole window: mode, accent, wallpaper, panels' translucency and blur,
// glass effect, background blur, font, and the Theme tab that sets them.
"use strict";

const COULEURS_82 = [
  ["Gris Clair", "#D3D3D3"], ["Gris Argent", "#C0C0C0"], ["Gris Moyen", "#808080"], ["Gris Ardoise", "#708090"],
  ["Gris Anthracite", "#2F4F4F"], ["Gris Perle", "#E5E4E2"], ["Noir Pur", "#000000"], ["Noir Reglisse", "#1A1A1A"],
  ["Or / Dore", "#FFD700"], ["Bronze", "#CD7F32"], ["Vert Sauge", "#9DC183"], ["Vert Pistache", "#9FE2BF"],
  ["Vert Kaki", "#C3B091"], ["Bleu Cyan", "#00FFFF"], ["Bleu Turquoise", "#40E0D0"], ["Bleu Ciel", "#87CEEB"],
  ["Bleu Pur", "#0000FF"], ["Bleu Marine", "#000080"], ["Bleu Roi", "#4169E1"], ["Bleu Cobalt", "#0047AB"],
  ["Bleu Nuit", "#191970"], ["Bleu Azur", "#007FFF"], ["Bleu Electrique", "#7DF9FF"], ["Bleu Canard", "#048B9A"],
  ["Bleu Indigo", "#480082"], ["Bleu Acier", "#4682B4"], ["Violet Pur", "#8F00FF"], ["Violet Pourpre", "#800080"],
  ["Violet Lavande", "#E6E6FA"], ["Violet Prune", "#DDA0DD"], ["Violet Amethyste", "#9966CC"], ["Violet Mauve", "#D8BFD8"],
  ["Violet Aubergine", "#380910"], ["Violet Lilas", "#C8A2C8"], ["Marron Chocolat", "#7B3F00"], ["Marron Cafe", "#4A2C2A"],
  ["Marron Caramel", "#C68E17"], ["Marron Noisette", "#955628"], ["Marron Beige", "#F5F5DC"], ["Marron Taupe", "#483C32"],
  ["Marron Terracotta", "#E2725B"], ["Marron Sienne", "#882D17"], ["Blanc Pur", "#FFFFFF"], ["Blanc Casse", "#F8F9FA"],
  ["Blanc Ivoire", "#FFFFF0"], ["Blanc Creme", "#FFFDD0"], ["Rouge Vif", "#FF0000"], ["Rouge Crimson", "#DC143C"],
  ["Bordeaux", "#800020"], ["Rouge Brique", "#B22222"], ["Rouge Corail", "#FF4040"], ["Rouge Carmin", "#960018"],
  ["Rouge Rubis", "#E0115F"], ["Rouge Vermillon", "#E34234"], ["Rose Bonbon", "#FF69B4"], ["Rose Fushia", "#FF00FF"],
  ["Rose Poudre", "#FFD1DC"], ["Rose Magenta", "#C71585"], ["Rose Saumon", "#FA8072"], ["Rose Peche", "#FFDAB9"],
  ["Rose Neon", "#FF1493"], ["Orange Pur", "#FF7F00"], ["Orange Mandarine", "#FF8C00"], ["Orange Brule", "#CC5500"],
  ["Orange Citrouille", "#E56717"], ["Orange Abricot", "#FBCEB1"], ["Orange Ambre", "#FFBF00"], ["Jaune Pur", "#FFFF00"],
  ["Jaune Citron", "#FFF700"], ["Jaune Moutarde", "#E1AD01"], ["Jaune Canari", "#FFEF00"], ["Jaune Miel", "#E9A605"],
  ["Jaune Ocre", "#CC9900"], ["Vert Pur", "#00FF00"], ["Vert Lime", "#32CD32"], ["Vert Emeraude", "#50C878"],
  ["Vert Sapin", "#097969"], ["Vert Menthe", "#98FF98"], ["Vert Olive", "#808000"], ["Vert Neon", "#39FF14"],
  ["Vert Foret", "#228B22"], ["Vert Jade", "#00A86B"],
].map(function ([nom, hex]) { return { nom: nom, hex: hex }; });

const NB_THEMES_COLLECTION = 70;
const TOTAL_FONDS_ECRAN = 272;
const PREMIER_FOND_GALERIE = 71;
const NB_GALERIE_ALEATOIRE = 24;
const COULEUR_PERSO_DEFAUT = "#7B1FA2";
const DOSSIER_FONDS_ECRAN = "images/fonds-ecran/";
const DOSSIER_FONDS_ECRAN_1920 = "images/fonds-ecran/1920/";
const DOSSIER_FONDS_ECRAN_1280 = "images/fonds-ecran/1280/";
const DELAI_FIN_REDIMENSIONNEMENT_MS = 300;
// The grids and the canvas analysis read the small previews: a full picture (or the copy of
// the window's size, dossierFondsEcran) loads only when it becomes the window's wallpaper.
const DOSSIER_APERCUS_FONDS = "images/fonds-ecran/apercus/";
const URL_EFFET_VERRE = "https://vantelor.app/effet-verre";

const THEMES_COLLECTION = Array.from({ length: NB_THEMES_COLLECTION }, function (_, i) {
  return { nom: "Theme " + (i + 1), numero: i + 1, couleur: COULEURS_82[i % COULEURS_82.length].hex, fond: "image" + (i + 1) + ".jpg" };
});

// The families named first are the Windows ones; the installed Linux families that look
// closest follow each, before the generic family.
const POLICES_DISPONIBLES = [
  { valeur: "systeme", nom: "Segoe UI", pile: '-apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", sans-serif' },
  { valeur: "trebuchet", nom: "Trebuchet MS", pile: '"Trebuchet MS", "Segoe UI", Roboto, "Noto Sans Display", "DejaVu Sans", sans-serif' },
  { valeur: "verdana", nom: "Verdana", pile: 'Verdana, "Segoe UI", Roboto, "DejaVu Sans", sans-serif' },
  { valeur: "consolas", nom: "Consolas", pile: 'Consolas, "Segoe UI", Roboto, "DejaVu Sans Mono", "Noto Sans Mono", monospace' },
  { valeur: "georgia", nom: "Georgia", pile: 'Georgia, "Segoe UI", Roboto, "Noto Serif", "DejaVu Serif", serif' },
  { valeur: "segoe-print", nom: "Segoe Print", pile: '"Segoe Print", "Segoe UI", Roboto, "Comic Neue", "DejaVu Sans", sans-serif' },
  { valeur: "segoe-script", nom: "Segoe Script", pile: '"Segoe Script", "Segoe Print", "Segoe UI", Roboto, "Comic Neue", "DejaVu Serif", sans-serif' },
  { valeur: "comic-sans", nom: "Comic Sans MS", pile: '"Comic Sans MS", "Segoe UI", Roboto, "Comic Neue", sans-serif' },
  { valeur: "kristen", nom: "Kristen ITC", pile: '"Kristen ITC", "Comic Sans MS", "Segoe Print", "Segoe UI", Roboto, "Comic Neue", sans-serif' },
  { valeur: "bahnschrift", nom: "Bahnschrift", pile: 'Bahnschrift, "Segoe UI", Roboto, "DejaVu Sans Condensed", "Noto Sans Display", sans-serif' },
];

const etatTheme = {
  swatch: "Theme 1", couleurPerso: null, fondPerso: null, fondGalerie: "image1.jpg", opacite: 0.22, flou: 40,
  effetVerreActif: false, opaciteAvantEffetVerre: null, flouAvantEffetVerre: null,
};
let policeActuelle = "systeme";
let appFlouFond = 0;
let pochetteFondAppActive = false;
let adapterModeParPisteActif = false;

const couleursDetecteesThemes = new Map();
const analysesThemesEnCours = new Set();
let galerieModeComplet = false;
let tirageGalerieActuel = [];
// Each choice takes a new number: an analysis that resolves after a later choice is dropped.
let jetonChoixTheme = 0;
// The cards' colour detections wait until the tab is first shown, so that the start-up
// loads no picture it does not show.
let detectionsThemesAutorisees = false;

const elRacine = document.documentElement;
const elFenetrePrincipale = document.getElementById("fenetre-principale");

function trouverTheme(nom) {
  return THEMES_COLLECTION.find(function (th) { return th.nom === nom; }) || null;
}

function hexVersRgb(hex) {
  const h = String(hex).replace("#", "");
  return [0, 2, 4].map(function (i) { return parseInt(h.slice(i, i + 2), 16) || 0; });
}

// Black or white, whichever contrasts more with the accent: past a relative luminance of
// 0.179 black does (WCAG's formula), so that a pale or neon accent still carries its text.
function texteSurAccent(rgb) {
  const lineaire = rgb.map(function (c) { c /= 255; return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); });
  const luminance = 0.2126 * lineaire[0] + 0.7152 * lineaire[1] + 0.0722 * lineaire[2];
  return luminance > 0.179 ? "#000" : "#fff";
}

function poserJetonsAccent(element, hex) {
  const [r, g, b] = hexVersRgb(hex);
  element.style.setProperty("--accent-primary", hex);
  element.style.setProperty("--accent-glow", "rgba(" + r + ", " + g + ", " + b + ", 0.4)");
  element.style.setProperty("--accent-contraste", texteSurAccent([r, g, b]));
}

function appliquerCouleurAccent(hex) {
  poserJetonsAccent(elRacine, hex);
  const elCouleur = document.getElementById("couleur-perso");
  if (elCouleur && /^#[0-9a-fA-F]{6}$/.test(hex)) elCouleur.value = hex.toLowerCase();
  ecransSuite.emettreEtatWidget();
}

function appliquerAccentLocal(element, hex) {
  if (element) poserJetonsAccent(element, hex);
}

// The wallpaper is decoded at its file's size, whatever the window shows of it: a window of
// at most 1280 x 720 device pixels shows the copy at a third of the 4K picture (3.5 MB
// decoded), a screen of at most 1920 x 1080 the half-size copy (8 MB), a bigger one the
// picture itself (32 MB).
function dossierFondsEcran() {
  const ratio = window.devicePixelRatio || 1;
  const fenetreL = window.innerWidth * ratio, fenetreH = window.innerHeight * ratio;
  if (fenetreL > 0 && fenetreH > 0 && fenetreL <= 1280 && fenetreH <= 720) return DOSSIER_FONDS_ECRAN_1280;
  const ecran = window.screen;
  const largeur = ecran ? ecran.width * ratio : 0, hauteur = ecran ? ecran.height * ratio : 0;
  return largeur > 0 && hauteur > 0 && largeur <= 1920 && hauteur <= 1080 ? DOSSIER_FONDS_ECRAN_1920 : DOSSIER_FONDS_ECRAN;
}

// The gallery picture on the window and the folder of its copy, to take the copy of the
// window's new size when a resize ends.
let fondGalerieApplique = null;
let dossierFondApplique = null;

function appliquerFondGalerie(nom) {
  fondGalerieApplique = nom;
  dossierFondApplique = dossierFondsEcran();
  elRacine.style.setProperty("--current-wallpaper", "url('" + dossierFondApplique + nom + "')");
}

// The copy of the new size is decoded before it replaces the shown one, so that no frame
// goes without a wallpaper.
function suivreTailleFondGalerie() {
  const nom = fondGalerieApplique;
  const dossier = dossierFondsEcran();
  if (!nom || dossier === dossierFondApplique) return;
  const image = new Image();
  image.src = dossier + nom;
  const decodee = typeof image.decode === "function" ? image.decode() : Promise.resolve();
  decodee.catch(function () {}).then(function () {
    if (fondGalerieApplique === nom) appliquerFondGalerie(nom);
  });
}

let minuterieTailleFond = null;
window.addEventListener("resize", function () {
  clearTimeout(minuterieTailleFond);
  minuterieTailleFond = setTimeout(suivreTailleFondGalerie, DELAI_FIN_REDIMENSIONNEMENT_MS);
});

function appliquerFondPerso(chemin) {
  fondGalerieApplique = null;
  dossierFondApplique = null;
  const url = window.__CADRE__.core.convertFileSrc(chemin).replace(/'/g, "%27");
  elRacine.style.setProperty("--current-wallpaper", "url('" + url + "')");
}

function bloqueSiPochetteFondAppActive() {
  if (!pochetteFondAppActive) return false;
  afficherNotificationTemporaire(texteTraduit("reglages.pochette_fond_desactiver_dabord",
    "Désactivez d'abord la pochette en fond d'application pour choisir une autre image."), 4000, { type: "erreur" });
  return true;
}

// The latest analysis as applied: it settles once its accent and mode are in place.
let derniereAnalyseTheme = Promise.resolve();

// The accent and mode found in a picture, unless another choice came since.
function appliquerAnalyseTheme(promesse, options) {
  const jeton = jetonChoixTheme;
  derniereAnalyseTheme = promesse.then(function (r) {
    if (jeton !== jetonChoixTheme || !r || !Array.isArray(r.candidats) || r.candidats.length === 0) return;
    etatTheme.couleurPerso = r.candidats[0];
    appliquerCouleurAccent(r.candidats[0]);
    if (options.fond) {
      couleursDetecteesThemes.set(options.fond, r.candidats[0]);
      peindrePastilleTheme(options.fond, r.candidats[0]);
    }
    sauvegarderPreferences();
    if (options.suggestions) afficherSuggestionsCouleur(r.candidats);
    basculerMode(r.mode);
  }, function () { /* the current colours and mode stay */ });
}

function choisirTheme(theme) {
  if (bloqueSiPochetteFondAppActive()) return;
  jetonChoixTheme++;
  etatTheme.swatch = theme.nom;
  etatTheme.couleurPerso = null;
  etatTheme.fondPerso = null;
  etatTheme.fondGalerie = theme.fond;
  appliquerCouleurAccent(theme.couleur);
  appliquerFondGalerie(theme.fond);
  appliquerAnalyseTheme(analyserImage(DOSSIER_APERCUS_FONDS + theme.fond), { fond: theme.fond, suggestions: true });
  rafraichirGrillesTheme();
  sauvegarderPreferences();
}

function choisirFondGalerie(nom) {
  if (bloqueSiPochetteFondAppActive()) return;
  jetonChoixTheme++;
  etatTheme.swatch = null;
  etatTheme.fondPerso = null;
  etatTheme.fondGalerie = nom;
  appliquerFondGalerie(nom);
  appliquerAnalyseTheme(analyserImage(DOSSIER_APERCUS_FONDS + nom), { suggestions: true });
  rafraichirGrillesTheme();
  sauvegarderPreferences();
}

function choisirFondPerso(chemin) {
  if (bloqueSiPochetteFondAppActive()) return;
  jetonChoixTheme++;
  etatTheme.swatch = null;
  etatTheme.fondPerso = chemin;
  appliquerFondPerso(chemin);
  appliquerAnalyseTheme(analyserImageDepuisChemin(chemin), { suggestions: true });
  rafraichirGrillesTheme();
  sauvegarderPreferences();
}

function choisirCouleur(hex) {
  jetonChoixTheme++;
  etatTheme.swatch = null;
  etatTheme.couleurPerso = hex;
  appliquerCouleurAccent(hex);
  rafraichirGrillesTheme();
  sauvegarderPreferences();
}

function creerElement(balise, classe) {
  const el = document.createElement(balise);
  if (classe) el.className = classe;
  return el;
}

function creerItemCouleur(hex, nom, actif) {
  const bouton = creerElement("button", "galerie-couleur-item" + (actif ? " actif" : ""));
  bouton.type = "button";
  const pastille = creerElement("span", "galerie-couleur-pastille");
  pastille.style.background = hex;
  const libelle = creerElement("span", "galerie-couleur-nom");
  libelle.textContent = nom;
  bouton.append(pastille, libelle);
  bouton.addEventListener("click", function () { choisirCouleur(hex); });
  return bouton;
}

function afficherSuggestionsCouleur(candidats) {
  const bloc = document.getElementById("bloc-suggestions-couleur");
  const liste = document.getElementById("suggestions-couleur-liste");
  if (!bloc || !liste) return;
  liste.replaceChildren();
  if (!candidats || candidats.length === 0) {
    bloc.hidden = true;
    return;
  }
  candidats.forEach(function (hex, i) {
    const item = creerItemCouleur(hex, String(hex).toUpperCase(), hex === etatTheme.couleurPerso);
    const pastille = item.querySelector(".galerie-couleur-pastille");
    if (i === 0) {
      const recommande = creerElement("span", "badge-recommande-couleur");
      recommande.textContent = texteTraduit("theme.recommande_badge", "Recommande");
      pastille.appendChild(recommande);
    }
    const rang = creerElement("span", "badge-rang-couleur");
    rang.textContent = String(i + 1);
    pastille.appendChild(rang);
    liste.appendChild(item);
  });
  bloc.hidden = false;
}

function peindrePastilleTheme(fond, hex) {
  const carte = document.querySelector('.theme-carte[data-fond="' + fond + '"] .theme-carte-pastille');
  if (carte) carte.style.background = hex;
}

function lancerDetectionCouleurTheme(theme) {
  if (!detectionsThemesAutorisees) return;
  if (couleursDetecteesThemes.has(theme.fond) || analysesThemesEnCours.has(theme.fond)) return;
  analysesThemesEnCours.add(theme.fond);
  analyserImage(DOSSIER_APERCUS_FONDS + theme.fond).then(function (r) {
    if (r && r.candidats && r.candidats.length > 0) {
      couleursDetecteesThemes.set(theme.fond, r.candidats[0]);
      peindrePastilleTheme(theme.fond, r.candidats[0]);
    }
  }, function () { /* tried again at the next render */ }).finally(function () { analysesThemesEnCours.delete(theme.fond); });
}

function imageParesseuse(src, classe) {
  const img = creerElement("img", classe);
  img.loading = "lazy";
  img.decoding = "async";
  img.alt = "";
  img.src = src;
  return img;
}

function rendreGrilleThemes() {
  const grille = document.getElementById("grille-themes");
  if (!grille) return;
  grille.replaceChildren();
  for (const theme of THEMES_COLLECTION) {
    const carte = creerElement("button", "theme-carte" + (etatTheme.swatch === theme.nom ? " actif" : ""));
    carte.type = "button";
    const libelle = texteTraduit("theme.libelle_numero", "Theme {{n}}", { n: theme.numero });
    carte.title = libelle;
    carte.dataset.fond = theme.fond;
    const bande = creerElement("span", "theme-carte-bande");
    const pastille = creerElement("span", "theme-carte-pastille");
    pastille.style.background = couleursDetecteesThemes.get(theme.fond) || theme.couleur;
    const nom = creerElement("span", "theme-carte-nom");
    nom.textContent = libelle;
    bande.append(pastille, nom);
    carte.append(imageParesseuse(DOSSIER_APERCUS_FONDS + theme.fond, "theme-carte-image"), bande);
    carte.addEventListener("click", function () { choisirTheme(theme); });
    grille.appendChild(carte);
    lancerDetectionCouleurTheme(theme);
  }
}

function nomsFondsGalerie() {
  const noms = [];
  for (let n = PREMIER_FOND_GALERIE; n <= TOTAL_FONDS_ECRAN; n++) noms.push("image" + n + ".jpg");
  return noms;
}

function nouveauTirageGalerie() {
  const reserve = nomsFondsGalerie();
  const tirage = [];
  const nombre = Math.min(NB_GALERIE_ALEATOIRE, reserve.length);
  for (let i = 0; i < nombre; i++) tirage.push(reserve.splice(Math.floor(Math.random() * reserve.length), 1)[0]);
  tirageGalerieActuel = tirage;
}

function rendreGrilleFonds() {
  const grille = document.getElementById("grille-fonds");
  if (!grille) return;
  grille.replaceChildren();
  for (const nom of galerieModeComplet ? nomsFondsGalerie() : tirageGalerieActuel) {
    const actif = !etatTheme.fondPerso && etatTheme.fondGalerie === nom;
    const item = creerElement("button", "galerie-fond-item" + (actif ? " actif" : ""));
    item.type = "button";
    item.title = nom.replace(/\.jpg$/, "");
    item.appendChild(imageParesseuse(DOSSIER_APERCUS_FONDS + nom, "galerie-fond-image"));
    item.addEventListener("click", function () { choisirFondGalerie(nom); });
    grille.appendChild(item);
  }
  const aleatoire = document.getElementById("btn-galerie-aleatoire");
  if (aleatoire) aleatoire.hidden = galerieModeComplet;
  const voirTout = document.getElementById("btn-galerie-voir-tout");
  if (voirTout) {
    voirTout.textContent = galerieModeComplet
      ? texteTraduit("theme.revenir_tirage_aleatoire", "Revenir au tirage aleatoire")
      : texteTraduit("theme.voir_toute_galerie", "Voir toute la galerie");
  }
}

function rendreGrilleCouleurs() {
  const grille = document.getElementById("grille-couleurs");
  if (!grille) return;
  grille.replaceChildren();
  for (const couleur of COULEURS_82) {
    grille.appendChild(creerItemCouleur(couleur.hex, couleur.nom, etatTheme.swatch === null && etatTheme.couleurPerso === couleur.hex));
  }
}

let grillesThemeRendues = false;

function rafraichirGrillesTheme() {
  grillesThemeRendues = true;
  rendreGrilleThemes();
  rendreGrilleFonds();
  rendreGrilleCouleurs();
}

function mettreAJourRemplissageCurseur(curseur) {
  if (!curseur) return;
  let min = Number(curseur.min), max = Number(curseur.max);
  if (!Number.isFinite(min) || curseur.min === "") min = 0;
  if (!Number.isFinite(max) || curseur.max === "" || max === min) max = 100;
  curseur.style.setProperty("--pourcentage", ((Number(curseur.value) - min) / (max - min)) * 100 + "%");
}

function regler(idCurseur, idLibelle, valeur, texte) {
  const curseur = document.getElementById(idCurseur);
  if (curseur) {
    curseur.value = String(valeur);
    mettreAJourRemplissageCurseur(curseur);
  }
  afficherTexte(idLibelle, texte);
}

function appliquerValeursAjustement(opacite, flou) {
  etatTheme.opacite = opacite;
  etatTheme.flou = flou;
  elRacine.style.setProperty("--card-opacity", String(opacite));
  elRacine.style.setProperty("--blur-amount", flou + "px");
  regler("curseur-opacite", "valeur-opacite", Math.round(opacite * 100), Math.round(opacite * 100) + "%");
  regler("curseur-flou", "valeur-flou", flou, flou + "px");
}

function reinitialiserAjustement() { appliquerValeursAjustement(0.22, 40); }
function reinitialiserAjustementLeger() { appliquerValeursAjustement(0.15, 0); }

function appliquerEffetVerre(actif) {
  document.body.classList.toggle("effet-verre-actif", actif);
  rafraichirBoutonEffetVerre();
}

// The button names what a click does, in the interface's language.
function rafraichirBoutonEffetVerre() {
  const actif = document.body.classList.contains("effet-verre-actif");
  afficherTexte("btn-effet-verre-basculer", actif ? texteTraduit("commun.desactiver", "Desactiver") : texteTraduit("theme.effet_verre_activer", "Activer"));
}

// A blur of 0 px is no filter at all: the window's backdrop then draws without a filter
// pass over the whole window at each frame.
function ecrireFlouApp(px) {
  appFlouFond = px;
  if (!elFenetrePrincipale) return;
  elFenetrePrincipale.style.setProperty("--app-flou-fond", px + "px");
  elFenetrePrincipale.classList.toggle("fond-flou-actif", px > 0);
}

function appliquerValeurFlouApp(px) {
  ecrireFlouApp(px);
  regler("curseur-app-flou", "valeur-app-flou", px, px + "px");
}

function policeParValeur(valeur) {
  return POLICES_DISPONIBLES.find(function (p) { return p.valeur === valeur; }) || null;
}

// The families this system has, lowercased (the host's start script gives them, and the
// default stack already cut to them); null when the host could not tell. WebKit looks an
// absent family up through the whole of fontconfig's alias lists, again for each weight and
// size the page uses: the stacks' Windows and macOS names made the page's first display cost
// a fifth of a second. A stack cut to the installed families draws the same font, the first
// one installed. The host cuts the default stack the same way (src/themes/polices.cpp).
const famillesInstallees = Array.isArray(window.__FAMILLES_POLICES__) && window.__FAMILLES_POLICES__.length > 0
  ? new Set(window.__FAMILLES_POLICES__) : null;

const FAMILLES_GENERIQUES = new Set(["serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui", "emoji", "math",
  "fangsong", "ui-serif", "ui-sans-serif", "ui-monospace", "ui-rounded"]);

function pileInstallee(pile) {
  if (!famillesInstallees) return pile;
  const gardees = pile.split(",").map(function (f) { return f.trim(); }).filter(function (f) {
    const nom = f.replace(/^["']|["']$/g, "").replace(/[A-Z]/g, function (c) { return c.toLowerCase(); });
    return FAMILLES_GENERIQUES.has(nom) || famillesInstallees.has(nom);
  });
  return gardees.length > 0 ? gardees.join(", ") : pile;
}

function appliquerPolice(valeur) {
  const police = policeParValeur(valeur) || POLICES_DISPONIBLES[0];
  elRacine.style.setProperty("--font-principale", pileInstallee(police.pile));
}

function construireChipsPolices() {
  const conteneur = document.getElementById("theme-police-chips");
  if (!conteneur) return;
  conteneur.replaceChildren();
  for (const police of POLICES_DISPONIBLES) {
    const chip = creerElement("button", "chip-single" + (police.valeur === policeActuelle ? " selectionne" : ""));
    chip.type = "button";
    chip.dataset.valeur = police.valeur;
    chip.style.fontFamily = pileInstallee(police.pile);
    chip.textContent = police.valeur === "systeme"
      ? police.nom + " (" + texteTraduit("theme.police_par_defaut", "par défaut") + ")" : police.nom;
    chip.addEventListener("click", function () {
      policeActuelle = police.valeur;
      appliquerPolice(police.valeur);
      marquerChip("theme-police-chips", police.valeur);
      sauvegarderPreferences();
    });
    conteneur.appendChild(chip);
  }
}

function remettreThemeParDefaut() {
  choisirTheme(trouverTheme("Theme 1"));
  appliquerValeursAjustement(0.22, 40);
  appliquerValeurFlouApp(0);
  policeActuelle = "systeme";
  appliquerPolice("systeme");
  marquerChip("theme-police-chips", "systeme");
  sauvegarderPreferences();
}

function mettreAJourEtatAdapterMode() {
  const boite = document.getElementById("chk-adapter-mode-pochette");
  if (!pochetteFondAppActive) adapterModeParPisteActif = false;
  if (boite) {
    boite.disabled = !pochetteFondAppActive;
    boite.checked = adapterModeParPisteActif;
  }
}

function appliquerPochetteFondApp(actif) {
  pochetteFondAppActive = actif;
  cocher("chk-pochette-fond-app", actif);
  if (actif) adapterModeParPisteActif = true;
  mettreAJourEtatAdapterMode();
  ecransSuite.rendreBarreLecture();
}

// -- wiring ---------------------------------------------------------------------------

cablerChamp("curseur-opacite", "input", function (e) {
  etatTheme.opacite = Number(e.target.value) / 100;
  afficherTexte("valeur-opacite", e.target.value + "%");
  elRacine.style.setProperty("--card-opacity", String(etatTheme.opacite));
  mettreAJourRemplissageCurseur(e.target);
});
cablerChamp("curseur-flou", "input", function (e) {
  etatTheme.flou = Number(e.target.value);
  afficherTexte("valeur-flou", e.target.value + "px");
  elRacine.style.setProperty("--blur-amount", e.target.value + "px");
  mettreAJourRemplissageCurseur(e.target);
});
cablerChamp("curseur-app-flou", "input", function (e) {
  ecrireFlouApp(Number(e.target.value));
  afficherTexte("valeur-app-flou", e.target.value + "px");
  mettreAJourRemplissageCurseur(e.target);
});
["curseur-opacite", "curseur-flou", "curseur-app-flou"].forEach(function (id) {
  cablerChamp(id, "change", function () { sauvegarderPreferences(); });
});
cablerClic("btn-ajustement-reinitialiser", function () {
  if (etatTheme.effetVerreActif) reinitialiserAjustement(); else reinitialiserAjustementLeger();
  sauvegarderPreferences();
});
cablerClic("btn-app-flou-reinitialiser", function () {
  appliquerValeurFlouApp(0);
  sauvegarderPreferences();
});
cablerClic("btn-effet-verre-basculer", function () {
  etatTheme.effetVerreActif = !etatTheme.effetVerreActif;
  if (etatTheme.effetVerreActif) {
    etatTheme.opaciteAvantEffetVerre = etatTheme.opacite;
    etatTheme.flouAvantEffetVerre = etatTheme.flou;
    appliquerValeursAjustement(0.22, 40);
  } else {
    appliquerValeursAjustement(nombreOuNull(etatTheme.opaciteAvantEffetVerre) ?? 0.22, nombreOuNull(etatTheme.flouAvantEffetVerre) ?? 40);
  }
  appliquerEffetVerre(etatTheme.effetVerreActif);
  sauvegarderPreferences();
});
cablerClic("btn-effet-verre-voir", function () {
  const ouvreur = window.__CADRE__.opener;
  Promise.resolve().then(function () { return ouvreur.openUrl(URL_EFFET_VERRE); })
    .catch(function (e) { log("Impossible d'ouvrir le lien : " + e); });
});
cablerClic("btn-parcourir-fond", async function () {
  try {
    const choix = await window.__CADRE__.dialog.open({
      multiple: false, directory: false,
      filters: [{ name: texteTraduit("outils.categorie_images", "Images"), extensions: ["png", "jpg", "jpeg", "webp", "bmp"] }],
    });
    const chemin = Array.isArray(choix) ? choix[0] : choix;
    if (typeof chemin === "string" && chemin !== "") choisirFondPerso(chemin);
  } catch (e) {
    log("Impossible d'ouvrir le selecteur de fichier : " + e);
  }
});
cablerChamp("couleur-perso", "input", function (e) { choisirCouleur(e.target.value); });
cablerClic("btn-galerie-aleatoire", function () {
  nouveauTirageGalerie();
  rendreGrilleFonds();
});
cablerClic("btn-galerie-voir-tout", function () {
  galerieModeComplet = !galerieModeComplet;
  rendreGrilleFonds();
});
cablerClic("btn-remettre-theme-defaut", remettreThemeParDefaut);
cablerChamp("chk-pochette-fond-app", "change", function (e) {
  appliquerPochetteFondApp(e.target.checked);
  sauvegarderPreferences();
});
cablerChamp("chk-adapter-mode-pochette", "change", function (e) {
  adapterModeParPisteActif = e.target.checked;
  sauvegarderPreferences();
});
document.querySelectorAll('.nav-item[data-onglet="theme"]').forEach(function (el) {
  el.addEventListener("click", function () {
    if (!grillesThemeRendues) rafraichirGrillesTheme();
    if (detectionsThemesAutorisees) return;
    detectionsThemesAutorisees = true;
    THEMES_COLLECTION.forEach(lancerDetectionCouleurTheme);
  });
});

nouveauTirageGalerie();
construireChipsPolices();
// The grids are first rendered by the stored preferences' application, with the theme
// they mark; a start whose preferences could not be read renders them on the tab's first
// opening.

// -- stored state ---------------------------------------------------------------------

function texteOuNull(v) {
  return typeof v === "string" && v !== "" ? v : null;
}

declarerPreferences({
  nom: "theme",
  cles: {
    themeSwatch: { defaut: null, lire: function () { return etatTheme.swatch; } },
    themeCouleurPerso: { defaut: null, lire: function () { return etatTheme.couleurPerso; } },
    themeFondPerso: { defaut: null, lire: function () { return etatTheme.fondPerso; } },
    themeFondGalerie: { defaut: "image1.jpg", lire: function () { return etatTheme.fondGalerie; } },
    themeOpacite: { defaut: 0.22, nombre: true, lire: function () { return etatTheme.opacite; } },
    themeFlou: { defaut: 40, nombre: true, lire: function () { return etatTheme.flou; } },
    themePolice: { defaut: "systeme", lire: function () { return policeActuelle; } },
    themeEffetVerreActif: { defaut: false, lire: function () { return etatTheme.effetVerreActif; } },
    themeOpaciteAvantEffetVerre: { defaut: null, lire: function () { return nombreOuNull(etatTheme.opaciteAvantEffetVerre); } },
    themeFlouAvantEffetVerre: { defaut: null, lire: function () { return nombreOuNull(etatTheme.flouAvantEffetVerre); } },
  },
  appliquer(v, p) {
    const jamaisConfigure = !texteOuNull(p.themeSwatch) && !texteOuNull(p.themeCouleurPerso) && !texteOuNull(p.themeFondPerso);
    etatTheme.swatch = jamaisConfigure ? "Theme 1" : texteOuNull(p.themeSwatch);
    etatTheme.couleurPerso = texteOuNull(p.themeCouleurPerso);
    etatTheme.fondPerso = texteOuNull(p.themeFondPerso);
    etatTheme.fondGalerie = texteOuNull(p.themeFondGalerie) || "image1.jpg";
    etatTheme.opacite = typeof p.themeOpacite === "number" ? borner(p.themeOpacite, 0.05, 0.6) : 0.22;
    etatTheme.flou = typeof p.themeFlou === "number" ? borner(p.themeFlou, 0, 80) : 40;
    etatTheme.effetVerreActif = p.themeEffetVerreActif === true;
    etatTheme.opaciteAvantEffetVerre = nombreOuNull(p.themeOpaciteAvantEffetVerre);
    etatTheme.flouAvantEffetVerre = nombreOuNull(p.themeFlouAvantEffetVerre);

    policeActuelle = typeof p.themePolice === "string" && p.themePolice !== "" ? p.themePolice : "systeme";
    appliquerPolice(policeActuelle);
    marquerChip("theme-police-chips", policeParValeur(policeActuelle) ? policeActuelle : null);

    const theme = etatTheme.swatch ? trouverTheme(etatTheme.swatch) : null;
    jetonChoixTheme++;
    if (theme) {
      appliquerCouleurAccent(etatTheme.couleurPerso || theme.couleur);
      appliquerFondGalerie(theme.fond);
      if (jamaisConfigure || !etatTheme.couleurPerso) appliquerAnalyseTheme(analyserImage(DOSSIER_APERCUS_FONDS + theme.fond), {});
    } else {
      appliquerCouleurAccent(etatTheme.couleurPerso || COULEUR_PERSO_DEFAUT);
      if (etatTheme.fondPerso) appliquerFondPerso(etatTheme.fondPerso); else appliquerFondGalerie(etatTheme.fondGalerie);
    }
    appliquerValeursAjustement(etatTheme.opacite, etatTheme.flou);
    appliquerEffetVerre(etatTheme.effetVerreActif);
    // The tab is not the first screen: at start its grids are built once the start is
    // over, unless the tab is opened before.
    if (grillesThemeRendues) rafraichirGrillesTheme();
    else setTimeout(function () { if (!grillesThemeRendues) rafraichirGrillesTheme(); }, 0);
  },
});

declarerPreferences({
  nom: "ambiance et arriere-plan",
  cles: {
    appFlouFond: { defaut: 0, nombre: true, lire: function () { return appFlouFond; } },
    pochetteFondAppActive: { defaut: false, lire: function () { return pochetteFondAppActive; } },
    adapterModeParPisteActif: { defaut: false, lire: function () { return adapterModeParPisteActif; } },
  },
  appliquer(v, p) {
    appliquerValeurFlouApp(typeof p.appFlouFond === "number" && Number.isFinite(p.appFlouFond) ? borner(p.appFlouFond, 0, 100) : 0);
    pochetteFondAppActive = !!p.pochetteFondAppActive;
    adapterModeParPisteActif = !!p.adapterModeParPisteActif;
    cocher("chk-pochette-fond-app", pochetteFondAppActive);
    mettreAJourEtatAdapterMode();
  },
});
