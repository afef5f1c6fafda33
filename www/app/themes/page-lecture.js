// The now-playing page's own themes and the player's appearance: the page theme class,
// the full-frame pages' background blur, veil and source, and the player bar's two
// effects. The player's markup brings the elements; each step here acts on those present.
"use strict";

const THEMES_LECTEUR_PAGE = [
  { id: "1", image: "theme1_anneau.png" },
  { id: "2", image: "theme2_widget.png" },
];
const FLOU_PAGE_LECTURE_DEFAUT = 62;

let themeLecteurPageActuel = "1";
let pageLectureVarianteDisqueActif = false;
let flouPageLecture = FLOU_PAGE_LECTURE_DEFAUT;
let assombrissementPageLecture = 0;
let fondPageLectureSuitPochette = true;
let fondDynamiqueAudioActif = false;
let pochetteCoinActive = true;

function elementsPageLecture() {
  return document.querySelectorAll(".lecteur-page-pleine");
}

function appliquerThemeLecteurPage() {
  elementsPageLecture().forEach(function (page) {
    for (const theme of THEMES_LECTEUR_PAGE) page.classList.remove("theme-" + theme.id);
    page.classList.add("theme-" + themeLecteurPageActuel);
  });
}

function construireReglagesTheme1(carte) {
  const apercu = document.createElement("img");
  apercu.className = "apercu-config-theme-lecteur-page";
  apercu.loading = "lazy";
  apercu.alt = "";
  apercu.src = "images/theme1_disque.png";
  const ligne = document.createElement("label");
  ligne.className = "toggle-switch";
  const boite = document.createElement("input");
  boite.type = "checkbox";
  boite.id = "chk-page-lecture-variante-disque";
  boite.checked = pageLectureVarianteDisqueActif;
  const piste = document.createElement("span");
  piste.className = "toggle-piste";
  const bouton = document.createElement("span");
  bouton.className = "toggle-bouton";
  piste.appendChild(bouton);
  const texte = document.createElement("span");
  texte.textContent = texteTraduit("lecteur.theme1_reglage_disque", "Disque vinyle décoratif au centre, à la place de l'anneau");
  ligne.append(boite, piste, texte);
  boite.addEventListener("change", function () {
    appliquerVarianteCentrePageLecture(boite.checked);
    sauvegarderPreferences();
  });
  carte.append(apercu, ligne);
}

const REGLAGES_THEMES_LECTEUR_PAGE = { 1: construireReglagesTheme1 };

function rendreConfigThemeLecteurPage() {
  const conteneur = document.getElementById("bloc-config-theme-lecteur-page-conteneur");
  const carte = document.getElementById("bloc-config-theme-lecteur-page");
  const construire = Object.prototype.hasOwnProperty.call(REGLAGES_THEMES_LECTEUR_PAGE, themeLecteurPageActuel)
    ? REGLAGES_THEMES_LECTEUR_PAGE[themeLecteurPageActuel] : null;
  if (!conteneur || !carte) return;
  if (!construire) {
    conteneur.hidden = true;
    return;
  }
  carte.replaceChildren();
  const entete = document.createElement("div");
  entete.className = "entete-bloc-theme";
  const titre = document.createElement("h3");
  titre.textContent = texteTraduit("lecteur.theme_page_config_titre", "Configuration du thème");
  entete.appendChild(titre);
  carte.appendChild(entete);
  construire(carte);
  conteneur.hidden = false;
}

function rendreGrilleThemesLecteurPage() {
  const grille = document.getElementById("grille-themes-lecteur-page");
  if (grille) {
    grille.replaceChildren();
    for (const theme of THEMES_LECTEUR_PAGE) {
      const carte = document.createElement("button");
      carte.type = "button";
      carte.className = "carte-theme-lecteur-page" + (theme.id === themeLecteurPageActuel ? " active" : "");
      carte.dataset.themeId = theme.id;
      const img = document.createElement("img");
      img.loading = "lazy";
      img.alt = "";
      img.src = "images/" + theme.image;
      const bande = document.createElement("span");
      bande.className = "carte-theme-lecteur-page-scrim";
      bande.textContent = texteTraduit("lecteur.theme_page_nom", "Theme {{n}}", { n: theme.id });
      carte.append(img, bande);
      carte.addEventListener("click", function () {
        themeLecteurPageActuel = theme.id;
        appliquerThemeLecteurPage();
        sauvegarderPreferences();
        rendreGrilleThemesLecteurPage();
      });
      grille.appendChild(carte);
    }
  }
  rendreConfigThemeLecteurPage();
}

function appliquerVarianteCentrePageLecture(actif) {
  pageLectureVarianteDisqueActif = !!actif;
  elementsPageLecture().forEach(function (page) { page.classList.toggle("pl-variante-disque", pageLectureVarianteDisqueActif); });
  cocher("chk-page-lecture-variante-disque", pageLectureVarianteDisqueActif);
}

function elLecteurApp() {
  return document.getElementById("lecteur-app");
}

function appliquerValeursApparencePageLecture(flou, assombrissement) {
  flouPageLecture = flou;
  assombrissementPageLecture = assombrissement;
  const app = elLecteurApp();
  if (app) {
    app.style.setProperty("--pl-flou-fond", flou + "px");
    app.style.setProperty("--pl-scrim-alpha", String(assombrissement));
  }
  const pourcent = Math.round(assombrissement * 100);
  regler("curseur-page-lecture-flou", "valeur-page-lecture-flou", flou, flou + "px");
  regler("curseur-page-lecture-assombrissement", "valeur-page-lecture-assombrissement", pourcent, pourcent + "%");
}

