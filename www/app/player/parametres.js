// The player's settings: the playback toggles and the library's display thresholds, each
// acting at once and saved with the preferences.
"use strict";

// One digit only, never below the floor while typing; on leaving, bounded to floor..9,
// an empty field or a 0 reading as the floor, then saved and the matching views redrawn.
function cablerSeuilMinimum(elInput, plancher, rafraichir) {
  if (!elInput) return;
  elInput.addEventListener("input", function () {
    const chiffre = String(elInput.value).replace(/\D/g, "").slice(0, 1);
    const texte = chiffre === "" ? "" : String(Math.max(plancher, Number(chiffre)));
    if (elInput.value !== texte) elInput.value = texte;
  });
  elInput.addEventListener("change", function () {
    const n = Math.trunc(Number(elInput.value));
    elInput.value = String(Math.min(9, Math.max(plancher, Number.isFinite(n) && n !== 0 ? n : plancher)));
    sauvegarderPreferences();
    rafraichir();
  });
}

cablerSeuilMinimum(elementParId("parametres-album-min-titres"), 2, function () {
  rendreAlbums();
  choisirEtRendreAlbumsAleatoiresAccueil();
});
cablerSeuilMinimum(elementParId("parametres-dossier-musiques-min"), 2, function () {
  rendreDossiersMusiques();
  choisirEtRendreDossiersAleatoiresAccueil();
});
cablerSeuilMinimum(elementParId("parametres-dossier-videos-min"), 2, function () {
  rendreDossiersVideos();
  choisirEtRendreDossiersAleatoiresAccueil();
});
cablerSeuilMinimum(elementParId("parametres-artiste-min-titres"), 1, function () {
  rendreArtistes();
  choisirEtRendreArtistesSimilairesAccueil();
});

cablerChamp("chk-lecture-auto-suivant", "change", function (e) {
  lectureAutoSuivant = e.target.checked;
  sauvegarderPreferences();
});
cablerChamp("chk-reprendre-lecture", "change", function (e) {
  reprendreLecture = e.target.checked;
  sauvegarderPreferences();
});

// The library's thresholds: fields of this section, read by the library screens. Declared
// with the fields, which come with the suite: applied once they are in the page.
const SEUILS_BIBLIOTHEQUE = [
  ["albumMinTitres", "parametres-album-min-titres", 2, 2], ["dossierMusiquesMin", "parametres-dossier-musiques-min", 2, 2],
  ["dossierVideosMin", "parametres-dossier-videos-min", 2, 2], ["artisteMinTitres", "parametres-artiste-min-titres", 1, 1],
];

declarerPreferences({
  nom: "seuils de la bibliotheque",
  cles: Object.fromEntries(SEUILS_BIBLIOTHEQUE.map(function ([cle, id, defaut, min]) {
    return [cle, { defaut: defaut, min: min, max: 9, lire: function () { return compteChamp(id, defaut, min, 9); } }];
  })),
  appliquer(v) {
    for (const [cle, id] of SEUILS_BIBLIOTHEQUE) {
      const el = elementParId(id);
      if (el) el.value = String(v[cle]);
    }
  },
});

// The engine and the resume keep their own keys: their boxes show the values they applied.
declarerPreferences({
  nom: "reglages du lecteur",
  cles: {},
  appliquer() {
    cocher("chk-lecture-auto-suivant", lectureAutoSuivant);
    cocher("chk-reprendre-lecture", reprendreLecture);
  },
});
