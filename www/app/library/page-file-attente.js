// The play queue as a page: a drawer that slides up over the player, the now-playing page
// included, with the queue's rows, the current track and the button that finds it.
"use strict";

const ESSAIS_FENETRE_STABLE = 10;
const DELAI_CLIGNOTEMENT_SNIPER_MS = 400;

// The rows up to the current entry, so that it can be scrolled to.
function rendreJusquAPisteCourante() {
  const liste = vueFileAttente.liste;
  while (fileDattenteNombreAffiche <= indexLectureActuelle && fileDattenteNombreAffiche < fileDattente.length) rendrePageFileSuivante(liste);
  return liste.querySelector(".ligne-video-playlist.piste-en-cours");
}

function remplirContenuVueFileAttente() {
  // A closed page is filled when it opens: the queue changes at every track.
  if (!elCoquilleFile || elCoquilleFile.hidden) return;
  const fichiers = fileDattente.map(function (e) { return e.fichier; });
  const actuel = fichierCourant();
  vueFileAttente.fichiersActuels = fichiers;
  vueFileAttente.nomGroupeActuel = texteTraduit("lecteur.file_attente", "File d'attente");
  vueFileAttente.titre.textContent = vueFileAttente.nomGroupeActuel;
  vueFileAttente.sousTitre.textContent = texteTitresDuree(fichiers);
  viderFond(vueFileAttente.hero);
  marquerJetonImage(vueFileAttente.hero);
  if (actuel) chargerMiniatureReelle(vueFileAttente.hero, actuel, true, true);
  vueFileAttente.pisteActuelle.textContent = actuel
    ? (aUnTexte(actuel.artiste) ? actuel.artiste : texteArtisteInconnu()) + " : " + (actuel.nom || "")
    : "";
  rendreFileDattenteDansConteneur(vueFileAttente.liste);
  rafraichirIndicateursLecture();
}

function centrerPisteCouranteFile(comportement) {
  const liste = vueFileAttente.liste;
  const ligne = rendreJusquAPisteCourante();
  if (!ligne) {
    gererDefilementEnteteRiche(0, vueFileAttente, false, false);
    return null;
  }
  centrerLigneDansListe(liste, ligne, comportement);
  return ligne;
}

// The window may still be settling (the page's own slide, a full-screen change): the row is
// centred once its size has held for one frame, then again since the header shrank.
function centrerQuandFenetreStable() {
  let largeur = window.innerWidth, hauteur = window.innerHeight, essais = 0;
  const verifier = function () {
    essais += 1;
    const stable = window.innerWidth === largeur && window.innerHeight === hauteur;
    largeur = window.innerWidth;
    hauteur = window.innerHeight;
    if (!stable && essais < ESSAIS_FENETRE_STABLE) { requestAnimationFrame(verifier); return; }
    if (centrerPisteCouranteFile("instant")) {
      gererDefilementEnteteRiche(vueFileAttente.liste.scrollTop, vueFileAttente, false, false);
      centrerPisteCouranteFile("instant");
    }
  };
  requestAnimationFrame(verifier);
}

function ouvrirPageFileAttente(options) {
  if (!elCoquilleFile) return;
  const historique = !options || options.historique !== false;
  const dejaOuverte = coquilleOuverte(elCoquilleFile);
  const fermer = dejaOuverte ? null : capturerFermetureImmediatePageDetailOuverte(false);
  vueFileAttente.generation += 1;
  promouvoirAuPremierPlan(elCoquilleFile);
  elCoquilleFile.hidden = false;
  remplirContenuVueFileAttente();
  vueFileAttente.liste.scrollTop = 0;
  if (dejaOuverte) {
    const parent = parentPagePleine();
    if (parent) parent.appendChild(elCoquilleFile);
  } else {
    ouvrirPagePleine(elCoquilleFile, fermer);
  }
  centrerQuandFenetreStable();
  chargerFondPageDetail(elCoquilleFile, elFondFile, fichierCourant());
  if (!dejaOuverte && historique) pousserVue("lecteur", { vue: "file-attente" });
}

// Centres the current row smoothly, then makes it blink once the scroll is over.
function viserPisteCouranteFile() {
  const liste = vueFileAttente.liste;
  const ligne = centrerPisteCouranteFile("smooth");
  if (!ligne) return;
  let fait = false;
  const clignoter = function () {
    if (fait) return;
    fait = true;
    liste.removeEventListener("scrollend", clignoter);
    ligne.classList.remove("sniper-clignote");
    void ligne.offsetWidth;
    ligne.classList.add("sniper-clignote");
  };
  liste.addEventListener("scrollend", clignoter);
  setTimeout(clignoter, DELAI_CLIGNOTEMENT_SNIPER_MS);
}

cablerClic("btn-file-attente-sniper", viserPisteCouranteFile);
if (vueFileAttente.liste) {
  vueFileAttente.liste.addEventListener("scroll", function () {
    gererDefilementEnteteRiche(vueFileAttente.liste.scrollTop, vueFileAttente, false, false);
  }, { passive: true });
}
