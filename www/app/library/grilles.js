// The building blocks of the library's drawing: the track row of every file list, the
// group card of every grid, the grid that grows by batches as the user scrolls, the Music
// tab's four views, and the image loaders with their guard against late answers.
"use strict";

const MORCEAUX_TAILLE_PAGE = 100;
// A further batch is appended when less than this remains below the visible part.
const MARGE_LOT_SUIVANT_PX = 400;

let compteurJetonImage = 0;

function marquerJetonImage(el) {
  if (el) el.dataset.jetonImage = String(++compteurJetonImage);
}

function jetonImage(el) { return el ? el.dataset.jetonImage : undefined; }

function nouvelElement(balise, classe, texte) {
  const el = document.createElement(balise);
  if (classe) el.className = classe;
  if (texte !== undefined) el.textContent = texte;
  return el;
}

const SVG_MENU_POINTS = '<svg viewBox="0 0 24 24" width="16" height="16" fill="currentColor"><circle cx="5" cy="12" r="1.8"/><circle cx="12" cy="12" r="1.8"/><circle cx="19" cy="12" r="1.8"/></svg>';
const SVG_COEUR = '<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"><path d="M12 20s-7-4.4-7-10a4 4 0 0 1 7-2.6A4 4 0 0 1 19 10c0 5.6-7 10-7 10z"/></svg>';
const SVG_RETIRER_LIGNE = '<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"><path d="M6 6l12 12M18 6L6 18"/></svg>';

const ICONES_BIBLIOTHEQUE = { menu: SVG_MENU_POINTS, coeur: SVG_COEUR, retirer: SVG_RETIRER_LIGNE, lecture: SVG_LECTURE };

// Each icon is parsed once; a button is a copy of its model, not a new parse per row.
const MODELES_BOUTON_ICONE = new Map();

function boutonIcone(classe, titre, icone) {
  let modele = MODELES_BOUTON_ICONE.get(icone);
  if (!modele) {
    modele = document.createElement("button");
    modele.type = "button";
    modele.innerHTML = ICONES_BIBLIOTHEQUE[icone];
    MODELES_BOUTON_ICONE.set(icone, modele);
  }
  const b = modele.cloneNode(true);
  b.className = classe;
  b.title = titre;
  return b;
}

// A thumbnail is asked for once its element has stayed near the visible part a moment: the
// rows that a fast scroll carries past ask for nothing, and the frame that shows a batch
// does not also carry its requests. Only the elements in view stay observed (the observer
// works over all its targets at every frame): the others wait aside, and are looked at
// again once a scroll has settled. Where the web view has no intersection observer, the
// batch's requests leave once it is painted, for the elements still in the page.
const DELAI_MINIATURE_VISIBLE_MS = 120;
const DELAI_FIN_DEFILEMENT_MS = 150;
const miniaturesSuivies = new WeakMap();
const miniaturesHorsVue = new Set();
let minuterieFinDefilement = null;
const observateurMiniatures = typeof window.IntersectionObserver === "function" ? new window.IntersectionObserver(function (entrees) {
  for (const entree of entrees) {
    const element = entree.target;
    const suivi = miniaturesSuivies.get(element);
    if (!suivi) continue;
    if (entree.isIntersecting) {
      if (suivi.minuterie === null) {
        suivi.minuterie = setTimeout(function () {
          observateurMiniatures.unobserve(element);
          miniaturesSuivies.delete(element);
          if (element.isConnected) chargerMiniatureReelle(element, suivi.fichier);
        }, DELAI_MINIATURE_VISIBLE_MS);
      }
    } else {
      if (suivi.minuterie !== null) clearTimeout(suivi.minuterie);
      suivi.minuterie = null;
      observateurMiniatures.unobserve(element);
      miniaturesHorsVue.add(element);
    }
  }
}, { rootMargin: "200px 0px" }) : null;

// A thousand a frame: the frame that follows a long scroll stays short. The elements found
// out of view again go back aside for the next settled scroll.
const MINIATURES_OBSERVEES_PAR_IMAGE = 1000;

function observerMiniaturesHorsVue() {
  minuterieFinDefilement = null;
  const elements = [...miniaturesHorsVue];
  miniaturesHorsVue.clear();
  (function tranche(debut) {
    const fin = Math.min(elements.length, debut + MINIATURES_OBSERVEES_PAR_IMAGE);
    for (let i = debut; i < fin; i++) {
      const element = elements[i];
      if (element.isConnected && miniaturesSuivies.has(element)) observateurMiniatures.observe(element);
      else miniaturesSuivies.delete(element);
    }
    if (fin < elements.length) requestAnimationFrame(function () { tranche(fin); });
  })(0);
}

