// The playlist of the Raduveva tab: its compact card, its detail view with one row per
// video, the per-video settings, the playlist settings dialog and the size estimate.
"use strict";

const QUALITES_PLAYLIST = [
  { value: "best", label: "Meilleure qualite" },
  { value: "2160", label: "4K (2160p) ou moins" },
  { value: "1440", label: "2K (1440p) ou moins" },
  { value: "1080", label: "1080p ou moins" },
  { value: "720", label: "720p ou moins" },
  { value: "480", label: "480p ou moins" },
  { value: "audio", label: "Audio (MP3) - Automatique" },
  { value: "audio-320", label: "Audio (MP3) - 320 kbps" },
  { value: "audio-256", label: "Audio (MP3) - 256 kbps" },
];

// The queue's playlist entry the card and the detail view show, if any.
let entreePlaylistAffichee = null;
// The per-video overrides of the shown entry: the entry's own map, so edits land in it.
let reglagesParVideoPlaylist = new Map();
let urlVideoPanneauOuvert = null;
let puceReglagePersoOuverte = null;
// Only the newest size estimate may write its total.
let demandeTaillePlaylist = 0;
// The number of the estimate still asking, 0 when none.
let tailleEnCalcul = 0;

// Handles taken while every dialog is still in the document: the start-up detaches them.
const elQualitePartagee = document.getElementById("qualite");
const elChkSplitChapitres = document.getElementById("chk-split-chapitres");
const elVuePlaylist = document.querySelector('[data-vue="telecharger"]');
const elZoneRechercheVideo = document.getElementById("zone-recherche-video");
const elSectionFileAttente = document.getElementById("file-attente");
const elCartePlaylist = document.getElementById("carte-playlist-resume");
const elTitreCartePlaylist = document.getElementById("titre-playlist-resume");
const elCompteCartePlaylist = document.getElementById("compte-playlist-resume");
const elAnneauPlaylist = document.getElementById("miniature-anneau-playlist");
const elEntetePlaylist = document.getElementById("ligne-entete-playlist-detail");
const elTitreDetailPlaylist = document.getElementById("titre-playlist-detail");
const elCompteDetailPlaylist = document.getElementById("compte-playlist-detail");
const elIconeToutTelecharger = document.querySelector("#btn-telecharger-tout-playlist .icone-tout-telecharger");
const elBtnPausePlaylist = document.getElementById("btn-pause-playlist");
const elBtnCancelPlaylist = document.getElementById("btn-cancel-playlist");
const elStatutPlaylist = document.getElementById("statut-playlist");
const elInfosPlaylist = document.getElementById("infos-playlist");
const elControlesPlaylist = document.getElementById("controles-playlist");
const elListePlaylist = document.getElementById("playlist-liste");
const elTailleQualitePlaylist = document.getElementById("taille-qualite-playlist");
const elBtnToutCocher = document.getElementById("btn-tout-cocher");
const elBtnToutDecocher = document.getElementById("btn-tout-decocher");
const elFondReglagesPlaylist = document.getElementById("fond-modal-reglages-playlist");
const elChipsFormatPlaylist = document.getElementById("format-playlist-chips");
const elTelechargementsSimultanes = document.getElementById("telechargements-simultanes");
const elToggleDecoupePlaylist = document.getElementById("toggle-decoupe-chapitres-playlist");
const elToggleNumerotationPlaylist = document.getElementById("toggle-numerotation-playlist");
const elFondVideoListe = document.getElementById("fond-modal-video-liste");
const elTitreVideoListe = document.getElementById("titre-reglages-video-liste");
const elChipsVideoListe = document.getElementById("format-video-liste-chips");
const elToggleDecoupeVideoListe = document.getElementById("toggle-decoupe-chapitres-video-liste");
const elBtnRevenirReglageGeneral = document.getElementById("btn-revenir-reglage-general");

const elIconePlaylist = document.getElementById("miniature-icone-playlist");
if (elIconePlaylist) elIconePlaylist.innerHTML = SVG_TELECHARGER;

function libelleQualitePlaylist(valeur) {
  const q = QUALITES_PLAYLIST.find(function (x) { return x.value === valeur; });
  return q ? libelleOptionQualite(q) : valeur;
}

function texteNombreVideos(n) {
  return texteTraduit("telecharger.file_video_count", n === 1 ? "{{count}} video" : "{{count}} videos", { count: n });
}

