// The download queue: its entries, its rows, the scheduler and the stored queue text.
"use strict";

let fileAttente = [];
let prochainIdFileAttente = 1;
let promotionEnCours = false;
let prochainIdTelechargement = 1;
let sauvegardeFileAttenteEnCours = false;
let sauvegardeFileAttenteRedemandee = false;
// The Settings tab's limit of videos downloaded at once.
let limiteTelechargementsParalleles = 1;

function definirLimiteTelechargementsParalleles(n) {
  limiteTelechargementsParalleles = n;
}

const SVG_REGLAGES = '<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="2"><circle cx="12" cy="12" r="3"/><path d="M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1"/></svg>';

function nouvelIdTelechargement() {
  return prochainIdTelechargement++;
}

const DOMAINE_YOUTUBE = "youtube.com";
const DOMAINE_YOUTUBE_COURT = "youtu.be";

// No cookies are ever handed to the tool from the interface.
function valeurCookies() {
  return "";
}

// Plain substring tests on the whole link: a watch link inside a playlist, or a short link,
// names one video.
function estPlaylistPure(url) {
  const lien = String(url);
  return lien.includes("list=") && !lien.includes("v=") && !lien.includes(DOMAINE_YOUTUBE_COURT + "/");
}

// The host names these four qualities in French: the interface shows them translated.
// No prototype, so that a quality value such as "constructor" finds no key.
const CLES_I18N_QUALITE = Object.assign(Object.create(null), {
  best: "reglages.qualite_meilleure",
  audio: "reglages.qualite_audio",
  "audio-320": "reglages.qualite_audio_320",
  "audio-256": "reglages.qualite_audio_256",
});
const LIBELLES_QUALITE_FRANCAIS = Object.assign(Object.create(null), {
  best: "Meilleure qualite",
  audio: "Audio (MP3) - Automatique",
  "audio-320": "Audio (MP3) - 320 kbps",
  "audio-256": "Audio (MP3) - 256 kbps",
});

function libelleOptionQualite(option) {
  const cle = CLES_I18N_QUALITE[option.value];
  return cle ? texteTraduit(cle, LIBELLES_QUALITE_FRANCAIS[option.value]) : option.label;
}

function estQualiteAudio(valeur) {
  return String(valeur).startsWith("audio");
}

// Which chip a card preselects. Heights come highest first from the host; "best" means the
// top height, and any other non-audio preference is a ceiling in pixels.
function resoudreQualitePreferee(options, preference) {
  const hauteurs = (options || []).map(function (o) { return o.value; })
    .filter(function (v) { return v !== "best" && !estQualiteAudio(v); });
  if (preference === "best") return hauteurs.length ? hauteurs[0] : "best";
  if (estQualiteAudio(preference)) return preference;
  if (!hauteurs.length) return "best";
  const plafond = Number(preference);
  const dessous = hauteurs.find(function (h) { return parseInt(h, 10) <= plafond; });
  return dessous === undefined ? hauteurs[hauteurs.length - 1] : dessous;
}

// The automatic MP3 bitrate of each entry, asked once: a capture runs at every slider step,
// and each question runs the download tool. A failure or no answer may be asked again.
const debitsAudioParEntree = new WeakMap();

function resoudreLibelleAudioReel(entree) {
  if (!entree || !entree.reglages || entree.reglages.quality !== "audio") return;
  let demande = debitsAudioParEntree.get(entree);
  if (!demande) {
    demande = invoke("debit_audio_pour_qualite_auto", { url: entree.url, cookiesBrowser: valeurCookies() })
      .then(function (kbps) { return typeof kbps === "number" && kbps > 0 ? kbps : null; }, function () { return null; })
      .then(function (kbps) {
        if (kbps === null) debitsAudioParEntree.delete(entree);
        return kbps;
      });
    debitsAudioParEntree.set(entree, demande);
  }
  demande.then(function (kbps) {
    if (kbps !== null && entree.reglages && entree.reglages.quality === "audio") entree.reglages.qualityLabel = kbps + "kbps";
  });
}


