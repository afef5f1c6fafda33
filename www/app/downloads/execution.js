// One run of a video entry: start or resume, pause, cancel, and the end of the run.
"use strict";

function extensionDe(chemin) {
  const s = String(chemin || "");
  const i = s.lastIndexOf(".");
  return i < 0 ? "" : s.slice(i + 1).toLowerCase();
}

// A produced audio file carries its cover inside it already.
function estCheminAudio(chemin) {
  return EXTENSIONS_AUDIO.includes(extensionDe(chemin));
}

// An entry that starts without its card sends the preference itself ("1080" stays "1080"
// even when the video tops out at 720); the label is that of the option it resolves to.
function reglagesParDefaut(entree) {
  const options = Array.isArray(entree.info && entree.info.qualities) ? entree.info.qualities : [];
  const choix = resoudreQualitePreferee(options, qualiteDefaut);
  const option = options.find(function (o) { return o.value === choix; });
  return { quality: qualiteDefaut, qualityLabel: option ? libelleOptionQualite(option) : "" };
}

function argumentsTelechargementVideo(entree) {
  const r = entree.reglages;
  const args = {
    id: entree.idTelechargement,
    url: entree.url,
    quality: r.quality,
    outDir: dossierSortie,
    sponsorCategories: sponsorCategoriesChoisies(),
    embedChapters: true,
    cookiesBrowser: valeurCookies(),
    splitChapters: !!r.splitChapters,
    sousTitres: !!ecransSuite.sousTitresActifs(),
    titreForce: entree.titreForce ? entree.titreForce : null,
  };
  if (r.debut !== undefined) {
    args.debut = r.debut;
    args.fin = r.fin;
    args.decoupePrecise = r.decoupePrecise;
  }
  if (r.tailleViseeMo !== undefined) {
    args.tailleViseeMo = r.tailleViseeMo;
    args.dureePourCalcul = entree.info.duration;
    args.doublePassage = r.doublePassage;
  }
  return args;
}

// The token of each entry's attempt that the host is still running: a pause that fails
// once the attempt has answered must not mark it running again.
const tentativesChezHote = new WeakMap();

async function telechargerVideo(entree) {
  if (!entree.reglages) {
    entree.reglages = reglagesParDefaut(entree);
    resoudreLibelleAudioReel(entree);
  }
  if (entree.tailleReelle === null || entree.tailleReelle === undefined) {
    invoke("taille_pour_qualite", { url: entree.url, quality: entree.reglages.quality, cookiesBrowser: valeurCookies() })
      .then(function (taille) { entree.tailleReelle = taille ? taille : null; })
      .catch(function () { /* the estimate stays unknown */ });
  }
  entree.jeton += 1;
  const jeton = entree.jeton;
  // A paused entry's partial files are its own to resume.
  const reprise = entree.statut === "pause";
  entree.idTelechargement = nouvelIdTelechargement();
  entree.statut = "actif";
  entree.pourcentage = null;
  entree.vitesseMoS = null;
  rendreFileAttente();
  if (estAndroid) return telechargerVideoMobile(entree, jeton);
  log((jeton > 1 ? "Reprise" : "Telechargement demarre") + " (qualite : " + entree.reglages.quality + ")...");
  tentativesChezHote.set(entree, jeton);
  try {
    // The title read by the information request spares the host a second reading when no
    // file of the folder can bear its name.
    const titreInfo = entree.info && typeof entree.info.title === "string" ? entree.info.title : null;
    const reponse = await invoke("raduveva_video",
      Object.assign(argumentsTelechargementVideo(entree), { reprise: reprise, titreInfo: titreInfo }));
    if (entree.jeton !== jeton) return;
    log(reponse && reponse.message !== undefined ? reponse.message : reponse);
    // A pause asked as the file was finishing comes too late: the file is complete, and
    // the run ends as any other.
    const chemin = reponse && reponse.chemin ? reponse.chemin : null;
    reinitialiserControlesVideo(entree, true, chemin, reponse ? reponse.qualite_reelle || null : null);
    if (chemin && entree.info && entree.info.thumbnail && !estCheminAudio(chemin)) {
      invoke("sauvegarder_pochette_reelle", { chemin: chemin, urlPochette: entree.info.thumbnail }).catch(function () {});
    }
  } catch (e) {
    if (entree.jeton !== jeton) return;
    log("Erreur : " + e);
    if (entree.statut === "pause") return;
    signalerEchecTelechargement(entree, e);
    reinitialiserControlesVideo(entree, false);
  } finally {
    if (tentativesChezHote.get(entree) === jeton) tentativesChezHote.delete(entree);
  }
}