function entreesPlaylist(entree) {
  return entree && entree.info && Array.isArray(entree.info.entries) ? entree.info.entries : [];
}

function lienVideoPlaylist(video) {
  return video && typeof video.url === "string" ? video.url : "";
}

// Icons are fixed markup, chosen by a branch so that no variable is ever written as markup.
function iconeTelechargerOuPause(el, pause) {
  if (!el) return;
  if (pause) el.innerHTML = SVG_PAUSE;
  else el.innerHTML = SVG_TELECHARGER;
}

function iconeCartePlaylist(etat) {
  const icone = document.getElementById("miniature-icone-playlist");
  for (const el of [icone, elIconeToutTelecharger]) {
    if (!el) continue;
    if (etat === "lecture") el.innerHTML = SVG_LECTURE;
    else iconeTelechargerOuPause(el, etat === "pause");
  }
}

function anneauPlaylist(pourcentage) {
  if (elAnneauPlaylist) elAnneauPlaylist.style.setProperty("--pourcentage", String(pourcentage || 0));
}

function afficherApercuPlaylist(entree) {
  // Rows of another playlist must not take this one's progress events.
  if (entreePlaylistAffichee !== entree && elListePlaylist) elListePlaylist.replaceChildren();
  entreePlaylistAffichee = entree;
  if (elTitreCartePlaylist) elTitreCartePlaylist.textContent = entree.titre;
  if (elCompteCartePlaylist) elCompteCartePlaylist.textContent = texteNombreVideos(entreesPlaylist(entree).length);
  const vignettes = Array.isArray(entree.vignettes) ? entree.vignettes : [];
  for (let i = 1; i <= 3; i++) {
    const el = elCartePlaylist ? elCartePlaylist.querySelector(".miniature-pile-" + i) : null;
    definirFondMiniature(el, vignettes[i - 1] || vignettes[0] || null);
  }
  iconeCartePlaylist(entree.statut === "actif" ? "pause" : "telecharger");
  anneauPlaylist(entree.pourcentageGlobal);
  montrer(elCartePlaylist, true);
  rendreFileAttente();
}

// The detail view covers the link area and the queue; rendreFileAttente shows the queue
// section again whenever it has rows, so the view's class keeps it out of sight too.
function basculerVueDetailPlaylist(ouverte) {
  if (elVuePlaylist) elVuePlaylist.classList.toggle("detail-playlist-ouvert", ouverte);
  montrer(elZoneRechercheVideo, !ouverte);
  montrer(elEntetePlaylist, ouverte);
  montrer(elInfosPlaylist, ouverte);
  montrer(elControlesPlaylist, ouverte);
  if (ouverte) {
    montrer(elCartePlaylist, false);
    montrer(elSectionFileAttente, false);
  }
}

function ouvrirDetailPlaylisteFileAttente(entree) {
  afficherApercuPlaylist(entree);
  basculerVueDetailPlaylist(true);
  const videos = entreesPlaylist(entree);
  if (elTitreDetailPlaylist) elTitreDetailPlaylist.textContent = entree.titre;
  if (elCompteDetailPlaylist) elCompteDetailPlaylist.textContent = texteNombreVideos(videos.length);
  if (!(entree.reglagesParVideo instanceof Map)) entree.reglagesParVideo = new Map();
  reglagesParVideoPlaylist = entree.reglagesParVideo;
  fermerPanneauReglagesVideoListe();
  if (elListePlaylist) {
    elListePlaylist.replaceChildren();
    for (const video of videos) elListePlaylist.appendChild(construireLigneVideoPlaylist(video));
  }
  rafraichirEtatToutCocherDecocherPlaylist();
  remplirQualites(QUALITES_PLAYLIST);
  if (entree.reglages && entree.reglages.quality && elQualitePartagee) elQualitePartagee.value = entree.reglages.quality;
  const decoupe = !!(entree.reglages && entree.reglages.splitChapters);
  if (elChkSplitChapitres) elChkSplitChapitres.checked = decoupe;
  if (elToggleDecoupePlaylist) elToggleDecoupePlaylist.checked = decoupe;
  montrer(elementParId("note-playlist"), false);
  mettreAJourReglagesPlaylistAffichee();
  rafraichirTaillePlaylist();
  refleterEtatPlaylist(entree);
  log("Playlist affichee : " + entree.titre + " (" + videos.length + " videos)");
}

