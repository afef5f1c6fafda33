// The audio and video cards of the Toolbox tab: Convertir (a batch into another format),
// Couper (one file to a time range) and Compresser (a batch to a target size).
"use strict";

const FORMATS_CIBLE_VIDEO = [
  { valeur: "mp4", libelle: "MP4" },
  { valeur: "mkv", libelle: "MKV" },
  { valeur: "webm", libelle: "WebM" },
];
const FORMATS_CIBLE_AUDIO = [{ valeur: "mp3", cle: "outils.mp3_audio_seul", libelle: "MP3 (audio seul)" }];

let formatConvertirChoisi = null;
let idConversionActif = null;
let idCouperActif = null;
let idCompresserActif = null;
let cheminFichierCouperChoisi = null;
let dureeFichierCouper = 0;

function elementsCarte(nom) {
  const carte = document.getElementById("outil-" + nom);
  return {
    barre: carte ? carte.querySelector(".barre-progression-outil") : null,
    statut: carte ? carte.querySelector(".statut-outil") : null,
  };
}

const gestionnaireConvertir = creerGestionnaireLot(document.getElementById("resume-convertir"),
  document.getElementById("liste-convertir"), document.getElementById("btn-convertir"), "outils.fichiers_selectionnes", false);
const gestionnaireCompresser = creerGestionnaireLot(document.getElementById("resume-compresser"),
  document.getElementById("liste-compresser"), document.getElementById("btn-compresser"), "outils.fichiers_selectionnes", true);

function extensionMinuscule(chemin) {
  const nom = nomFichierDeChemin(chemin);
  const point = nom.lastIndexOf(".");
  return point < 0 ? "" : nom.slice(point + 1).toLowerCase();
}

// An all-audio selection is offered MP3 only.
function formatsProposes(chemins) {
  const audio = FORMATS_CIBLE_AUDIO.map(function (f) { return { valeur: f.valeur, cle: f.cle, libelle: texteTraduit(f.cle, f.libelle) }; });
  const toutAudio = chemins.every(function (c) { return EXTENSIONS_AUDIO.includes(extensionMinuscule(c)); });
  return toutAudio ? audio : FORMATS_CIBLE_VIDEO.concat(audio);
}

function preparerConversion(chemins) {
  montrer(elementsCarte("convertir").statut, false);
  gestionnaireConvertir.definir(chemins);
  formatConvertirChoisi = null;
  rendreChipsFormat(document.getElementById("chips-format-convertir"), formatsProposes(chemins),
    function (valeur) { formatConvertirChoisi = valeur === undefined ? null : valeur; });
}

async function parcourirConvertir() {
  const chemins = await choisirFichiersMedias(true);
  if (chemins.length > 0) preparerConversion(chemins);
}

// The way other screens hand files to the Convertir card.
function envoyerFichiersVersConversion(fichiers) {
  if (!Array.isArray(fichiers) || fichiers.length === 0) return;
  basculerOnglet("fichiers-locaux");
  const categorie = document.querySelector('[data-categorie-locale="fichiers"]');
  if (categorie) categorie.click();
  preparerConversion(fichiers.map(function (f) { return f.chemin; }));
}

// A job of one file: its bar follows its own job, from the duration the host measures.
async function executerTacheOutil(nomCarte, commande, args, garderId) {
  const { barre } = elementsCarte(nomCarte);
  const id = nouvelIdTelechargement();
  garderId(id);
  let duree = null;
  try {
    duree = await invoke("duree_fichier", { chemin: args.cheminSource });
  } catch (_) { /* no bar without a duration */ }
  if (args.dureeTotale === null) args.dureeTotale = typeof duree === "number" ? duree : 0;
  try {
    demarrerProgresLocal(barre, typeof duree === "number" ? duree : 0, id);
    const reponse = await invoke(commande, Object.assign({ id }, args));
    log(reponse);
    return reponse;
  } finally {
    arreterProgresLocal(barre);
    garderId(null);
  }
}

