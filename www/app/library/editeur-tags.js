// The tag editor: the title, artist, album, genre and front cover of one audio file, or the
// artist, album, genre and cover of a whole album at once. Each file is one host call; the
// library's own records are then patched in place, so every list that holds them shows
// the change without a rescan.
"use strict";

let metadonneesEnEdition = null;
let metadonneesGroupeEnEdition = null;
let metadonneesNouvellePochetteChemin = null;
let metadonneesSupprimerPochette = false;
// Counts the openings: a save that ends after the dialog was closed, or opened again on
// other files, must not close that later dialog.
let ouvertureMetadonnees = 0;

const elFondModalMetadonnees = elementParId("fond-modal-metadonnees");
const elMetadonneesTitre = elementParId("metadonnees-modal-titre");
const elMetadonneesApercu = elementParId("metadonnees-pochette-apercu");
const elMetadonneesVide = elementParId("metadonnees-pochette-vide");
const elMetadonneesBlocTitre = elementParId("metadonnees-bloc-titre");
const elBtnValiderMetadonnees = elementParId("btn-valider-metadonnees");
const CHAMPS_METADONNEES = {
  titre: elementParId("metadonnees-champ-titre"),
  artiste: elementParId("metadonnees-champ-artiste"),
  album: elementParId("metadonnees-champ-album"),
  genre: elementParId("metadonnees-champ-genre"),
};

// The favourites and named playlists show copies that carry their own date: the edit goes
// to the library's record of the same path, which every other view shares.
function enregistrementBibliotheque(fichier) {
  if (!fichier || bibliothequeReelle.includes(fichier)) return fichier;
  return bibliothequeReelle.find(function (f) { return f && f.chemin === fichier.chemin; }) || fichier;
}

function remplirChampsMetadonnees(fichier, avecTitre) {
  const valeur = function (v) { return typeof v === "string" ? v : ""; };
  if (avecTitre) CHAMPS_METADONNEES.titre.value = valeur(fichier.nom);
  CHAMPS_METADONNEES.artiste.value = valeur(fichier.artiste);
  CHAMPS_METADONNEES.album.value = valeur(fichier.album);
  CHAMPS_METADONNEES.genre.value = valeur(fichier.genre);
}

function preparerOuvertureMetadonnees() {
  ouvertureMetadonnees++;
  metadonneesNouvellePochetteChemin = null;
  metadonneesSupprimerPochette = false;
}

function ouvrirModalMetadonnees(fichier) {
  if (!fichier) return;
  preparerOuvertureMetadonnees();
  metadonneesEnEdition = enregistrementBibliotheque(fichier);
  metadonneesGroupeEnEdition = null;
  elMetadonneesTitre.setAttribute("data-i18n", "metadonnees.modal_titre");
  elMetadonneesTitre.textContent = texteTraduit("metadonnees.modal_titre", "Modifier les infos");
  montrer(elMetadonneesBlocTitre, true);
  remplirChampsMetadonnees(metadonneesEnEdition, true);
  ouvrirModal(elFondModalMetadonnees);
  rafraichirApercuPochetteMetadonnees();
}

function ouvrirModalMetadonneesGroupe(fichiers, nomAlbum) {
  if (!Array.isArray(fichiers) || fichiers.length === 0) return;
  preparerOuvertureMetadonnees();
  metadonneesGroupeEnEdition = fichiers.map(enregistrementBibliotheque);
  metadonneesEnEdition = null;
  // A language change must not put the single-file title back over the album's name.
  elMetadonneesTitre.removeAttribute("data-i18n");
  elMetadonneesTitre.textContent = texteTraduit("metadonnees.modal_titre_album", "Modifier les infos de l'album « {{nom}} »",
    { nom: String(nomAlbum === undefined || nomAlbum === null ? "" : nomAlbum), interpolation: { escapeValue: false } });
  montrer(elMetadonneesBlocTitre, false);
  remplirChampsMetadonnees(metadonneesGroupeEnEdition[0], false);
  ouvrirModal(elFondModalMetadonnees);
  rafraichirApercuPochetteMetadonnees();
}

