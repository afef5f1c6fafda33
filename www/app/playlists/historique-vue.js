// The history tab: the cards by pages, the selection, the header menu, the sort and filter
// dialog, the confirmations, and the detail view of a playlist entry.
"use strict";

const HISTORIQUE_TAILLE_PAGE = 100;
const HISTORIQUE_MARGE_PAGE_SUIVANTE_PX = 400;
const SVG_ATTENTION_HISTORIQUE = '<svg viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M12 3l10 18H2z"/><path d="M12 10v5"/><path d="M12 18h.01"/></svg>';

const SVG_NOTE_HISTORIQUE = '<svg viewBox="0 0 24 24" width="22" height="22" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M9 18V5l11-2v13"/><circle cx="6" cy="18" r="3"/><circle cx="17" cy="16" r="3"/></svg>';
const SVG_FILM_HISTORIQUE = '<svg viewBox="0 0 24 24" width="22" height="22" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="3" y="5" width="18" height="14" rx="3"/><path d="M10 9l5 3-5 3z"/></svg>';

let historiqueListeAffichee = [];
let historiqueNombreAffiche = 0;
let historiqueDetailPlaylistCourante = null;
let historiqueDetailSelection = new Set();
let contexteConfirmationHistorique = null;

const elVueHistorique = document.querySelector('.view-pane[data-vue="historique"]');
const elHistoriqueVueListe = document.getElementById("historique-vue-liste");
const elHistoriqueListe = document.getElementById("historique-liste");
const elHistoriqueVide = document.getElementById("historique-vide");
const elHistoriqueCompteurs = document.getElementById("historique-compteurs");
const elHistoriqueSuffixe = document.getElementById("historique-suffixe-selection");
const elMenuHistorique = document.getElementById("menu-historique");
const elSousMenuSelectionHistorique = document.getElementById("sousmenu-historique-selection");
const elHistoriqueDetail = document.getElementById("historique-detail-playlist");
const elHistoriqueDetailListe = document.getElementById("historique-detail-liste");
const elFondTriHistorique = document.getElementById("fond-modal-tri-historique");
const elFondConfirmationHistorique = document.getElementById("fond-modal-confirmation-historique");

function suffixeSelection(n) {
  return n > 0 ? " : " + n : "";
}

// -- the list ----------------------------------------------------------------------------

function elementHistorique(balise, classe, texte) {
  const el = document.createElement(balise);
  if (classe) el.className = classe;
  if (texte !== undefined && texte !== null) el.textContent = texte;
  return el;
}

function caseHistorique(coche, onChange) {
  const label = elementHistorique("label", "case-apple case-historique");
  const input = document.createElement("input");
  input.type = "checkbox";
  input.checked = coche;
  label.appendChild(input);
  label.appendChild(elementHistorique("span", "case-apple-boite"));
  label.addEventListener("click", function (e) { e.stopPropagation(); });
  input.addEventListener("change", function () { onChange(input.checked); });
  return label;
}

function marqueIntrouvableHistorique() {
  const marque = elementHistorique("span", "historique-introuvable");
  marque.innerHTML = SVG_ATTENTION_HISTORIQUE;
  marque.title = texteTraduit("historique.fichier_introuvable", "Fichier non localisable et/ou déplacé");
  return marque;
}

