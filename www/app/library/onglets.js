// The sub-tabs of the Musiques and Videos sections (shortcut cards over one content each),
// and the player tab's place in the window's history: lateral moves replace the entry,
// only a full-page view pushes one.
"use strict";

const RENDUS_MUSIQUES = {
  morceaux: function () { rendreMorceaux(); },
  album: function () { rendreAlbums(); },
  dossiers: function () { rendreDossiersMusiques(); },
  artiste: function () { rendreArtistes(); },
};
const RENDUS_VIDEOS = {
  videos: function () { rendreVideos(); },
  dossiers: function () { rendreDossiersVideos(); },
};

function reinitialiserContenuMusiquesActif(onglet) {
  const rendre = RENDUS_MUSIQUES[onglet];
  if (rendre) rendre();
}

function reinitialiserContenuVideosActif(onglet) {
  const rendre = RENDUS_VIDEOS[onglet];
  if (rendre) rendre();
}

function montrerSousOnglet(attributCarte, attributContenu, onglet) {
  document.querySelectorAll("[" + attributCarte + "]").forEach(function (carte) {
    carte.classList.toggle("actif", carte.getAttribute(attributCarte) === onglet);
  });
  document.querySelectorAll("[" + attributContenu + "]").forEach(function (contenu) {
    contenu.hidden = contenu.getAttribute(attributContenu) !== onglet;
  });
}

function appliquerSousOngletMusiques(onglet) {
  montrerSousOnglet("data-onglet-musiques", "data-contenu-musiques", onglet);
  reinitialiserContenuMusiquesActif(onglet);
}

function appliquerSousOngletVideos(onglet) {
  montrerSousOnglet("data-onglet-videos", "data-contenu-videos", onglet);
  reinitialiserContenuVideosActif(onglet);
}

function sousOngletActif(attributCarte, defaut) {
  const carte = document.querySelector("[" + attributCarte + "].actif");
  return carte ? carte.getAttribute(attributCarte) : defaut;
}

function sectionLecteurActuelle() {
  const entree = document.querySelector("[data-lecteur-section].actif");
  return entree ? entree.dataset.lecteurSection : "accueil";
}

function etatRacineActuel() {
  return {
    vue: "racine",
    section: sectionLecteurActuelle(),
    sousOngletMusiques: sousOngletActif("data-onglet-musiques", "morceaux"),
    sousOngletVideos: sousOngletActif("data-onglet-videos", "videos"),
  };
}

const OUVERTURES_PAGE_GROUPE = {
  album: function (nom) { ouvrirPageAlbum(nom, fichiersPourAlbum(nom), { historique: false }); },
  "dossier-musiques": function (nom) { ouvrirPageDossierMusiques(nom, fichiersPourDossierMusiques(nom), { historique: false }); },
  "dossier-videos": function (nom) { ouvrirPageDossierVideos(nom, fichiersPourDossierVideos(nom), { historique: false }); },
  artiste: function (nom) { ouvrirPageArtiste(nom, fichiersPourArtiste(nom), { historique: false }); },
};

function reconstruireVueLecteur(etat) {
  if (!etat) return;
  if (etat.vue === "racine") {
    fermerToutesLesPagesDetail();
    if (etat.section) appliquerSectionLecteur(etat.section);
    if (etat.sousOngletMusiques) appliquerSousOngletMusiques(etat.sousOngletMusiques);
    if (etat.sousOngletVideos) appliquerSousOngletVideos(etat.sousOngletVideos);
  } else if (etat.vue === "playlist-detail") {
    fermerToutesLesPagesDetail();
    appliquerSectionLecteur("playlist");
    ouvrirPlaylistDetail(etat.id, { historique: false });
  } else if (OUVERTURES_PAGE_GROUPE[etat.vue]) {
    OUVERTURES_PAGE_GROUPE[etat.vue](etat.nom);
  } else if (etat.vue === "file-attente") {
    ouvrirPageFileAttente({ historique: false });
  }
}

enregistrerReconstructeurVue("lecteur", reconstruireVueLecteur);

document.querySelectorAll("[data-onglet-musiques]").forEach(function (carte) {
  carte.addEventListener("click", function () {
    appliquerSousOngletMusiques(carte.dataset.ongletMusiques);
    remplacerVueRacine("lecteur", etatRacineActuel());
  });
});
document.querySelectorAll("[data-onglet-videos]").forEach(function (carte) {
  carte.addEventListener("click", function () {
    appliquerSousOngletVideos(carte.dataset.ongletVideos);
    remplacerVueRacine("lecteur", etatRacineActuel());
  });
});

remplacerVueRacine("lecteur", etatRacineActuel());