if (observateurMiniatures) {
  // Scroll events do not bubble: the capture on the document sees those of every container.
  document.addEventListener("scroll", function () {
    if (miniaturesHorsVue.size === 0) return;
    if (minuterieFinDefilement !== null) clearTimeout(minuterieFinDefilement);
    minuterieFinDefilement = setTimeout(observerMiniaturesHorsVue, DELAI_FIN_DEFILEMENT_MS);
  }, { capture: true, passive: true });
}

// Every request waits for the frame that shows its element: the elements of a batch are
// put aside while it is built and handed on once that frame is painted, so neither the
// observer's first pass over them nor their requests weigh on the frame of a first page.
let miniaturesApresAffichage = [];

// Once the frame now being prepared is painted: its requestAnimationFrame runs before the
// paint, the task it queues after.
function apresImagePeinte(fonction) {
  requestAnimationFrame(function () { setTimeout(fonction, 0); });
}

function demanderMiniatureApresAffichage(element, fichier) {
  if (miniaturesApresAffichage.length === 0) apresImagePeinte(envoyerMiniaturesApresAffichage);
  miniaturesApresAffichage.push([element, fichier]);
}

function envoyerMiniaturesApresAffichage() {
  const lot = miniaturesApresAffichage;
  miniaturesApresAffichage = [];
  for (const [element, fichier] of lot) {
    if (!element.isConnected) continue;
    if (observateurMiniatures) {
      miniaturesSuivies.set(element, { fichier: fichier, minuterie: null });
      observateurMiniatures.observe(element);
    } else {
      chargerMiniatureReelle(element, fichier);
    }
  }
}

function caseACocher(classeConteneur, onChange) {
  const label = caseACocherSansCablage(classeConteneur);
  const input = label.firstChild;
  cablerCase(label, input, onChange);
  return { label: label, input: input };
}

function caseACocherSansCablage(classeConteneur) {
  const label = nouvelElement("label", "case-apple" + (classeConteneur ? " " + classeConteneur : ""));
  const input = document.createElement("input");
  input.type = "checkbox";
  label.append(input, nouvelElement("span", "case-apple-boite"));
  return label;
}

function cablerCase(label, input, onChange) {
  label.addEventListener("click", function (e) { e.stopPropagation(); });
  input.addEventListener("change", function () {
    marquerListeAvecCoches(input);
    if (onChange) onChange(input);
  });
}

// A translation with options (a count) costs as much as the rest of a row, and t() keeps
// only the texts asked without them: what every row or card of a batch builds from
// translations is kept for the run of script that builds it, and for its language, which a
// change of language sets before it rebuilds the screens in the same run.
let textesDuLot = null;
let langueDuLot = null;

function texteDuLot(cle, calcul) {
  const langue = document.documentElement.lang;
  if (!textesDuLot || langueDuLot !== langue) {
    if (!textesDuLot) queueMicrotask(function () { textesDuLot = null; });
    textesDuLot = new Map();
    langueDuLot = langue;
  }
  let texte = textesDuLot.get(cle);
  if (texte === undefined) textesDuLot.set(cle, (texte = calcul()));
  return texte;
}

function titresLignePiste() {
  return texteDuLot("titres ligne", function () {
    return [texteTraduit("lecteur.favoris", "Favoris"), texteTraduit("lecteur.retirer_fichier", "Retirer ce fichier"),
      texteTraduit("lecteur.plus_options", "Plus d'options")];
  });
}

// Rows and cards are copies of one model per shape: a deep copy costs far less than
// creating and naming each of their dozen elements. A model holds the texts of its
// buttons' titles, so a change of language makes new ones.
const MODELES_CLONES = new Map();

function copieModele(cle, fabriquer) {
  let modele = MODELES_CLONES.get(cle);
  if (!modele) MODELES_CLONES.set(cle, (modele = fabriquer()));
  return modele.cloneNode(true);
}

function degradeTeinte(h) {
  return "linear-gradient(155deg, hsl(" + h + " 70% 62% / 0.9), hsl(" + (h + 40) + " 70% 40% / 0.9))";
}

