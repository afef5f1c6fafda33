// One run of a playlist entry: start or resume, pause, cancel, and the end of the run.
"use strict";

// Counts the playlist runs: an answer of raduveva_playlist is stale once it moved on.
let jetonTelechargementActif = 0;
// How many finished videos the playlist's history card held when its run started, so
// that the closing toast counts this run's videos only.
const terminesAvantRunPlaylist = new Map();

function estPlaylistAffichee(entree) {
  return entreePlaylistAffichee === entree;
}

function entreeHistoriquePlaylist(url) {
  return historique.find(function (h) { return h && h.type === "playlist" && h.urlOrigine === url; }) || null;
}

function nombreTerminesHistorique(url) {
  const h = entreeHistoriquePlaylist(url);
  return h && Array.isArray(h.videosTerminees) ? h.videosTerminees.length : 0;
}

// Unchecked videos keep their places in the numbering.
function videosPlaylistCochees(entree) {
  const cochees = entree.videosCochees instanceof Set ? entree.videosCochees : new Set();
  const perso = entree.reglagesParVideo instanceof Map ? entree.reglagesParVideo : new Map();
  const videos = [];
  entreesPlaylist(entree).forEach(function (video, i) {
    const url = lienVideoPlaylist(video);
    if (!url || !cochees.has(url)) return;
    const r = perso.get(url);
    videos.push({ index: i + 1, url: url, quality: r ? r.quality : null, splitChapters: r ? !!r.splitChapters : null });
  });
  return videos;
}

// A resume leaves out the videos the run already finished: when the host's record is no
// longer this run's (another playlist ran meanwhile, or the application restarted), the
// host starts afresh from the videos sent. With every video done, none goes and the run
// ends at once.
function videosRestantesPlaylist(entree, videos) {
  const progression = entree.progressionParVideo instanceof Map ? entree.progressionParVideo : new Map();
  const echecs = entree.echecsUrls instanceof Set ? entree.echecsUrls : new Set();
  return videos.filter(function (v) { return progression.get(v.url) !== 100 || echecs.has(v.url); });
}

function reglagesPlaylistParDefaut() {
  const quality = QUALITES_PLAYLIST.some(function (q) { return q.value === qualiteDefaut; }) ? qualiteDefaut : "best";
  return { quality: quality, qualityLabel: libelleQualitePlaylist(quality), splitChapters: false };
}

async function telechargerPlaylist(entree) {
  const autre = playlistActiveCourante();
  if (autre && autre !== entree) {
    const texte = texteTraduit("telecharger.autre_playlist_en_cours",
      "Une autre playlist est deja en cours de telechargement - mettez-la en pause ou annulez-la avant d'en lancer une nouvelle.");
    log(texte);
    afficherNotificationTemporaire(texte);
    return;
  }
  const videos = videosPlaylistCochees(entree);
  if (videos.length === 0) {
    log("Aucune video cochee - cochez au moins une video avant de telecharger.");
    return;
  }
  const reprise = entree.statut === "pause";
  if (!reprise) {
    entree.echecsUrls = new Set();
    entree.erreursParVideo = new Map();
    entree.progressionParVideo = new Map();
    terminesAvantRunPlaylist.set(entree.id, nombreTerminesHistorique(entree.url));
  }
  entree.statut = "actif";
  entree.nbVideosTotal = videos.length;
  entree.pourcentageGlobal = 0;
  if (estPlaylistAffichee(entree)) {
    arreterTaillePlaylist();
    iconeCartePlaylist("pause");
    montrer(elBtnPausePlaylist, true);
    montrer(elBtnCancelPlaylist, true);
    anneauPlaylist(0);
    if (elStatutPlaylist) elStatutPlaylist.textContent = texteTraduit("telecharger.telechargement_en_cours", "Téléchargement en cours...");
    basculerControlesIndividuelsPlaylist(true);
  }
  // Before the save: a restart restores the run with the settings it ran under.
  if (!entree.reglages) entree.reglages = reglagesPlaylistParDefaut();
  rendreFileAttente();
  log("Telechargement de playlist demarre (qualite : " + entree.reglages.quality + ")...");
  const args = {
    videos: reprise ? videosRestantesPlaylist(entree, videos) : videos,
    quality: entree.reglages.quality,
    outDir: dossierSortie,
    sponsorCategories: sponsorCategoriesChoisies(),
    embedChapters: true,
    cookiesBrowser: valeurCookies(),
    splitChapters: !!entree.reglages.splitChapters,
    simultanees: valeurTelechargementsSimultanes(),
    numeroteFichiers: !!(elToggleNumerotationPlaylist && elToggleNumerotationPlaylist.checked),
    // The run's key: the host resumes its paused record only for the same playlist.
    playlist: entree.url,
  };
  const jeton = ++jetonTelechargementActif;
  try {
    const reponse = await invoke("raduveva_playlist", args);
    if (jeton !== jetonTelechargementActif) return;
    log(reponse);
    // A paused run's answer leaves the screen as the pause set it.
    if (entree.statut === "pause") return;
    // Videos paused one by one outlived the run's other videos: it waits paused for them.
    if (reponse === "Playlist en pause.") {
      entree.statut = "pause";
      afficherPlaylistEnPause(entree);
      return;
    }
    reinitialiserControlesPlaylist(entree, true);
    if (estPlaylistAffichee(entree)) basculerControlesIndividuelsPlaylist(false);
  } catch (e) {
    if (jeton !== jetonTelechargementActif) return;
    log("Erreur : " + e);
    if (entree.statut === "pause") {
      if (estPlaylistAffichee(entree)) montrer(elBtnPausePlaylist, false);
      return;
    }
    reinitialiserControlesPlaylist(entree, false);
    if (estPlaylistAffichee(entree)) basculerControlesIndividuelsPlaylist(false);
  }
}