function construireCarteHistorique(entree) {
  const li = elementHistorique("li", "carte-historique");
  li.dataset.idHistorique = String(entree.id);
  li.appendChild(caseHistorique(historiqueSelection.has(entree.id), function (coche) {
    if (coche) historiqueSelection.add(entree.id);
    else historiqueSelection.delete(entree.id);
    li.classList.toggle("carte-historique-cochee", coche);
    mettreAJourSelectionHistorique();
  }));
  li.classList.toggle("carte-historique-cochee", historiqueSelection.has(entree.id));

  if (entree.type === "playlist") {
    li.classList.add("carte-historique-playlist");
    const pile = elementHistorique("div", "miniature-pile-playlist miniature-historique-pile");
    const vignettes = Array.isArray(entree.vignettes) ? entree.vignettes : [];
    for (let i = 1; i <= 3; i++) {
      const image = elementHistorique("div", "miniature-pile-" + i);
      definirFondMiniature(image, vignettes[i - 1] || vignettes[0]);
      pile.appendChild(image);
    }
    li.appendChild(pile);
  } else {
    const image = elementHistorique("div", "miniature-historique");
    definirFondMiniature(image, entree.vignette);
    // Without a picture, the kind of file stands in its place.
    if (!entree.vignette && estQualiteAudio(entree.qualiteValeur)) image.innerHTML = SVG_NOTE_HISTORIQUE;
    else if (!entree.vignette) image.innerHTML = SVG_FILM_HISTORIQUE;
    li.appendChild(image);
  }

  const texte = elementHistorique("div", "texte-carte-historique");
  const titre = elementHistorique("div", "titre-carte-historique", entree.titre || "");
  // Its own direction: a long title is cut at its end, whichever the interface's direction.
  titre.dir = "auto";
  texte.appendChild(titre);
  texte.appendChild(elementHistorique("div", "sous-titre-carte-historique", entree.sousTitre || ""));
  li.appendChild(texte);

  if (historiqueFichiersIntrouvables.has(entree.id)) li.appendChild(marqueIntrouvableHistorique());

  const retirer = elementHistorique("button", "btn-icone-playlist btn-retirer-historique");
  retirer.type = "button";
  retirer.innerHTML = SVG_RETIRER_LIGNE;
  retirer.title = texteTraduit("historique.retirer_titre", "Retirer de l'historique");
  retirer.addEventListener("click", function (e) {
    e.stopPropagation();
    retirerEntreeHistorique(entree);
  });
  li.appendChild(retirer);

  const menu = elementHistorique("button", "btn-icone-playlist btn-menu-carte-historique");
  menu.type = "button";
  menu.innerHTML = SVG_MENU_POINTS;
  menu.title = texteTraduit("lecteur.plus_options", "Plus d'options");
  menu.addEventListener("click", function (e) {
    e.stopPropagation();
    ouvrirMenuContexteHistorique(e, entree);
  });
  li.appendChild(menu);

  li.addEventListener("click", function () {
    if (entree.type === "playlist") {
      ouvrirDetailPlaylistHistorique(entree);
      return;
    }
    const fichiers = fichiersJouablesHistorique(entree);
    if (fichiers.length > 0) lireGroupeFichiers(fichiers);
  });
  li.addEventListener("contextmenu", function (e) {
    e.preventDefault();
    ouvrirMenuContexteHistorique(e, entree);
  });
  return li;
}

function chargerPageHistoriqueSuivante() {
  if (!elHistoriqueListe || historiqueNombreAffiche >= historiqueListeAffichee.length) return;
  const fin = Math.min(historiqueListeAffichee.length, historiqueNombreAffiche + HISTORIQUE_TAILLE_PAGE);
  const fragment = document.createDocumentFragment();
  for (let i = historiqueNombreAffiche; i < fin; i++) fragment.appendChild(construireCarteHistorique(historiqueListeAffichee[i]));
  historiqueNombreAffiche = fin;
  elHistoriqueListe.appendChild(fragment);
}

function rendreCompteursHistorique() {
  const fichiers = historique.filter(function (h) { return h && h.type !== "playlist"; }).length;
  const playlists = historique.length - fichiers;
  if (elHistoriqueCompteurs) {
    elHistoriqueCompteurs.textContent = [
      texteTraduit("commun.n_fichiers", fichiers === 1 ? "{{count}} fichier" : "{{count}} fichiers", { count: fichiers }),
      texteTraduit("commun.n_playlists", playlists === 1 ? "{{count}} playlist" : "{{count}} playlists", { count: playlists }),
    ].join(" \u00b7 ");
  }
  if (elHistoriqueVide) {
    elHistoriqueVide.hidden = historiqueListeAffichee.length > 0;
    elHistoriqueVide.textContent = historique.length === 0
      ? texteTraduit("historique.vide", "Aucun telechargement termine pour l'instant.")
      : texteTraduit("historique.vide_filtres", "Aucun element ne correspond a ces filtres.");
  }
}

// While the tab is hidden a change marks the drawn list stale: it is drawn in a task of its
// own once the current frame is painted, or when the tab is shown first (montrerHistorique),
// so that the start's tasks never sort and draw it.
let historiquePerime = false;
let dessinHistoriquePrevu = false;

