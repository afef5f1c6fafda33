// The Videos section: a grid of video cards and a grid of video folders sharing one
// scrolling container, whose header slides away while scrolling down.
"use strict";

const elEnteteVideos = document.getElementById("lecteur-videos-entete");
const elScrollVideos = document.getElementById("lecteur-videos-contenu-scroll");
const elGrilleVideos = document.getElementById("lecteur-grille-videos");
const elGrilleDossiersVideos = document.getElementById("lecteur-grille-dossiers-videos");
let videosListeAffichee = [];
let videosNombreAffiche = 0;
let dernierScrollVideos = 0;

// The grid's cards share its listeners (see gererEvenementLigne); a card plays its video
// at its place in the list it was drawn from.
function gererEvenementCarteVideo(e) {
  const trouve = elementPorteur(e, "carteVideo");
  if (!trouve) return;
  const carte = trouve.element;
  const { fichier, index, videos } = carte.carteVideo;
  const input = carte.firstChild.firstChild;
  if (e.type === "change") {
    if (e.target !== input) return;
    marquerListeAvecCoches(input);
    rafraichirBoutonAjouterFileVideos(input);
    return;
  }
  const ouvrirMenu = function () { ouvrirMenuDepuisEvenement(e, fichier, "bibliotheque", null, null, {}); };
  if (e.type === "contextmenu") {
    ouvrirMenu();
    return;
  }
  e.stopPropagation();
  for (let el = e.target; el !== carte; el = el.parentNode) {
    if (el.classList.contains("case-apple")) return;
    if (el.classList.contains("lecteur-survol-menu")) {
      ouvrirMenu();
      return;
    }
  }
  lireGroupeFichiers(videos, index);
}

function construireCarteVideo(fichier, indexVideo, videos) {
  const carte = nouvelElement("div", "lecteur-carte-video floating-card");
  const label = caseACocherSansCablage("lecteur-album-case-position");
  label.firstChild.fichierAssocie = fichier;
  const image = nouvelElement("div", "lecteur-carte-video-image");
  image.style.setProperty("--teinte-fond", String(teinteDepuisChaine(fichier.chemin)));
  const photo = nouvelElement("div", "lecteur-carte-video-photo");
  image.appendChild(photo);
  boutonsSurvol(photo);
  carte.append(label, image, Object.assign(nouvelElement("div", "lecteur-carte-album-titre", fichier.nom || ""), { dir: "auto" }));
  carte.carteVideo = { fichier: fichier, index: indexVideo, videos: videos };
  demanderMiniatureApresAffichage(photo, fichier);
  return carte;
}

if (elGrilleVideos) deleguerEvenements(elGrilleVideos, gererEvenementCarteVideo);

const paginationVideos = elGrilleVideos ? creerPagination(elGrilleVideos, elScrollVideos, function (debut, fin) {
  const cartes = [];
  const fragment = document.createDocumentFragment();
  const liste = videosListeAffichee;
  for (let i = debut; i < fin; i++) {
    const carte = construireCarteVideo(liste[i], i, liste);
    fragment.appendChild(carte);
    cartes.push(carte);
  }
  elGrilleVideos.appendChild(fragment);
  videosNombreAffiche = fin;
  return cartes;
}) : null;

function rendreVideos() {
  if (!elGrilleVideos) return;
  videosListeAffichee = fichiersTriesBibliotheque("video", fichiersVideo, "videos");
  elGrilleVideos.replaceChildren();
  elGrilleVideos.classList.remove("cases-visibles");
  videosNombreAffiche = 0;
  if (videosListeAffichee.length === 0) {
    elGrilleVideos.appendChild(messageBibliothequeVide(
      texteTraduit("videos.message_vide", "Aucune vidéo pour l'instant. Ajoutez un dossier source dans les Paramètres d'Vantelor Player.")));
  }
  paginationVideos.recommencer(videosListeAffichee.length);
  ecrireCompte("lecteur-compte-videos", "commun.n_fichiers", "{{count}} fichier", "{{count}} fichiers", videosListeAffichee.length);
}

const rendreGrilleDossiersVideos = elGrilleDossiersVideos ? creerPaginationGrilleGroupes(elGrilleDossiersVideos, elScrollVideos) : null;

function rendreDossiersVideos() {
  if (!rendreGrilleDossiersVideos) return;
  const groupes = groupesAffiches("dossiers videos", groupesDossiersVideos, seuilDossierVideos(), preferencesTri["dossiers-videos"]);
  rendreGrilleDossiersVideos(groupes, function (nom, fichiers) { ouvrirPageDossierVideos(nom, fichiers); }, false, "carte-dossier-modele");
  ecrireCompte("lecteur-compte-dossiers-videos", "commun.n_dossiers", "{{count}} dossier", "{{count}} dossiers", groupes.size);
}

function gererDefilementVideos() {
  if (!elScrollVideos || !elEnteteVideos) return;
  const position = elScrollVideos.scrollTop;
  if (position > dernierScrollVideos + 3 && position > 40) elEnteteVideos.classList.add("lecteur-entete-masquee-scroll");
  else if (position < dernierScrollVideos - 3) elEnteteVideos.classList.remove("lecteur-entete-masquee-scroll");
  dernierScrollVideos = position;
}

// Entering the section shows the header and takes the current offset as the last one.
function reinitialiserEnteteVideos() {
  if (elEnteteVideos) elEnteteVideos.classList.remove("lecteur-entete-masquee-scroll");
  dernierScrollVideos = elScrollVideos ? elScrollVideos.scrollTop : 0;
}

if (elScrollVideos) elScrollVideos.addEventListener("scroll", gererDefilementVideos, { passive: true });