function entreeCouranteChemin() {
  const entree = fileDattente[indexLectureActuelle];
  return entree && entree.fichier ? entree.fichier.chemin : null;
}

function modeleLignePiste(video, avecRetirer, titres) {
  const li = nouvelElement("li", "ligne-video-playlist");
  li.appendChild(caseACocherSansCablage("ligne-case"));
  const miniature = nouvelElement("div", "miniature-liste-playlist");
  if (video) {
    const cadre = nouvelElement("div", "miniature-liste-playlist-cadre");
    cadre.appendChild(miniature);
    const badge = nouvelElement("span", "miniature-liste-playlist-icone-video");
    badge.innerHTML = SVG_LECTURE;
    cadre.appendChild(badge);
    li.appendChild(cadre);
  } else {
    li.appendChild(miniature);
  }
  const textes = nouvelElement("div", "ligne-video-playlist-textes");
  // A title takes its own direction, so that a long one is cut at its end, whichever the
  // interface's direction.
  const titre = nouvelElement("div", "ligne-video-playlist-titre");
  titre.dir = "auto";
  textes.append(titre, Object.assign(nouvelElement("div", "ligne-video-playlist-sous-titre"), { dir: "auto" }));
  const marqueur = nouvelElement("span", "ligne-video-playlist-en-cours");
  marqueur.append(nouvelElement("i"), nouvelElement("i"), nouvelElement("i"));
  li.append(textes, marqueur, boutonIcone("ligne-video-playlist-favori", titres[0], "coeur"));
  if (avecRetirer) li.appendChild(boutonIcone("ligne-video-playlist-retirer", titres[1], "retirer"));
  li.appendChild(boutonIcone("carte-fermer", titres[2], "menu"));
  return li;
}

// A row's wiring is one listener per event type on the list that holds it, or on the row
// itself where the caller does not say that its list delegates: a listener and its closure
// per part of every row made thousands of objects a batch for the collector to walk. What a
// row does is read from the record it carries; its part is the child of the row the event
// went through, so each part acts as its own listener did, stopping where that one stopped.
const EVENEMENTS_LIGNES = ["click", "contextmenu", "change"];
const racinesDeleguees = new WeakSet();

function deleguerEvenements(racine, gerer) {
  if (racinesDeleguees.has(racine)) return;
  racinesDeleguees.add(racine);
  for (const type of EVENEMENTS_LIGNES) racine.addEventListener(type, gerer);
}

// The element carrying `propriete` on the way from the event's target up to the listener's
// element, with the child of it the event went through.
function elementPorteur(e, propriete) {
  const fin = e.currentTarget.parentNode;
  let partie = null;
  for (let el = e.target; el && el !== fin; el = el.parentNode) {
    if (el[propriete]) return { element: el, partie: partie };
    partie = el;
  }
  return null;
}

// The context menu of a row or a card, opened from its event: the page's own menu and the
// list's handlers stay out.
function ouvrirMenuDepuisEvenement(e, fichier, contexte, fichiers, info, options) {
  e.preventDefault();
  e.stopPropagation();
  ouvrirMenuContexte(e, fichier, contexte, fichiers, info, options);
}

function gererEvenementLigne(e) {
  const trouve = elementPorteur(e, "ligneBibliotheque");
  if (!trouve) return;
  const li = trouve.element;
  const partie = trouve.partie;
  const ligne = li.ligneBibliotheque;
  const fichier = ligne.fichier;
  if (e.type === "change") {
    const input = e.target;
    if (!partie || !partie.classList.contains("case-apple")) return;
    marquerListeAvecCoches(input);
    if (ligne.onChangeCase) ligne.onChangeCase(input);
    return;
  }
  const ouvrirMenu = function () {
    ouvrirMenuDepuisEvenement(e, fichier, ligne.menuContexte, null, null, { depuisPageDetailType: ligne.depuisPageDetailType });
  };
  if (e.type === "contextmenu") {
    if (ligne.menuContexte) ouvrirMenu();
    return;
  }
  const classes = partie ? partie.classList : null;
  if (classes && classes.contains("case-apple")) {
    e.stopPropagation();
  } else if (classes && classes.contains("ligne-video-playlist-favori")) {
    // Toggles the track now playing: the button shows on the current row only.
    e.stopPropagation();
    basculerFavoriPisteActuelle();
  } else if (classes && classes.contains("ligne-video-playlist-retirer")) {
    e.stopPropagation();
    ligne.onRetirer(fichier);
  } else if (classes && classes.contains("carte-fermer")) {
    if (ligne.menuContexte) ouvrirMenu();
    else e.stopPropagation();
  } else if (ligne.onClicLigne && partie === li.firstChild.nextSibling) {
    e.stopPropagation();
    // The row already playing opens its page without starting again.
    if (entreeCouranteChemin() !== fichier.chemin) ligne.onClicLigne(fichier, ligne.index);
    ouvrirPageLecture();
  } else if (ligne.onClicLigne) {
    ligne.onClicLigne(fichier, ligne.index);
  }
}

