// The full-page views of the player tab: the three shells (album and folders, artist, play
// queue), the order in which a new page replaces the old one, history entries, the header
// that shrinks as the list scrolls, the scroll offset remembered per group, and each page's
// background and accent taken from its cover or artist photo.
"use strict";

const HERO_TAILLE_GRANDE = 96;
const HERO_TAILLE_PETITE = 48;
const HERO_SCROLL_PLAGE = 80;
const PROFIL_PHOTO_TAILLE = 40;
const PROFIL_PHOTO_SCROLL_PLAGE = 50;
const ECART_TITRE_ALBUM_DEPART = 8;
const ECART_TITRE_ALBUM_ARRIVEE = 4;
const ECART_TITRE_NOTE_DEPART = 2;
const ECART_TITRE_NOTE_ARRIVEE = 0;
const ECART_PROFIL_INTERNE = 6;
// The old page stays underneath while the new one fades in, then goes.
const DELAI_NETTOYAGE_ANCIENNE_PAGE_MS = 230;
const DUREE_GLISSEMENT_FILE_MS = 320;

const elCoquilleGenerique = document.getElementById("lecteur-page-detail-generique");
const elCorpsGenerique = document.getElementById("lecteur-page-detail-generique-corps");
const elFondGenerique = document.getElementById("lecteur-page-detail-generique-fond");
const elCoquilleArtiste = document.getElementById("lecteur-page-detail-artiste");
const elFondArtiste = document.getElementById("lecteur-page-detail-artiste-fond");
const elScrollArtiste = document.getElementById("lecteur-page-detail-artiste-scroll");
const elCoquilleFile = document.getElementById("lecteur-page-detail-file-attente");
const elFondFile = document.getElementById("lecteur-page-detail-file-attente-fond");
const elRacinePagesDetail = document.getElementById("lecteur-app");

let vueActiveCoquilleGenerique = null;
let artisteCourantDetailAlbum = null;
let pageLecturePleineVaSeFermer = false;
let compteurPremierPlanSuperposition = 1005;
const dernierScrollDetailParElement = new WeakMap();

const SVG_RETOUR_DETAIL = '<svg viewBox="0 0 24 24" width="20" height="20" fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"><path d="M15 5l-7 7 7 7"/></svg>';
const SVG_FILE_DETAIL = '<svg viewBox="0 0 24 24" width="18" height="18" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"><path d="M4 6h16M4 12h16M4 18h10"/></svg>';
const SVG_SNIPER_DETAIL = '<svg viewBox="0 0 24 24" width="18" height="18" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"><circle cx="12" cy="12" r="7"/><circle cx="12" cy="12" r="2"/><path d="M12 2v3M12 19v3M2 12h3M19 12h3"/></svg>';
const SVG_PRECEDENT_DETAIL = '<svg viewBox="0 0 24 24" width="18" height="18" fill="currentColor"><path d="M6 5h2v14H6zM20 5v14L9 12z"/></svg>';
const SVG_SUIVANT_DETAIL = '<svg viewBox="0 0 24 24" width="18" height="18" fill="currentColor"><path d="M16 5h2v14h-2zM4 5v14l11-7z"/></svg>';

function idElementVue(prefixe, suffixe) { return document.getElementById("lecteur-" + prefixe + "-detail-" + suffixe); }

// One record per page: its elements, and the files and name the header buttons act on.
function creerVueDetail(prefixe, type, idGrille) {
  return {
    prefixe: prefixe, type: type,
    grille: idGrille ? document.getElementById(idGrille) : null,
    entete: idElementVue(prefixe, "entete"), liste: idElementVue(prefixe, "liste"),
    titre: idElementVue(prefixe, "titre"), sousTitre: idElementVue(prefixe, "sous-titre"), hero: idElementVue(prefixe, "hero"),
    fichiersActuels: [], nomGroupeActuel: null, generation: 0,
  };
}

