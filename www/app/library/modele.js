// The library in memory: one flat list of media records rebuilt from the scanned source
// folders, and the groupings every view derives from it. A grouping costs a pass over the
// whole list, so it is kept until the list changes: every change of the records goes
// through bibliothequeModifiee(), which bumps the stamp the kept values are checked against.
"use strict";

let bibliothequeReelle = [];
let versionBibliotheque = 0;
const valeursDeriveesBibliotheque = new Map();

function bibliothequeModifiee() {
  versionBibliotheque++;
  valeursDeriveesBibliotheque.clear();
}

// `cle` names what the value depends on beside the records (a sort key, a translated label).
// The list's identity and length are checked too, for code that replaces or extends it.
// A kept value is shared: callers copy it before changing it.
function deriveeBibliotheque(nom, cle, calcul) {
  const gardee = valeursDeriveesBibliotheque.get(nom);
  if (gardee && gardee.cle === cle && gardee.version === versionBibliotheque &&
      gardee.liste === bibliothequeReelle && gardee.longueur === bibliothequeReelle.length) return gardee.valeur;
  const valeur = calcul();
  valeursDeriveesBibliotheque.set(nom, { cle: cle, version: versionBibliotheque, liste: bibliothequeReelle, longueur: bibliothequeReelle.length, valeur: valeur });
  return valeur;
}

function oublierDeriveeBibliotheque(nom) { valeursDeriveesBibliotheque.delete(nom); }

// Runs a piece of work made of steps ({ etapes: a generator, fini, valeur }) for about
// `budgetMs` of script; true once it is done. A step that throws ends the work, its value
// left null.
function avancerTravailBibliotheque(travail, budgetMs) {
  const fin = performance.now() + budgetMs;
  while (!travail.fini) {
    let pas;
    try {
      pas = travail.etapes.next();
    } catch (e) {
      travail.fini = true;
      throw e;
    }
    if (pas.done) {
      travail.fini = true;
      travail.valeur = pas.value;
    } else if (performance.now() >= fin) break;
  }
  return travail.fini;
}

function fusionnerBibliothequeReelle() {
  const liste = [];
  for (const dossier of dossiersSources) {
    const fichiers = lireTable(fichiersParDossier, dossier);
    if (Array.isArray(fichiers)) for (const f of fichiers) liste.push(f);
  }
  bibliothequeReelle = liste;
  bibliothequeModifiee();
}

// One pass over the records gives what the views group them by: the audio and video lists
// and the groups by album and by folder (audio, video, and both for Home), since all of
// them are asked for at start-up and a pass each cost as much as the grouping itself. A
// folder's name is worked out once.
function passeBibliotheque() {
  const sansAlbum = texteSansAlbum();
  const sansDossier = texteSansDossier();
  return deriveeBibliotheque("passe", sansAlbum + "\u0001" + sansDossier, function () {
    const audio = [], video = [], medias = [];
    const albums = new Map(), dossiersMusiques = new Map(), dossiersVideos = new Map(), dossiersMedias = new Map();
    const nomDe = nomDossierParentMemorise();
    for (const f of bibliothequeReelle) {
      if (!f) continue;
      const type = f.typeMedia;
      if (type !== "audio" && type !== "video") continue;
      medias.push(f);
      const dossier = nomDe(f) || sansDossier;
      ajouterAuGroupe(dossiersMedias, dossier, f);
      if (type === "audio") {
        audio.push(f);
        const album = f.album;
        ajouterAuGroupe(albums, album === undefined || album === null || album === "" ? sansAlbum : album, f);
        ajouterAuGroupe(dossiersMusiques, dossier, f);
      } else {
        video.push(f);
        ajouterAuGroupe(dossiersVideos, dossier, f);
      }
    }
    return { audio: audio, video: video, medias: medias, albums: albums, dossiersMusiques: dossiersMusiques, dossiersVideos: dossiersVideos,
      dossiersMedias: dossiersMedias, nomDossierDe: nomDe };
  });
}

function ajouterAuGroupe(groupes, nom, f) {
  const liste = groupes.get(nom);
  if (liste) liste.push(f);
  else groupes.set(nom, [f]);
}

function fichiersAudio() { return passeBibliotheque().audio; }
function fichiersVideo() { return passeBibliotheque().video; }

