// Deleting library files from the disk after a confirmation, and a file's properties.
// A deletion that stops midway still leaves every list true to the disk: the files already
// gone leave the lists, the others stay.
"use strict";

const elFondSuppressionFichier = document.getElementById("fond-modal-confirmation-suppression-fichier");
const elFondProprietesFichier = document.getElementById("fond-modal-proprietes-fichier");
const DUREE_TOAST_ECHEC_SUPPRESSION_MS = 6000;

// The files the open confirmation is about; emptied by the confirmation, so a second click does nothing.
let fichiersASupprimer = [];

// "A", "A" et "B", "A", "B" et "C".
function listeNomsEntreGuillemets(noms) {
  const cites = noms.map(function (n) { return "\"" + n + "\""; });
  if (cites.length < 2) return cites.join("");
  return cites.slice(0, -1).join(", ") + " " + texteTraduit("commun.et", "et") + " " + cites[cites.length - 1];
}

function texteConfirmationSuppression(fichiers, groupeInfo) {
  const sansEchappement = { escapeValue: false };
  if (groupeInfo && groupeInfo.type === "artiste") {
    const artistes = [];
    for (const f of fichiers) {
      const cle = cleArtisteFichier(f);
      if (cle && !artistes.includes(cle)) artistes.push(cle);
    }
    const liste = artistes.length === 0 ? groupeInfo.nom : listeNomsEntreGuillemets(artistes);
    return texteTraduit("suppression_fichier.texte_artiste", fichiers.length < 2
      ? "Supprimer definitivement ce fichier de {{artistes}} de votre ordinateur ? Cette action est irreversible."
      : "Supprimer definitivement ces {{count}} fichiers de {{artistes}} de votre ordinateur ? Cette action est irreversible.",
    { count: fichiers.length, artistes: liste, interpolation: sansEchappement });
  }
  if (fichiers.length === 1) {
    return texteTraduit("suppression_fichier.texte_unique",
      "Supprimer definitivement \"{{nom}}\" de votre ordinateur ? Cette action est irreversible.",
      { nom: fichiers[0].nom || "", interpolation: sansEchappement });
  }
  return texteTraduit("suppression_fichier.texte", "Supprimer definitivement ces {{count}} fichiers de votre ordinateur ? Cette action est irreversible.",
    { count: fichiers.length });
}

function demanderSuppressionFichier(fichiers) {
  fichiersASupprimer = fichiers.slice();
  const info = contexteMenuEstGroupe ? contexteMenuGroupeInfo : null;
  const texte = elFondSuppressionFichier ? elFondSuppressionFichier.querySelector("#texte-confirmation-suppression-fichier") : null;
  if (texte) texte.textContent = texteConfirmationSuppression(fichiersASupprimer, info);
  ouvrirModal(elFondSuppressionFichier);
}

// The deleted paths leave the library (the folders' records too, so that the next merge
// does not bring them back), the favourites and the play queue; every view is redrawn.
function oublierFichiersSupprimes(chemins) {
  if (chemins.size === 0) return;
  bibliothequeReelle = bibliothequeReelle.filter(function (f) { return !chemins.has(f.chemin); });
  for (const [dossier, fichiers] of fichiersParDossier) {
    if (Array.isArray(fichiers)) fichiersParDossier.set(dossier, fichiers.filter(function (f) { return !chemins.has(f.chemin); }));
  }
  bibliothequeModifiee();
  for (const chemin of chemins) retirerFavori(chemin);
  retirerDeLaFileParChemins([...chemins].map(function (chemin) { return { chemin: chemin }; }));
  rafraichirVueDetailOuverte();
  rafraichirDetailPlaylisteOuverte();
  rendreVuesBibliotheque({ videos: true, coeurs: true, compteurs: true, file: true, accueil: true });
  sauvegarderPreferences();
}

async function confirmerSuppressionFichiers() {
  const fichiers = fichiersASupprimer;
  fichiersASupprimer = [];
  if (fichiers.length === 0) return;
  const supprimes = new Set();
  let echec = null;
  for (const f of fichiers) {
    try {
      await invoke("supprimer_fichier_disque", { chemin: f.chemin });
      supprimes.add(f.chemin);
    } catch (e) {
      echec = { fichier: f, erreur: String(e) };
      break;
    }
  }
  oublierFichiersSupprimes(supprimes);
  if (!echec) {
    fermerModal(elFondSuppressionFichier);
    return;
  }
  const restants = fichiers.length - supprimes.size - 1;
  log("Suppression impossible : " + echec.erreur + " (" + echec.fichier.chemin + ")" +
    (supprimes.size > 0 ? " ; " + supprimes.size + " supprime(s) avant" : "") +
    (restants > 0 ? " ; " + restants + " non tente(s)" : ""));
  afficherNotificationTemporaire(texteTraduit("suppression_fichier.echec", "\"{{nom}}\" n'a pas pu etre supprime : {{erreur}}",
    { nom: echec.fichier.nom || "", erreur: echec.erreur, interpolation: { escapeValue: false } }),
  DUREE_TOAST_ECHEC_SUPPRESSION_MS, { type: "erreur" });
}

// -- properties -------------------------------------------------------------------------

function formaterTailleFichier(octets) {
  if (octets < 1024 * 1024) return Math.round(octets / 1024) + " Ko";
  return (octets / 1048576).toFixed(1) + " Mo";
}

async function afficherProprietesFichier(fichier) {
  if (!fichier) return;
  let taille = null;
  try {
    const r = await invoke("taille_fichier", { chemin: fichier.chemin });
    taille = typeof r === "number" && Number.isFinite(r) ? r : null;
  } catch (_) { /* an unreadable size shows as unknown */ }
  const liste = elFondProprietesFichier ? elFondProprietesFichier.querySelector("#liste-proprietes-fichier") : null;
  if (liste) {
    const lignes = [
      [texteTraduit("proprietes.nom", "Nom"), fichier.nom || ""],
      [texteTraduit("proprietes.artiste", "Artiste"), aUnTexte(fichier.artiste) ? fichier.artiste : texteTraduit("proprietes.inconnu", "Inconnu")],
      [texteTraduit("proprietes.album", "Album"), aUnTexte(fichier.album) ? fichier.album : texteTraduit("proprietes.aucun", "Aucun")],
      [texteTraduit("proprietes.duree", "Duree"), formaterDuree(fichier.duree)],
      [texteTraduit("proprietes.taille", "Taille"), taille === null ? texteTraduit("proprietes.taille_inconnue", "Inconnue") : formaterTailleFichier(taille)],
      [texteTraduit("proprietes.emplacement", "Emplacement"), fichier.chemin || ""],
    ];
    liste.replaceChildren();
    for (const [libelle, valeur] of lignes) {
      const ligne = nouvelElement("div", "ligne-propriete-fichier");
      ligne.append(nouvelElement("dt", "libelle-propriete-fichier", libelle), nouvelElement("dd", "valeur-propriete-fichier", valeur));
      liste.appendChild(ligne);
    }
  }
  ouvrirModal(elFondProprietesFichier);
}

cablerClic("btn-confirmer-suppression-fichier", confirmerSuppressionFichiers);
cablerClic("btn-fermer-suppression-fichier", function () { fermerModal(elFondSuppressionFichier); });
cablerClic("btn-fermer-proprietes-fichier", function () { fermerModal(elFondProprietesFichier); });
