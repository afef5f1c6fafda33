// The download history's records and the helpers that fill them; the history screen draws
// them (rendreHistorique).
"use strict";

let historique = [];
let prochainIdHistorique = 1;

function construireInfoLigneHistorique(artiste, duree, format, libelleQualite, taille) {
  const parties = [];
  if (artiste) parties.push(String(artiste));
  if (duree) parties.push(formatDuree(duree));
  if (format) parties.push(String(format).toUpperCase());
  if (libelleQualite) parties.push(String(libelleQualite));
  if (taille) parties.push("~" + tailleLisible(taille));
  return parties.join(" \u00b7 ");
}

// The remote thumbnail stays until a local one exists; playlist cards keep theirs.
function remplacerVignetteHistoriqueParVersionLocale(id, chemin) {
  if (!chemin) return;
  const echec = function (raison) { log("Miniature locale non regeneree pour \"" + chemin + "\" : " + raison); };
  const typeMedia = estCheminAudio(chemin) ? "audio" : "video";
  invoke("generer_miniature", { chemin: chemin, typeMedia: typeMedia, grande: false, tresGrande: false }).then(function (miniature) {
    if (!miniature) {
      echec("aucune miniature");
      return;
    }
    const entree = historique.find(function (h) { return h && h.id === id; });
    if (!entree || entree.type === "playlist") return;
    entree.vignette = window.__CADRE__.core.convertFileSrc(miniature);
    rendreHistorique();
    sauvegarderPreferences();
  }, echec);
}