// `onClicLigne(fichier, index)` gets the row's `index` as given in `options`; with
// `options.listeDeleguee` the caller has handed the list to deleguerLignes() and the row
// gets no listener of its own.
function rendrePisteFichier(fichier, onClicLigne, onChangeCase, onRetirer, menuContexte, depuisPageDetailType, options) {
  const video = fichier.typeMedia === "video";
  const titres = titresLignePiste();
  const li = copieModele("ligne " + video + " " + !!onRetirer + " " + titres.join("\u0001"),
    function () { return modeleLignePiste(video, !!onRetirer, titres); });
  li.dataset.chemin = fichier.chemin;
  li.ligneBibliotheque = { fichier: fichier, index: options ? options.index : undefined, onClicLigne: onClicLigne,
    onChangeCase: onChangeCase, onRetirer: onRetirer, menuContexte: menuContexte, depuisPageDetailType: depuisPageDetailType };
  if (!(options && options.listeDeleguee)) for (const type of EVENEMENTS_LIGNES) li.addEventListener(type, gererEvenementLigne);
  const label = li.firstChild;
  label.firstChild.fichierAssocie = fichier;

  const cadre = label.nextSibling;
  const miniature = video ? cadre.firstChild : cadre;
  miniature.style.backgroundImage = degradeTeinte(teinteDepuisChaine(aUnTexte(fichier.album) ? fichier.album : fichier.chemin));

  const textes = cadre.nextSibling;
  textes.firstChild.textContent = fichier.nom || "";
  textes.lastChild.textContent = (aUnTexte(fichier.artiste) ? fichier.artiste : texteArtisteInconnu()) + " · " +
    formaterDuree(fichier.duree);
  demanderMiniatureApresAffichage(miniature, fichier);
  return li;
}

function deleguerLignes(liste) {
  deleguerEvenements(liste, gererEvenementLigne);
}

// The image is decoded off screen first, so that switching never paints an empty frame.
async function decoderImage(url) {
  const image = new Image();
  image.src = url;
  if (typeof image.decode === "function") {
    try { await image.decode(); return; } catch (_) { /* fall back to the load events */ }
  }
  await new Promise(function (r) { image.onload = image.onerror = r; });
}

function urlFichierLocal(chemin) {
  return convertFileSrcSecurise(chemin);
}

function poserFond(el, url) {
  el.style.backgroundImage = "url('" + url + "')";
  el.style.backgroundSize = "cover";
  el.style.backgroundPosition = "center";
}

function viderFond(el) { el.style.backgroundImage = "none"; }

async function chargerMiniatureReelle(elementCible, fichier, grande = false, viderSiEchec = false, tresGrande = false) {
  if (!elementCible || !fichier || !fichier.chemin) {
    if (elementCible && viderSiEchec) viderFond(elementCible);
    return;
  }
  const jeton = jetonImage(elementCible);
  let chemin;
  try {
    chemin = await invoke("generer_miniature", { chemin: fichier.chemin, typeMedia: fichier.typeMedia, grande: !!grande, tresGrande: !!tresGrande });
  } catch (_) {
    // No thumbnail maker yet, or this file has none: the placeholder stays.
    if (viderSiEchec && jetonImage(elementCible) === jeton) viderFond(elementCible);
    return;
  }
  if (jetonImage(elementCible) !== jeton) return;
  if (!chemin) {
    if (viderSiEchec) viderFond(elementCible);
    return;
  }
  const url = urlFichierLocal(chemin);
  await decoderImage(url);
  if (jetonImage(elementCible) !== jeton) return;
  // An artist photo already shown wins over a thumbnail that arrives after it.
  if (elementCible.dataset.photoArtiste === "1") return;
  poserFond(elementCible, url);
}