function fermerModalMetadonnees() {
  metadonneesEnEdition = null;
  metadonneesGroupeEnEdition = null;
  fermerModal(elFondModalMetadonnees);
}

// -- the cover preview ------------------------------------------------------------------

function montrerApercuPochette(url) {
  if (url) poserFond(elMetadonneesApercu, url);
  else viderFond(elMetadonneesApercu);
  montrer(elMetadonneesApercu, !!url);
  montrer(elMetadonneesVide, !url);
}

async function rafraichirApercuPochetteMetadonnees() {
  // A thumbnail answer that arrives after a newer choice is dropped.
  marquerJetonImage(elMetadonneesApercu);
  const jeton = jetonImage(elMetadonneesApercu);
  if (metadonneesSupprimerPochette) return montrerApercuPochette(null);
  if (metadonneesNouvellePochetteChemin) return montrerApercuPochette(urlFichierLocal(metadonneesNouvellePochetteChemin));
  const cible = metadonneesEnEdition || (metadonneesGroupeEnEdition ? metadonneesGroupeEnEdition[0] : null);
  if (!cible) return montrerApercuPochette(null);
  let miniature = null;
  try {
    miniature = await invoke("generer_miniature", { chemin: cible.chemin, typeMedia: "audio", grande: false, tresGrande: false });
  } catch (_) { /* no thumbnail: the placeholder */ }
  if (jetonImage(elMetadonneesApercu) !== jeton) return;
  montrerApercuPochette(miniature ? urlFichierLocal(miniature) : null);
}

async function choisirPochetteMetadonnees() {
  let choix = null;
  try {
    choix = await window.__CADRE__.dialog.open({
      multiple: false, directory: false, filters: [{ name: "Image", extensions: ["png", "jpg", "jpeg"] }],
    });
  } catch (_) { /* a dialog that fails is a cancel */ }
  const chemin = Array.isArray(choix) ? choix[0] : choix;
  if (typeof chemin !== "string" || chemin === "") return;
  metadonneesNouvellePochetteChemin = chemin;
  metadonneesSupprimerPochette = false;
  rafraichirApercuPochetteMetadonnees();
}

function retirerPochetteMetadonnees() {
  metadonneesNouvellePochetteChemin = null;
  metadonneesSupprimerPochette = true;
  rafraichirApercuPochetteMetadonnees();
}

// -- saving -----------------------------------------------------------------------------

function texteRogneOuNull(v) {
  const t = String(v).trim();
  return t === "" ? null : t;
}

function rafraichirVuesApresEditionMetadonnees() {
  rafraichirVueDetailOuverte();
  rafraichirDetailPlaylisteOuverte();
  rendreVuesBibliotheque({ file: true });
}

// Records were changed in place: the groupings kept from them are stale.
function apresPatchMetadonnees() {
  bibliothequeModifiee();
  rafraichirVuesApresEditionMetadonnees();
}

function argumentsEdition(fichier, titre, champs) {
  return {
    chemin: fichier.chemin, titre: titre, artiste: champs.artiste, album: champs.album, genre: champs.genre,
    nouvellePochetteChemin: metadonneesNouvellePochetteChemin, supprimerPochette: metadonneesSupprimerPochette,
    dossierSource: dossierSourceDe(fichier.chemin),
  };
}

function lireChampsMetadonnees() {
  return {
    titre: CHAMPS_METADONNEES.titre.value, artiste: CHAMPS_METADONNEES.artiste.value,
    album: CHAMPS_METADONNEES.album.value, genre: CHAMPS_METADONNEES.genre.value,
  };
}

