// The one play queue of the interface: its entries, the current one, the operations that
// play, add, remove and reorder, and the queue page's rows (paged, with drag and drop).
"use strict";

let fileDattente = [];
let indexLectureActuelle = -1;
let fileDattenteNombreAffiche = 0;
let indexSourceGlisseeFileAttente = -1;
let rectsOriginalesGlisserFileDattente = null;

// Below this distance from the end of the rendered rows, the next page is rendered.
const MARGE_PAGE_SUIVANTE_FILE_PX = 400;
// The list's gap between rows, part of the distance a row moves in the drag preview.
const ECART_LIGNES_FILE_PX = 8;

const elPageFileAttente = document.getElementById("lecteur-page-detail-file-attente");
const elListeFileAttente = document.getElementById("lecteur-file-attente-detail-liste");

function rafraichirApresChangementFile() {
  rendreBarreLecture();
  rendreFileDattente();
  rafraichirIndicateursLecture();
}

// `charger` false leaves the source to the caller (the resume sets it later).
function allerAIndex(index, autoplay = true, charger = true) {
  if (!Number.isInteger(index) || index < 0 || index >= fileDattente.length) return;
  indexLectureActuelle = index;
  marquerVisiteAleatoire();
  if (charger) chargerFichierCourant(autoplay);
  rafraichirApresChangementFile();
  if (elPageFileAttente && !elPageFileAttente.hidden) {
    chargerFondPageDetail(elPageFileAttente, document.getElementById("lecteur-page-detail-file-attente-fond"), fichierCourant());
  }
}

function lireGroupeFichiers(fichiers, indexDepart = 0) {
  if (!Array.isArray(fichiers) || fichiers.length === 0) return;
  const cible = Math.min(fichiers.length - 1, Math.max(0, Math.trunc(Number(indexDepart)) || 0));
  preparerTransitionLecture(fichiers[cible]);
  fileDattente = fichiers.map(function (fichier) { return { fichier: fichier, manuel: false }; });
  aleatoireVisites = new Set();
  allerAIndex(cible);
}

function lireUnSeulFichier(fichier) {
  lireGroupeFichiers([fichier]);
}

function ajouterALaFile(fichiers) {
  if (!Array.isArray(fichiers) || fichiers.length === 0) return;
  // A file takes over the first entry that a direct play put there, if any is left.
  const directes = new Map();
  for (const e of fileDattente) {
    if (e.manuel) continue;
    if (directes.has(e.fichier)) directes.get(e.fichier).push(e);
    else directes.set(e.fichier, [e]);
  }
  for (const fichier of fichiers) {
    const existante = directes.has(fichier) ? directes.get(fichier).shift() : undefined;
    if (existante) existante.manuel = true;
    else fileDattente.push({ fichier: fichier, manuel: true });
  }
  rafraichirApresChangementFile();
}

// The files, in their order, right after the current track, or at the end when none is
// current: one insertion and one refresh, however many files there are.
function lireEnsuiteFichiers(fichiers) {
  const entrees = [];
  for (const fichier of fichiers) if (fichier) entrees.push({ fichier: fichier, manuel: true });
  if (entrees.length === 0) return;
  const courant = indexLectureActuelle >= 0 && indexLectureActuelle < fileDattente.length;
  const position = courant ? indexLectureActuelle + 1 : fileDattente.length;
  fileDattente = fileDattente.slice(0, position).concat(entrees, fileDattente.slice(position));
  rafraichirApresChangementFile();
}

function retirerDeLaFileDattente(index) {
  if (!Number.isInteger(index) || index < 0 || index >= fileDattente.length) return;
  fileDattente.splice(index, 1);
  if (fileDattente.length === 0) {
    indexLectureActuelle = -1;
    chargerFichierCourant();
  } else if (index === indexLectureActuelle) {
    indexLectureActuelle = Math.min(index, fileDattente.length - 1);
    chargerFichierCourant();
  } else if (index < indexLectureActuelle) {
    indexLectureActuelle--;
  }
  rafraichirApresChangementFile();
}

function deplacerDansLaFileDattente(source, cible) {
  if (source === cible || !Number.isInteger(source) || source < 0 || source >= fileDattente.length) return;
  const courante = entreeCourante();
  const [entree] = fileDattente.splice(source, 1);
  const position = Math.min(fileDattente.length, Math.max(0, Math.trunc(Number(cible)) || 0));
  fileDattente.splice(position, 0, entree);
  indexLectureActuelle = courante ? fileDattente.indexOf(courante) : -1;
  rafraichirApresChangementFile();
}

// -- the queue page -------------------------------------------------------------------

function rendreFileDattente() {
  remplirContenuVueFileAttente();
}

function rendrePageFileSuivante(conteneur) {
  const fin = Math.min(fileDattente.length, fileDattenteNombreAffiche + MORCEAUX_TAILLE_PAGE);
  for (let i = fileDattenteNombreAffiche; i < fin; i++) conteneur.appendChild(ligneFileDattente(i));
  fileDattenteNombreAffiche = fin;
  forcerRafraichissementAffichage();
}

function ligneFileDattente(index) {
  const ligne = rendrePisteFichier(fileDattente[index].fichier,
    function () { allerAIndex(index); }, null,
    function () { retirerDeLaFileDattente(index); }, "file");
  ligne.draggable = true;
  ligne.dataset.indexFile = String(index);
  ligne.addEventListener("dragstart", function (e) { commencerGlisserFile(e, ligne, index); });
  ligne.addEventListener("dragend", terminerGlisserFile);
  return ligne;
}