async function chargerPhotoArtiste(elementCible, nomArtiste) {
  if (!elementCible || !nomArtiste) return;
  try {
    const jeton = jetonImage(elementCible);
    const chemin = await invoke("photo_artiste", { nomArtiste: nomArtiste });
    if (!chemin || jetonImage(elementCible) !== jeton) return;
    const url = urlFichierLocal(chemin);
    await decoderImage(url);
    if (jetonImage(elementCible) !== jeton) return;
    elementCible.dataset.photoArtiste = "1";
    poserFond(elementCible, url);
  } catch (_) { /* no photo: the thumbnail stays */ }
}

async function executerAvecLimite(taches, limite) {
  const restantes = taches.slice();
  async function ouvrier() {
    while (restantes.length > 0) {
      const tache = restantes.shift();
      try { await tache(); } catch (_) { /* one failed task does not stop the others */ }
    }
  }
  const ouvriers = [];
  for (let i = 0; i < Math.max(1, limite); i++) ouvriers.push(ouvrier());
  await Promise.all(ouvriers);
}

function texteMessageVideGroupes() {
  return texteTraduit("accueil.message_vide_ajouter_dossier", "Rien pour l'instant. Ajoutez un dossier source dans les Paramètres d'Vantelor Player.");
}

function texteCompteTitres(n) {
  return texteTraduit("lecteur.compte_titres", n < 2 ? "{{count}} titre" : "{{count}} titres", { count: n });
}

function texteCompteTitresDuLot(n) {
  return texteDuLot("titres " + n, function () { return texteCompteTitres(n); });
}

function boutonsSurvol(parent) {
  const lire = boutonIcone("lecteur-survol-play", texteTraduit("menu.lire", "Lire"), "lecture");
  const menu = boutonIcone("lecteur-survol-menu", texteTraduit("lecteur.plus_options", "Plus d'options"), "menu");
  parent.append(lire, menu);
  return { lire: lire, menu: menu };
}

// The card of a group: the box, the picture with its layers and its two hover buttons,
// the title and the subtitle. `look` is "album", "dossier" or "simple" (an artist).
function modeleCarteGroupe(look, titres) {
  const carte = nouvelElement("div", "lecteur-carte-album floating-card" +
    (look === "album" ? " carte-album-vinyle" : look === "dossier" ? " carte-dossier-modele" : ""));
  const image = nouvelElement("div", "lecteur-carte-album-image");
  if (look === "album") {
    const photo = nouvelElement("div", "lecteur-carte-album-image-photo");
    photo.appendChild(nouvelElement("span", "lecteur-carte-album-badge"));
    image.appendChild(photo);
  } else if (look === "dossier") {
    image.append(nouvelElement("div", "lecteur-carte-dossier-fond"), nouvelElement("div", "lecteur-carte-dossier-photo"),
      nouvelElement("div", "lecteur-carte-dossier-couverture"));
  } else {
    const cercle = nouvelElement("div", "lecteur-carte-simple-cercle");
    cercle.appendChild(nouvelElement("div", "lecteur-carte-simple-photo"));
    image.appendChild(cercle);
  }
  image.append(boutonIcone("lecteur-survol-play", titres[0], "lecture"), boutonIcone("lecteur-survol-menu", titres[1], "menu"));
  const textes = nouvelElement("div", "lecteur-carte-album-textes");
  textes.append(Object.assign(nouvelElement("div", "lecteur-carte-album-titre"), { dir: "auto" }), Object.assign(nouvelElement("div", "lecteur-carte-album-sous-titre"), { dir: "auto" }));
  carte.append(caseACocherSansCablage("lecteur-album-case-position"), image, textes);
  return carte;
}

// A grid's cards share its listeners, as a list's rows do.
function gererEvenementCarte(e) {
  const trouve = elementPorteur(e, "carteGroupe");
  if (!trouve) return;
  const carte = trouve.element;
  const groupe = carte.carteGroupe;
  const input = carte.firstChild.firstChild;
  if (e.type === "change") {
    if (e.target === input) marquerListeAvecCoches(input);
    return;
  }
  const ouvrirMenu = function () {
    ouvrirMenuDepuisEvenement(e, null, "groupe", groupe.fichiers, groupe.info, { depuisPageDetailType: groupe.depuisPageDetailType });
  };
  if (e.type === "contextmenu") {
    ouvrirMenu();
    return;
  }
  // The innermost of the box, the play button and the menu button on the event's way.
  for (let el = e.target; el !== carte; el = el.parentNode) {
    const classes = el.classList;
    if (classes.contains("case-apple")) {
      e.stopPropagation();
      return;
    }
    if (classes.contains("lecteur-survol-play")) {
      e.stopPropagation();
      const grille = e.currentTarget;
      lireGroupeFichiers(input.checked ? fichiersCochesVisibles(grille) : groupe.fichiers, 0);
      toutCocherVisibles(grille, false);
      return;
    }
    if (classes.contains("lecteur-survol-menu")) {
      ouvrirMenu();
      return;
    }
  }
  groupe.onOuvrir(groupe.nom, groupe.fichiers);
}