function refleterEtatPlaylist(entree) {
  const actif = entree.statut === "actif";
  montrer(elBtnPausePlaylist, actif);
  montrer(elBtnCancelPlaylist, actif || entree.statut === "pause");
  iconeTelechargerOuPause(elIconeToutTelecharger, actif);
  basculerControlesIndividuelsPlaylist(actif || entree.statut === "pause");
}

function fermerDetailPlaylist() {
  arreterTaillePlaylist();
  basculerVueDetailPlaylist(false);
  fermerModal(elFondReglagesPlaylist);
  montrer(elCartePlaylist, !!entreePlaylistAffichee);
  rendreFileAttente();
}

// While a queued video's dialog is open the shared controls belong to that video.
function mettreAJourReglagesPlaylistAffichee() {
  const entree = entreePlaylistAffichee;
  if (!entree || !elQualitePartagee || entreeReglagesOuverte) return;
  const option = elQualitePartagee.options[elQualitePartagee.selectedIndex];
  entree.reglages = {
    quality: elQualitePartagee.value,
    qualityLabel: option ? option.textContent : "",
    splitChapters: !!(elChkSplitChapitres && elChkSplitChapitres.checked),
  };
  sauvegarderFileAttentePersistante();
}

function lignesVideoPlaylist() {
  return elListePlaylist ? Array.from(elListePlaylist.querySelectorAll(".ligne-video-playlist")) : [];
}

function casesVideoPlaylist() {
  return elListePlaylist ? Array.from(elListePlaylist.querySelectorAll(".case-video-playlist")) : [];
}

function texteProgresVideo(ligne, texte) {
  const el = ligne.querySelector(".progres-video");
  if (el) el.textContent = texte;
}

// The cause goes in the row's tooltip, cut to this length: the status line has room for
// the word only.
const LONGUEUR_CAUSE_ECHEC = 300;

function marquerLigneEchec(ligne, cause) {
  ligne.dataset.echec = "true";
  ligne.classList.add("ligne-video-echec");
  montrer(ligne.querySelector(".btn-reessayer-video"), true);
  texteProgresVideo(ligne, " " + texteTraduit("lecteur.echec_telechargement", "échec"));
  if (cause) ligne.dataset.tooltip = cause;
  else delete ligne.dataset.tooltip;
}

function marquerLigneTerminee(ligne) {
  delete ligne.dataset.tooltip;
  ligne.dataset.termine = "true";
  ligne.querySelectorAll(".miniature-overlay, .carte-fermer").forEach(function (el) { el.hidden = true; });
  texteProgresVideo(ligne, " " + texteTraduit("lecteur.progression_terminee", "terminé (100%)"));
}

function bouton(classe, texte) {
  const el = document.createElement("button");
  el.type = "button";
  el.className = classe;
  if (texte !== undefined) el.textContent = texte;
  return el;
}