async function lancerConversion() {
  if (!formatConvertirChoisi) return;
  const format = formatConvertirChoisi;
  const fichiers = gestionnaireConvertir.fichiers;
  log("Conversion en lot demarree (" + fichiers.length + " fichier(s) -> " + format + ")...");
  const { statut } = elementsCarte("convertir");
  await traiterEnLot(gestionnaireConvertir, document.getElementById("btn-convertir"),
    document.getElementById("btn-annuler-conversion"), statut, function (chemin) {
      return executerTacheOutil("convertir", "convertir_fichier", { cheminSource: chemin, formatCible: format },
        function (id) { idConversionActif = id; });
    });
}

// -- Couper
const elSliderDebutCouper = document.getElementById("slider-debut-couper");
const elSliderFinCouper = document.getElementById("slider-fin-couper");

function majRemplissageCouper() {
  const debut = Number(elSliderDebutCouper.value);
  const fin = Number(elSliderFinCouper.value);
  const max = Number(elSliderDebutCouper.max) || 1;
  const remplissage = document.getElementById("couper-remplissage");
  if (remplissage) {
    remplissage.style.left = (debut / max) * 100 + "%";
    remplissage.style.width = ((fin - debut) / max) * 100 + "%";
  }
  const bouton = document.getElementById("btn-couper");
  // Another file chosen while a cut runs waits for its end: its cancel follows one job.
  if (bouton) bouton.disabled = idCouperActif !== null || !cheminFichierCouperChoisi || (debut === 0 && fin === dureeFichierCouper);
}

function majValeursCouper() {
  afficherTexte("valeur-debut-couper", formatDuree(Number(elSliderDebutCouper.value)));
  afficherTexte("valeur-fin-couper", formatDuree(Number(elSliderFinCouper.value)));
  majRemplissageCouper();
}

function ecrireDureeCouper() {
  afficherTexte("infos-fichier-couper", texteTraduit("outils.duree_label", "Durée : {{duree}}", { duree: formatDuree(dureeFichierCouper) }));
}

// After a language change: the duration shown, none while a file is being read.
function rafraichirDureeCouper() {
  const infos = document.getElementById("infos-fichier-couper");
  if (infos && infos.textContent !== "" && dureeFichierCouper > 0) ecrireDureeCouper();
}

async function parcourirCouper() {
  const [chemin] = await choisirFichiersMedias(false);
  if (!chemin) return;
  cheminFichierCouperChoisi = chemin;
  montrer(elementsCarte("couper").statut, false);
  afficherFichierChoisi("fichier-couper", texteTraduit("outils.lecture_informations", "Lecture des informations..."));
  afficherTexte("infos-fichier-couper", "");
  let duree = null;
  try {
    duree = await invoke("duree_fichier", { chemin });
  } catch (_) { /* as no duration */ }
  if (cheminFichierCouperChoisi !== chemin) return;
  const bloc = document.getElementById("bloc-couper");
  if (typeof duree !== "number" || !(Math.round(duree) > 0)) {
    afficherFichierChoisi("fichier-couper", chemin + " " + texteTraduit("outils.duree_introuvable",
      "(durée introuvable - découpe indisponible pour ce fichier)"));
    montrer(bloc, false);
    dureeFichierCouper = 0;
    document.getElementById("btn-couper").disabled = true;
    return;
  }
  dureeFichierCouper = Math.round(duree);
  for (const s of [elSliderDebutCouper, elSliderFinCouper]) s.max = String(dureeFichierCouper);
  elSliderDebutCouper.value = "0";
  elSliderFinCouper.value = String(dureeFichierCouper);
  cocher("chk-decoupe-precise-local", false);
  afficherFichierChoisi("fichier-couper", chemin);
  ecrireDureeCouper();
  montrer(bloc, true);
  majValeursCouper();
}

cablerChamp("slider-debut-couper", "input", function () {
  if (Number(elSliderDebutCouper.value) > Number(elSliderFinCouper.value)) elSliderFinCouper.value = elSliderDebutCouper.value;
  majValeursCouper();
});
cablerChamp("slider-fin-couper", "input", function () {
  if (Number(elSliderFinCouper.value) < Number(elSliderDebutCouper.value)) elSliderDebutCouper.value = elSliderFinCouper.value;
  majValeursCouper();
});