function rendreGrilleGroupes(conteneurGrille, groupes, onOuvrir, estAlbum, carteClasse, choisirVignette, depuisPageDetailType) {
  if (groupes.size === 0) {
    conteneurGrille.appendChild(messageBibliothequeVide(texteMessageVideGroupes()));
    return [];
  }
  deleguerEvenements(conteneurGrille, gererEvenementCarte);
  // The grid shows its boxes once one is checked, as the file lists do.
  conteneurGrille.classList.add("liste-avec-cases");
  const look = estAlbum ? "album" : carteClasse === "" ? "simple" : "dossier";
  const titres = [texteTraduit("menu.lire", "Lire"), texteTraduit("lecteur.plus_options", "Plus d'options")];
  const cle = "carte " + look + " " + titres.join("\u0001");
  const fabriquer = function () { return modeleCarteGroupe(look, titres); };
  const inconnu = texteArtisteInconnu();
  const cartes = [];
  const fragment = document.createDocumentFragment();
  for (const [nom, fichiers] of groupes) {
    const carte = copieModele(cle, fabriquer);
    const label = carte.firstChild;
    label.firstChild.fichiersGroupe = fichiers;
    const image = label.nextSibling;
    image.style.setProperty("--teinte-fond", String(teinteDepuisChaine(nom)));
    let photo;
    let sousTitre;
    if (look === "album") {
      photo = image.firstChild;
      photo.firstChild.textContent = texteCompteTitresDuLot(fichiers.length);
      sousTitre = aUnTexte(fichiers[0].artiste) ? fichiers[0].artiste : inconnu;
    } else if (look === "dossier") {
      photo = image.firstChild.nextSibling;
      sousTitre = texteCompteTitresDuLot(fichiers.length);
    } else {
      photo = image.firstChild.firstChild;
      sousTitre = texteCompteTitresDuLot(fichiers.length);
    }
    const textes = image.nextSibling;
    textes.firstChild.textContent = nom;
    textes.lastChild.textContent = sousTitre;
    const info = look === "album" ? { nom: nom, type: "album" }
      : look === "simple" ? { nom: nom, type: "artiste" }
      : { nom: nom, type: "dossier", typeMedia: fichiers[0].typeMedia };
    carte.carteGroupe = { nom: nom, fichiers: fichiers, info: info, onOuvrir: onOuvrir, depuisPageDetailType: depuisPageDetailType };

    fragment.appendChild(carte);
    demanderMiniatureApresAffichage(photo, choisirVignette ? choisirVignette(fichiers) : fichiers[0]);
    cartes.push(carte);
  }
  conteneurGrille.appendChild(fragment);
  return cartes;
}

// Displayed: neither it nor an ancestor is hidden.
function estAffiche(el) {
  for (let e = el; e; e = e.parentElement) {
    if (e.hidden) return false;
    if (e.style && e.style.display === "none") return false;
  }
  return true;
}

function resteSousLaVue(conteneur) {
  return conteneur.scrollHeight - conteneur.scrollTop - conteneur.clientHeight;
}

// Height of a track row with its gap below, as the style sets it.
const HAUTEUR_LIGNE_PX = 56;

// The rows of a long list go in one block per batch. Layout skips a block whose rows are
// all out of view as one box, so a batch appended under thousands of rows costs what the
// batch costs; with every row a child of the list, each layout walked all of them and the
// end of a 20,000-row list took seconds a batch. The block is an item holding a list, so
// that the markup stays a list of lists.
function creerLotLignes(elListe, nombre) {
  const lot = document.createElement("li");
  lot.className = "lot-lignes";
  lot.setAttribute("role", "none");
  lot.style.containIntrinsicSize = "auto " + nombre * HAUTEUR_LIGNE_PX + "px";
  const lignes = document.createElement("ul");
  lignes.className = "lot-lignes-liste";
  lignes.setAttribute("role", "none");
  lot.appendChild(lignes);
  elListe.appendChild(lot);
  return lignes;
}

