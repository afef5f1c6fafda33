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

// The engine and the resume keep their own keys: their boxes show the values they applied.
declarerPreferences({
  nom: "reglages du lecteur",
  cles: {},
  appliquer() {
    cocher("chk-lecture-auto-suivant", lectureAutoSuivant);
    cocher("chk-reprendre-lecture", reprendreLecture);
  },
});