async function pauserPlaylist(entree) {
  entree.statut = "pause";
  try {
    log(await invoke("pauser_playlist"));
  } catch (e) {
    entree.statut = "actif";
    log("Erreur : " + e);
    return;
  }
  afficherPlaylistEnPause(entree);
}

function afficherPlaylistEnPause(entree) {
  if (estPlaylistAffichee(entree)) {
    montrer(elBtnPausePlaylist, false);
    montrer(elBtnCancelPlaylist, true);
    iconeCartePlaylist("telecharger");
  }
  rendreFileAttente();
}

async function annulerPlaylist(entree) {
  jetonTelechargementActif += 1;
  try {
    log(await invoke("annuler_playlist"));
  } catch (e) {
    log("Erreur : " + e);
  }
  reinitialiserControlesPlaylist(entree, false);
  if (estPlaylistAffichee(entree)) basculerControlesIndividuelsPlaylist(false);
}

function reinitialiserControlesPlaylist(entree, succes) {
  if (estPlaylistAffichee(entree)) {
    montrer(elBtnPausePlaylist, false);
    montrer(elBtnCancelPlaylist, false);
    if (elStatutPlaylist) elStatutPlaylist.textContent = "";
    iconeCartePlaylist(succes ? "lecture" : "telecharger");
    anneauPlaylist(0);
    if (succes) {
      lignesVideoPlaylist().forEach(function (ligne) {
        if (ligne.dataset.termine === "true" && !ligne.classList.contains("ligne-video-echec")) ligne.remove();
      });
    }
  }
  entree.progressionParVideo = new Map();
  entree.pourcentageGlobal = 0;
  if (entree.echecsUrls instanceof Set && entree.echecsUrls.size > 0) {
    entree.statut = "echecs";
    rendreFileAttente();
  } else {
    if (estPlaylistAffichee(entree)) {
      arreterTaillePlaylist();
      entreePlaylistAffichee = null;
      montrer(elCartePlaylist, false);
      basculerVueDetailPlaylist(false);
      fermerModal(elFondReglagesPlaylist);
    }
    retirerDeFileAttente(entree.id);
  }
  avancerFileAttenteSiPossible();
  if (!succes || !(entree.nbVideosTotal > 0)) return;
  const h = entreeHistoriquePlaylist(entree.url);
  const reussies = Math.max(0, nombreTerminesHistorique(entree.url) - (terminesAvantRunPlaylist.get(entree.id) || 0));
  terminesAvantRunPlaylist.delete(entree.id);
  const titre = h && h.titre ? h.titre : entree.titre;
  const total = entree.nbVideosTotal;
  if (reussies >= total) {
    afficherNotificationTemporaire(texteTraduit("telecharger.playlist_terminee",
      total === 1 ? "Playlist terminee : \"{{titre}}\" ({{count}} video)." : "Playlist terminee : \"{{titre}}\" ({{count}} videos).",
      { titre: titre, count: total }));
  } else {
    let texte = texteTraduit("telecharger.playlist_incomplete",
      "Playlist telechargee, mais incomplete ({{reussies}}/{{total}} videos) : \"{{titre}}\".", { titre: titre, reussies: reussies, total: total });
    const cause = derniereErreurPlaylist(entree);
    if (cause) texte += " " + texteTraduit("telecharger.playlist_echec_cause", "Dernière erreur : {{erreur}}", { erreur: texteErreurLisible(cause) });
    afficherNotificationTemporaire(texte, cause ? 6000 : undefined);
  }
}