const vueAlbum = creerVueDetail("album", "album", "lecteur-grille-albums");
vueAlbum.profil = document.getElementById("lecteur-album-detail-profil-artiste");
vueAlbum.profilPhoto = document.getElementById("lecteur-album-detail-profil-photo");
vueAlbum.profilNom = document.getElementById("lecteur-album-detail-profil-nom");
vueAlbum.profilDuree = document.getElementById("lecteur-album-detail-profil-duree");
const vueDossiersMusiques = creerVueDetail("dossiers-musiques", "dossier", "lecteur-grille-dossiers-musiques");
const vueDossiersVideos = creerVueDetail("dossiers-videos", "dossier", "lecteur-grille-dossiers-videos");
const vueArtiste = creerVueDetail("artiste", "artiste", "lecteur-grille-artistes");
vueArtiste.albums = document.getElementById("lecteur-artiste-detail-albums");
const vueFileAttente = creerVueDetail("file-attente", "file-attente", null);
vueFileAttente.pisteActuelle = document.getElementById("lecteur-file-attente-piste-actuelle");

const VUES_GROUPE = [
  { vue: vueAlbum, cle: "album", recherche: function (nom) { return fichiersPourAlbum(nom); } },
  { vue: vueDossiersMusiques, cle: "dossier-musiques", recherche: function (nom) { return fichiersPourDossierMusiques(nom); } },
  { vue: vueDossiersVideos, cle: "dossier-videos", recherche: function (nom) { return fichiersPourDossierVideos(nom); } },
];

function boutonDetail(classe, titre, cleTitre) {
  const b = document.createElement("button");
  b.type = "button";
  b.className = "lecteur-detail-bouton " + classe;
  b.title = texteTraduit(cleTitre, titre);
  b.setAttribute("aria-label", b.title);
  if (cleTitre) b.dataset.i18nTitre = cleTitre;
  return b;
}

// The header controls: queue (the sniper on the queue page), previous, play, next, menu.
// Previous, next and the queue button are the player bar's own, wired by their classes.
function construireControlesDetail(vue) {
  const conteneur = vue.entete ? vue.entete.querySelector(".lecteur-detail-controles") : null;
  if (!conteneur) return;
  let premier;
  if (vue.type === "file-attente") {
    premier = boutonDetail("lecteur-detail-sniper", "Aller à la piste en cours", "lecteur.aller_piste_actuelle");
    premier.id = "btn-file-attente-sniper";
    premier.innerHTML = SVG_SNIPER_DETAIL;
  } else {
    premier = boutonDetail("lecteur-barre-file", "Voir la file d'attente", "lecteur.voir_file_attente");
    premier.id = "btn-" + vue.prefixe + "-detail-file";
    premier.innerHTML = SVG_FILE_DETAIL;
  }
  const precedent = boutonDetail("lecteur-barre-precedent", "Precedent", "lecteur.precedent");
  precedent.innerHTML = SVG_PRECEDENT_DETAIL;
  const lecture = boutonDetail("lecteur-detail-bouton-play lecteur-page-detail-play", "Lecture", "");
  lecture.id = "btn-" + vue.prefixe + "-detail-play";
  lecture.innerHTML = SVG_LECTURE;
  const suivant = boutonDetail("lecteur-barre-suivant", "Suivant", "lecteur.suivant");
  suivant.innerHTML = SVG_SUIVANT_DETAIL;
  const menu = boutonDetail("lecteur-detail-menu", "Plus d'options", "lecteur.plus_options");
  menu.id = "btn-" + vue.prefixe + "-detail-menu";
  menu.innerHTML = SVG_MENU_POINTS;
  conteneur.append(premier, precedent, lecture, suivant, menu);
  lecture.addEventListener("click", function () { jouerOuBasculerPageDetail(vue); });
  menu.addEventListener("click", function (e) {
    e.preventDefault();
    e.stopPropagation();
    ouvrirMenuContexte(e, null, "groupe", vue.fichiersActuels, { nom: vue.nomGroupeActuel, type: vue.type }, { depuisPageDetailType: vue.type });
  });
  vue.boutonLecture = lecture;
}

