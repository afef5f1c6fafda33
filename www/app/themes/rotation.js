// Theme rotation: another collection theme at a chosen interval. The time of the last
// rotation is stored, so that a restart neither restarts nor skips the interval.
"use strict";

const ROTATION_THEME_INTERVALLES = [
  { valeur: 21600000, cle: "theme.rotation_6h", texte: "Toutes les 6 heures" },
  { valeur: 43200000, cle: "theme.rotation_12h", texte: "Toutes les 12 heures" },
  { valeur: 86400000, cle: "theme.rotation_24h", texte: "Tous les jours" },
  { valeur: 259200000, cle: "theme.rotation_3j", texte: "Tous les 3 jours" },
  { valeur: 604800000, cle: "theme.rotation_7j", texte: "Toutes les semaines" },
];
const ROTATION_THEME_INTERVALLE_DEFAUT = 86400000;

let rotationThemeActive = false;
let rotationThemeIntervalleMs = ROTATION_THEME_INTERVALLE_DEFAUT;
let rotationThemeDerniere = null;

function construireChipsRotationTheme() {
  const conteneur = document.getElementById("theme-rotation-intervalle-chips");
  if (!conteneur) return;
  conteneur.replaceChildren();
  for (const intervalle of ROTATION_THEME_INTERVALLES) {
    const chip = document.createElement("button");
    chip.type = "button";
    chip.className = "chip-single" + (intervalle.valeur === rotationThemeIntervalleMs ? " selectionne" : "");
    chip.dataset.valeur = String(intervalle.valeur);
    chip.textContent = texteTraduit(intervalle.cle, intervalle.texte);
    chip.addEventListener("click", function () {
      rotationThemeIntervalleMs = intervalle.valeur;
      marquerChip("theme-rotation-intervalle-chips", String(intervalle.valeur));
      sauvegarderPreferences();
    });
    conteneur.appendChild(chip);
  }
}

function verifierRotationThemeAutomatique() {
  if (!rotationThemeActive) return;
  if (rotationThemeDerniere === null) {
    rotationThemeDerniere = Date.now();
    sauvegarderPreferences();
    return;
  }
  if (Date.now() - rotationThemeDerniere < rotationThemeIntervalleMs) return;
  const candidats = THEMES_COLLECTION.filter(function (th) { return th.nom !== etatTheme.swatch; });
  if (candidats.length === 0) return;
  // A refusal (the cover is the background) still counts as the rotation of this interval.
  choisirTheme(candidats[Math.floor(Math.random() * candidats.length)]);
  rotationThemeDerniere = Date.now();
  sauvegarderPreferences();
}

cablerChamp("chk-rotation-theme", "change", function (e) {
  rotationThemeActive = e.target.checked;
  if (rotationThemeActive && rotationThemeDerniere === null) rotationThemeDerniere = Date.now();
  sauvegarderPreferences();
});

construireChipsRotationTheme();

declarerPreferences({
  nom: "rotation du theme",
  cles: {
    rotationThemeActive: { defaut: false, lire: function () { return rotationThemeActive; } },
    rotationThemeIntervalleMs: { defaut: ROTATION_THEME_INTERVALLE_DEFAUT, nombre: true, lire: function () { return rotationThemeIntervalleMs; } },
    rotationThemeDerniere: { defaut: null, lire: function () { return nombreOuNull(rotationThemeDerniere); } },
  },
  appliquer(v, p) {
    rotationThemeActive = p.rotationThemeActive === true;
    cocher("chk-rotation-theme", rotationThemeActive);
    rotationThemeIntervalleMs = typeof p.rotationThemeIntervalleMs === "number" && Number.isFinite(p.rotationThemeIntervalleMs)
      ? p.rotationThemeIntervalleMs : ROTATION_THEME_INTERVALLE_DEFAUT;
    rotationThemeDerniere = nombreOuNull(p.rotationThemeDerniere);
    construireChipsRotationTheme();
  },
});