async function lancerCoupe() {
  if (!cheminFichierCouperChoisi) return;
  const chemin = cheminFichierCouperChoisi;
  const debut = Number(elSliderDebutCouper.value);
  const fin = Number(elSliderFinCouper.value);
  const { barre, statut } = elementsCarte("couper");
  const bouton = document.getElementById("btn-couper");
  const annuler = document.getElementById("btn-annuler-couper");
  const id = nouvelIdTelechargement();
  idCouperActif = id;
  bouton.disabled = true;
  montrer(annuler, true);
  montrer(statut, false);
  // ffmpeg's time stamps count the result, which lasts end - start.
  demarrerProgresLocal(barre, fin - debut, id);
  log("Decoupe demarree (" + chemin + ")...");
  try {
    const reponse = await invoke("traiter_fichier_local", {
      id, cheminSource: chemin, decoupePrecise: caseCochee("chk-decoupe-precise-local") === true, debut, fin,
    });
    log(reponse);
    afficherStatutOutil(statut, String(reponse), "succes");
    afficherNotificationTemporaire(texteTraduit("outils.decoupe_terminee", "Découpe terminée."));
  } catch (e) {
    log("Erreur : " + e);
    afficherStatutOutil(statut, String(e), "erreur");
  } finally {
    idCouperActif = null;
    montrer(annuler, false);
    arreterProgresLocal(barre);
    // The file chosen meanwhile, if any, decides: one without a duration cannot be cut.
    if (dureeFichierCouper > 0) majRemplissageCouper();
    else bouton.disabled = true;
  }
}

// -- Compresser
function validerCompresser() {
  const champ = document.getElementById("taille-visee-compresser");
  const bouton = document.getElementById("btn-compresser");
  if (bouton) {
    bouton.disabled = gestionnaireCompresser.occupe || gestionnaireCompresser.fichiers.length === 0 || !champ ||
      champ.value.trim() === "";
  }
}

async function parcourirCompresser() {
  const chemins = await choisirFichiersMedias(true);
  if (chemins.length === 0) return;
  montrer(elementsCarte("compresser").statut, false);
  gestionnaireCompresser.definir(chemins);
  document.getElementById("taille-visee-compresser").value = "";
  cocher("chk-double-passage-compresser", false);
  montrer(document.getElementById("bloc-compresser"), true);
  validerCompresser();
}

async function lancerCompression() {
  const champ = document.getElementById("taille-visee-compresser");
  if (!champ || champ.value.trim() === "") return;
  const tailleViseeMo = Number(champ.value);
  const doublePassage = caseCochee("chk-double-passage-compresser") === true;
  log("Compression en lot demarree (" + gestionnaireCompresser.fichiers.length + " fichier(s))...");
  const { statut } = elementsCarte("compresser");
  await traiterEnLot(gestionnaireCompresser, document.getElementById("btn-compresser"),
    document.getElementById("btn-annuler-compresser"), statut, function (chemin) {
      return executerTacheOutil("compresser", "traiter_fichier_local",
        { cheminSource: chemin, decoupePrecise: false, tailleViseeMo, dureeTotale: null, doublePassage },
        function (id) { idCompresserActif = id; });
    });
}

cablerClic("btn-parcourir", parcourirConvertir);
cablerClic("btn-convertir", lancerConversion);
cablerClic("btn-annuler-conversion", function () { lotAnnule = true; annulerTacheOutil(idConversionActif); });
cablerClic("btn-parcourir-couper", parcourirCouper);
cablerClic("btn-couper", lancerCoupe);
cablerClic("btn-annuler-couper", function () { annulerTacheOutil(idCouperActif); });
cablerClic("btn-parcourir-compresser", parcourirCompresser);
cablerClic("btn-compresser", lancerCompression);
cablerClic("btn-annuler-compresser", function () { lotAnnule = true; annulerTacheOutil(idCompresserActif); });
cablerChamp("taille-visee-compresser", "input", validerCompresser);