// Named playlists may hold files from outside the source folders: they are looked up one
// by one, since one vanished path fails the whole command.
async function resoudreFichiersPlaylistesManquants() {
  const presents = new Set(bibliothequeReelle.map(function (f) { return f.chemin; }));
  const listes = playlistsNommees;
  const manquants = [];
  for (const playlist of listes) {
    for (const entree of (playlist && playlist.fichiers) || []) {
      const chemin = typeof entree === "string" ? entree : entree && entree.chemin;
      if (typeof chemin === "string" && !presents.has(chemin) && !manquants.includes(chemin)) manquants.push(chemin);
    }
  }
  let ajoutes = 0;
  for (const chemin of manquants) {
    try {
      const reponse = await invoke("fichiers_media_depuis_chemins", { chemins: [chemin] });
      const fichier = Array.isArray(reponse) ? reponse[0] : null;
      if (fichier && !bibliothequeReelle.some(function (f) { return f.chemin === fichier.chemin; })) {
        bibliothequeReelle.push(fichier);
        bibliothequeModifiee();
        ajoutes++;
      }
    } catch (_) { /* the path stays absent */ }
  }
  if (ajoutes > 0) {
    rendrePlaylistsAutres();
    rafraichirDetailPlaylisteOuverte();
  }
}

// -- grouping ---------------------------------------------------------------------------

function regrouperParCle(fichiers, cleFn, cleParDefaut) {
  const groupes = new Map();
  for (const f of fichiers) {
    const cle = cleFn(f);
    const nom = cle === undefined || cle === null || cle === "" ? cleParDefaut : cle;
    let liste = groupes.get(nom);
    if (!liste) groupes.set(nom, (liste = []));
    liste.push(f);
  }
  return groupes;
}

function filtrerGroupes(groupes, minimum) {
  const gardes = new Map();
  for (const [nom, fichiers] of groupes) if (fichiers.length >= minimum) gardes.set(nom, fichiers);
  return gardes;
}

// By name, once the library's group names are ranked: a counting pass in the same order.
function trierGroupes(groupes, cle) {
  const items = [...groupes];
  const [champ, sens] = decouperCleTri(cle);
  const travail = champ === "nom" ? travailRangsGroupes() : null;
  const tries = travail && travail.fini && travail.valeur ? trierParRangs(items, travail.valeur, function (g) { return g[0]; }, sens) : null;
  return new Map(tries || trierSelon(items, cle, valeurTriGroupe));
}

// The names of the library's albums, artists and folders with their place in the
// collator's order, worked out in the steps of a redraw (etapeRangsGroupes): ordering
// 2,000 album names with the collator held a view's first page and each of its sorts by
// name for tens of milliseconds. Null where a name is not a text.
function travailRangsGroupes() {
  return deriveeBibliotheque("rangs groupes en cours", texteSansAlbum() + "\u0001" + texteSansDossier() + "\u0001" + texteArtisteInconnu(), function () {
    return { etapes: etapesRangsNomsGroupes(), fini: false, valeur: null };
  });
}

function* etapesRangsNomsGroupes() {
  const passe = passeBibliotheque();
  yield;
  const artistes = calculerGroupesArtistesBibliotheque();
  yield;
  const noms = new Set();
  // Home's folders of both kinds bear the names of these.
  for (const groupes of [passe.albums, passe.dossiersMusiques, passe.dossiersVideos, artistes]) {
    for (const nom of groupes.keys()) {
      if (typeof nom !== "string") return null;
      noms.add(nom);
    }
  }
  yield;
  return yield* etapesRangsDeTextes([...noms]);
}

// A step of the redraw, a few milliseconds of the ranking at a time; the views after it
// wait for its end.
function etapeRangsGroupes() {
  if (!avancerTravailBibliotheque(travailRangsGroupes(), BUDGET_ETAPE_RANGS_MS)) reprogrammerEtapeEnTete("rangs groupes", etapeRangsGroupes);
}

function texteSansAlbum() { return texteTraduit("musiques.sans_album", "Sans album"); }
function texteSansDossier() { return texteTraduit("commun.sans_dossier", "Sans dossier"); }
function texteArtisteInconnu() { return texteTraduit("lecteur.artiste_inconnu", "Artiste inconnu"); }

// The main artist of a tag: the first listed name, without a site suffix or address.
function nettoyerNomArtiste(nomBrut) {
  let texte = String(nomBrut === undefined || nomBrut === null ? "" : nomBrut);
  texte = texte.split(/\s*[,/&;]\s*/)[0];
  texte = texte.split(/\s*-\s*/)[0];
  texte = texte.replace(/\S*(www\.|\.com\b|\.fr\b|\.net\b|\.org\b)\S*/gi, "");
  return texte.trim();
}

function aUnTexte(v) { return typeof v === "string" && v !== ""; }

// Each album goes to the artist most of its tracks name; ties go to the one voted first.
function calculerCleArtistePourFichiers(fichiers) {
  const etapes = etapesCleArtistePourFichiers(fichiers);
  for (;;) {
    const pas = etapes.next();
    if (pas.done) return pas.value;
  }
}

// The same in steps of a few thousand records (cleaning a tag's text takes several regular
// expressions, and a large library names thousands of artists).
const ENREGISTREMENTS_PAR_PAS_CLES_ARTISTES = 2000;

