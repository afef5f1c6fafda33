// The player's settings: the playback toggles and the library's display thresholds, each
// acting at once and saved with the preferences.
"use strict";

// One digit only, never below the floor, so that two digits can never be typed or pasted.
function cablerSeuilMinimum(elInput, plancher, rafraichir) {
  if (!elInput) return;
  elInput.addEventListener("input", function () {
    const chiffre = String(elInput.value).replace(/\D/g, "").slice(0, 1);
    if (chiffre === "") elInput.value = "";
    else elInput.value = String(Math.max(plancher, Number(chiffre)));
  });
  elInput.addEventListener("change", function () {
    const n = Number(elInput.value) || plancher;
    elInput.value = String(Math.min(9, Math.max(plancher, n)));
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

// The engine and the resume keep their own keys: their boxes show the values they applied.
declarerPreferences({
  nom: "reglages du lecteur",
  cles: {},
  appliquer() {
    cocher("chk-lecture-auto-suivant", lectureAutoSuivant);
    cocher("chk-reprendre-lecture", reprendreLecture);
  },
});