function construireLigneVideoPlaylist(video) {
  const url = lienVideoPlaylist(video);
  const entree = entreePlaylistAffichee;
  const li = document.createElement("li");
  li.className = "ligne-video-playlist";

  const caseVideo = document.createElement("input");
  caseVideo.type = "checkbox";
  caseVideo.className = "case-video-playlist";
  caseVideo.dataset.url = url;
  caseVideo.checked = !entree || (entree.videosCochees instanceof Set && entree.videosCochees.has(url));
  li.classList.toggle("case-video-decochee", !caseVideo.checked);
  caseVideo.addEventListener("click", function (ev) { ev.stopPropagation(); });
  caseVideo.addEventListener("change", function () {
    li.classList.toggle("case-video-decochee", !caseVideo.checked);
    const affichee = entreePlaylistAffichee;
    if (affichee) {
      if (!(affichee.videosCochees instanceof Set)) affichee.videosCochees = new Set();
      if (caseVideo.checked) affichee.videosCochees.add(url);
      else affichee.videosCochees.delete(url);
      sauvegarderFileAttentePersistante();
    }
    rafraichirTaillePlaylist();
    rafraichirEtatToutCocherDecocherPlaylist();
  });

  const miniature = document.createElement("div");
  miniature.className = "miniature-liste-playlist";
  definirFondMiniature(miniature, video && video.thumbnail);
  const overlay = document.createElement("div");
  overlay.className = "miniature-overlay";
  overlay.hidden = true;
  overlay.dataset.pauseIndividuelle = "false";
  overlay.innerHTML = SVG_PAUSE;
  overlay.addEventListener("click", function (ev) {
    ev.stopPropagation();
    basculerPauseVideoPlaylist(overlay, url);
  });
  miniature.appendChild(overlay);

  const texte = document.createElement("div");
  texte.className = "texte-video-playlist";
  const titre = document.createElement("div");
  titre.className = "titre-video-playlist";
  titre.dir = "auto";
  titre.textContent = (video && video.title) || url;
  const info = document.createElement("div");
  info.className = "info-video-playlist";
  const duree = document.createElement("span");
  duree.className = "duree-video-playlist";
  duree.textContent = formatDuree(video ? video.duration : null);
  const puce = document.createElement("span");
  puce.className = "puce-reglage-perso";
  const perso = reglagesParVideoPlaylist.get(url);
  puce.hidden = !perso;
  if (perso) puce.textContent = libelleQualitePlaylist(perso.quality);
  const progres = document.createElement("span");
  progres.className = "progres-video";
  info.append(duree, puce, progres);
  texte.append(titre, info);

  const fermer = bouton("carte-fermer", "\u00d7");
  fermer.title = texteTraduit("lecteur.annuler_cette_video", "Annuler cette vidéo");
  fermer.dataset.url = url;
  fermer.hidden = true;
  fermer.addEventListener("click", function (ev) {
    ev.stopPropagation();
    retirerVideoPlaylist(li, url);
  });
  const reessayer = bouton("btn-reessayer-video", texteTraduit("lecteur.reessayer", "Réessayer"));
  reessayer.hidden = true;
  reessayer.addEventListener("click", function (ev) {
    ev.stopPropagation();
    relancerVideoPlaylist(li, reessayer, url);
  });

  li.append(caseVideo, miniature, texte, reessayer, fermer);
  li.addEventListener("click", function () { ouvrirPanneauReglagesVideoListe(video, puce); });

  // Coming back to the view shows what the run already did.
  if (entree) {
    const pourcentage = entree.progressionParVideo instanceof Map ? entree.progressionParVideo.get(url) : undefined;
    if (entree.echecsUrls instanceof Set && entree.echecsUrls.has(url)) {
      marquerLigneEchec(li, entree.erreursParVideo instanceof Map ? entree.erreursParVideo.get(url) : "");
    }
    else if (pourcentage === 100) marquerLigneTerminee(li);
    else if (typeof pourcentage === "number") texteProgresVideo(li, " " + pourcentage.toFixed(1) + "%");
  }
  return li;
}

async function basculerPauseVideoPlaylist(overlay, url) {
  const enPause = overlay.dataset.pauseIndividuelle === "true";
  try {
    await invoke(enPause ? "continuer_video_playlist" : "pauser_video_playlist", { url: url });
    iconeTelechargerOuPause(overlay, enPause);
    overlay.dataset.pauseIndividuelle = enPause ? "false" : "true";
  } catch (e) {
    log("Erreur : " + e);
  }
}

async function retirerVideoPlaylist(ligne, url) {
  try {
    await invoke("retirer_video_playlist", { url: url });
    ligne.remove();
    rafraichirTaillePlaylist();
    rafraichirEtatToutCocherDecocherPlaylist();
  } catch (e) {
    log("Erreur : " + e);
  }
}

async function relancerVideoPlaylist(ligne, reessayer, url) {
  const cause = ligne.dataset.tooltip;
  reessayer.hidden = true;
  ligne.classList.remove("ligne-video-echec");
  delete ligne.dataset.tooltip;
  texteProgresVideo(ligne, " " + texteTraduit("lecteur.relance_en_cours", "Téléchargement en cours..."));
  // The failure of this playlist: another may list the same link.
  const args = { url: url };
  if (entreePlaylistAffichee && typeof entreePlaylistAffichee.url === "string") args.playlist = entreePlaylistAffichee.url;
  try {
    await invoke("relancer_video_playlist_echouee", args);
  } catch (e) {
    log("Erreur : " + e);
    reessayer.hidden = false;
    ligne.classList.add("ligne-video-echec");
    if (cause) ligne.dataset.tooltip = cause;
  }
}