// A list drawn by batches into `elListe`, growing as `elConteneurScroll` nears its end.
// `construireLot(debut, fin, cible)` draws items [debut, fin) into `cible` and answers the
// new elements; `cible` is `elListe` itself, or with `parLots` a block of its own per batch
// (for lists of rows of one height: a grid keeps its cards as direct children).
function creerPagination(elListe, elConteneurScroll, construireLot, parLots) {
  const etat = { total: 0, affiches: 0 };
  function lotSuivant() {
    const fin = Math.min(etat.total, etat.affiches + MORCEAUX_TAILLE_PAGE);
    const debut = etat.affiches;
    etat.affiches = fin;
    const cible = parLots ? creerLotLignes(elListe, fin - debut) : elListe;
    // No layout is forced here: the frame lays the batch out once, with the count and the
    // tab's other writes that follow it.
    return construireLot(debut, fin, cible);
  }
  if (elConteneurScroll) {
    elConteneurScroll.addEventListener("scroll", function () {
      if (etat.affiches >= etat.total || !estAffiche(elListe)) return;
      if (resteSousLaVue(elConteneurScroll) < MARGE_LOT_SUIVANT_PX) lotSuivant();
    }, { passive: true });
  }
  return {
    etat: etat,
    recommencer(total) {
      etat.total = total;
      etat.affiches = 0;
      if (total > 0) return lotSuivant();
      return [];
    },
  };
}

function creerPaginationGrilleGroupes(elGrille, elConteneurScroll, apresLot) {
  let liste = [];
  let options = [];
  const pagination = creerPagination(elGrille, elConteneurScroll, function (debut, fin) {
    const cartes = rendreGrilleGroupes(elGrille, new Map(liste.slice(debut, fin)), ...options);
    if (apresLot) apresLot(cartes);
    return cartes;
  });
  return function rendrePagine(groupesComplets, onOuvrir, estAlbum, carteClasse, choisirVignette, depuisPageDetailType) {
    liste = [...groupesComplets];
    options = [onOuvrir, estAlbum, carteClasse, choisirVignette, depuisPageDetailType];
    elGrille.replaceChildren();
    elGrille.classList.remove("cases-visibles");
    if (liste.length === 0) {
      elGrille.appendChild(messageBibliothequeVide(texteMessageVideGroupes()));
      pagination.recommencer(0);
      return;
    }
    pagination.recommencer(liste.length);
  };
}

// -- the Music tab's four views ---------------------------------------------------------

const elListeMorceaux = document.getElementById("lecteur-liste-morceaux");
const elScrollMusiques = elListeMorceaux ? elListeMorceaux.parentElement : null;
let morceauxListeAffichee = [];

if (elListeMorceaux) deleguerLignes(elListeMorceaux);

// The list is the one drawn: rendreMorceaux() empties the rows before it changes.
function lireDepuisMorceaux(fichier, index) { lireGroupeFichiers(morceauxListeAffichee, index); }

const paginationMorceaux = elListeMorceaux ? creerPagination(elListeMorceaux, elScrollMusiques, function (debut, fin, cible) {
  const lignes = [];
  const fragment = document.createDocumentFragment();
  const liste = morceauxListeAffichee;
  for (let i = debut; i < fin; i++) {
    const li = rendrePisteFichier(liste[i], lireDepuisMorceaux, rafraichirBoutonAjouterFileMusiques, null, "bibliotheque", undefined,
      { index: i, listeDeleguee: true });
    fragment.appendChild(li);
    lignes.push(li);
  }
  cible.appendChild(fragment);
  return lignes;
}, true) : null;

function ecrireCompte(id, cle, un, plusieurs, n) {
  afficherTexte(id, texteTraduit(cle, n < 2 ? un : plusieurs, { count: n }));
}

// Shown while a large library's titles are still being ranked: the first page, picked in
// one pass, the whole list following once the ranking's steps are done.
function premierePageMorceauxEnAttente() {
  const cle = preferencesTri.musiques;
  if (decouperCleTri(cle)[0] !== "nom" || rangsTexteBibliothequePrets("nom")) return null;
  const fichiers = fichiersAudio();
  if (fichiers.length < SEUIL_BIBLIOTHEQUE_PAR_TRANCHES) return null;
  return { premiers: premiersSelon(fichiers, cle, valeurTriFichier(), MORCEAUX_TAILLE_PAGE), total: fichiers.length };
}