// One text per YouTube video, so that duplicates compare equal and the tool never resolves
// a playlist around the video.
function canonicaliserUrlYoutube(url) {
  let u;
  try {
    u = new URL(String(url));
  } catch (e) {
    return url;
  }
  let hote = u.hostname.toLowerCase();
  if (hote.startsWith("www.")) hote = hote.slice(4);
  if (hote.startsWith("m.")) hote = hote.slice(2);
  let id = "";
  if (hote === DOMAINE_YOUTUBE_COURT) {
    id = u.pathname.slice(1).split("/")[0];
  } else if (hote === DOMAINE_YOUTUBE) {
    if (u.pathname === "/watch") id = u.searchParams.get("v") || "";
    else if (u.pathname.startsWith("/shorts/")) id = u.pathname.slice("/shorts/".length).split("/")[0];
  } else {
    return url;
  }
  return id ? "https://www." + DOMAINE_YOUTUBE + "/watch?v=" + encodeURIComponent(id) : url;
}

function attendreMs(ms) {
  return new Promise(function (r) { setTimeout(r, ms); });
}

function construireEntreeFileAttente(type, url, info) {
  if (type === "playlist") {
    const entrees = Array.isArray(info && info.entries) ? info.entries : [];
    return {
      id: prochainIdFileAttente++,
      type: "playlist",
      url: url,
      titre: info.title,
      vignettes: entrees.map(function (e) { return e && e.thumbnail; }).filter(function (v) { return !!v; }).slice(0, 3),
      sousTitre: texteTraduit("telecharger.file_video_count", entrees.length === 1 ? "{{count}} video" : "{{count}} videos", { count: entrees.length }),
      info: info,
      statut: "attente",
      reglages: null,
      videosCochees: new Set(entrees.map(function (e) { return e.url; })),
      reglagesParVideo: new Map(),
      progressionParVideo: new Map(),
      echecsUrls: new Set(),
      erreursParVideo: new Map(),
      nbVideosTotal: 0,
      pourcentageGlobal: 0,
    };
  }
  return {
    id: prochainIdFileAttente++,
    type: "video",
    url: url,
    titre: info.title,
    vignette: info.thumbnail || null,
    sousTitre: formatDuree(info.duration),
    info: info,
    statut: "attente",
    idTelechargement: null,
    jeton: 0,
    pourcentage: null,
    vitesseMoS: null,
    reglages: null,
  };
}

function urlDejaPresenteFileAttente(url) {
  return fileAttente.some(function (e) { return e.url === url; });
}

// Links whose information is being read, with how many reads of each are running: the
// entry of each comes only once its read answers.
const liensEnLecture = new Map();

function changerLecturesLien(url, ecart) {
  const n = (liensEnLecture.get(url) || 0) + ecart;
  if (n > 0) liensEnLecture.set(url, n);
  else liensEnLecture.delete(url);
}

const PLAYLIST_REFUSEE_MOBILE = "Les playlists ne sont pas encore prises en charge sur mobile - collez le lien d'une seule video.";