function* etapesCleArtistePourFichiers(fichiers) {
  // A library names far fewer artists than it has files: each tag is cleaned once.
  const nettoyes = new Map();
  const nettoyer = function (brut) {
    let cle = nettoyes.get(brut);
    if (cle === undefined) nettoyes.set(brut, (cle = nettoyerNomArtiste(brut)));
    return cle;
  };
  const votesParAlbum = new Map();
  for (let i = 0; i < fichiers.length; i++) {
    if (i > 0 && i % ENREGISTREMENTS_PAR_PAS_CLES_ARTISTES === 0) yield;
    const f = fichiers[i];
    if (!f || f.typeMedia !== "audio" || !aUnTexte(f.album) || !aUnTexte(f.artiste)) continue;
    const artiste = nettoyer(f.artiste);
    if (!artiste) continue;
    let votes = votesParAlbum.get(f.album);
    if (!votes) votesParAlbum.set(f.album, (votes = new Map()));
    votes.set(artiste, (votes.get(artiste) || 0) + 1);
  }
  yield;
  const dominant = new Map();
  for (const [album, votes] of votesParAlbum) {
    let meilleur = null, max = 0;
    // Map order is the order of each artist's first vote: a strict > keeps the earliest.
    for (const [artiste, n] of votes) if (n > max) { meilleur = artiste; max = n; }
    dominant.set(album, meilleur);
  }
  const inconnu = texteArtisteInconnu();
  const cles = new Array(fichiers.length);
  for (let i = 0; i < fichiers.length; i++) {
    if (i > 0 && i % ENREGISTREMENTS_PAR_PAS_CLES_ARTISTES === 0) yield;
    const f = fichiers[i];
    if (!aUnTexte(f.artiste)) cles[i] = inconnu;
    else if (aUnTexte(f.album) && dominant.has(f.album)) cles[i] = dominant.get(f.album);
    else cles[i] = nettoyer(f.artiste) || inconnu;
  }
  return cles;
}

function fichiersAudioEtVideo() { return passeBibliotheque().medias; }

// The artist key of every audio and video record of the library, index for index.
function calculerCleArtistePourBibliotheque() {
  return deriveeBibliotheque("cles artistes", texteArtisteInconnu(), function () {
    const travail = travailClesArtistes();
    // Asked before the redraw's steps are through: the rest is done now.
    avancerTravailBibliotheque(travail, Infinity);
    if (travail.valeur) return travail.valeur;
    const fichiers = fichiersAudioEtVideo();
    return { fichiers: fichiers, cles: calculerCleArtistePourFichiers(fichiers) };
  });
}

function travailClesArtistes() {
  return deriveeBibliotheque("cles artistes en cours", texteArtisteInconnu(), function () {
    const fichiers = fichiersAudioEtVideo();
    const travail = { etapes: null, fini: false, valeur: null };
    travail.etapes = (function* () {
      return { fichiers: fichiers, cles: yield* etapesCleArtistePourFichiers(fichiers) };
    })();
    return travail;
  });
}

// A step of the redraw, a few milliseconds of the artist keys at a time; the steps after
// it wait for its end.
function etapeClesArtistes() {
  if (avancerTravailBibliotheque(travailClesArtistes(), BUDGET_ETAPE_RANGS_MS)) calculerCleArtistePourBibliotheque();
  else reprogrammerEtapeEnTete("cles artistes", etapeClesArtistes);
}

function commenceParMinuscule(texte) { return /^[a-z]/.test(texte); }
function commenceParMajuscule(texte) { return /^[A-Z]/.test(texte); }

// One group per key ignoring case, named by its first form unless a later one capitalises
// a lower-case initial.
function calculerGroupesArtistesBibliotheque() {
  return deriveeBibliotheque("artistes", texteArtisteInconnu(), groupesArtistesDepuisCles);
}

function groupesArtistesDepuisCles() {
  const { fichiers, cles } = calculerCleArtistePourBibliotheque();
  const parCle = new Map();
  // Each form of a key finds its group once: the naming rule gives the same answer for a
  // form seen again, since a group's name only ever turns to a capitalised form.
  const groupeDeForme = new Map();
  for (let i = 0; i < fichiers.length; i++) {
    const cle = cles[i];
    let groupe = groupeDeForme.get(cle);
    if (groupe === undefined) {
      const bas = cle.toLowerCase();
      groupe = parCle.get(bas);
      if (!groupe) parCle.set(bas, (groupe = { nom: cle, fichiers: [] }));
      else if (commenceParMinuscule(groupe.nom) && commenceParMajuscule(cle)) groupe.nom = cle;
      groupeDeForme.set(cle, groupe);
    }
    groupe.fichiers.push(fichiers[i]);
  }
  const groupes = new Map();
  for (const g of parCle.values()) groupes.set(g.nom, g.fichiers);
  return groupes;
}