// -- layering and opening -------------------------------------------------------------

function promouvoirAuPremierPlan(el) {
  if (!el) return;
  compteurPremierPlanSuperposition += 1;
  el.style.zIndex = String(compteurPremierPlanSuperposition);
}

// Open from the opener's call on, although "ouvert" comes one frame later for the fade.
function coquilleOuverte(el) {
  return !!el && !el.hidden && (el.classList.contains("ouvert") || el.dataset.ouvertureDemandee === "1");
}

function retirerOuvert(el) {
  el.classList.remove("ouvert");
  delete el.dataset.ouvertureDemandee;
}

function vueGroupeOuverte() {
  for (const { vue } of VUES_GROUPE) if (vueActiveCoquilleGenerique === vue && coquilleOuverte(elCoquilleGenerique)) return vue;
  return null;
}

function parentPagePleine() {
  const plein = document.fullscreenElement;
  return plein && !pageLecturePleineVaSeFermer ? plein : elRacinePagesDetail;
}

function ouvrirPagePleine(elPage, nettoyageAncienne) {
  if (!elPage) return;
  const parent = parentPagePleine();
  if (parent) parent.appendChild(elPage);
  elPage.hidden = false;
  elPage.dataset.ouvertureDemandee = "1";
  requestAnimationFrame(function () {
    if (elPage.dataset.ouvertureDemandee !== "1") return;
    delete elPage.dataset.ouvertureDemandee;
    elPage.classList.add("ouvert");
  });
  if (nettoyageAncienne) setTimeout(nettoyageAncienne, DELAI_NETTOYAGE_ANCIENNE_PAGE_MS);
  // Rows drawn while the page was still sliding in were out of view: once it is in place,
  // their thumbnails are looked at again, as after a scroll.
  setTimeout(function () { if (observateurMiniatures && miniaturesHorsVue.size > 0) observerMiniaturesHorsVue(); }, DUREE_GLISSEMENT_FILE_MS);
  gererVisibiliteBoutonMasquerBarre();
}

// Puts a view's pieces back beside its grid, hidden, unless the view was opened again since.
function garerVue(vue, morceaux) {
  const parent = vue.grille ? vue.grille.parentElement : null;
  for (const el of morceaux) {
    if (!el) continue;
    el.hidden = true;
    if (parent) parent.appendChild(el);
  }
}

function fermetureVueGenerique(vue, morceaux) {
  const generation = vue.generation;
  return function () {
    if (vue.generation !== generation) return;
    if (vueActiveCoquilleGenerique === vue) {
      retirerOuvert(elCoquilleGenerique);
      elCoquilleGenerique.hidden = true;
      vueActiveCoquilleGenerique = null;
    }
    garerVue(vue, morceaux);
    gererVisibiliteBoutonMasquerBarre();
  };
}

function fermetureArtiste() {
  const generation = vueArtiste.generation;
  return function () {
    if (vueArtiste.generation !== generation) return;
    retirerOuvert(elCoquilleArtiste);
    elCoquilleArtiste.hidden = true;
    garerVue(vueArtiste, [vueArtiste.entete, vueArtiste.albums, vueArtiste.liste]);
    gererVisibiliteBoutonMasquerBarre();
  };
}

function fermetureFileAttente() {
  const generation = vueFileAttente.generation;
  return function () {
    if (vueFileAttente.generation !== generation) return;
    retirerOuvert(elCoquilleFile);
    setTimeout(function () {
      if (vueFileAttente.generation !== generation) return;
      elCoquilleFile.hidden = true;
      elCoquilleFile.style.zIndex = "";
      gererVisibiliteBoutonMasquerBarre();
    }, DUREE_GLISSEMENT_FILE_MS);
  };
}

