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

declarerPreferences({
  nom: "historique",
  cles: { historique: { defaut: [], lire: function () { return historique; } } },
  appliquer(v, stocke) {
    historique = Array.isArray(stocke.historique) ? stocke.historique : [];
    prochainIdHistorique = historique.reduce(function (max, h) { return Math.max(max, Number(h && h.id) || 0); }, 0) + 1;
    rendreHistorique();
    for (const h of historique) {
      if (h.type === "playlist" || !h.chemin) continue;
      if (h.vignette && String(h.vignette).includes("asset.localhost")) continue;
      remplacerVignetteHistoriqueParVersionLocale(h.id, h.chemin);
    }
    verifierFichiersHistoriqueIntrouvables();
  },
});

function ajouterVideoTermineeAHistorique(entree, p) {
  const videos = (entree.info && entree.info.entries) || [];
  const video = videos.find(function (v) { return v.url === p.url; });
  let h = historique.find(function (x) { return x.type === "playlist" && x.urlOrigine === entree.url; });
  if (!h) {
    h = {
      id: prochainIdHistorique++,
      type: "playlist",
      urlOrigine: entree.url,
      titre: entree.info && entree.info.title,
      vignettes: [],
      videosTerminees: [],
      sousTitre: "",
      qualiteValeur: entree.reglages ? entree.reglages.quality : "",
      dateAjout: Date.now(),
    };
    historique.unshift(h);
  }
  const vignette = (video && video.thumbnail) || null;
  h.videosTerminees.push({ titre: (video && video.title) || p.url, url: p.url, vignette: vignette, chemin: p.chemin || null });
  if (vignette && h.vignettes.length < 3) h.vignettes.push(vignette);
  if (p.chemin && vignette && !estCheminAudio(p.chemin)) {
    invoquerSansAttendre("sauvegarder_pochette_reelle", { chemin: p.chemin, urlPochette: vignette });
  }
  const n = h.videosTerminees.length;
  h.sousTitre = texteTraduit("historique.videos_terminees", n === 1 ? "{{count}} video terminee" : "{{count}} videos terminees", { count: n });
  rendreHistorique();
  sauvegarderPreferences();
  signalerTelechargementReussi();
}