function groupesAlbums() { return passeBibliotheque().albums; }

// Many files share a folder: each folder's name is worked out once per grouping.
function nomDossierParentMemorise() {
  const noms = new Map();
  return function (f) {
    const parent = dossierParent(f.chemin);
    let nom = noms.get(parent);
    if (nom === undefined) noms.set(parent, (nom = nomDossier(parent)));
    return nom;
  };
}

function groupesDossiersMusiques() { return passeBibliotheque().dossiersMusiques; }
function groupesDossiersVideos() { return passeBibliotheque().dossiersVideos; }
// Audio and video together, a folder holding both being one group.
function groupesDossiersMedias() { return passeBibliotheque().dossiersMedias; }

// A view's groups above its threshold, in its sort order, kept between renders.
function groupesAffiches(nom, groupes, minimum, cleTri) {
  return deriveeBibliotheque("vue " + nom, minimum + " " + cleTri + " " + texteSansAlbum() + " " + texteSansDossier() + " " + texteArtisteInconnu(), function () {
    return trierGroupes(filtrerGroupes(groupes(), minimum), cleTri);
  });
}

// -- thresholds -------------------------------------------------------------------------

function seuilChamp(id, defaut, min) {
  const el = elementParId(id);
  if (!el) return defaut;
  const n = Math.trunc(Number(el.value));
  if (el.value === "" || !Number.isFinite(n) || n === 0) return defaut;
  return borner(n, min, 9);
}

function seuilAlbum() { return seuilChamp("parametres-album-min-titres", 2, 2); }
function seuilDossierMusiques() { return seuilChamp("parametres-dossier-musiques-min", 2, 2); }
function seuilDossierVideos() { return seuilChamp("parametres-dossier-videos-min", 2, 2); }
function seuilArtiste() { return seuilChamp("parametres-artiste-min-titres", 1, 1); }

// -- look-ups by name (no threshold) ----------------------------------------------------

function fichiersPourAlbum(nom) {
  const sansAlbum = texteSansAlbum();
  return fichiersAudio().filter(function (f) { return (aUnTexte(f.album) ? f.album : sansAlbum) === nom; });
}

function fichiersPourDossierMusiques(nom) {
  const nomDe = nomDossierParentMemorise();
  return fichiersAudio().filter(function (f) { return nomDe(f) === nom; });
}

function fichiersPourDossierVideos(nom) {
  const nomDe = nomDossierParentMemorise();
  return fichiersVideo().filter(function (f) { return nomDe(f) === nom; });
}

function fichiersPourArtiste(nom) {
  const cherche = String(nom).toLowerCase();
  const { fichiers, cles } = calculerCleArtistePourBibliotheque();
  const minuscules = new Map();
  return fichiers.filter(function (f, i) {
    let bas = minuscules.get(cles[i]);
    if (bas === undefined) minuscules.set(cles[i], (bas = cles[i].toLowerCase()));
    return bas === cherche;
  });
}

// -- formatting -------------------------------------------------------------------------

function teinteDepuisChaine(texte) {
  let hash = 0;
  const s = String(texte === undefined || texte === null ? "" : texte);
  for (let i = 0; i < s.length; i++) hash = (Math.imul(hash, 31) + s.charCodeAt(i)) | 0;
  return Math.abs(hash) % 360;
}

function formaterDuree(secondes) {
  if (typeof secondes !== "number" || !Number.isFinite(secondes) || secondes < 0) return "--:--";
  return formatDuree(secondes);
}

function formaterDureeTotale(secondesTotal) {
  const s = Math.max(0, Math.round(Number(secondesTotal) || 0));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const parties = [];
  if (h > 0) parties.push(deuxChiffres(h) + "h");
  if (h > 0 || m > 0) parties.push(deuxChiffres(m) + "m");
  parties.push(deuxChiffres(s % 60) + "s");
  return parties.join(" ");
}

function dureeTotaleFichiers(fichiers) {
  return fichiers.reduce(function (total, f) {
    return total + (typeof f.duree === "number" && Number.isFinite(f.duree) ? f.duree : 0);
  }, 0);
}

function dossierParent(chemin) {
  const s = String(chemin);
  const i = Math.max(s.lastIndexOf("\\"), s.lastIndexOf("/"));
  return i < 0 ? s : s.slice(0, i);
}

function nomDossier(chemin) {
  const s = String(chemin);
  if (!/[\\/]/.test(s)) return s;
  return s.replace(/[\\/]+$/, "").split(/[\\/]/).pop();
}

function messageBibliothequeVide(texte) {
  const p = document.createElement("p");
  p.className = "note";
  p.textContent = texte;
  return p;
}
