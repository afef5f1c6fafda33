// The image cards of the Toolbox tab: Convertir and Compresser (batches, one image after
// the other), Rogner, Détourer and Vectoriser en SVG (one image each).
"use strict";

const FORMATS_CIBLE_IMAGE = [
  { valeur: "png", libelle: "PNG" },
  { valeur: "jpg", libelle: "JPEG" },
  { valeur: "webp", libelle: "WebP" },
  { valeur: "bmp", libelle: "BMP" },
];

let formatConvertirImageChoisi = null;
let cheminRognerImageChoisi = null;
let largeurRognerImageChoisie = 0;
let hauteurRognerImageChoisie = 0;
let cheminDetourerImageChoisi = null;
let cheminConvertirSvgChoisi = null;

// The single-image cards whose run is going. A file chosen meanwhile leaves the button busy:
// a second run would go on under the first one's spinner, and the first one's end would free
// the button while the second still runs. The new choice decides once the run is over.
const cartesImageOccupees = new Set();

const gestionnaireConvertirImage = creerGestionnaireLot(document.getElementById("fichier-convertir-image-choisi"),
  document.getElementById("liste-convertir-image"), document.getElementById("btn-convertir-image"),
  "outils.images_selectionnees", false);
const gestionnaireCompresserImage = creerGestionnaireLot(document.getElementById("fichier-image-compresser-choisi"),
  document.getElementById("liste-compresser-image"), document.getElementById("btn-compresser-image"),
  "outils.images_selectionnees", true);

function choisirImages(plusieurs) {
  return choisirFichiers(plusieurs, [{ name: texteTraduit("outils.categorie_images", "Images"), extensions: EXTENSIONS_IMAGE }]);
}

// A single-file card's choice: the path shown, the last status hidden, the button enabled.
async function choisirUneImage(nom, idFichier) {
  const [chemin] = await choisirImages(false);
  if (!chemin) return null;
  montrer(document.getElementById("statut-" + nom), false);
  afficherFichierChoisi(idFichier, chemin);
  if (!cartesImageOccupees.has(nom)) document.getElementById("btn-" + nom).disabled = false;
  return chemin;
}

// One command on one image: the button busy meanwhile, the answer in the journal and the
// status line, the toast on success only. `apres` sets the button for the file chosen by
// then; without it the button is free again.
async function executerOutilImage(nom, commande, args, debut, cleToast, toast, apres) {
  const bouton = document.getElementById("btn-" + nom);
  const statut = document.getElementById("statut-" + nom);
  cartesImageOccupees.add(nom);
  definirBoutonChargement(bouton, true);
  montrer(statut, false);
  log(debut);
  try {
    const reponse = await invoke(commande, args);
    log(reponse);
    afficherStatutOutil(statut, String(reponse), "succes");
    afficherNotificationTemporaire(texteTraduit(cleToast, toast));
  } catch (e) {
    log("Erreur : " + e);
    afficherStatutOutil(statut, String(e), "erreur");
  } finally {
    cartesImageOccupees.delete(nom);
    definirBoutonChargement(bouton, false);
    if (apres) apres();
  }
}

// -- Convertir
async function parcourirConvertirImage() {
  const chemins = await choisirImages(true);
  if (chemins.length === 0) return;
  montrer(document.getElementById("statut-convertir-image"), false);
  gestionnaireConvertirImage.definir(chemins);
  formatConvertirImageChoisi = null;
  rendreChipsFormat(document.getElementById("chips-format-convertir-image"), FORMATS_CIBLE_IMAGE,
    function (valeur) { formatConvertirImageChoisi = valeur === undefined ? null : valeur; });
}

async function lancerConversionImages() {
  if (!formatConvertirImageChoisi) return;
  const formatCible = formatConvertirImageChoisi;
  log("Conversion d'images en lot demarree (" + gestionnaireConvertirImage.fichiers.length + " image(s) -> " + formatCible + ")...");
  await traiterEnLot(gestionnaireConvertirImage, document.getElementById("btn-convertir-image"), null,
    document.getElementById("statut-convertir-image"), async function (cheminSource) {
      log(await invoke("traiter_image", { cheminSource, formatCible }));
    });
}

// -- Rogner
const CHAMPS_ROGNAGE = ["rognage-x", "rognage-y", "rognage-largeur", "rognage-hauteur"];

function valeursRognage() {
  const [x, y, largeur, hauteur] = CHAMPS_ROGNAGE.map(function (id) { return Number(document.getElementById(id).value); });
  return { x, y, largeur, hauteur };
}

// `signaler` shows the field's message: while the frame is typed in, not when a run ends.
function validerRognage(signaler = true) {
  const { x, y, largeur, hauteur } = valeursRognage();
  const W = largeurRognerImageChoisie;
  const H = hauteurRognerImageChoisie;
  const invalide = !(x >= 0) || !(y >= 0) || !(largeur >= 1) || !(hauteur >= 1) || x + largeur > W || y + hauteur > H;
  const champ = document.getElementById("rognage-largeur");
  champ.setCustomValidity(invalide ? "La zone choisie depasse l'image (" + W + " x " + H + " pixels)." : "");
  if (invalide && signaler) champ.reportValidity();
  document.getElementById("btn-rogner-image").disabled = invalide || cartesImageOccupees.has("rogner-image");
}

// Also after a language change, once the image's size is known.
function ecrireDimensionsRognage() {
  if (!(largeurRognerImageChoisie > 0)) return;
  afficherTexte("infos-rogner-image", texteTraduit("outils.dimensions_label", "Dimensions : {{largeur}} x {{hauteur}}",
    { largeur: largeurRognerImageChoisie, hauteur: hauteurRognerImageChoisie }));
}