function basculerControlesIndividuelsPlaylist(actif) {
  casesVideoPlaylist().forEach(function (c) { c.disabled = actif; });
  for (const ligne of lignesVideoPlaylist()) {
    const overlay = ligne.querySelector(".miniature-overlay");
    if (ligne.dataset.termine === "true" || ligne.dataset.echec === "true" || (overlay && overlay.dataset.pauseIndividuelle === "true")) continue;
    montrer(ligne.querySelector(".carte-fermer"), actif);
    montrer(overlay, actif);
    if (actif && overlay) {
      overlay.innerHTML = SVG_PAUSE;
      overlay.dataset.pauseIndividuelle = "false";
    }
    if (!actif) texteProgresVideo(ligne, "");
  }
  if (elTelechargementsSimultanes) elTelechargementsSimultanes.disabled = actif;
}

function rafraichirEtatToutCocherDecocherPlaylist() {
  const cases = casesVideoPlaylist();
  const cochees = cases.filter(function (c) { return c.checked; }).length;
  appliquerEtatVisuelToutCocherDecocher(elBtnToutCocher, elBtnToutDecocher, cases.length, cochees);
}

function cocherToutesVideosPlaylist(cocher) {
  casesVideoPlaylist().forEach(function (c) {
    c.checked = cocher;
    const ligne = c.closest(".ligne-video-playlist");
    if (ligne) ligne.classList.toggle("case-video-decochee", !cocher);
  });
  const entree = entreePlaylistAffichee;
  if (entree) {
    entree.videosCochees = new Set(cocher ? entreesPlaylist(entree).map(lienVideoPlaylist) : []);
    sauvegarderFileAttentePersistante();
  }
  rafraichirTaillePlaylist();
  rafraichirEtatToutCocherDecocherPlaylist();
}

// Each estimate is one yt-dlp process: a long playlist would start them all at once.
const TAILLES_PLAYLIST_SIMULTANEES = 4;

// The answers in the order of the items, with at most `plafond` calls in flight; the first
// failure fails the whole, as Promise.all does.
function enParallelePlafonne(items, plafond, appel) {
  return new Promise(function (resoudre, rejeter) {
    const resultats = new Array(items.length);
    let suivant = 0, finis = 0, echoue = false;
    if (items.length === 0) { resoudre(resultats); return; }
    function lancer() {
      if (echoue || suivant >= items.length) return;
      const i = suivant++;
      Promise.resolve().then(function () { return appel(items[i]); }).then(function (r) {
        resultats[i] = r;
        if (++finis === items.length) resoudre(resultats);
        else lancer();
      }, function (e) {
        echoue = true;
        rejeter(e);
      });
    }
    for (let k = 0; k < Math.min(plafond, items.length); k++) lancer();
  });
}

async function rafraichirTaillePlaylist() {
  if (!elTailleQualitePlaylist) return;
  const urls = casesVideoPlaylist().filter(function (c) { return c.checked && c.dataset.url; }).map(function (c) { return c.dataset.url; });
  const numero = ++demandeTaillePlaylist;
  tailleEnCalcul = 0;
  if (urls.length === 0) {
    elTailleQualitePlaylist.textContent = "";
    return;
  }
  tailleEnCalcul = numero;
  const n = urls.length;
  elTailleQualitePlaylist.textContent = texteTraduit("telecharger.calcul_taille",
    n === 1 ? "Calcul de la taille ({{count}} video)..." : "Calcul de la taille ({{count}} videos)...", { count: n });
  const quality = elQualitePartagee ? elQualitePartagee.value : "best";
  let texte;
  try {
    const tailles = await enParallelePlafonne(urls, TAILLES_PLAYLIST_SIMULTANEES, function (url) {
      // A newer estimate took over: the rest of this one is not asked.
      if (numero !== demandeTaillePlaylist) return null;
      return invoke("taille_pour_qualite", { url: url, quality: quality, cookiesBrowser: valeurCookies() });
    });
    const connues = tailles.filter(function (t) { return typeof t === "number" && t > 0; });
    if (connues.length === 0) {
      texte = texteTraduit("telecharger.taille_inconnue", "Taille reelle : inconnue");
    } else {
      const total = connues.reduce(function (a, b) { return a + b; }, 0);
      texte = texteTraduit("telecharger.taille_totale_cochees",
        n === 1 ? "Taille reelle totale ({{count}} video cochee) : ~{{taille}}" : "Taille reelle totale ({{count}} videos cochees) : ~{{taille}}",
        { count: n, taille: tailleLisible(total) });
      if (connues.length < n) {
        texte += " " + texteTraduit("telecharger.taille_partiellement_inconnue",
          "({{connues}}/{{total}} videos - taille inconnue pour le reste)", { connues: connues.length, total: n });
      }
    }
  } catch (e) {
    texte = texteTraduit("telecharger.taille_inconnue", "Taille reelle : inconnue");
  }
  if (numero === demandeTaillePlaylist) {
    elTailleQualitePlaylist.textContent = texte;
    tailleEnCalcul = 0;
  }
}