async function ajouterAFileAttente(url, titreRepli) {
  const cookiesBrowser = valeurCookies();
  const playlist = estPlaylistPure(url);
  const btn = document.getElementById("btn-fetch");
  const statut = document.getElementById("statut");
  if (playlist) {
    if (btn) btn.disabled = true;
    if (statut) statut.textContent = texteTraduit("telecharger.recherche_en_cours", "Recherche en cours...");
  }
  changerLecturesLien(url, 1);
  try {
    // The device's engine reads one video at a time: a playlist is refused before any request.
    if (estAndroid && playlist) throw new Error(PLAYLIST_REFUSEE_MOBILE);
    const info = estAndroid ? await obtenirInfosMobile(url)
      : await invoke(playlist ? "fetch_playlist_info" : "fetch_info", { url: url, cookiesBrowser: cookiesBrowser });
    if (typeof titreRepli === "string" && titreRepli && info && info.title) info.title = titreRepli;
    const entree = construireEntreeFileAttente(playlist ? "playlist" : "video", url, info);
    if (!playlist && titreRepli && entree.titre === titreRepli) entree.titreForce = titreRepli;
    fileAttente.unshift(entree);
    rendreFileAttente();
    log("Ajoute a la file d'attente : " + entree.titre);
    if (!playlist) avancerFileAttenteSiPossible();
    return entree;
  } catch (e) {
    log("Erreur (file d'attente) : " + (e instanceof Error ? e.message : e));
    afficherNotificationTemporaire(texteTraduit("telecharger.lien_echec", "Ce lien n'a pas pu etre recupere. Reessayez plus tard."), 6000, { type: "erreur" });
    return null;
  } finally {
    changerLecturesLien(url, -1);
    if (playlist) {
      if (btn) btn.disabled = false;
      if (statut) statut.textContent = "";
      forcerRafraichissementAffichage();
    }
  }
}

function retirerDeFileAttente(id) {
  fileAttente = fileAttente.filter(function (e) { return e.id !== id; });
  rendreFileAttente();
}

function enCours(entree) {
  return entree.statut === "actif" || entree.statut === "pause";
}

function element(balise, classe) {
  const el = document.createElement(balise);
  if (classe) el.className = classe;
  return el;
}

function construireLigneFileAttente(entree) {
  const li = element("li", "ligne-video-playlist ligne-file-attente");
  li.setAttribute("data-id-file-attente", String(entree.id));
  const miniature = element("div", "miniature-liste-playlist");
  if (entree.type === "playlist") {
    const pile = element("div", "miniature-pile");
    for (let i = 1; i <= 3; i++) {
      const img = element("div", "miniature-pile-" + i);
      definirFondMiniature(img, entree.vignettes[i - 1] || entree.vignettes[0] || null);
      pile.appendChild(img);
    }
    miniature.appendChild(pile);
  } else {
    definirFondMiniature(miniature, entree.vignette);
  }
  if (enCours(entree)) {
    const overlay = element("div", "miniature-overlay");
    const anneau = element("div", "miniature-anneau");
    const pct = entree.type === "playlist" ? entree.pourcentageGlobal : entree.pourcentage;
    anneau.style.setProperty("--pourcentage", String(typeof pct === "number" ? pct : 0));
    const icone = element("span", "miniature-icone");
    if (entree.statut === "actif") icone.innerHTML = SVG_PAUSE;
    else icone.innerHTML = SVG_TELECHARGER;
    overlay.append(anneau, icone);
    overlay.addEventListener("click", function (ev) {
      ev.stopPropagation();
      if (entree.type === "playlist") {
        if (entree.statut === "actif") pauserPlaylist(entree);
        else telechargerPlaylist(entree);
      } else if (entree.statut === "actif") {
        pauserVideo(entree);
      } else {
        telechargerVideo(entree);
      }
    });
    miniature.appendChild(overlay);
  }
  li.appendChild(miniature);

  const texte = element("div", "texte-ligne-file-attente");
  const titre = element("div", "titre-ligne-file-attente");
  // Its own direction: a long title is cut at its end, whichever the interface's direction.
  titre.dir = "auto";
  titre.textContent = entree.titre;
  const infoLigne = element("div", "info-ligne-file-attente");
  const progres = element("span", "progres-video");
  if (enCours(entree)) {
    if (entree.statut === "pause") progres.textContent = texteTraduit("commun.pause", "Pause");
    else if (entree.type === "playlist") progres.textContent = Math.round(entree.pourcentageGlobal || 0) + "%";
    else progres.textContent = texteProgresLigne(entree);
    infoLigne.appendChild(progres);
  } else {
    infoLigne.appendChild(document.createTextNode((entree.type === "playlist" ? "Playlist" : "Video") + " "));
    progres.textContent = entree.sousTitre || "";
    infoLigne.appendChild(progres);
  }
  texte.append(titre, infoLigne);
  li.appendChild(texte);

  if (entree.type === "video" && !enCours(entree)) {
    const reglages = element("button", "carte-reglages");
    reglages.type = "button";
    reglages.title = texteTraduit("reglages.titre", "Reglages");
    reglages.innerHTML = SVG_REGLAGES;
    reglages.addEventListener("click", function (ev) {
      ev.stopPropagation();
      ouvrirPanneauReglagesFileAttente(entree);
    });
    li.appendChild(reglages);
  }

  const fermer = element("button", "carte-fermer");
  fermer.type = "button";
  fermer.innerHTML = "&times;";
  fermer.title = enCours(entree) ? texteTraduit("commun.annuler", "Annuler") : texteTraduit("lecteur.retirer_file_attente", "Retirer de la file d'attente");
  fermer.addEventListener("click", function (ev) {
    ev.stopPropagation();
    if (!enCours(entree)) retirerDeFileAttente(entree.id);
    else if (entree.type === "playlist") annulerPlaylist(entree);
    else annulerVideo(entree);
  });
  li.appendChild(fermer);

  li.addEventListener("click", function () {
    if (entree.type === "playlist") ouvrirDetailPlaylisteFileAttente(entree);
    else if (!enCours(entree)) promouvoirDeFileAttente(entree.id);
  });
  return li;
}