async function parcourirRognerImage() {
  const [chemin] = await choisirImages(false);
  if (!chemin) return;
  cheminRognerImageChoisi = chemin;
  // No size yet: the frame typed for the last image does not fit this one.
  largeurRognerImageChoisie = 0;
  hauteurRognerImageChoisie = 0;
  document.getElementById("btn-rogner-image").disabled = true;
  montrer(document.getElementById("statut-rogner-image"), false);
  afficherFichierChoisi("fichier-rogner-image-choisi", texteTraduit("outils.lecture_informations", "Lecture des informations..."));
  afficherTexte("infos-rogner-image", "");
  let dimensions = null;
  try {
    dimensions = await invoke("dimensions_image", { chemin });
  } catch (_) { /* unreadable: as for no size */ }
  if (cheminRognerImageChoisi !== chemin) return;
  const bloc = document.getElementById("bloc-rogner-image");
  const bouton = document.getElementById("btn-rogner-image");
  if (!dimensions) {
    afficherFichierChoisi("fichier-rogner-image-choisi", chemin + " " +
      texteTraduit("outils.dimensions_introuvables", "(dimensions introuvables - traitement indisponible pour ce fichier)"));
    montrer(bloc, false);
    bouton.disabled = true;
    return;
  }
  largeurRognerImageChoisie = dimensions.largeur;
  hauteurRognerImageChoisie = dimensions.hauteur;
  afficherFichierChoisi("fichier-rogner-image-choisi", chemin);
  ecrireDimensionsRognage();
  const maxima = [dimensions.largeur, dimensions.hauteur, dimensions.largeur, dimensions.hauteur];
  const valeurs = [0, 0, dimensions.largeur, dimensions.hauteur];
  CHAMPS_ROGNAGE.forEach(function (id, i) {
    const champ = document.getElementById(id);
    champ.max = String(maxima[i]);
    champ.value = String(valeurs[i]);
  });
  montrer(bloc, true);
  validerRognage();
}

function lancerRognage() {
  if (!cheminRognerImageChoisi) return;
  const chemin = cheminRognerImageChoisi;
  const { x, y, largeur, hauteur } = valeursRognage();
  return executerOutilImage("rogner-image", "traiter_image", { cheminSource: chemin, largeur, hauteur, x, y },
    "Rognage demarre (" + chemin + ")...", "outils.rognage_termine", "Rognage terminé.",
    function () { validerRognage(false); });
}

// -- Détourer
async function parcourirDetourerImage() {
  const chemin = await choisirUneImage("detourer-image", "fichier-detourer-image-choisi");
  if (!chemin) return;
  cheminDetourerImageChoisi = chemin;
  montrer(document.getElementById("bloc-detourer-image"), true);
}

function lancerDetourage() {
  if (!cheminDetourerImageChoisi) return;
  const chemin = cheminDetourerImageChoisi;
  const couleurHex = document.getElementById("detourer-couleur").value;
  const tolerance = Number(document.getElementById("detourer-tolerance").value);
  return executerOutilImage("detourer-image", "detourer_image", { cheminSource: chemin, couleurHex, tolerance },
    "Detourage demarre (" + chemin + ")...", "outils.detourage_termine", "Détourage terminé.");
}

// -- Vectoriser
async function parcourirConvertirSvg() {
  const chemin = await choisirUneImage("convertir-svg", "fichier-convertir-svg-choisi");
  if (chemin) cheminConvertirSvgChoisi = chemin;
}

function lancerVectorisation() {
  if (!cheminConvertirSvgChoisi) return;
  const chemin = cheminConvertirSvgChoisi;
  return executerOutilImage("convertir-svg", "convertir_image_svg", { cheminSource: chemin },
    "Vectorisation demarree (" + chemin + ")...", "outils.vectorisation_terminee", "Vectorisation terminée.");
}

// -- Compresser
async function parcourirCompresserImage() {
  const chemins = await choisirImages(true);
  if (chemins.length === 0) return;
  montrer(document.getElementById("statut-compresser-image"), false);
  gestionnaireCompresserImage.definir(chemins);
  document.getElementById("taille-visee-image").value = "";
  montrer(document.getElementById("bloc-compresser-image"), true);
}

async function lancerCompressionImages() {
  const champ = document.getElementById("taille-visee-image");
  if (champ.value.trim() === "") {
    log("Entrez une taille visee avant de compresser.");
    return;
  }
  const tailleViseeMo = Number(champ.value);
  log("Compression d'images en lot demarree (" + gestionnaireCompresserImage.fichiers.length + " image(s))...");
  await traiterEnLot(gestionnaireCompresserImage, document.getElementById("btn-compresser-image"), null,
    document.getElementById("statut-compresser-image"), async function (cheminSource) {
      log(await invoke("compresser_image", { cheminSource, tailleViseeMo }));
    });
}

cablerClic("btn-parcourir-convertir-image", parcourirConvertirImage);
cablerClic("btn-convertir-image", lancerConversionImages);
cablerClic("btn-parcourir-rogner-image", parcourirRognerImage);
cablerClic("btn-rogner-image", lancerRognage);
for (const id of CHAMPS_ROGNAGE) cablerChamp(id, "input", function () { if (cheminRognerImageChoisi) validerRognage(); });
cablerClic("btn-parcourir-detourer-image", parcourirDetourerImage);
cablerClic("btn-detourer-image", lancerDetourage);
cablerChamp("detourer-tolerance", "input", function () {
  afficherTexte("valeur-detourer-tolerance", document.getElementById("detourer-tolerance").value);
});
cablerClic("btn-parcourir-convertir-svg", parcourirConvertirSvg);
cablerClic("btn-convertir-svg", lancerVectorisation);
cablerClic("btn-parcourir-image-compresser", parcourirCompresserImage);
cablerClic("btn-compresser-image", lancerCompressionImages);
