// Handlers of the host's events on the main page. Each finds its element by a stable key
// (job id, video URL, folder) and patches only that element, so several jobs can progress
// at once without re-rendering whole lists. The lists they update belong to their screens.
"use strict";

function fileAttenteCourante() {
  return typeof fileAttente !== "undefined" && Array.isArray(fileAttente) ? fileAttente : [];
}

function ligneFileAttente(idEntree) {
  const liste = document.getElementById("file-attente-liste");
  if (!liste) return null;
  // Compared as values rather than through a selector, so no key needs escaping.
  return Array.from(liste.querySelectorAll("[data-id-file-attente]")).find(function (el) {
    return el.dataset.idFileAttente === String(idEntree);
  }) || null;
}

function surRaduvevaLog(ligne) {
  log(ligne);
  const barres = typeof progresLocalActifs !== "undefined" && progresLocalActifs ? progresLocalActifs : [];
  if (barres.length === 0) return;
  const secondes = extraireSecondesFfmpeg(String(ligne));
  if (secondes === null || secondes === undefined) return;
  // The tool output is shared and not tagged by job: every running bar follows it.
  for (const p of barres) {
    const remplissage = p.elBarre && p.elBarre.querySelector(".barre-progression-remplissage");
    if (!remplissage || !(p.dureeTotale > 0)) continue;
    const pourcentage = Math.min(100, Math.max(0, (secondes / p.dureeTotale) * 100));
    remplissage.style.width = pourcentage.toFixed(1) + "%";
  }
}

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

// Events reach only the running playlist; its rows are patched only while it is shown.
function surPlaylistProgres(p) {
  const entree = playlistActiveCourante();
  const echec = p.echec === true;
  const termine = !p.en_cours && p.pourcentage === 100;
  let ligne = null;
  if (entree && entreePlaylistAffichee === entree) {
    const liste = document.getElementById("playlist-liste");
    const fermer = liste ? Array.from(liste.querySelectorAll(".carte-fermer[data-url]")).find(function (el) {
      return el.dataset.url === String(p.url);
    }) : null;
    ligne = fermer ? fermer.closest(".ligne-video-playlist") : null;
  }

  if (entree) {
    if (!(entree.echecsUrls instanceof Set)) entree.echecsUrls = new Set();
    if (echec) entree.echecsUrls.add(p.url);
    else entree.echecsUrls.delete(p.url);
  }

  if (ligne && echec) {
    marquerLigneEchec(ligne);
  } else if (ligne && termine) {
    marquerLigneTerminee(ligne);
  } else if (ligne && p.en_cours) {
    // A final event short of 100 is a stopped video: it keeps its last percentage.
    if (typeof p.pourcentage === "number") {
      const vitesse = texteVitesse(p.vitesse_mo_s);
      texteProgresVideo(ligne, " " + p.pourcentage.toFixed(1) + "%" + (vitesse ? " · " + vitesse : ""));
    } else {
      texteProgresVideo(ligne, " " + texteTraduit("lecteur.progression_en_cours", "en cours..."));
    }
  }

  if (entree && termine) ajouterVideoTermineeAHistorique(entree, p);

  if (entree && typeof p.pourcentage === "number" && entree.nbVideosTotal > 0) {
    if (!(entree.progressionParVideo instanceof Map)) entree.progressionParVideo = new Map();
    entree.progressionParVideo.set(p.url, p.pourcentage);
    let somme = 0;
    for (const v of entree.progressionParVideo.values()) somme += v;
    entree.pourcentageGlobal = Math.round(somme / entree.nbVideosTotal);
    if (entreePlaylistAffichee === entree) anneauPlaylist(entree.pourcentageGlobal);
    const rangee = ligneFileAttente(entree.id);
    if (rangee) {
      const anneau = rangee.querySelector(".miniature-anneau");
      if (anneau) anneau.style.setProperty("--pourcentage", String(entree.pourcentageGlobal));
      const progres = rangee.querySelector(".progres-video");
      if (progres) progres.textContent = entree.pourcentageGlobal + "%";
    }
  }
}

function surTelechargementProgres(p) {
  const entree = fileAttenteCourante().find(function (e) { return e.type === "video" && e.idTelechargement === p.id; });
  if (!entree) return;
  entree.pourcentage = p.pourcentage;
  entree.vitesseMoS = p.vitesse_mo_s;
  if (entree.statut !== "actif") return;
  const rangee = ligneFileAttente(entree.id);
  if (!rangee) return;
  const progres = rangee.querySelector(".progres-video");
  if (progres) progres.textContent = texteProgresLigne(entree);
  if (typeof p.pourcentage === "number") {
    const anneau = rangee.querySelector(".miniature-anneau");
    if (anneau) anneau.style.setProperty("--pourcentage", String(p.pourcentage));
  }
}

function surScanProgression(p) {
  if (typeof progressionScanParDossier === "undefined" || !progressionScanParDossier) return;
  ecrireTable(progressionScanParDossier, p.dossier, { traites: p.traites, total: p.total });
  rendreDossiersSources();
}

function surScanLot(p) {
  if (typeof dossiersAffichageProgressifActif === "undefined" || !dossiersAffichageProgressifActif.has(p.dossier)) return;
  if (typeof fichiersParDossier === "undefined" || !fichiersParDossier) return;
  let liste = lireTable(fichiersParDossier, p.dossier);
  if (!Array.isArray(liste)) {
    liste = [];
    ecrireTable(fichiersParDossier, p.dossier, liste);
  }
  for (const f of p.fichiers || []) liste.push(f);
  fusionnerBibliothequeReelle();
  rendreMorceaux();
  rendreAlbums();
  rendreArtistes();
  rendreDossiersMusiques();
  rendreVideos();
  rendreDossiersVideos();
}

// Subscribed at the end of start-up, one after the other in this order.
const ABONNEMENTS_PROGRES = [
  ["raduveva-log", surRaduvevaLog],
  ["playlist-progres", surPlaylistProgres],
  ["telechargement-progres", surTelechargementProgres],
  ["scan-progression", surScanProgression],
  ["scan-lot", surScanLot],
];

async function abonnerEvenementsProgres() {
  for (const [nom, gestionnaire] of ABONNEMENTS_PROGRES) {
    await listen(nom, function (e) { gestionnaire(e.payload); });
  }
}

if (!estAndroid) {
  listen("navigateur-url-changee", function (e) { surNavigateurUrlChangee(e.payload); });
  listen("navigateur-telecharger-demande", function (e) {
    const p = e.payload || {};
    surNavigateurTelechargerDemande(p.url, p.titreRepli);
  });
  listen("navigateur-video-en-lecture", function () {
    if (typeof elLecteurMedia !== "undefined" && elLecteurMedia) elLecteurMedia.pause();
  });
}