// What is open now, as one function that closes it at once; read before anything changes,
// since reading it afterwards would catch the page being opened.
function capturerFermetureImmediatePageDetailOuverte(inclurePageLecture = true) {
  pageLecturePleineVaSeFermer = false;
  const fermetures = [];
  const groupe = vueGroupeOuverte();
  if (groupe) fermetures.push(fermetureVueGenerique(groupe, [groupe.entete, groupe.liste]));
  else if (coquilleOuverte(elCoquilleArtiste)) fermetures.push(fermetureArtiste());
  else if (detailPlaylistOuverte !== null && coquilleOuverte(elCoquilleGenerique)) fermetures.push(fermeturePlaylistDetail());
  if (coquilleOuverte(elCoquilleFile)) fermetures.push(fermetureFileAttente());
  if (inclurePageLecture && pageLectureOuverte()) {
    fermetures.push(fermerPageLecture);
    pageLecturePleineVaSeFermer = true;
  }
  if (fermetures.length === 0) return null;
  return function () { for (const f of fermetures) f(); };
}

function fermerToutesLesPagesDetail(callback, inclurePageLecture = false) {
  const fermer = capturerFermetureImmediatePageDetailOuverte(inclurePageLecture);
  if (!fermer) {
    if (callback) callback();
    return;
  }
  const plein = document.fullscreenElement;
  const lectureResteOuverte = pageLectureOuverte() && !inclurePageLecture;
  if (plein && plein === elRacinePagesDetail && !lectureResteOuverte) sansRetour(document.exitFullscreen());
  for (const el of [elCoquilleGenerique, elCoquilleArtiste, elCoquilleFile]) if (coquilleOuverte(el)) retirerOuvert(el);
  setTimeout(function () {
    fermer();
    if (callback) callback();
  }, DUREE_FERMETURE_PAGES_DETAIL_MS);
}

function revenirEnArriere() { history.back(); }

// -- the shrinking header and the scroll memory ------------------------------------------

function borner01(x) { return Math.min(1, Math.max(0, x)); }

function gererDefilementEnteteRiche(scrollTop, vue, estAlbum, ecartTitreReduit) {
  if (!vue) return;
  const ratio = borner01((Number(scrollTop) || 0) / HERO_SCROLL_PLAGE);
  const cote = HERO_TAILLE_GRANDE - (HERO_TAILLE_GRANDE - HERO_TAILLE_PETITE) * ratio;
  if (vue.hero) {
    vue.hero.style.width = cote + "px";
    vue.hero.style.height = cote + "px";
  }
  if (estAlbum && vue.profil) {
    vue.profil.style.marginTop = (ECART_TITRE_ALBUM_DEPART - (ECART_TITRE_ALBUM_DEPART - ECART_TITRE_ALBUM_ARRIVEE) * ratio) + "px";
    const r = borner01((Number(scrollTop) || 0) / PROFIL_PHOTO_SCROLL_PLAGE);
    if (vue.profilPhoto) {
      vue.profilPhoto.style.width = vue.profilPhoto.style.height = PROFIL_PHOTO_TAILLE * (1 - r) + "px";
      vue.profilPhoto.style.opacity = String(1 - r);
    }
    vue.profil.style.gap = ECART_PROFIL_INTERNE * (1 - r) + "px";
    vue.profil.classList.toggle("profil-artiste-compact", r >= 1);
  } else if (ecartTitreReduit && vue.sousTitre) {
    vue.sousTitre.style.marginTop = (ECART_TITRE_NOTE_DEPART - (ECART_TITRE_NOTE_DEPART - ECART_TITRE_NOTE_ARRIVEE) * ratio) + "px";
  }
}

function sauvegarderScrollDetail(el, identifiant, scrollTop) {
  if (!el || identifiant === null || identifiant === undefined) return;
  let memoire = dernierScrollDetailParElement.get(el);
  if (!memoire) {
    memoire = new Map();
    dernierScrollDetailParElement.set(el, memoire);
  }
  memoire.set(String(identifiant), Number(scrollTop) || 0);
}