// The playlist was left, removed or started: its estimate asks no further size, and an
// unfinished one takes its note with it.
function arreterTaillePlaylist() {
  if (tailleEnCalcul !== 0 && tailleEnCalcul === demandeTaillePlaylist && elTailleQualitePlaylist) elTailleQualitePlaylist.textContent = "";
  tailleEnCalcul = 0;
  demandeTaillePlaylist += 1;
}

// Chips of the playlist qualities; the settings dialog shows the labels as written, the
// per-video dialog through their translations.
function construireChipsQualitesPlaylist(conteneur, traduits, action) {
  if (!conteneur) return;
  conteneur.replaceChildren();
  for (const q of QUALITES_PLAYLIST) {
    const chip = bouton("chip-single", traduits ? libelleQualitePlaylist(q.value) : q.label);
    chip.dataset.valeur = q.value;
    chip.addEventListener("click", function () {
      marquerChip(conteneur.id, q.value);
      if (action) action(q.value);
    });
    conteneur.appendChild(chip);
  }
}

function chipSelectionnee(conteneur) {
  const chip = conteneur ? conteneur.querySelector(".chip-single.selectionne") : null;
  return chip ? chip.dataset.valeur : null;
}

function ouvrirPanneauReglagesVideoListe(video, puce) {
  const url = lienVideoPlaylist(video);
  urlVideoPanneauOuvert = url;
  puceReglagePersoOuverte = puce;
  const perso = reglagesParVideoPlaylist.get(url);
  if (elTitreVideoListe) {
    elTitreVideoListe.textContent = texteTraduit("telecharger.reglages_video_titre", "Reglages : {{titre}}", { titre: (video && video.title) || url });
  }
  construireChipsQualitesPlaylist(elChipsVideoListe, true, null);
  marquerChip("format-video-liste-chips", perso ? perso.quality : (elQualitePartagee ? elQualitePartagee.value : "best"));
  if (elToggleDecoupeVideoListe) elToggleDecoupeVideoListe.checked = perso ? !!perso.splitChapters : !!(elChkSplitChapitres && elChkSplitChapitres.checked);
  montrer(elBtnRevenirReglageGeneral, !!perso);
  ouvrirModal(elFondVideoListe);
}

function fermerPanneauReglagesVideoListe() {
  urlVideoPanneauOuvert = null;
  puceReglagePersoOuverte = null;
  fermerModal(elFondVideoListe);
}

function validerReglagesVideoListe() {
  if (urlVideoPanneauOuvert !== null) {
    const quality = chipSelectionnee(elChipsVideoListe) || (elQualitePartagee ? elQualitePartagee.value : "best");
    reglagesParVideoPlaylist.set(urlVideoPanneauOuvert, { quality: quality, splitChapters: !!(elToggleDecoupeVideoListe && elToggleDecoupeVideoListe.checked) });
    if (puceReglagePersoOuverte) {
      puceReglagePersoOuverte.textContent = libelleQualitePlaylist(quality);
      puceReglagePersoOuverte.hidden = false;
    }
    sauvegarderFileAttentePersistante();
  }
  fermerPanneauReglagesVideoListe();
}

function revenirReglageGeneralVideoListe() {
  if (urlVideoPanneauOuvert !== null && reglagesParVideoPlaylist.delete(urlVideoPanneauOuvert)) sauvegarderFileAttentePersistante();
  montrer(puceReglagePersoOuverte, false);
  fermerPanneauReglagesVideoListe();
}

// One digit from 1 to 8 while typing; the bounds again when the value is committed.
function saisieTelechargementsSimultanes() {
  const chiffres = elTelechargementsSimultanes.value.replace(/\D/g, "");
  if (chiffres === "") return;
  const premier = chiffres[0] === "0" ? "1" : chiffres[0];
  if (elTelechargementsSimultanes.value !== premier) elTelechargementsSimultanes.value = premier;
}

