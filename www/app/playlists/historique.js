// The download history's records: filling them, filtering and sorting them, the files they
// point to, and removing them. The history tab draws them (historique-vue.js).
"use strict";

let historique = [];
let prochainIdHistorique = 1;
// Ids of checked entries; entries hidden by the filters stay checked.
let historiqueSelection = new Set();
// Computed once per start, never stored.
let historiqueFichiersIntrouvables = new Set();
let historiqueVideosIntrouvables = new Set();
let triDateHistorique = "recent";
let triQualiteHistorique = null;
let filtreMediaHistorique = null;
let filtreFormatHistorique = null;

// Each entry's JSON text while it stays unchanged, so that a save writes again only the
// entries that changed; whatever changes an entry in place says so (historiqueModifie).
let texteParEntreeHistorique = new WeakMap();
// Changed with the list: a new array, a new length or a change said.
let versionHistorique = 0;
let historiqueVersionne = null;
let longueurHistoriqueVersionnee = -1;

function historiqueModifie(entree) {
  if (entree && typeof entree === "object") texteParEntreeHistorique.delete(entree);
  versionHistorique++;
}

function versionListeHistorique() {
  if (historique !== historiqueVersionne || historique.length !== longueurHistoriqueVersionnee) {
    historiqueVersionne = historique;
    longueurHistoriqueVersionnee = historique.length;
    versionHistorique++;
  }
  return versionHistorique;
}

// Each entry's text, as JSON.stringify writes it in an array.
function textesEntreesHistorique() {
  const parties = new Array(historique.length);
  for (let i = 0; i < historique.length; i++) {
    const h = historique[i];
    const objet = h !== null && typeof h === "object";
    let texte = objet ? texteParEntreeHistorique.get(h) : undefined;
    if (texte === undefined) {
      texte = JSON.stringify(h);
      // As in an array: what JSON can't write is null.
      if (texte === undefined) texte = "null";
      if (objet) texteParEntreeHistorique.set(h, texte);
    }
    parties[i] = texte;
  }
  return parties;
}

// The texts of the entries as loaded, written at the start while the list is still that one.
function retenirTextesEntreesHistorique(liste, textes) {
  if (liste !== historique) return;
  for (let i = 0; i < liste.length; i++) {
    const h = liste[i];
    if (h !== null && typeof h === "object" && !texteParEntreeHistorique.has(h)) texteParEntreeHistorique.set(h, textes[i]);
  }
}

function texteVideosTermineesHistorique(n) {
  return texteTraduit("historique.videos_terminees", n === 1 ? "{{count}} video terminee" : "{{count}} videos terminees", { count: n });
}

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
  const entree = historique.find(function (h) { return h && h.id === id; });
  if (entree) remplacerVignetteEntreeHistorique(entree, chemin);
}

// The entry itself is followed: its id may change once the stored history comes
// (fusionnerHistoriqueArrive).
function remplacerVignetteEntreeHistorique(entree, chemin) {
  if (!chemin) return;
  const echec = function (raison) { log("Miniature locale non regeneree pour \"" + chemin + "\" : " + raison); };
  const typeMedia = estCheminAudio(chemin) ? "audio" : "video";
  invoke("generer_miniature", { chemin: chemin, typeMedia: typeMedia, grande: false, tresGrande: false }).then(function (miniature) {
    if (!miniature) {
      echec("aucune miniature");
      return;
    }
    if (entree.type === "playlist" || !historique.includes(entree)) return;
    entree.vignette = window.__CADRE__.core.convertFileSrc(miniature);
    historiqueModifie(entree);
    ecransSuite.redessinerCarteHistorique(entree);
    sauvegarderPreferences();
  }, echec);
}