// The device's engine answers once the file is complete: no progress, pause or cancel.
async function telechargerVideoMobile(entree, jeton) {
  log("Telechargement mobile demarre (qualite : " + entree.reglages.quality + ")...");
  try {
    const r = await invoke("telecharger_video_mobile_verifie", { url: entree.url, qualite: entree.reglages.quality });
    if (entree.jeton !== jeton) return;
    if (!r || !r.ok) throw new Error(r && r.erreur ? r.erreur : "Erreur inconnue");
    log("Telechargement mobile termine : " + r.fichier);
    const fichier = r.fichier || null;
    reinitialiserControlesVideo(entree, true, fichier, null);
    if (fichier && entree.info && entree.info.thumbnail && !estCheminAudio(fichier)) {
      invoquerSansAttendre("sauvegarder_pochette_reelle", { chemin: fichier, urlPochette: entree.info.thumbnail });
    }
  } catch (e) {
    if (entree.jeton !== jeton) return;
    log("Erreur : " + (e instanceof Error ? e.message : e));
    signalerEchecTelechargement(entree, e);
    reinitialiserControlesVideo(entree, false);
  }
}

async function pauserVideo(entree) {
  entree.statut = "pause";
  rendreFileAttente();
  try {
    log(await invoke("pause_raduveva", { id: entree.idTelechargement }));
  } catch (e) {
    log("Erreur : " + e);
    // Only an attempt still running goes on: one that has ended meanwhile stays paused.
    if (entree.statut !== "pause" || tentativesChezHote.get(entree) !== entree.jeton) return;
    entree.statut = "actif";
    rendreFileAttente();
  }
}

async function annulerVideo(entree) {
  entree.jeton += 1;
  // An entry restored paused from the stored queue has no job in this run: its request
  // names its files again.
  const args = entree.idTelechargement === null || entree.idTelechargement === undefined
    ? Object.assign(argumentsTelechargementVideo(entree), { id: nouvelIdTelechargement() })
    : { id: entree.idTelechargement };
  try {
    log(await invoke("cancel_raduveva", args));
  } catch (e) {
    log("Erreur : " + e);
  }
  reinitialiserControlesVideo(entree, false);
}

// A host error as one readable line: white space runs become one space, and a text longer
// than `max` characters is cut to `max` with an ellipsis (never inside a code point).
const LONGUEUR_ERREUR_LISIBLE = 160;

function texteErreurLisible(erreur, max = LONGUEUR_ERREUR_LISIBLE) {
  const brut = erreur instanceof Error ? erreur.message : erreur === undefined || erreur === null ? "" : String(erreur);
  const ligne = brut.replace(/\s+/g, " ").trim();
  const points = Array.from(ligne);
  if (points.length <= max) return ligne;
  return points.slice(0, Math.max(0, max - 1)).join("").trimEnd() + "\u2026";
}

// A run that ended in failure leaves the queue: the user learns which video and why, in
// the window and, with the system notifications on, outside it.
function signalerEchecTelechargement(entree, erreur) {
  const titre = entree.info && entree.info.title ? entree.info.title : entree.titre || entree.url;
  const message = texteTraduit("telecharger.telechargement_echec", "Échec du téléchargement de \"{{titre}}\" : {{erreur}}",
    { titre: titre, erreur: texteErreurLisible(erreur) });
  afficherNotificationTemporaire(message, 6000, { type: "erreur" });
  envoyerNotificationSysteme(message);
}

function enregistrerHistoriqueVideo(entree, chemin, qualiteReelle) {
  const info = entree.info;
  const r = entree.reglages;
  const qualite = r ? r.quality : "";
  const libelle = (qualite === "best" || qualite === "audio") && qualiteReelle ? qualiteReelle : (r ? r.qualityLabel : "");
  const ext = chemin ? extensionDe(chemin) : info.ext;
  const sousTitre = construireInfoLigneHistorique(info.artist, info.duration, ext, libelle, entree.tailleReelle);
  const id = nouvelIdHistorique();
  historique.unshift({
    id: id, type: "video", titre: info.title, vignette: info.thumbnail || null,
    sousTitre: sousTitre, qualiteValeur: qualite, dateAjout: Date.now(), chemin: chemin,
  });
  ecransSuite.rendreHistorique();
  sauvegarderPreferences();
  ecransSuite.signalerTelechargementReussi();
  remplacerVignetteHistoriqueParVersionLocale(id, chemin);
}

function reinitialiserControlesVideo(entree, succes, chemin = null, qualiteReelle = null) {
  if (succes && entree.info) {
    enregistrerHistoriqueVideo(entree, chemin, qualiteReelle);
    const options = {
      titre: entree.info.title,
      corps: texteTraduit("telecharger.telechargement_termine_corps", "Téléchargement terminé."),
      typeMedia: estCheminAudio(chemin) ? "audio" : "video",
    };
    if (chemin) options.chemin = chemin;
    afficherNotificationTemporaire(texteTraduit("telecharger.telechargement_termine_titre", "Téléchargement terminé : \"{{titre}}\".", { titre: entree.info.title }), undefined, options);
  }
  retirerDeFileAttente(entree.id);
  avancerFileAttenteSiPossible();
}

function fileAttenteCourante() {
  return Array.isArray(fileAttente) ? fileAttente : [];
}

function ligneFileAttente(idEntree) {
  const liste = document.getElementById("file-attente-liste");
  if (!liste) return null;
  // Compared as values rather than through a selector, so no key needs escaping.
  return Array.from(liste.querySelectorAll("[data-id-file-attente]")).find(function (el) {
    return el.dataset.idFileAttente === String(idEntree);
  }) || null;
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

abonnerAuDemarrage("telechargement-progres", surTelechargementProgres);