function prevoirDessinHistorique() {
  historiquePerime = true;
  if (dessinHistoriquePrevu) return;
  dessinHistoriquePrevu = true;
  requestAnimationFrame(function () {
    setTimeout(function () {
      dessinHistoriquePrevu = false;
      if (historiquePerime) rendreHistorique(true);
    }, 0);
  });
}

function ongletHistoriqueVisible() {
  return !elVueHistorique || elVueHistorique.classList.contains("active");
}

function montrerHistorique() {
  if (historiquePerime) rendreHistorique();
}

function rendreHistorique(enFond) {
  if (!elHistoriqueListe) return;
  if (!enFond && !ongletHistoriqueVisible()) {
    prevoirDessinHistorique();
    return;
  }
  historiquePerime = false;
  historiqueListeAffichee = historiqueFiltreeEtTriee();
  historiqueNombreAffiche = 0;
  elHistoriqueListe.textContent = "";
  rendreCompteursHistorique();
  chargerPageHistoriqueSuivante();
  mettreAJourSelectionHistorique();
}

// Entries gone from the history leave the drawn list without redrawing it: their cards
// go, the cards after them move up, and as many of the next entries as went are drawn at
// the end. The order of the others is unchanged, so nothing is sorted again.
function retirerDeLaVueHistorique(ids) {
  if (!elHistoriqueListe || historiquePerime) return;
  let retiresAffiches = 0;
  historiqueListeAffichee = historiqueListeAffichee.filter(function (h, i) {
    if (!ids.has(h.id)) return true;
    if (i < historiqueNombreAffiche) retiresAffiches++;
    return false;
  });
  for (const carte of [...elHistoriqueListe.children]) {
    if (ids.has(Number(carte.dataset.idHistorique))) carte.remove();
  }
  historiqueNombreAffiche -= retiresAffiches;
  const fin = Math.min(historiqueListeAffichee.length, historiqueNombreAffiche + retiresAffiches);
  const fragment = document.createDocumentFragment();
  for (let i = historiqueNombreAffiche; i < fin; i++) fragment.appendChild(construireCarteHistorique(historiqueListeAffichee[i]));
  historiqueNombreAffiche = Math.max(historiqueNombreAffiche, fin);
  elHistoriqueListe.appendChild(fragment);
  rendreCompteursHistorique();
  mettreAJourSelectionHistorique();
}

// An entry changed in place in what neither the filters nor the sorts read (its pictures,
// its subtitle): its card alone is drawn again, if it is drawn. A list marked stale is
// drawn whole anyway.
function redessinerCarteHistorique(entree) {
  if (!elHistoriqueListe || historiquePerime) return;
  for (const carte of elHistoriqueListe.children) {
    if (Number(carte.dataset.idHistorique) !== entree.id) continue;
    carte.replaceWith(construireCarteHistorique(entree));
    return;
  }
}

if (elVueHistorique) {
  elVueHistorique.addEventListener("scroll", function () {
    if (elHistoriqueVueListe && elHistoriqueVueListe.hidden) return;
    const reste = elVueHistorique.scrollHeight - elVueHistorique.scrollTop - elVueHistorique.clientHeight;
    if (reste < HISTORIQUE_MARGE_PAGE_SUIVANTE_PX) chargerPageHistoriqueSuivante();
  }, { passive: true });
}

// -- selection -------------------------------------------------------------------------

function nombreCochesVisiblesHistorique() {
  return historiqueListeAffichee.filter(function (h) { return historiqueSelection.has(h.id); }).length;
}

function mettreAJourSelectionHistorique() {
  const n = historiqueSelection.size;
  if (elHistoriqueListe) elHistoriqueListe.classList.toggle("historique-selection-active", n > 0);
  if (elHistoriqueSuffixe) elHistoriqueSuffixe.textContent = suffixeSelection(n);
  appliquerEtatVisuelToutCocherDecocher(document.getElementById("menu-historique-tout-cocher"),
    document.getElementById("menu-historique-tout-decocher"), historiqueListeAffichee.length, nombreCochesVisiblesHistorique());
  if (elMenuHistorique) {
    elMenuHistorique.querySelectorAll(".menu-historique-selection-action").forEach(function (item) { item.hidden = n === 0; });
  }
}