function rendreMorceaux() {
  if (!elListeMorceaux) return;
  const enAttente = premierePageMorceauxEnAttente();
  morceauxListeAffichee = enAttente ? enAttente.premiers : fichiersTriesBibliotheque("audio", fichiersAudio, "musiques");
  elListeMorceaux.replaceChildren();
  elListeMorceaux.classList.remove("cases-visibles");
  if (morceauxListeAffichee.length === 0) {
    elListeMorceaux.appendChild(messageBibliothequeVide(
      texteTraduit("musiques.message_vide", "Aucun morceau pour l'instant. Ajoutez un dossier source dans les Paramètres d'Vantelor Player.")));
  }
  paginationMorceaux.recommencer(morceauxListeAffichee.length);
  ecrireCompte("lecteur-compte-morceaux", "commun.n_fichiers", "{{count}} fichier", "{{count}} fichiers", enAttente ? enAttente.total : morceauxListeAffichee.length);
  rafraichirIndicateursLecture();
  // After this page's frame, not within the click that shows it.
  if (enAttente) setTimeout(function () { programmerEtapesBibliotheque([...etapesRangsNoms(), ["morceaux", rendreMorceaux]]); }, 0);
}

function grillePaginee(id, apresLot) {
  const el = document.getElementById(id);
  return el ? creerPaginationGrilleGroupes(el, elScrollMusiques, apresLot) : null;
}

const rendreGrilleAlbums = grillePaginee("lecteur-grille-albums");
const rendreGrilleDossiersMusiques = grillePaginee("lecteur-grille-dossiers-musiques");
// The photos of a batch of artist cards, four at a time, each asked under its card's
// title into its photo layer. They are asked once the frame showing the cards is painted,
// as thumbnails are, so that the bridge's answers do not share the frame of a first page.
function chargerPhotosCartesArtistes(cartes) {
  return new Promise(function (fini) {
    apresImagePeinte(function () {
      executerAvecLimite(cartes.map(function (carte) {
        return function () {
          const photo = carte.querySelector(".lecteur-carte-simple-photo");
          const titre = carte.querySelector(".lecteur-carte-album-titre");
          return chargerPhotoArtiste(photo, titre ? titre.textContent : "");
        };
      }), 4).then(fini);
    });
  });
}

const rendreGrilleArtistes = grillePaginee("lecteur-grille-artistes", chargerPhotosCartesArtistes);

function rendreAlbums() {
  if (!rendreGrilleAlbums) return;
  const groupes = groupesAffiches("albums", groupesAlbums, seuilAlbum(), preferencesTri.album);
  rendreGrilleAlbums(groupes, function (nom, fichiers) { ouvrirPageAlbum(nom, fichiers); }, true, "carte-album-vinyle");
  ecrireCompte("lecteur-compte-albums", "lecteur.compte_albums", "{{count}} album", "{{count}} albums", groupes.size);
}

function vignetteArtiste(fichiers) {
  return fichiers.find(function (f) { return f.typeMedia === "audio" && aUnTexte(f.album); }) || fichiers[0];
}

function rendreArtistes() {
  if (!rendreGrilleArtistes) return;
  const groupes = groupesAffiches("artistes", calculerGroupesArtistesBibliotheque, seuilArtiste(), preferencesTri.artiste);
  rendreGrilleArtistes(groupes, function (nom, fichiers) { ouvrirPageArtiste(nom, fichiers); }, false, "", vignetteArtiste);
  ecrireCompte("lecteur-compte-artistes", "commun.n_artistes", "{{count}} artiste", "{{count}} artistes", groupes.size);
}

function rendreDossiersMusiques() {
  if (!rendreGrilleDossiersMusiques) return;
  const groupes = groupesAffiches("dossiers musiques", groupesDossiersMusiques, seuilDossierMusiques(), preferencesTri["dossiers-musiques"]);
  rendreGrilleDossiersMusiques(groupes, function (nom, fichiers) { ouvrirPageDossierMusiques(nom, fichiers); }, false, "carte-dossier-modele");
  ecrireCompte("lecteur-compte-dossiers-musiques", "commun.n_dossiers", "{{count}} dossier", "{{count}} dossiers", groupes.size);
}