// The cause of the latest failure among the videos that are still failed.
function derniereErreurPlaylist(entree) {
  if (!(entree.erreursParVideo instanceof Map) || !(entree.echecsUrls instanceof Set)) return "";
  let cause = "";
  for (const [url, texte] of entree.erreursParVideo) if (entree.echecsUrls.has(url) && texte) cause = texte;
  return cause;
}

cablerClic("btn-telecharger-tout-playlist", function () {
  const entree = entreePlaylistAffichee;
  if (!entree) return;
  if (elBtnPausePlaylist && !elBtnPausePlaylist.hidden) pauserPlaylist(entree);
  else if (entree.statut !== "actif") telechargerPlaylist(entree);
});
cablerClic("btn-pause-playlist", function () { if (entreePlaylistAffichee) pauserPlaylist(entreePlaylistAffichee); });
cablerClic("btn-cancel-playlist", function () { if (entreePlaylistAffichee) annulerPlaylist(entreePlaylistAffichee); });

// The entry that owns a video's events: the running playlist when it lists the link, else
// the started playlist that lists it (a video retried or continued on its own while its
// playlist is paused, or after its run ended).
function entreePlaylistDeVideo(url) {
  const liste = function (e) {
    return entreesPlaylist(e).some(function (v) { return lienVideoPlaylist(v) === url; });
  };
  const active = playlistActiveCourante();
  if (active && liste(active)) return active;
  return fileAttente.find(function (e) { return e.type === "playlist" && e.statut !== "attente" && liste(e); }) || null;
}

// Events reach the entry that owns the video; its rows are patched only while it is shown.
function surPlaylistProgres(p) {
  const entree = entreePlaylistDeVideo(p.url);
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

  // Kept as shown: a long playlist's causes are stored with the queue.
  const cause = echec && typeof p.erreur === "string" ? texteErreurLisible(p.erreur, LONGUEUR_CAUSE_ECHEC) : "";
  if (entree) {
    if (!(entree.echecsUrls instanceof Set)) entree.echecsUrls = new Set();
    if (!(entree.erreursParVideo instanceof Map)) entree.erreursParVideo = new Map();
    if (echec) entree.echecsUrls.add(p.url);
    else entree.echecsUrls.delete(p.url);
    // Deleted first, so that the map's order is the order of the failures.
    entree.erreursParVideo.delete(p.url);
    if (cause) entree.erreursParVideo.set(p.url, cause);
  }

  if (ligne && echec) {
    marquerLigneEchec(ligne, cause);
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
  // The last failure of an ended run retried with success: nothing is left to retry, and
  // the entry goes as a run that ends without failures does.
  if (entree && termine && entree.statut === "echecs" && entree.echecsUrls.size === 0) {
    reinitialiserControlesPlaylist(entree, false);
    return;
  }

  // An ended run has no percentage to show.
  if (entree && entree.statut !== "echecs" && typeof p.pourcentage === "number" && entree.nbVideosTotal > 0) {
    if (!(entree.progressionParVideo instanceof Map)) entree.progressionParVideo = new Map();
    // Only a finished video counts as 100: yt-dlp reaches 100 for each stream before the
    // merge, and a resume leaves out the videos at 100.
    entree.progressionParVideo.set(p.url, termine ? 100 : Math.min(p.pourcentage, 99.9));
    let somme = 0;
    for (const v of entree.progressionParVideo.values()) somme += v;
    entree.pourcentageGlobal = Math.round(somme / entree.nbVideosTotal);
    if (entreePlaylistAffichee === entree) anneauPlaylist(entree.pourcentageGlobal);
    const rangee = ligneFileAttente(entree.id);
    if (rangee) {
      const anneau = rangee.querySelector(".miniature-anneau");
      if (anneau) anneau.style.setProperty("--pourcentage", String(entree.pourcentageGlobal));
      const progres = rangee.querySelector(".progres-video");
      if (progres && entree.statut === "actif") progres.textContent = entree.pourcentageGlobal + "%";
    }
  }
  // A video's end is stored at once: after a restart in the middle of a long run, the
  // resume leaves out what is done and still lists what failed.
  if (entree && (termine || echec)) sauvegarderFileAttentePersistante();
}

abonnerAuDemarrage("playlist-progres", surPlaylistProgres);