function scrollDetailMemorise(el, identifiant) {
  const memoire = el ? dernierScrollDetailParElement.get(el) : null;
  return memoire && memoire.has(String(identifiant)) ? memoire.get(String(identifiant)) : 0;
}

function centrerLigneDansListe(liste, ligne, comportement = "smooth") {
  if (!liste || !ligne) return;
  const rl = liste.getBoundingClientRect();
  const r = ligne.getBoundingClientRect();
  const cible = liste.scrollTop + (r.top + r.height / 2) - (rl.top + rl.height / 2);
  if (typeof liste.scrollTo === "function") liste.scrollTo({ top: Math.max(0, cible), behavior: comportement });
  else liste.scrollTop = Math.max(0, cible);
}

// Each scroller shrinks its page's header and remembers its offset under the group shown.
function suivreDefilementDetail(scroller, vue, identifiant, estAlbum, ecartTitreReduit) {
  if (!scroller) return;
  scroller.addEventListener("scroll", function () {
    gererDefilementEnteteRiche(scroller.scrollTop, vue, estAlbum, ecartTitreReduit);
    const id = identifiant();
    if (id !== null) sauvegarderScrollDetail(scroller, id, scroller.scrollTop);
  }, { passive: true });
}

// -- backgrounds and accents ------------------------------------------------------------

function appliquerModePage(elPage, mode) {
  if (!elPage) return;
  elPage.classList.remove("mode-page-clair", "mode-page-sombre", "mode-page-verre");
  elPage.classList.add("mode-page-" + mode);
}

function apparenceParDefautPage(elPage) {
  elPage.style.removeProperty("--accent-primary");
  elPage.style.removeProperty("--accent-glow");
  elPage.style.removeProperty("--accent-contraste");
  appliquerModePage(elPage, "verre");
}

// Without an image of its own the layer shows the wallpaper, by style.
function viderFondPage(elFond) {
  elFond.style.removeProperty("background-image");
  elFond.innerHTML = "";
}

async function poserImageFondPage(elFond, chemin, jeton) {
  const url = urlFichierLocal(chemin);
  await decoderImage(url);
  if (jetonImage(elFond) !== jeton) return false;
  poserFond(elFond, url);
  return true;
}

async function appliquerAccentPageDetail(elPage, fichierReference) {
  marquerJetonImage(elPage);
  const jeton = jetonImage(elPage);
  if (!fichierReference || !fichierReference.chemin) {
    apparenceParDefautPage(elPage);
    return;
  }
  try {
    const chemin = await invoke("generer_miniature", { chemin: fichierReference.chemin, typeMedia: fichierReference.typeMedia, grande: false, tresGrande: false });
    if (jetonImage(elPage) !== jeton) return;
    if (!chemin) {
      apparenceParDefautPage(elPage);
      return;
    }
    const r = await analyserImageDepuisChemin(chemin);
    if (jetonImage(elPage) !== jeton) return;
    appliquerAccentLocal(elPage, r.couleur);
    appliquerModePage(elPage, r.mode);
  } catch (e) {
    if (jetonImage(elPage) !== jeton) return;
    apparenceParDefautPage(elPage);
    log("Analyse couleur (page detail) impossible : " + e);
  }
}

function chargerFondPageDetail(elPage, elFond, fichierReference) {
  if (!elPage || !elFond) return Promise.resolve();
  viderFondPage(elFond);
  marquerJetonImage(elFond);
  const jeton = jetonImage(elFond);
  const fond = fichierReference && fichierReference.chemin
    ? invoke("generer_miniature", { chemin: fichierReference.chemin, typeMedia: fichierReference.typeMedia, grande: true, tresGrande: false })
      .then(function (chemin) { if (chemin && jetonImage(elFond) === jeton) return poserImageFondPage(elFond, chemin, jeton); })
      .catch(function () { /* no thumbnail: the wallpaper shows */ })
    : Promise.resolve();
  return Promise.all([fond, appliquerAccentPageDetail(elPage, fichierReference)]);
}