function texteProgresLigne(entree) {
  const reglages = entree.reglages;
  const info = entree.info || {};
  let taille = "";
  if (entree.tailleReelle && entree.pourcentage !== null && entree.pourcentage !== undefined) {
    const total = entree.tailleReelle / 1048576;
    taille = Math.round(total * entree.pourcentage / 100) + " Mo / " + Math.round(total) + " Mo";
  }
  const audio = !!reglages && String(reglages.quality).startsWith("audio");
  const format = audio ? "MP3" : (info.ext ? String(info.ext).toUpperCase() : "");
  let libelle = reglages ? reglages.qualityLabel || "" : "";
  if (reglages && reglages.quality === "audio" && libelle === libelleOptionQualite({ value: "audio" })) libelle = "";
  const joindre = function (parts) { return parts.filter(function (p) { return !!p; }).join(" \u00b7 "); };
  const fichier = joindre([info.artist, formatDuree(info.duration), format, libelle]);
  const pct = entree.pourcentage !== null && entree.pourcentage !== undefined ? Math.round(entree.pourcentage) + "%" : "";
  const progres = joindre([texteVitesse(entree.vitesseMoS), pct, taille]);
  return [fichier, progres].filter(function (p) { return !!p; }).join(" | ");
}

function mettreAJourBadgeTelecharger() {
  const badge = document.getElementById("badge-nav-telecharger");
  if (!badge) return;
  const n = fileAttente.length;
  badge.textContent = n > 99 ? "99+" : String(n);
  badge.classList.toggle("visible", n > 0);
}

// Rows drawn at once; the rest follow one slice a frame, so that a long queue never holds
// the page. The first slice is more than the card shows.
const LIGNES_FILE_ATTENTE_PAR_TRANCHE = 40;
// A new drawing drops the slices still due from the previous one.
let generationDessinFileAttente = 0;

// `restauration`: the start's drawing, under the loading screen: the page lays itself out
// once it is shown, nothing needs a layout forced now.
function dessinerFileAttente(restauration) {
  const liste = document.getElementById("file-attente-liste");
  if (liste) {
    const generation = ++generationDessinFileAttente;
    const entrees = fileAttente.filter(function (e) { return e !== entreePlaylistAffichee; });
    liste.replaceChildren();
    const dessinerTranche = function (debut) {
      if (generation !== generationDessinFileAttente) return;
      const fin = Math.min(entrees.length, debut + LIGNES_FILE_ATTENTE_PAR_TRANCHE);
      const fragment = document.createDocumentFragment();
      for (let i = debut; i < fin; i++) fragment.appendChild(construireLigneFileAttente(entrees[i]));
      liste.appendChild(fragment);
      if (fin < entrees.length) requestAnimationFrame(function () { dessinerTranche(fin); });
    };
    dessinerTranche(0);
    const section = document.getElementById("file-attente");
    if (section) section.hidden = entrees.length === 0;
  }
  mettreAJourBadgeTelecharger();
  if (restauration !== true) forcerRafraichissementAffichage();
}