function rendreFileDattenteDansConteneur(conteneur) {
  if (!conteneur) return;
  conteneur.replaceChildren();
  fileDattenteNombreAffiche = 0;
  if (fileDattente.length === 0) {
    conteneur.appendChild(messageBibliothequeVide(texteTraduit("lecteur.file_attente_vide",
      "Rien en file pour l'instant. Cliquez un morceau ou une vidéo pour commencer.")));
  } else {
    rendrePageFileSuivante(conteneur);
  }
  if (conteneur.dataset.glisserFileAttenteInitialise) return;
  conteneur.dataset.glisserFileAttenteInitialise = "1";
  conteneur.addEventListener("dragover", function (e) { survolerGlisserFile(e, conteneur); });
  conteneur.addEventListener("drop", function (e) { deposerGlisserFile(e, conteneur); });
  conteneur.addEventListener("scroll", function () {
    if (fileDattenteNombreAffiche >= fileDattente.length) return;
    if (conteneur.scrollHeight - (conteneur.scrollTop + conteneur.clientHeight) < MARGE_PAGE_SUIVANTE_FILE_PX) {
      rendrePageFileSuivante(conteneur);
    }
  });
}

function lignesFileRendues(conteneur) {
  return Array.from(conteneur.querySelectorAll("[data-index-file]"));
}

function commencerGlisserFile(e, ligne, index) {
  if (e.dataTransfer) {
    e.dataTransfer.effectAllowed = "move";
    e.dataTransfer.setData("text/plain", String(index));
  }
  indexSourceGlisseeFileAttente = index;
  const conteneur = ligne.parentElement;
  rectsOriginalesGlisserFileDattente = conteneur ? lignesFileRendues(conteneur).map(function (l) { return l.getBoundingClientRect(); }) : [];
  ligne.classList.add("lecteur-ligne-glissee");
}

// The row whose centre, as captured at the start of the drag, is nearest to the pointer.
function cibleGlisserFile(y) {
  const rects = rectsOriginalesGlisserFileDattente || [];
  let meilleure = -1;
  let distance = Infinity;
  rects.forEach(function (r, i) {
    const d = Math.abs(r.top + r.height / 2 - y);
    if (d < distance) { distance = d; meilleure = i; }
  });
  return meilleure;
}

function survolerGlisserFile(e, conteneur) {
  e.preventDefault();
  if (indexSourceGlisseeFileAttente < 0 || !rectsOriginalesGlisserFileDattente) return;
  const source = indexSourceGlisseeFileAttente;
  const cible = cibleGlisserFile(e.clientY);
  const rectSource = rectsOriginalesGlisserFileDattente[source];
  const decalage = (rectSource ? rectSource.height : 0) + ECART_LIGNES_FILE_PX;
  lignesFileRendues(conteneur).forEach(function (ligne, i) {
    let dy = 0;
    if (cible > source && i > source && i <= cible) dy = -decalage;
    else if (cible < source && i >= cible && i < source) dy = decalage;
    ligne.style.transform = dy ? "translateY(" + dy + "px)" : "";
    ligne.classList.toggle("lecteur-ligne-glisser-decale", dy !== 0);
  });
}

function deposerGlisserFile(e, conteneur) {
  e.preventDefault();
  const source = indexSourceGlisseeFileAttente;
  const cible = cibleGlisserFile(e.clientY);
  nettoyerGlisserFile(conteneur);
  if (source >= 0 && cible >= 0) deplacerDansLaFileDattente(source, cible);
}

function nettoyerGlisserFile(conteneur) {
  indexSourceGlisseeFileAttente = -1;
  rectsOriginalesGlisserFileDattente = null;
  if (!conteneur) return;
  lignesFileRendues(conteneur).forEach(function (ligne) {
    ligne.style.transform = "";
    ligne.classList.remove("lecteur-ligne-glisser-decale", "lecteur-ligne-glissee");
  });
}

function terminerGlisserFile() {
  nettoyerGlisserFile(elListeFileAttente);
}

// -- detail pages and the download history --------------------------------------------

function jouerOuBasculerPageDetail(vue) {
  const fichiers = vue && Array.isArray(vue.fichiersActuels) ? vue.fichiersActuels : [];
  if (fichiers.length === 0) return;
  const actuel = fichierCourant();
  if (actuel && fichiers.some(function (f) { return f.chemin === actuel.chemin; })) basculerLecturePause();
  else lireGroupeFichiers(fichiers, 0);
}

function fichierDepuisReferenceHistorique(ref, qualiteValeur) {
  if (!ref || !ref.chemin) return null;
  const connu = bibliothequeParChemin().get(ref.chemin);
  if (connu) return connu;
  return {
    chemin: ref.chemin, nom: ref.titre, artiste: null, album: null,
    typeMedia: String(qualiteValeur || "").startsWith("audio") ? "audio" : "video",
    duree: null, dateAjout: ref.dateAjout === undefined ? null : ref.dateAjout, genre: null,
  };
}

function fichiersJouablesHistorique(entree) {
  if (!entree) return [];
  if (entree.type === "playlist") {
    return (entree.videosTerminees || []).map(function (v) { return fichierDepuisReferenceHistorique(v, entree.qualiteValeur); })
      .filter(Boolean);
  }
  const fichier = fichierDepuisReferenceHistorique(entree, entree.qualiteValeur);
  return fichier ? [fichier] : [];
}

cablerBoutonsLecteur(".lecteur-barre-file", function () { ouvrirPageFileAttente(); });
