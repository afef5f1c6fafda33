// The player bar as the engine needs it: title, artist, time, and the two classes that
// tell a video is current. The full bar and the now-playing page build on these elements.
"use strict";

const elBarreLecture = document.getElementById("lecteur-barre-lecture");
const elBarreTitre = document.getElementById("lecteur-barre-titre");
const elBarreArtiste = document.getElementById("lecteur-barre-artiste");
const elBarreTemps = document.getElementById("lecteur-barre-temps");

function rendreBarreLecture() {
  const actuel = fichierCourant();
  if (elBarreLecture) {
    elBarreLecture.hidden = fileDattente.length === 0;
    const video = !!actuel && actuel.typeMedia !== "audio";
    elBarreLecture.classList.toggle("lecteur-barre-lecture-video", video);
    elBarreLecture.classList.toggle("lecteur-fond-video-reel", video);
  }
  if (elBarreTitre) elBarreTitre.textContent = actuel ? actuel.nom || "" : texteTraduit("lecteur.aucune_lecture", "Aucune lecture en cours");
  if (elBarreArtiste) elBarreArtiste.textContent = actuel ? actuel.artiste || texteTraduit("lecteur.artiste_inconnu", "Artiste inconnu") : "";
  mettreAJourSeek();
  emettreEtatWidget();
}

function mettreAJourSeek() {
  if (!elBarreTemps) return;
  elBarreTemps.textContent = formatDuree(elLecteurMedia.currentTime || 0) + " / "
    + (Number.isFinite(elLecteurMedia.duration) ? formatDuree(elLecteurMedia.duration) : "--:--");
}

[elLecteurMediaPrincipal, elLecteurMediaInactif].forEach(function (el) {
  el.addEventListener("timeupdate", function () { if (el === elLecteurMedia) mettreAJourSeek(); });
  el.addEventListener("loadedmetadata", function () { if (el === elLecteurMedia) mettreAJourSeek(); });
});