function rendreFileAttente() {
  dessinerFileAttente();
  sauvegarderFileAttentePersistante();
}

// Sets and maps are written as tagged objects so that they come back as themselves.
function remplacantJsonFileAttente(cle, valeur) {
  if (valeur instanceof Set) return { __type: "Set", valeurs: Array.from(valeur) };
  if (valeur instanceof Map) return { __type: "Map", valeurs: Array.from(valeur) };
  return valeur;
}

function relecteurJsonFileAttente(cle, valeur) {
  if (valeur && typeof valeur === "object" && !Array.isArray(valeur) && Array.isArray(valeur.valeurs)) {
    if (valeur.__type === "Set") return new Set(valeur.valeurs);
    if (valeur.__type === "Map") return new Map(valeur.valeurs);
  }
  return valeur;
}

// A stored entry never names a job of this run: a running one comes back paused.
function entreePourPersistance(entree) {
  const copie = Object.assign({}, entree);
  if (copie.type === "video") {
    copie.idTelechargement = null;
    copie.jeton = 0;
  }
  if (copie.statut === "actif") copie.statut = "pause";
  return copie;
}

function texteFileAttente() {
  return JSON.stringify(fileAttente.map(entreePourPersistance), remplacantJsonFileAttente);
}

async function sauvegarderFileAttentePersistante() {
  if (sauvegardeFileAttenteEnCours) {
    sauvegardeFileAttenteRedemandee = true;
    return;
  }
  sauvegardeFileAttenteEnCours = true;
  try {
    await invoke("sauvegarder_file_attente", { contenu: texteFileAttente() });
    signalerSauvegardeReussie("file d'attente");
  } catch (e) {
    signalerEchecSauvegarde("file d'attente", "Impossible de sauvegarder la file d'attente : ", e);
  } finally {
    sauvegardeFileAttenteEnCours = false;
    if (sauvegardeFileAttenteRedemandee) {
      sauvegardeFileAttenteRedemandee = false;
      sauvegarderFileAttentePersistante();
    }
  }
}

function nombreTelechargementsActifs() {
  return fileAttente.filter(function (e) { return e.type === "video" && e.statut === "actif"; }).length;
}

function semaphoreDisponible() {
  return nombreTelechargementsActifs() < limiteTelechargementsParalleles;
}

function playlistActiveCourante() {
  return fileAttente.find(function (e) { return e.type === "playlist" && e.statut === "actif"; });
}

function promouvoirElement(entree) {
  promotionEnCours = true;
  try {
    if (entree.type === "playlist") telechargerPlaylist(entree);
    else telechargerVideo(entree);
  } finally {
    promotionEnCours = false;
  }
}

async function avancerFileAttenteSiPossible() {
  while (promotionEnCours) await attendreMs(50);
  if (!playlistActiveCourante()) {
    const playlist = fileAttente.find(function (e) { return e.type === "playlist" && e.statut === "attente"; });
    if (playlist) promouvoirElement(playlist);
  }
  while (semaphoreDisponible()) {
    const video = fileAttente.find(function (e) { return e.type === "video" && e.statut === "attente"; });
    if (!video) return;
    promouvoirElement(video);
    // A run that could not mark its entry running must not make this loop spin.
    if (video.statut === "attente") return;
  }
}

async function promouvoirDeFileAttente(id) {
  const entree = fileAttente.find(function (e) { return e.id === id; });
  if (!entree || entree.statut !== "attente" || entree.type !== "video") return;
  if (!semaphoreDisponible()) {
    const texte = "Limite de telechargements simultanes atteinte - celui-ci demarrera automatiquement des qu'une place se libere.";
    log(texte);
    afficherNotificationTemporaire(texte, 4000);
    return;
  }
  while (promotionEnCours) await attendreMs(50);
  promouvoirElement(entree);
}