function cocherToutHistorique(cocher) {
  if (cocher) historiqueFiltreeEtTriee().forEach(function (h) { historiqueSelection.add(h.id); });
  else historiqueSelection.clear();
  rendreHistorique();
}

// The checked entries' files in the history's own order, not the display order.
function fichiersSelectionHistorique() {
  const fichiers = [];
  for (const h of historique) if (historiqueSelection.has(h.id)) fichiers.push(...fichiersJouablesHistorique(h));
  return fichiers;
}

// -- the entry's context menu (the shared file menu) ----------------------------------------

function ouvrirMenuContexteHistorique(e, entree) {
  const fichiers = fichiersJouablesHistorique(entree);
  if (fichiers.length === 0) return;
  if (entree.type === "playlist") ouvrirMenuContexte(e, null, "historique", fichiers, null);
  else ouvrirMenuContexte(e, fichiers[0], "historique");
  retenirEntreeHistoriqueMenu(entree);
  ["menu-fichier-afficher-album", "menu-fichier-afficher-dossier", "menu-fichier-modifier-metadonnees"].forEach(function (id) {
    montrer(document.getElementById(id), false);
  });
  montrer(document.getElementById("menu-fichier-selection"), true);
  const visibles = historiqueFiltreeEtTriee();
  appliquerEtatVisuelToutCocherDecocher(document.getElementById("menu-fichier-tout-cocher"), document.getElementById("menu-fichier-tout-decocher"),
    visibles.length, visibles.filter(function (h) { return historiqueSelection.has(h.id); }).length);
}

// -- the header menu ---------------------------------------------------------------------

function ouvrirMenuHistorique(e) {
  e.preventDefault();
  e.stopPropagation();
  if (!elMenuHistorique) return;
  mettreAJourSelectionHistorique();
  placerMenuAuPointeur(elMenuHistorique, e, 220);
}

function fermerMenuHistorique() {
  if (!elMenuHistorique || elMenuHistorique.hidden) return;
  elMenuHistorique.hidden = true;
  if (elSousMenuSelectionHistorique) elSousMenuSelectionHistorique.hidden = true;
}

function viderSelectionHistorique() {
  historiqueSelection.clear();
  rendreHistorique();
}

const ACTIONS_MENU_HISTORIQUE = {
  "menu-historique-lire-ensuite": function () {
    lireEnsuiteFichiers(fichiersSelectionHistorique());
    viderSelectionHistorique();
  },
  "menu-historique-ajouter-file": function () {
    ajouterALaFile(fichiersSelectionHistorique());
    viderSelectionHistorique();
  },
  "menu-historique-conversion": function () { envoyerFichiersVersConversion(fichiersSelectionHistorique()); },
  // A click on the submenu's item shows the submenu, as the hover does.
  "menu-historique-selection": function () {
    montrer(elSousMenuSelectionHistorique, true);
    return false;
  },
  "menu-historique-tout-cocher": function () { cocherToutHistorique(true); },
  "menu-historique-tout-decocher": function () { cocherToutHistorique(false); },
  "menu-historique-supprimer-selection": function () { demanderConfirmationHistorique("liste"); },
  "menu-historique-trier": function () { ouvrirTriHistorique(); },
  "menu-historique-reinitialiser": function () {
    triDateHistorique = "recent";
    triQualiteHistorique = null;
    filtreMediaHistorique = null;
    filtreFormatHistorique = null;
    rendreHistorique();
    afficherNotificationTemporaire(texteTraduit("historique.toast_tri_reinitialise", "Tri et filtres reinitialises."));
  },
  "menu-historique-vider": function () {
    if (historique.length === 0) return false;
    demanderConfirmationHistorique("vider-tout");
  },
  "menu-historique-supprimer-introuvables": function () {
    if (historiqueFichiersIntrouvables.size === 0) {
      afficherNotificationTemporaire(texteTraduit("historique.toast_aucun_fichier_introuvable", "Aucun fichier non localisable trouvé."));
      return;
    }
    demanderConfirmationHistorique("supprimer-introuvables");
  },
};