async function chargerFondPageArtiste(nom) {
  viderFondPage(elFondArtiste);
  marquerJetonImage(elFondArtiste);
  marquerJetonImage(elCoquilleArtiste);
  const jeton = jetonImage(elFondArtiste);
  const jetonPage = jetonImage(elCoquilleArtiste);
  apparenceParDefautPage(elCoquilleArtiste);
  try {
    const chemin = await invoke("photo_artiste", { nomArtiste: nom });
    if (!chemin || jetonImage(elFondArtiste) !== jeton) return;
    if (!await poserImageFondPage(elFondArtiste, chemin, jeton)) return;
    const r = await analyserImageDepuisChemin(chemin);
    if (jetonImage(elCoquilleArtiste) !== jetonPage) return;
    appliquerAccentLocal(elCoquilleArtiste, r.couleur);
    appliquerModePage(elCoquilleArtiste, r.mode);
  } catch (e) {
    if (jetonImage(elFondArtiste) !== jeton) return;
    viderFondPage(elFondArtiste);
    apparenceParDefautPage(elCoquilleArtiste);
    log("Fond/accent page Artiste impossible : " + e);
  }
}

// The hero square: the first file's large thumbnail, cleared when there is none.
function chargerHero(hero, fichier) {
  if (!hero) return;
  viderFond(hero);
  marquerJetonImage(hero);
  chargerMiniatureReelle(hero, fichier, true, true);
}

// -- album and folder pages ---------------------------------------------------------------

function premiereMajuscule(texte) {
  return texte ? texte.charAt(0).toUpperCase() + texte.slice(1) : texte;
}

// The artist key of a file, over the whole library; a file the library no longer holds
// is keyed on its own.
function cleArtisteDe(fichier) {
  if (!fichier) return texteArtisteInconnu();
  const { fichiers, cles } = calculerCleArtistePourBibliotheque();
  const i = fichiers.indexOf(fichier);
  return i >= 0 ? cles[i] : calculerCleArtistePourFichiers([fichier])[0];
}

function texteTitresDuree(fichiers) {
  return texteCompteTitres(fichiers.length) + " - " + formaterDureeTotale(dureeTotaleFichiers(fichiers));
}

function rendreListeDetail(vue, fichiers, depuisPageDetailType) {
  vue.liste.replaceChildren();
  vue.liste.classList.remove("cases-visibles");
  const fragment = document.createDocumentFragment();
  fichiers.forEach(function (f, i) {
    fragment.appendChild(rendrePisteFichier(f, function () { lireGroupeFichiers(fichiers, i); },
      rafraichirBoutonAjouterFileMusiques, null, "bibliotheque", depuisPageDetailType));
  });
  vue.liste.appendChild(fragment);
}

function remplirContenuVueDetailGroupe(vue, nom, fichiers) {
  vue.fichiersActuels = fichiers;
  vue.nomGroupeActuel = nom;
  const estAlbum = vue === vueAlbum;
  if (estAlbum) {
    vue.titre.textContent = texteTraduit("lecteur.compte_deux_points_artiste", "{{count}} : {{artiste}}",
      { count: fichiers.length, artiste: nom });
    const artiste = premiereMajuscule(cleArtisteDe(fichiers[0]));
    artisteCourantDetailAlbum = artiste;
    vue.profilNom.textContent = artiste;
    vue.profilDuree.textContent = formaterDureeTotale(dureeTotaleFichiers(fichiers));
    viderFond(vue.profilPhoto);
    marquerJetonImage(vue.profilPhoto);
    chargerPhotoArtiste(vue.profilPhoto, artiste);
  } else {
    vue.titre.textContent = nom;
    vue.sousTitre.textContent = texteTitresDuree(fichiers);
  }
  chargerHero(vue.hero, fichiers[0]);
  rendreListeDetail(vue, fichiers, estAlbum ? "album" : "dossier");
  const offset = scrollDetailMemorise(vue.liste, nom);
  vue.liste.scrollTop = offset;
  gererDefilementEnteteRiche(offset, vue, estAlbum, !estAlbum);
  rafraichirIndicateursLecture();
}