function texteEnregistreMetadonnees() { return texteTraduit("metadonnees.enregistre_succes", "Métadonnées enregistrées"); }
function texteEchecMetadonnees() { return texteTraduit("metadonnees.echec_enregistrement", "Impossible d'enregistrer les métadonnées"); }

function terminerEditionReussie(ouverture) {
  afficherNotificationTemporaire(texteEnregistreMetadonnees(), 4000);
  if (ouverture === ouvertureMetadonnees) fermerModalMetadonnees();
}

// Album mode sends no title: each track keeps its own, and a track without one stays
// without (its display name is only its file name).
async function enregistrerMetadonneesGroupe(fichiers) {
  const champs = lireChampsMetadonnees();
  const ouverture = ouvertureMetadonnees;
  const args = fichiers.map(function (f) { return argumentsEdition(f, null, champs); });
  const total = fichiers.length;
  definirBoutonChargement(elBtnValiderMetadonnees, true, "1 / " + total);
  try {
    // Closing the dialog meanwhile does not stop the loop: it was given the whole album.
    for (let i = 0; i < total; i++) {
      definirBoutonChargement(elBtnValiderMetadonnees, true, (i + 1) + " / " + total);
      try {
        await invoke("modifier_metadonnees_audio", args[i]);
      } catch (e) {
        log("Enregistrement des infos (album) impossible : " + e);
        apresPatchMetadonnees();
        afficherNotificationTemporaire(texteEchecMetadonnees(), 6000, { type: "erreur" });
        return;
      }
      fichiers[i].artiste = texteRogneOuNull(champs.artiste);
      fichiers[i].album = texteRogneOuNull(champs.album);
      fichiers[i].genre = texteRogneOuNull(champs.genre);
    }
    apresPatchMetadonnees();
    terminerEditionReussie(ouverture);
  } finally {
    definirBoutonChargement(elBtnValiderMetadonnees, false);
  }
}

async function enregistrerMetadonneesFichier(fichier) {
  const champs = lireChampsMetadonnees();
  const ouverture = ouvertureMetadonnees;
  definirBoutonChargement(elBtnValiderMetadonnees, true);
  try {
    await invoke("modifier_metadonnees_audio", argumentsEdition(fichier, champs.titre, champs));
  } catch (e) {
    log("Enregistrement des metadonnees impossible : " + e);
    afficherNotificationTemporaire(texteEchecMetadonnees(), 6000, { type: "erreur" });
    definirBoutonChargement(elBtnValiderMetadonnees, false);
    return;
  }
  // A title removed from the tag keeps the old name until the next scan reads the file name.
  fichier.nom = texteRogneOuNull(champs.titre) || fichier.nom;
  fichier.artiste = texteRogneOuNull(champs.artiste);
  fichier.album = texteRogneOuNull(champs.album);
  fichier.genre = texteRogneOuNull(champs.genre);
  definirBoutonChargement(elBtnValiderMetadonnees, false);
  apresPatchMetadonnees();
  terminerEditionReussie(ouverture);
}

function validerMetadonnees() {
  if (elBtnValiderMetadonnees.disabled) return;
  if (metadonneesGroupeEnEdition) return enregistrerMetadonneesGroupe(metadonneesGroupeEnEdition);
  if (metadonneesEnEdition) return enregistrerMetadonneesFichier(metadonneesEnEdition);
}

if (elFondModalMetadonnees) {
  // The shared backdrop handler closes the dialog; this one also forgets its targets.
  elFondModalMetadonnees.addEventListener("click", function (e) {
    if (e.target === elFondModalMetadonnees) fermerModalMetadonnees();
  });
  elementParId("btn-fermer-metadonnees").addEventListener("click", fermerModalMetadonnees);
  elementParId("btn-metadonnees-changer-pochette").addEventListener("click", choisirPochetteMetadonnees);
  elementParId("btn-metadonnees-retirer-pochette").addEventListener("click", retirerPochetteMetadonnees);
  elBtnValiderMetadonnees.addEventListener("click", validerMetadonnees);
}