cablerClic("btn-menu-historique", ouvrirMenuHistorique);
if (elMenuHistorique) {
  elMenuHistorique.addEventListener("click", function (e) {
    const item = e.target.closest("button[id]");
    if (!item || !Object.prototype.hasOwnProperty.call(ACTIONS_MENU_HISTORIQUE, item.id)) return;
    // An action that did nothing (emptying an empty history) leaves the menu open.
    if (ACTIONS_MENU_HISTORIQUE[item.id]() !== false) fermerMenuHistorique();
  });
  const elItemSelection = document.getElementById("menu-historique-selection");
  if (elItemSelection && elSousMenuSelectionHistorique) cablerSousMenuSurvol(elItemSelection, elSousMenuSelectionHistorique);
  fermerMenuDehors(elMenuHistorique, fermerMenuHistorique);
}

// -- the sort and filter dialog ----------------------------------------------------------

function chipTriHistorique(valeur, texte) {
  const chip = elementHistorique("button", "chip-single", texte);
  chip.type = "button";
  chip.dataset.valeur = valeur;
  return chip;
}

// Heights present in the history, highest first; rebuilt at each opening.
function remplirChipsQualiteHistorique() {
  const conteneur = elementParId("chips-tri-qualite-historique");
  if (!conteneur) return;
  conteneur.textContent = "";
  conteneur.appendChild(chipTriHistorique("meilleure", texteTraduit("historique.tri_meilleure_qualite", "Meilleure qualite")));
  conteneur.appendChild(chipTriHistorique("pire", texteTraduit("historique.tri_pire_qualite", "Qualite la plus basse")));
  const hauteurs = new Set();
  for (const h of historique) if (h && estHauteurHistorique(h.qualiteValeur)) hauteurs.add(h.qualiteValeur);
  Array.from(hauteurs).sort(function (a, b) { return Number(b) - Number(a); }).forEach(function (v) {
    conteneur.appendChild(chipTriHistorique(v, v + "p"));
  });
}

function marquerChipsTriHistorique() {
  marquerChip("chips-tri-date-historique", triDateHistorique);
  marquerChip("chips-tri-qualite-historique", triQualiteHistorique);
  marquerChip("chips-filtre-media-historique", filtreMediaHistorique);
  marquerChip("chips-filtre-format-historique", filtreFormatHistorique);
}

function ouvrirTriHistorique() {
  remplirChipsQualiteHistorique();
  marquerChipsTriHistorique();
  ouvrirModal(elFondTriHistorique);
}

// The date block always holds one choice; the others toggle back to none.
const BLOCS_TRI_HISTORIQUE = {
  "chips-tri-date-historique": function (v) { triDateHistorique = v; },
  "chips-tri-qualite-historique": function (v) { triQualiteHistorique = triQualiteHistorique === v ? null : v; },
  "chips-filtre-media-historique": function (v) { filtreMediaHistorique = filtreMediaHistorique === v ? null : v; },
  "chips-filtre-format-historique": function (v) { filtreFormatHistorique = filtreFormatHistorique === v ? null : v; },
};

if (elFondTriHistorique) {
  elFondTriHistorique.addEventListener("click", function (e) {
    const chip = e.target.closest(".chip-single[data-valeur]");
    const bloc = chip && chip.parentElement;
    if (!bloc || !Object.prototype.hasOwnProperty.call(BLOCS_TRI_HISTORIQUE, bloc.id)) return;
    BLOCS_TRI_HISTORIQUE[bloc.id](chip.dataset.valeur);
    marquerChipsTriHistorique();
    rendreHistorique();
  });
}
["btn-valider-tri-historique", "btn-fermer-modal-tri-historique"].forEach(function (id) {
  cablerClic(id, function () { fermerModal(elFondTriHistorique); });
});

// -- the confirmations -------------------------------------------------------------------