function ouvrirPageDetailGroupe(vue, cleHistorique, nom, fichiers, options) {
  const historique = !options || options.historique !== false;
  const liste = Array.isArray(fichiers) ? fichiers : [];
  const fermer = capturerFermetureImmediatePageDetailOuverte(false);
  vue.generation += 1;
  if (vue.entete) vue.entete.hidden = false;
  if (vue.liste) vue.liste.hidden = false;
  elCorpsGenerique.append(vue.entete, vue.liste);
  vueActiveCoquilleGenerique = vue;
  // The list must be in the shell, laid out, for its offset to be restored.
  remplirContenuVueDetailGroupe(vue, nom, liste);
  ouvrirPagePleine(elCoquilleGenerique, fermer);
  vue.liste.scrollTop = scrollDetailMemorise(vue.liste, nom);
  chargerFondPageDetail(elCoquilleGenerique, elFondGenerique, liste[0]);
  if (historique) pousserVue("lecteur", { vue: cleHistorique, nom: nom });
}

function ouvrirPageAlbum(nom, fichiers, options) { ouvrirPageDetailGroupe(vueAlbum, "album", nom, fichiers, options); }
function ouvrirPageDossierMusiques(nom, fichiers, options) { ouvrirPageDetailGroupe(vueDossiersMusiques, "dossier-musiques", nom, fichiers, options); }
function ouvrirPageDossierVideos(nom, fichiers, options) { ouvrirPageDetailGroupe(vueDossiersVideos, "dossier-videos", nom, fichiers, options); }

// -- the artist page -------------------------------------------------------------------

function albumsDeLArtiste(fichiers) {
  const audio = fichiers.filter(function (f) { return f.typeMedia === "audio"; });
  const groupes = filtrerGroupes(regrouperParCle(audio, function (f) { return f.album; }, texteSansAlbum()), seuilAlbum());
  return trierGroupes(groupes, preferencesTri.album);
}

// The artist's round picture never stands empty: the name's hue, then the cover the
// artist cards show, then the artist's photo over it when one is found.
function chargerHeroArtiste(hero, nom, fichiers) {
  if (!hero) return;
  hero.style.backgroundImage = degradeTeinte(teinteDepuisChaine(nom));
  delete hero.dataset.photoArtiste;
  marquerJetonImage(hero);
  chargerMiniatureReelle(hero, vignetteArtiste(fichiers), true);
  chargerPhotoArtiste(hero, nom);
}

function remplirContenuVueArtiste(nom, fichiers) {
  vueArtiste.fichiersActuels = fichiers;
  vueArtiste.nomGroupeActuel = nom;
  vueArtiste.titre.textContent = nom;
  const albums = albumsDeLArtiste(fichiers);
  vueArtiste.sousTitre.textContent = texteTraduit("lecteur.compte_albums", albums.size < 2 ? "{{count}} album" : "{{count}} albums", { count: albums.size })
    + " - " + texteTitresDuree(fichiers);
  chargerHeroArtiste(vueArtiste.hero, nom, fichiers);
  vueArtiste.albums.replaceChildren();
  vueArtiste.albums.classList.remove("cases-visibles");
  vueArtiste.albums.hidden = albums.size === 0;
  if (albums.size > 0) {
    rendreGrilleGroupes(vueArtiste.albums, albums, function (album, fichiersAlbum) { ouvrirPageAlbum(album, fichiersAlbum); },
      true, "carte-album-vinyle", undefined, "artiste");
  }
  rendreListeDetail(vueArtiste, fichiers, "artiste");
  const offset = scrollDetailMemorise(elScrollArtiste, nom);
  elScrollArtiste.scrollTop = offset;
  gererDefilementEnteteRiche(offset, vueArtiste, false, false);
  rafraichirIndicateursLecture();
}