declarerPreferences({
  nom: "historique",
  cles: {
    historique: {
      defaut: [], lire: function () { return historique; }, version: versionListeHistorique,
      elements: textesEntreesHistorique, retenirElements: retenirTextesEntreesHistorique,
    },
  },
  // The stored history comes once the first screen is shown: an entry that joined the list
  // before it (a download that finished meanwhile) stays, as it would have joined it.
  appliquer(v, stocke) {
    const stockees = Array.isArray(stocke.historique) ? stocke.historique : [];
    const ajoutees = historique;
    historique = ajoutees.length ? fusionnerHistoriqueArrive(ajoutees, stockees) : stockees;
    if (ajoutees.length) {
      valeurChargeeModifiee("historique");
      sauvegarderPreferences();
    }
    prochainIdHistorique = historique.reduce(function (max, h) { return Math.max(max, Number(h && h.id) || 0); }, 0) + 1;
    // The history's view comes with the suite and draws these entries then.
    ecransSuite.rendreHistorique();
    for (const h of stockees) {
      if (!h || h.type === "playlist" || !h.chemin) continue;
      if (h.vignette && String(h.vignette).includes("asset.localhost")) continue;
      remplacerVignetteEntreeHistorique(h, h.chemin);
    }
    verifierFichiersHistoriqueIntrouvables();
  },
});

// The stored entries with those that joined the list before them (newest first, as
// `ajoutees` holds them): each takes an id after the stored ones, as if added after them,
// and the videos of a playlist the stored history already names join that entry.
function fusionnerHistoriqueArrive(ajoutees, stockees) {
  let dernierId = stockees.reduce(function (max, h) { return Math.max(max, Number(h && h.id) || 0); }, 0);
  const playlists = new Map();
  for (const h of stockees) if (h && h.type === "playlist" && !playlists.has(h.urlOrigine)) playlists.set(h.urlOrigine, h);
  const nouvelles = [];
  for (let i = ajoutees.length - 1; i >= 0; i--) {
    const h = ajoutees[i];
    if (!h || typeof h !== "object") continue;
    const meme = h.type === "playlist" ? playlists.get(h.urlOrigine) : undefined;
    if (!meme) {
      h.id = ++dernierId;
      historiqueModifie(h);
      nouvelles.push(h);
      continue;
    }
    if (!Array.isArray(meme.videosTerminees)) meme.videosTerminees = [];
    if (!Array.isArray(meme.vignettes)) meme.vignettes = [];
    for (const video of Array.isArray(h.videosTerminees) ? h.videosTerminees : []) {
      meme.videosTerminees.push(video);
      if (video && video.vignette && meme.vignettes.length < 3) meme.vignettes.push(video.vignette);
    }
    meme.sousTitre = texteVideosTermineesHistorique(meme.videosTerminees.length);
    historiqueModifie(meme);
  }
  return nouvelles.reverse().concat(stockees);
}

// The id of an entry about to join the history.
function nouvelIdHistorique() {
  return prochainIdHistorique++;
}

function ajouterVideoTermineeAHistorique(entree, p) {
  const videos = (entree.info && entree.info.entries) || [];
  const video = videos.find(function (v) { return v.url === p.url; });
  let h = historique.find(function (x) { return x.type === "playlist" && x.urlOrigine === entree.url; });
  const nouvelle = !h;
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
  h.sousTitre = texteVideosTermineesHistorique(h.videosTerminees.length);
  historiqueModifie(h);
  if (nouvelle) ecransSuite.rendreHistorique();
  else ecransSuite.redessinerCarteHistorique(h);
  sauvegarderPreferences();
  ecransSuite.signalerTelechargementReussi();
}

// A quality value that is a height, as the sort dialog offers it.
function estHauteurHistorique(valeur) {
  return typeof valeur === "string" && valeur !== "" && valeur !== "best" && !estQualiteAudio(valeur) && Number.isFinite(Number(valeur));
}

function valeurQualiteTri(valeur) {
  if (valeur === "best") return Infinity;
  if (estQualiteAudio(valeur)) return -1;
  const n = parseInt(valeur, 10);
  return Number.isFinite(n) ? n : 0;
}