const TEXTES_CONFIRMATION_HISTORIQUE = {
  liste: ["historique.confirm_retirer_liste", function () { return historiqueSelection.size; },
    "Retirer cet element de l'historique ? Le fichier deja telecharge ne sera pas supprime.",
    "Retirer ces {{count}} elements de l'historique ? Les fichiers deja telecharges ne seront pas supprimes."],
  "vider-tout": ["historique.confirm_vider_tout", function () { return historique.length; },
    "Vider l'historique ? Cet élément sera retiré de la liste (le fichier déjà téléchargé ne sera pas supprimé).",
    "Vider l'historique ? Ces {{count}} éléments seront retirés de la liste (les fichiers déjà téléchargés ne seront pas supprimés)."],
  "supprimer-introuvables": ["historique.confirm_supprimer_introuvables", function () { return historiqueFichiersIntrouvables.size; },
    "Supprimer cet élément non localisable de l'historique ? Le fichier correspondant est déjà introuvable sur votre ordinateur.",
    "Supprimer ces {{count}} éléments non localisables de l'historique ? Les fichiers correspondants sont déjà introuvables sur votre ordinateur."],
  "detail-playlist": ["historique.confirm_retirer_playlist", function () { return historiqueDetailSelection.size; },
    "Retirer cette video de la playlist ? Le fichier deja telecharge ne sera pas supprime.",
    "Retirer ces {{count}} videos de la playlist ? Les fichiers deja telecharges ne seront pas supprimes."],
};

function demanderConfirmationHistorique(contexte) {
  const [cle, compte, un, plusieurs] = TEXTES_CONFIRMATION_HISTORIQUE[contexte];
  const n = compte();
  contexteConfirmationHistorique = contexte;
  afficherTexte("texte-confirmation-historique", texteTraduit(cle, n === 1 ? un : plusieurs, { count: n }));
  ouvrirModal(elFondConfirmationHistorique);
}

function confirmerSuppressionHistorique() {
  const contexte = contexteConfirmationHistorique;
  contexteConfirmationHistorique = null;
  fermerModal(elFondConfirmationHistorique);
  if (contexte === "liste") {
    historique = historique.filter(function (h) { return !historiqueSelection.has(h.id); });
    historiqueSelection.clear();
  } else if (contexte === "vider-tout") {
    historique = [];
    historiqueSelection.clear();
    historiqueFichiersIntrouvables.clear();
  } else if (contexte === "supprimer-introuvables") {
    historique = historique.filter(function (h) { return !historiqueFichiersIntrouvables.has(h.id); });
    historiqueSelection.clear();
    historiqueFichiersIntrouvables.clear();
  } else if (contexte === "detail-playlist") {
    retirerVideosDetailHistorique(new Set(historiqueDetailSelection));
    return;
  } else {
    return;
  }
  rendreHistorique();
  sauvegarderPreferences();
}

cablerClic("btn-confirmer-historique", confirmerSuppressionHistorique);
cablerClic("btn-fermer-modal-confirmation-historique", function () {
  contexteConfirmationHistorique = null;
  fermerModal(elFondConfirmationHistorique);
});

// -- the detail view of a playlist entry ---------------------------------------------------

function ouvrirDetailPlaylistHistorique(entree) {
  historiqueDetailPlaylistCourante = entree;
  historiqueDetailSelection = new Set();
  montrer(elHistoriqueVueListe, false);
  montrer(elHistoriqueDetail, true);
  if (elVueHistorique) elVueHistorique.scrollTop = 0;
  rafraichirDetailPlaylistHistorique();
}

function fermerDetailPlaylistHistorique() {
  historiqueDetailPlaylistCourante = null;
  historiqueDetailSelection = new Set();
  montrer(elHistoriqueDetail, false);
  montrer(elHistoriqueVueListe, true);
}

function lireDetailHistorique(chemin) {
  const entree = historiqueDetailPlaylistCourante;
  const fichiers = fichiersJouablesHistorique(entree);
  if (fichiers.length === 0) return;
  const i = chemin ? fichiers.findIndex(function (f) { return f.chemin === chemin; }) : 0;
  if (i >= 0) lireGroupeFichiers(fichiers, i);
}

function mettreAJourSelectionDetailHistorique() {
  const entree = historiqueDetailPlaylistCourante;
  if (!entree) return;
  const videos = Array.isArray(entree.videosTerminees) ? entree.videosTerminees : [];
  const liens = new Set(videos.map(function (v) { return v.url; }));
  afficherTexte("historique-detail-titre", (entree.titre || "") + suffixeSelection(historiqueDetailSelection.size));
  montrer(document.getElementById("btn-historique-detail-supprimer-selection"), historiqueDetailSelection.size > 0);
  appliquerEtatVisuelToutCocherDecocher(document.getElementById("btn-historique-detail-tout-cocher"),
    document.getElementById("btn-historique-detail-tout-decocher"), liens.size,
    Array.from(historiqueDetailSelection).filter(function (u) { return liens.has(u); }).length);
}