function ouvrirPageArtiste(nom, fichiersArtiste, options) {
  const historique = !options || options.historique !== false;
  const fichiers = Array.isArray(fichiersArtiste) ? fichiersArtiste : [];
  const fermer = capturerFermetureImmediatePageDetailOuverte(false);
  vueArtiste.generation += 1;
  const corps = elScrollArtiste.parentElement;
  corps.insertBefore(vueArtiste.entete, elScrollArtiste);
  elScrollArtiste.append(vueArtiste.albums, vueArtiste.liste);
  vueArtiste.entete.hidden = false;
  vueArtiste.liste.hidden = false;
  remplirContenuVueArtiste(nom, fichiers);
  ouvrirPagePleine(elCoquilleArtiste, fermer);
  elScrollArtiste.scrollTop = scrollDetailMemorise(elScrollArtiste, nom);
  chargerFondPageArtiste(nom);
  if (historique) pousserVue("lecteur", { vue: "artiste", nom: nom });
}

// -- refresh after deletions and tag edits ------------------------------------------------

function rafraichirVueDetailOuverte() {
  const groupe = vueGroupeOuverte();
  if (groupe) {
    const entree = VUES_GROUPE.find(function (v) { return v.vue === groupe; });
    const fichiers = entree.recherche(groupe.nomGroupeActuel);
    if (fichiers.length === 0) { revenirEnArriere(); return; }
    remplirContenuVueDetailGroupe(groupe, groupe.nomGroupeActuel, fichiers);
    return;
  }
  if (coquilleOuverte(elCoquilleArtiste)) {
    const fichiers = fichiersPourArtiste(vueArtiste.nomGroupeActuel);
    if (fichiers.length === 0) { revenirEnArriere(); return; }
    remplirContenuVueArtiste(vueArtiste.nomGroupeActuel, fichiers);
  }
}

// -- wiring -------------------------------------------------------------------------------

[elCoquilleGenerique, elCoquilleArtiste, elCoquilleFile].forEach(function (el) { if (el && elRacinePagesDetail) elRacinePagesDetail.appendChild(el); });
[vueAlbum, vueDossiersMusiques, vueDossiersVideos].forEach(function (vue) {
  garerVue(vue, [vue.entete, vue.liste]);
  suivreDefilementDetail(vue.liste, vue, function () { return vue.nomGroupeActuel; }, vue === vueAlbum, vue !== vueAlbum);
});
garerVue(vueArtiste, [vueArtiste.entete, vueArtiste.albums, vueArtiste.liste]);
[vueAlbum, vueDossiersMusiques, vueDossiersVideos, vueArtiste, vueFileAttente].forEach(construireControlesDetail);
["btn-retour-album", "btn-retour-dossiers-musiques", "btn-retour-dossiers-videos", "btn-retour-artiste", "btn-retour-playlist-detail"].forEach(function (id) {
  const b = document.getElementById(id);
  if (!b) return;
  b.innerHTML = SVG_RETOUR_DETAIL;
  b.addEventListener("click", revenirEnArriere);
});
cablerClic("btn-fermer-file-attente", revenirEnArriere);
suivreDefilementDetail(elScrollArtiste, vueArtiste, function () { return vueArtiste.nomGroupeActuel; }, false, false);
if (vueAlbum.profil) {
  vueAlbum.profil.addEventListener("click", function () {
    if (artisteCourantDetailAlbum) ouvrirPageArtiste(artisteCourantDetailAlbum, fichiersPourArtiste(artisteCourantDetailAlbum));
  });
}