function appliquerFondPageLectureSuitPochette(actif) {
  fondPageLectureSuitPochette = !!actif;
  cocher("chk-page-lecture-fond-suit-pochette", fondPageLectureSuitPochette);
  const app = elLecteurApp();
  if (app) app.classList.toggle("fond-app", !fondPageLectureSuitPochette);
}

function mettreAJourFondAudio() {
  const barre = document.getElementById("lecteur-barre-lecture");
  if (barre) barre.classList.toggle("lecteur-fond-audio-actif", ecransSuite.sectionLecteurActuelle() !== "videos" && fondDynamiqueAudioActif);
}

function mettreAJourPochetteCoin() {
  const barre = document.getElementById("lecteur-barre-lecture");
  if (barre) barre.classList.toggle("pochette-coin-active", pochetteCoinActive);
  afficherTexte("menu-item-pochette-coin-texte", pochetteCoinActive
    ? texteTraduit("lecteur.masquer_pochette", "Masquer la pochette")
    : texteTraduit("lecteur.afficher_pochette", "Afficher la pochette"));
}

// The player's screens come with the suite, after the start applied these preferences.
document.addEventListener("marquage-suite-arrive", function () {
  appliquerThemeLecteurPage();
  appliquerVarianteCentrePageLecture(pageLectureVarianteDisqueActif);
  appliquerValeursApparencePageLecture(flouPageLecture, assombrissementPageLecture);
  appliquerFondPageLectureSuitPochette(fondPageLectureSuitPochette);
  mettreAJourFondAudio();
  mettreAJourPochetteCoin();
});

// The options-menu entry of the cover preview.
function basculerPochetteCoin() {
  pochetteCoinActive = !pochetteCoinActive;
  cocher("chk-pochette-coin", pochetteCoinActive);
  mettreAJourPochetteCoin();
  sauvegarderPreferences();
}

cablerChamp("curseur-page-lecture-flou", "input", function (e) {
  flouPageLecture = Number(e.target.value);
  afficherTexte("valeur-page-lecture-flou", e.target.value + "px");
  const app = elLecteurApp();
  if (app) app.style.setProperty("--pl-flou-fond", e.target.value + "px");
  mettreAJourRemplissageCurseur(e.target);
});
cablerChamp("curseur-page-lecture-assombrissement", "input", function (e) {
  assombrissementPageLecture = Number(e.target.value) / 100;
  afficherTexte("valeur-page-lecture-assombrissement", e.target.value + "%");
  const app = elLecteurApp();
  if (app) app.style.setProperty("--pl-scrim-alpha", String(assombrissementPageLecture));
  mettreAJourRemplissageCurseur(e.target);
});
["curseur-page-lecture-flou", "curseur-page-lecture-assombrissement"].forEach(function (id) {
  cablerChamp(id, "change", function () { sauvegarderPreferences(); });
});
cablerClic("btn-page-lecture-apparence-reinitialiser", function () {
  appliquerValeursApparencePageLecture(FLOU_PAGE_LECTURE_DEFAUT, 0);
  appliquerFondPageLectureSuitPochette(true);
  sauvegarderPreferences();
});
cablerChamp("chk-page-lecture-fond-suit-pochette", "change", function (e) {
  appliquerFondPageLectureSuitPochette(e.target.checked);
  sauvegarderPreferences();
});
cablerChamp("chk-fond-dynamique-audio", "change", function (e) {
  fondDynamiqueAudioActif = e.target.checked;
  mettreAJourFondAudio();
  sauvegarderPreferences();
});
cablerChamp("chk-pochette-coin", "change", function (e) {
  pochetteCoinActive = e.target.checked;
  mettreAJourPochetteCoin();
  sauvegarderPreferences();
});

rendreGrilleThemesLecteurPage();

declarerPreferences({
  nom: "page de lecture",
  cles: {
    fondDynamiqueAudio: { defaut: false, lire: function () { return fondDynamiqueAudioActif; } },
    themeLecteurPageActuel: { defaut: "1", lire: function () { return themeLecteurPageActuel; } },
    pageLectureFlouFond: { defaut: FLOU_PAGE_LECTURE_DEFAUT, nombre: true, lire: function () { return flouPageLecture; } },
    pageLectureAssombrissementFond: { defaut: 0, nombre: true, lire: function () { return assombrissementPageLecture; } },
    pageLectureFondSuitPochette: { defaut: true, lire: function () { return fondPageLectureSuitPochette; } },
    pageLectureVarianteDisque: { defaut: false, lire: function () { return pageLectureVarianteDisqueActif; } },
    pochetteCoinActive: { defaut: true, lire: function () { return pochetteCoinActive; } },
  },
  appliquer(v, p) {
    const nombre = function (x, defaut) { return typeof x === "number" && Number.isFinite(x) ? x : defaut; };
    fondDynamiqueAudioActif = !!p.fondDynamiqueAudio;
    cocher("chk-fond-dynamique-audio", fondDynamiqueAudioActif);
    mettreAJourFondAudio();
    themeLecteurPageActuel = typeof p.themeLecteurPageActuel === "string" && p.themeLecteurPageActuel !== "" ? p.themeLecteurPageActuel : "1";
    rendreGrilleThemesLecteurPage();
    appliquerThemeLecteurPage();
    appliquerValeursApparencePageLecture(nombre(p.pageLectureFlouFond, FLOU_PAGE_LECTURE_DEFAUT), nombre(p.pageLectureAssombrissementFond, 0));
    appliquerFondPageLectureSuitPochette(p.pageLectureFondSuitPochette !== false);
    appliquerVarianteCentrePageLecture(!!p.pageLectureVarianteDisque);
    pochetteCoinActive = p.pochetteCoinActive !== false;
    cocher("chk-pochette-coin", pochetteCoinActive);
    mettreAJourPochetteCoin();
  },
});