function construireLigneDetailHistorique(entree, video) {
  const li = elementHistorique("li", "ligne-historique-detail");
  li.appendChild(caseHistorique(historiqueDetailSelection.has(video.url), function (coche) {
    if (coche) historiqueDetailSelection.add(video.url);
    else historiqueDetailSelection.delete(video.url);
    rafraichirDetailPlaylistHistorique();
  }));
  const image = elementHistorique("div", "miniature-historique miniature-historique-detail");
  definirFondMiniature(image, video.vignette);
  li.appendChild(image);
  const titre = elementHistorique("div", "titre-ligne-historique-detail", video.titre || video.url || "");
  titre.dir = "auto";
  li.appendChild(titre);
  if (historiqueVideosIntrouvables.has(video.url)) li.appendChild(marqueIntrouvableHistorique());
  const retirer = elementHistorique("button", "btn-icone-playlist btn-retirer-historique");
  retirer.type = "button";
  retirer.innerHTML = SVG_RETIRER_LIGNE;
  retirer.title = texteTraduit("lecteur.retirer_cette_video", "Retirer cette vidéo");
  retirer.addEventListener("click", function (e) {
    e.stopPropagation();
    retirerVideosDetailHistorique(new Set([video.url]));
  });
  li.appendChild(retirer);
  li.addEventListener("click", function () {
    if (fichierDepuisReferenceHistorique(video, entree.qualiteValeur)) lireDetailHistorique(video.chemin);
  });
  return li;
}

function rafraichirDetailPlaylistHistorique() {
  const entree = historiqueDetailPlaylistCourante;
  if (!entree || !elHistoriqueDetailListe) return;
  afficherTexte("historique-detail-sous-titre", entree.sousTitre || "");
  elHistoriqueDetailListe.textContent = "";
  const fragment = document.createDocumentFragment();
  for (const v of Array.isArray(entree.videosTerminees) ? entree.videosTerminees : []) fragment.appendChild(construireLigneDetailHistorique(entree, v));
  elHistoriqueDetailListe.appendChild(fragment);
  mettreAJourSelectionDetailHistorique();
}

// Every video with one of these links leaves the open entry; the entry goes with its last.
function retirerVideosDetailHistorique(liens) {
  const entree = historiqueDetailPlaylistCourante;
  if (!entree) return;
  entree.videosTerminees = (entree.videosTerminees || []).filter(function (v) { return !liens.has(v.url); });
  for (const u of liens) historiqueDetailSelection.delete(u);
  entree.sousTitre = texteVideosTermineesHistorique(entree.videosTerminees.length);
  historiqueModifie(entree);
  if (entree.videosTerminees.length === 0) {
    historique = historique.filter(function (h) { return h.id !== entree.id; });
    historiqueSelection.delete(entree.id);
    fermerDetailPlaylistHistorique();
  } else {
    rafraichirDetailPlaylistHistorique();
  }
  rendreHistorique();
  sauvegarderPreferences();
}

cablerClic("btn-retour-historique-playlist", fermerDetailPlaylistHistorique);
cablerClic("btn-historique-lire-playlist", function () { lireDetailHistorique(null); });
cablerClic("btn-historique-detail-tout-cocher", function () {
  const entree = historiqueDetailPlaylistCourante;
  if (!entree) return;
  historiqueDetailSelection = new Set((entree.videosTerminees || []).map(function (v) { return v.url; }));
  rafraichirDetailPlaylistHistorique();
});
cablerClic("btn-historique-detail-tout-decocher", function () {
  historiqueDetailSelection = new Set();
  rafraichirDetailPlaylistHistorique();
});
cablerClic("btn-historique-detail-supprimer-selection", function () {
  if (historiqueDetailSelection.size > 0) demanderConfirmationHistorique("detail-playlist");
});

// The stored history was applied before this view came (shell/suite.js).
if (preferencesAppliquees) rendreHistorique();