// The one entry point of a new link: a link already queued, or still being read, asks first.
let urlDoublonEnAttente = null;
const elFondDoublon = document.getElementById("fond-modal-doublon-file-attente");

async function traiterNouvelleUrlDepuisChamp(url, titreRepli) {
  const brut = String(url || "").trim();
  if (!brut) return undefined;
  const lien = canonicaliserUrlYoutube(brut);
  const champ = document.getElementById("url");
  if (champ) champ.value = lien;
  if (urlDejaPresenteFileAttente(lien) || liensEnLecture.has(lien)) {
    urlDoublonEnAttente = lien;
    ouvrirModal(elFondDoublon);
    return undefined;
  }
  return ajouterEtMontrer(lien, titreRepli);
}

async function ajouterEtMontrer(lien, titreRepli) {
  const entree = await ajouterAFileAttente(lien, titreRepli);
  const champ = document.getElementById("url");
  if (entree && entree.type === "playlist" && !entreePlaylistAffichee) {
    afficherApercuPlaylist(entree);
  } else if (champ) {
    champ.value = entreePlaylistAffichee ? entreePlaylistAffichee.url : "";
  }
  return entree;
}

cablerClic("btn-doublon-retelecharger", function () {
  fermerModal(elFondDoublon);
  const lien = urlDoublonEnAttente;
  urlDoublonEnAttente = null;
  if (lien) ajouterEtMontrer(lien);
});
cablerClic("btn-doublon-annuler", function () { fermerModal(elFondDoublon); });
cablerClic("btn-fermer-doublon-file-attente", function () { fermerModal(elFondDoublon); });
// The button pastes: the clipboard's text replaces the field's, and an unreadable
// clipboard leaves what the user typed.
cablerClic("btn-fetch", async function () {
  const champ = document.getElementById("url");
  try {
    const texte = await window.__CADRE__.clipboardManager.readText();
    if (texte && champ) champ.value = String(texte).trim();
  } catch (e) {
    log("Impossible de lire le presse-papier : " + e);
  }
  traiterNouvelleUrlDepuisChamp(champ ? champ.value.trim() : "");
});

declarerPreferences({
  nom: "telechargements",
  cles: { telechargementsParalleles: { defaut: 1, min: 1, max: 8, lire: function () { return limiteTelechargementsParalleles; } } },
  appliquer(v) {
    limiteTelechargementsParalleles = v.telechargementsParalleles;
    const paralleles = elementParId("reglages-telechargements-paralleles");
    if (paralleles) paralleles.value = String(limiteTelechargementsParalleles);
  },
});

// The stored queue comes back paused: nothing starts by itself after a restart.
async function restaurerFileAttente() {
  try {
    const texte = await lectureDemarrage("charger_file_attente");
    // A reviver costs a call per value: a text that can't hold a tagged Set or Map (no tag,
    // no escape that could spell one) is read without it.
    const balise = texte.includes("__type") || texte.includes("\\");
    const entrees = balise ? JSON.parse(texte, relecteurJsonFileAttente) : JSON.parse(texte);
    if (!Array.isArray(entrees) || entrees.length === 0) return;
    for (const entree of entrees) {
      if (entree.type === "video") {
        entree.idTelechargement = null;
        entree.jeton = 0;
      }
      if (entree.statut === "actif") entree.statut = "pause";
    }
    fileAttente = entrees;
    prochainIdFileAttente = entrees.reduce(function (max, e) { return Math.max(max, (Number(e.id) || 0) + 1); }, prochainIdFileAttente);
    // Drawn only: the file already holds this queue, and the next change saves it.
    dessinerFileAttente(true);
  } catch (e) {
    log("Impossible de restaurer la file d'attente : " + e);
  }
}