function historiqueFiltreeEtTriee() {
  let liste = historique.slice();
  if (filtreMediaHistorique === "audio") liste = liste.filter(function (h) { return estQualiteAudio(h.qualiteValeur); });
  else if (filtreMediaHistorique === "video") liste = liste.filter(function (h) { return !estQualiteAudio(h.qualiteValeur); });
  if (filtreFormatHistorique === "solo") liste = liste.filter(function (h) { return h.type !== "playlist"; });
  else if (filtreFormatHistorique === "playlist") liste = liste.filter(function (h) { return h.type === "playlist"; });
  if (estHauteurHistorique(triQualiteHistorique)) liste = liste.filter(function (h) { return h.qualiteValeur === triQualiteHistorique; });
  let comparer;
  if (triQualiteHistorique === "meilleure" || triQualiteHistorique === "pire") {
    const sens = triQualiteHistorique === "meilleure" ? -1 : 1;
    // Two +infinity ranks subtract to NaN: compared, not subtracted.
    comparer = function (a, b) {
      const x = valeurQualiteTri(a.qualiteValeur), y = valeurQualiteTri(b.qualiteValeur);
      return x === y ? 0 : (x < y ? -sens : sens);
    };
  } else {
    const sens = triDateHistorique === "ancien" ? 1 : -1;
    comparer = function (a, b) { return sens * ((Number(a.dateAjout) || 0) - (Number(b.dateAjout) || 0)); };
  }
  return liste.sort(comparer);
}

// A removal's save waits for the frame that shows it: building and sending the record of
// thousands of entries never holds the click's task. Removals made meanwhile share the
// save; a page that draws no frame (hidden) saves all the same.
let sauvegardeRetraitHistoriquePrevue = false;

function sauvegarderApresRetraitHistorique() {
  if (sauvegardeRetraitHistoriquePrevue) return;
  sauvegardeRetraitHistoriquePrevue = true;
  let minuterie = null;
  const sauvegarder = function () {
    if (!sauvegardeRetraitHistoriquePrevue) return;
    sauvegardeRetraitHistoriquePrevue = false;
    clearTimeout(minuterie);
    sauvegarderPreferences();
  };
  minuterie = setTimeout(sauvegarder, 250);
  requestAnimationFrame(function () { setTimeout(sauvegarder, 0); });
}

function retirerEntreeHistorique(entree) {
  if (!entree) return;
  historique = historique.filter(function (h) { return h.id !== entree.id; });
  historiqueSelection.delete(entree.id);
  ecransSuite.retirerDeLaVueHistorique(new Set([entree.id]));
  sauvegarderApresRetraitHistorique();
}

// One call for every path of the history; the marks last until the next start.
async function verifierFichiersHistoriqueIntrouvables() {
  const chemins = [];
  const proprietaires = [];
  for (const h of historique) {
    if (!h) continue;
    if (h.type === "playlist") {
      for (const v of Array.isArray(h.videosTerminees) ? h.videosTerminees : []) {
        if (v && v.chemin) { chemins.push(v.chemin); proprietaires.push({ entree: h, video: v }); }
      }
    } else if (h.chemin) {
      chemins.push(h.chemin);
      proprietaires.push({ entree: h, video: null });
    }
  }
  if (chemins.length === 0) return;
  let presents;
  try {
    presents = await invoke("verifier_fichiers_existants", { chemins: chemins });
  } catch (e) {
    log("Impossible de verifier les fichiers de l'Historique : " + e);
    return;
  }
  historiqueFichiersIntrouvables = new Set();
  historiqueVideosIntrouvables = new Set();
  // A playlist is marked when every one of its videos with a path is gone.
  const playlistsPresentes = new Set();
  const playlistsVues = new Set();
  proprietaires.forEach(function (p, i) {
    // Only an answered false marks: a short answer marks nothing.
    const absent = Array.isArray(presents) && presents[i] === false;
    if (!p.video) {
      if (absent) historiqueFichiersIntrouvables.add(p.entree.id);
      return;
    }
    playlistsVues.add(p.entree);
    if (!absent) playlistsPresentes.add(p.entree);
    else historiqueVideosIntrouvables.add(p.video.url);
  });
  for (const h of playlistsVues) if (!playlistsPresentes.has(h)) historiqueFichiersIntrouvables.add(h.id);
  ecransSuite.rendreHistorique();
  ecransSuite.rafraichirDetailPlaylistHistorique();
}