// The field's count as a run takes it and as it is saved: an empty or zero field gives
// the stored default.
const SIMULTANES = { defaut: 2, min: 1, max: 8 };

function valeurTelechargementsSimultanes() {
  const n = compteChamp("telechargements-simultanes", SIMULTANES.defaut, SIMULTANES.min, SIMULTANES.max);
  return n === SOURCE_ABSENTE ? SIMULTANES.defaut : n;
}

declarerPreferences({
  nom: "playlists",
  cles: {
    telechargementsSimultanes: Object.assign({
      lire: function () { return elementParId("telechargements-simultanes") ? valeurTelechargementsSimultanes() : SOURCE_ABSENTE; },
    }, SIMULTANES),
    numeroterFichiers: { defaut: true, lire: function () { return caseCochee("toggle-numerotation-playlist"); } },
  },
  appliquer(v) {
    const simultanes = elementParId("telechargements-simultanes");
    if (simultanes) simultanes.value = String(v.telechargementsSimultanes);
    cocher("toggle-numerotation-playlist", v.numeroterFichiers);
  },
});

construireChipsQualitesPlaylist(elChipsFormatPlaylist, false, function (valeur) {
  if (elQualitePartagee) elQualitePartagee.value = valeur;
  mettreAJourReglagesPlaylistAffichee();
  rafraichirTaillePlaylist();
});
marquerChip("format-playlist-chips", "best");

cablerClic("btn-toggle-reglages-playlist", function () {
  marquerChip("format-playlist-chips", elQualitePartagee ? elQualitePartagee.value : "best");
  afficherTexte("dossier-playlist", dossierSortie);
  ouvrirModal(elFondReglagesPlaylist);
});
["btn-fermer-modal-reglages-playlist", "btn-valider-reglages-playlist"].forEach(function (id) {
  cablerClic(id, function () { fermerModal(elFondReglagesPlaylist); });
});
if (elTelechargementsSimultanes) {
  elTelechargementsSimultanes.addEventListener("input", saisieTelechargementsSimultanes);
  elTelechargementsSimultanes.addEventListener("change", function () {
    elTelechargementsSimultanes.value = String(valeurTelechargementsSimultanes());
    sauvegarderPreferences();
  });
}
if (elToggleDecoupePlaylist) {
  elToggleDecoupePlaylist.addEventListener("change", function () {
    if (elChkSplitChapitres) elChkSplitChapitres.checked = elToggleDecoupePlaylist.checked;
    mettreAJourReglagesPlaylistAffichee();
  });
}
if (elToggleNumerotationPlaylist) elToggleNumerotationPlaylist.addEventListener("change", function () { sauvegarderPreferences(); });

cablerClic("btn-valider-video-liste", validerReglagesVideoListe);
cablerClic("btn-revenir-reglage-general", revenirReglageGeneralVideoListe);
cablerClic("btn-fermer-modal-video-liste", fermerPanneauReglagesVideoListe);
if (elFondVideoListe) {
  elFondVideoListe.addEventListener("click", function (e) {
    if (e.target === elFondVideoListe) { urlVideoPanneauOuvert = null; puceReglagePersoOuverte = null; }
  });
}
cablerClic("btn-tout-cocher", function () { cocherToutesVideosPlaylist(true); });
cablerClic("btn-tout-decocher", function () { cocherToutesVideosPlaylist(false); });

// The compact card: its cross, its thumbnail's icon, and the card itself.
cablerClic("btn-fermer-playlist", function (ev) {
  ev.stopPropagation();
  const entree = entreePlaylistAffichee;
  if (!entree) return;
  if (entree.statut === "actif" || entree.statut === "pause") {
    annulerPlaylist(entree);
    return;
  }
  arreterTaillePlaylist();
  entreePlaylistAffichee = null;
  montrer(elCartePlaylist, false);
  retirerDeFileAttente(entree.id);
});
cablerClic("miniature-overlay-playlist", function (ev) {
  ev.stopPropagation();
  const entree = entreePlaylistAffichee;
  if (!entree) return;
  if (entree.statut === "actif") pauserPlaylist(entree);
  else telechargerPlaylist(entree);
});
cablerClic("carte-playlist-resume", function () {
  if (entreePlaylistAffichee) ouvrirDetailPlaylisteFileAttente(entreePlaylistAffichee);
});
cablerClic("btn-retour-playlist", fermerDetailPlaylist);
