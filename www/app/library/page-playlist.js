// The playlist page: the four automatic lists (favourites, recent additions, recent plays,
// most played) and each named playlist, in the generic page shell, with its gradient and
// pictogram for background, a smart play button, its menu and a sorted, paged list.
"use strict";

function svgPictogramme(trace) {
  return '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="black" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">' + trace + "</svg>";
}
const ICONES_SOURCES_PLAYLIST_AUTO = {
  favoris: { svg: svgPictogramme('<path d="M12 20s-7-4.4-7-10a4 4 0 0 1 7-2.6A4 4 0 0 1 19 10c0 5.6-7 10-7 10z"/>'), couleur1: "#2E3488", couleur2: "#E61388" },
  "derniers-ajouts": { svg: svgPictogramme('<path d="M12 5v14M5 12h14"/>'), couleur1: "#510129", couleur2: "#EA4A47" },
  "dernieres-ecoutes": { svg: svgPictogramme('<path d="M3 12a9 9 0 1 0 3-6.7L3 8"/><path d="M3 3v5h5"/><path d="M12 7v5l3 2"/>'), couleur1: "#CC2900", couleur2: "#FF9500" },
  "les-plus-ecoutes": { svg: svgPictogramme('<path d="M5 20v-6M12 20V9M19 20V4"/>'), couleur1: "#131520", couleur2: "#41505C" },
};

const SOURCES_PLAYLIST_AUTO = {
  favoris: { cle: "lecteur.favoris", titre: "Favoris", fichiers: function () { return fichiersFavoris(); }, contexte: "favoris",
    cleVide: "accueil.favoris_message_vide", vide: "Aucun favori pour l'instant - cliquez le cœur dans Vantelor Player pour en ajouter." },
  "derniers-ajouts": { cle: "lecteur.derniers_ajouts", titre: "Derniers ajouts", fichiers: function () { return fichiersDerniersAjouts(); }, contexte: "bibliotheque",
    cleVide: "accueil.derniers_ajouts_message_vide", vide: "Aucun fichier dans la bibliothèque pour l'instant." },
  "dernieres-ecoutes": { cle: "lecteur.dernieres_ecoutes", titre: "Dernières écoutes", fichiers: function () { return fichiersDernieresEcoutes(); }, contexte: "dernieres-ecoutes",
    cleVide: "accueil.dernieres_ecoutes_message_vide", vide: "Aucune écoute pour l'instant - jouez un fichier pour qu'il apparaisse ici." },
  "les-plus-ecoutes": { cle: "lecteur.les_plus_ecoutes", titre: "Les plus écoutés", fichiers: function () { return fichiersLesPlusEcoutes(); }, contexte: "bibliotheque",
    cleVide: "accueil.les_plus_ecoutes_message_vide", vide: "Aucune écoute pour l'instant - jouez un fichier pour qu'il apparaisse ici." },
};

let detailPlaylistOuverte = null;
let modeAffichageLesPlusEcoutes = "titres";
let playlistDetailListeAffichee = [];
let playlistDetailNombreAffiche = 0;
let playlistDetailEstLesPlusEcoutes = false;

const vuePlaylist = {
  grilleRaccourcis: document.getElementById("lecteur-playlist-vue-liste"),
  entete: document.getElementById("lecteur-playlist-detail-entete"),
  liste: document.getElementById("lecteur-playlist-detail-liste"),
  grilleArtistes: document.getElementById("lecteur-playlist-detail-artistes"),
  titre: document.getElementById("lecteur-playlist-detail-titre"),
  sousTitre: document.getElementById("lecteur-playlist-detail-sous-titre"),
  hero: document.getElementById("lecteur-playlist-detail-hero"),
  bascule: document.getElementById("lecteur-plus-ecoutes-bascule"),
  boutonTitres: document.getElementById("btn-plus-ecoutes-titres"),
  boutonArtistes: document.getElementById("btn-plus-ecoutes-artistes"),
  boutonLecture: document.getElementById("btn-playlist-detail-play"),
  boutonMenu: document.getElementById("btn-menu-playlist-detail"),
  fichiersActuels: [], nomGroupeActuel: null, generation: 0,
};
const elMenuPlaylistDetail = document.getElementById("menu-playlist-detail");

function playlisteNommeeParId(id) {
  const listes = playlistsNommees;
  return listes.find(function (p) { return p && p.id === id; }) || null;
}

function apparencePlaylistNommee(playlist) {
  const a = resoudreApparencePlaylist(playlist);
  return { svg: svgPictogramme(TRACES_ICONES_PLAYLIST[a.icone]), couleur1: a.couleur1, couleur2: a.couleur2 };
}

// An id's title, files, menu context, empty text and look; nothing for an unknown id.
function sourceDetailPlaylist(id) {
  const auto = SOURCES_PLAYLIST_AUTO[id];
  if (auto) {
    return { id: id, titre: texteTraduit(auto.cle, auto.titre), fichiers: auto.fichiers() || [], contexte: auto.contexte,
      messageVide: texteTraduit(auto.cleVide, auto.vide), apparence: ICONES_SOURCES_PLAYLIST_AUTO[id], playlist: null };
  }
  const playlist = playlisteNommeeParId(id);
  if (!playlist) return null;
  return { id: id, titre: playlist.nom, fichiers: fichiersDePlaylist(playlist) || [], contexte: "playlist-nommee",
    messageVide: texteTraduit("accueil.playliste_vide", "Playliste vide pour l'instant."), apparence: apparencePlaylistNommee(playlist), playlist: playlist };
}

function playlisteNommeeDetailOuverte() {
  return detailPlaylistOuverte === null ? null : playlisteNommeeParId(detailPlaylistOuverte);
}

function cleTriDetailPlaylistActuelle() {
  if (detailPlaylistOuverte === "les-plus-ecoutes") return "plus-ecoutes";
  if (detailPlaylistOuverte === "dernieres-ecoutes") return "dernieres-ecoutes";
  return "detail-playlist";
}

function texteNombre(cle, n, un, plusieurs) {
  return texteTraduit(cle, n < 2 ? un : plusieurs, { count: n });
}
function texteNombrePistes(n) { return texteNombre("commun.n_pistes", n, "{{count}} piste", "{{count}} pistes"); }
function texteNombreEcoutes(n) { return texteNombre("lecteur.nombre_ecoutes_ligne", n, "{{count}} écoute", "{{count}} écoutes"); }

// -- background and local theme ------------------------------------------------------------

function luminanceMoyenne(c1, c2) {
  const a = hexVersRgb(c1), b = hexVersRgb(c2);
  return 0.299 * (a[0] + b[0]) / 2 + 0.587 * (a[1] + b[1]) / 2 + 0.114 * (a[2] + b[2]) / 2;
}

// Pale gradients get a darkening of up to 0.4, never less than the user's own setting.
function assombrissementPlaylist(luminance) {
  const l = (luminance / 255) * 100;
  const propre = l > 55 ? (l - 55) / 45 * 0.4 : 0;
  const utilisateur = elRacinePagesDetail ? parseFloat(getComputedStyle(elRacinePagesDetail).getPropertyValue("--pl-scrim-alpha")) : 0;
  return Math.max(propre, Number.isFinite(utilisateur) ? utilisateur : 0);
}

// The pictogram is drawn as a mask image: a playlist's own picture is never parsed as markup.
function poserPictogrammePlaylist(conteneur, classe, svg) {
  const el = nouvelElement("span", classe);
  el.style.setProperty("--pictogramme-playlist", 'url("data:image/svg+xml,' + encodeURIComponent(svg) + '")');
  conteneur.replaceChildren(el);
}

function appliquerApparencePlaylist(apparence) {
  const degrade = "linear-gradient(155deg, " + apparence.couleur1 + ", " + apparence.couleur2 + ")";
  vuePlaylist.hero.style.backgroundImage = degrade;
  poserPictogrammePlaylist(vuePlaylist.hero, "lecteur-playlist-pictogramme", apparence.svg);
  // A late cover of the page shown before must not land here.
  marquerJetonImage(elFondGenerique);
  marquerJetonImage(elCoquilleGenerique);
  elFondGenerique.style.backgroundImage = degrade;
  poserPictogrammePlaylist(elFondGenerique, "lecteur-page-detail-fond-icone", apparence.svg);
  appliquerAccentLocal(elCoquilleGenerique, apparence.couleur1);
  const luminance = luminanceMoyenne(apparence.couleur1, apparence.couleur2);
  appliquerModePage(elCoquilleGenerique, classifierMode(luminance));
  elCoquilleGenerique.style.setProperty("--pl-scrim-alpha", String(assombrissementPlaylist(luminance)));
}

// -- rendering ------------------------------------------------------------------------------

function sommesEcoutesParArtiste() {
  const sommes = new Map();
  for (const [nom, fichiers] of calculerGroupesArtistesBibliotheque()) {
    let somme = 0;
    for (const f of fichiers) somme += nombreEcoutesDe(f);
    if (somme > 0) sommes.set(nom, { fichiers: fichiers, somme: somme });
  }
  return sommes;
}

const rendreGrilleArtistesPlaylist = vuePlaylist.grilleArtistes
  ? creerPaginationGrilleGroupes(vuePlaylist.grilleArtistes, vuePlaylist.grilleArtistes, function (cartes) {
    const sommes = sommesEcoutesParArtiste();
    executerAvecLimite(cartes.map(function (carte) {
      const titre = carte.querySelector(".lecteur-carte-album-titre");
      const nom = titre ? titre.textContent : "";
      const sousTitre = carte.querySelector(".lecteur-carte-album-sous-titre");
      if (sousTitre && sommes.has(nom)) sousTitre.textContent = texteNombreEcoutes(sommes.get(nom).somme);
      return function () { return chargerPhotoArtiste(carte.querySelector(".lecteur-carte-simple-photo"), nom); };
    }), 4);
  }) : null;

function rendreArtistesPlusEcoutes(source) {
  const sommes = sommesEcoutesParArtiste();
  const tries = trierSelon([...sommes], preferencesTri["plus-ecoutes"], function (champ, [nom, v]) {
    return champ === "nom" ? nom : v.somme;
  });
  vuePlaylist.grilleArtistes.replaceChildren();
  if (tries.length === 0) {
    vuePlaylist.grilleArtistes.appendChild(messageBibliothequeVide(source.messageVide));
    return;
  }
  rendreGrilleArtistesPlaylist(new Map(tries.map(function ([nom, v]) { return [nom, v.fichiers]; })),
    function (nom, fichiers) { ouvrirPageArtiste(nom, fichiers); }, false, "", vignetteArtiste);
}

function chargerPagePlaylistDetailSuivante() {
  const liste = playlistDetailListeAffichee;
  const source = sourceDetailPlaylist(detailPlaylistOuverte);
  if (!source) return;
  const fin = Math.min(liste.length, playlistDetailNombreAffiche + MORCEAUX_TAILLE_PAGE);
  const fragment = document.createDocumentFragment();
  for (let i = playlistDetailNombreAffiche; i < fin; i++) {
    const index = i;
    const li = rendrePisteFichier(liste[i], function () { lireGroupeFichiers(liste, index); },
      rafraichirBoutonAjouterFileMusiques, null, source.contexte);
    if (playlistDetailEstLesPlusEcoutes) {
      const info = li.querySelector(".ligne-video-playlist-sous-titre");
      if (info) info.textContent += " · " + texteNombreEcoutes(nombreEcoutesDe(liste[i]));
    }
    fragment.appendChild(li);
  }
  vuePlaylist.liste.appendChild(fragment);
  playlistDetailNombreAffiche = fin;
  forcerRafraichissementAffichage();
}

function rafraichirDetailPlaylisteOuverte() {
  if (detailPlaylistOuverte === null) return;
  const source = sourceDetailPlaylist(detailPlaylistOuverte);
  if (!source) return;
  vuePlaylist.fichiersActuels = source.fichiers;
  vuePlaylist.nomGroupeActuel = source.titre;
  appliquerApparencePlaylist(source.apparence);
  playlistDetailEstLesPlusEcoutes = source.id === "les-plus-ecoutes";
  vuePlaylist.bascule.hidden = !playlistDetailEstLesPlusEcoutes;
  vuePlaylist.sousTitre.hidden = playlistDetailEstLesPlusEcoutes;
  vuePlaylist.titre.textContent = source.titre;
  const modeArtistes = playlistDetailEstLesPlusEcoutes && modeAffichageLesPlusEcoutes === "artistes";
  if (playlistDetailEstLesPlusEcoutes) {
    vuePlaylist.boutonTitres.textContent = texteNombrePistes(source.fichiers.length);
    const artistes = sommesEcoutesParArtiste().size;
    vuePlaylist.boutonArtistes.textContent = texteNombre("commun.n_artistes", artistes, "{{count}} artiste", "{{count}} artistes");
    vuePlaylist.boutonTitres.classList.toggle("active", !modeArtistes);
    vuePlaylist.boutonArtistes.classList.toggle("active", modeArtistes);
  }
  vuePlaylist.liste.hidden = modeArtistes;
  vuePlaylist.grilleArtistes.hidden = !modeArtistes;
  if (modeArtistes) {
    rendreArtistesPlusEcoutes(source);
  } else {
    playlistDetailListeAffichee = source.fichiers.slice().sort(comparateurTriFichiers(preferencesTri[cleTriDetailPlaylistActuelle()]));
    const n = playlistDetailListeAffichee.length;
    if (!playlistDetailEstLesPlusEcoutes) {
      vuePlaylist.sousTitre.textContent = n === 0 ? texteNombrePistes(0)
        : texteNombrePistes(n) + " - " + formaterDureeTotale(dureeTotaleFichiers(playlistDetailListeAffichee));
    }
    vuePlaylist.liste.replaceChildren();
    vuePlaylist.liste.classList.remove("cases-visibles");
    playlistDetailNombreAffiche = 0;
    if (n === 0) vuePlaylist.liste.appendChild(messageBibliothequeVide(source.messageVide));
    else chargerPagePlaylistDetailSuivante();
  }
  rafraichirIndicateursLecture();
}

// -- opening and closing ---------------------------------------------------------------------

function elBoutonAutresPlaylistes() { return document.getElementById("btn-menu-entete-playlistes"); }

function ouvrirPlaylistDetail(id, options) {
  const historique = !options || options.historique !== false;
  if (!sourceDetailPlaylist(id)) return;
  const fermer = capturerFermetureImmediatePageDetailOuverte(false);
  detailPlaylistOuverte = id;
  vuePlaylist.generation += 1;
  if (historique) modeAffichageLesPlusEcoutes = "titres";
  elCorpsGenerique.append(vuePlaylist.entete, vuePlaylist.liste, vuePlaylist.grilleArtistes);
  vueActiveCoquilleGenerique = vuePlaylist;
  vuePlaylist.entete.hidden = false;
  rafraichirDetailPlaylisteOuverte();
  const listeOffset = scrollDetailMemorise(vuePlaylist.liste, id);
  const grilleOffset = scrollDetailMemorise(vuePlaylist.grilleArtistes, id);
  vuePlaylist.liste.scrollTop = listeOffset;
  vuePlaylist.grilleArtistes.scrollTop = grilleOffset;
  gererDefilementEnteteRiche(vuePlaylist.grilleArtistes.hidden ? listeOffset : grilleOffset, vuePlaylist, false, true);
  const autres = elBoutonAutresPlaylistes();
  if (autres) autres.hidden = true;
  ouvrirPagePleine(elCoquilleGenerique, fermer);
  if (historique) pousserVue("lecteur", { vue: "playlist-detail", id: id });
}

// Puts the page's pieces back at once; the shell is shared with the album and folder
// pages, which must not inherit the playlist's darkening.
function fermerPlaylistDetail() {
  if (vueActiveCoquilleGenerique === vuePlaylist) {
    retirerOuvert(elCoquilleGenerique);
    elCoquilleGenerique.hidden = true;
    vueActiveCoquilleGenerique = null;
  }
  elCoquilleGenerique.style.removeProperty("--pl-scrim-alpha");
  const apres = vuePlaylist.grilleRaccourcis;
  for (const el of [vuePlaylist.grilleArtistes, vuePlaylist.liste, vuePlaylist.entete]) {
    el.hidden = true;
    if (apres && apres.parentElement) apres.after(el);
  }
  const autres = elBoutonAutresPlaylistes();
  if (autres) autres.hidden = false;
  gererVisibiliteBoutonMasquerBarre();
  detailPlaylistOuverte = null;
}

// The clean-up of the page open now, which does nothing once another source opened since.
function fermeturePlaylistDetail() {
  const generation = vuePlaylist.generation;
  return function () { if (vuePlaylist.generation === generation) fermerPlaylistDetail(); };
}

function lireToutePlaylisteDetailOuverte() {
  const source = sourceDetailPlaylist(detailPlaylistOuverte);
  if (source && source.fichiers.length > 0) lireGroupeFichiers(source.fichiers, 0);
}

// -- the page menu ----------------------------------------------------------------------------

function itemsTriVisibles() {
  const recentes = detailPlaylistOuverte === "dernieres-ecoutes";
  const artistes = playlistDetailEstLesPlusEcoutes && modeAffichageLesPlusEcoutes === "artistes";
  const cle = preferencesTri[cleTriDetailPlaylistActuelle()];
  elMenuPlaylistDetail.querySelectorAll("[data-tri-playlist]").forEach(function (item) {
    const champ = decouperCleTri(item.dataset.triPlaylist)[0];
    let visible = champ !== "recence" || recentes;
    if (recentes && (champ === "duree" || champ === "date" || champ === "ecoutes")) visible = false;
    if (artistes && champ !== "ecoutes") visible = false;
    item.hidden = !visible;
    item.classList.toggle("active", item.dataset.triPlaylist === cle);
  });
}

function ouvrirMenuPlaylistDetail(e) {
  e.preventDefault();
  e.stopPropagation();
  if (!elMenuPlaylistDetail || detailPlaylistOuverte === null) return;
  const coches = fichiersCochesVisibles(vuePlaylist.liste).length > 0;
  for (const action of ["supprimer", "conversion"]) {
    const item = elMenuPlaylistDetail.querySelector('[data-action-playlist="' + action + '"]');
    if (item) item.hidden = !coches;
  }
  const ajouter = elMenuPlaylistDetail.querySelector('[data-action-playlist="ajouter-pistes"]');
  if (ajouter) ajouter.hidden = !playlisteNommeeDetailOuverte();
  itemsTriVisibles();
  rafraichirEtatToutCocherDecocher(vuePlaylist.liste, document.getElementById("btn-playlist-detail-tout-cocher"),
    document.getElementById("btn-playlist-detail-tout-decocher"));
  placerMenuAuPointeur(elMenuPlaylistDetail, e, 220);
}

function fermerMenuPlaylistDetail() {
  if (!elMenuPlaylistDetail || elMenuPlaylistDetail.hidden) return;
  elMenuPlaylistDetail.hidden = true;
  elMenuPlaylistDetail.querySelectorAll(".sous-menu-flottant").forEach(function (s) { s.hidden = true; });
}

function appliquerTriPlaylistDetail(cle) {
  preferencesTri[cleTriDetailPlaylistActuelle()] = cle;
  sauvegarderPreferences();
  rafraichirDetailPlaylisteOuverte();
}

// The file picker of a named playlist: records the library does not hold join it in
// memory until its next rebuild.
async function ajouterPistesPlaylistDepuisDisque(playlist) {
  const choix = await dialogueFichiers({ multiple: true, filters: FILTRES_MEDIA });
  const chemins = Array.isArray(choix) ? choix : choix ? [choix] : [];
  if (chemins.length === 0) return;
  try {
    const fichiers = await invoke("fichiers_media_depuis_chemins", { chemins: chemins });
    for (const f of fichiers) {
      if (!bibliothequeReelle.some(function (b) { return b.chemin === f.chemin; })) {
        bibliothequeReelle.push(f);
        bibliothequeModifiee();
      }
    }
    const ajoutes = ajouterFichiersAPlaylist(playlist, fichiers);
    sauvegarderPreferences();
    rendrePlaylistsAutres();
    rafraichirDetailPlaylisteOuverte();
    log(ajoutes + " piste(s) ajoutée(s) à la playliste « " + playlist.nom + " »");
  } catch (e) {
    log("Impossible d'ajouter ces fichiers : " + e);
  }
}

const ACTIONS_MENU_PLAYLIST_DETAIL = {
  "lire-tout": lireToutePlaylisteDetailOuverte,
  "lire-ensuite": function (source) { lireEnsuiteFichiers(source.fichiers); },
  "ajouter-file": function (source) { ajouterALaFile(source.fichiers); },
  "ajouter-pistes": function (source) { if (source.playlist) ajouterPistesPlaylistDepuisDisque(source.playlist); },
  "tout-cocher": function () { toutCocherVisibles(vuePlaylist.liste, true); },
  "tout-decocher": function () { toutCocherVisibles(vuePlaylist.liste, false); },
  supprimer: function (source) { retirerOuSupprimerFichiers(fichiersCochesVisibles(vuePlaylist.liste), source.contexte); },
  conversion: function () { envoyerFichiersVersConversion(fichiersCochesVisibles(vuePlaylist.liste)); },
  "reinitialiser-tri": function () { appliquerTriPlaylistDetail(PREFERENCES_TRI_DEFAUT[cleTriDetailPlaylistActuelle()]); },
};

if (elMenuPlaylistDetail) {
  elMenuPlaylistDetail.addEventListener("click", function (e) {
    const item = e.target instanceof Element ? e.target.closest("[data-action-playlist], [data-tri-playlist]") : null;
    if (!item) return;
    const source = sourceDetailPlaylist(detailPlaylistOuverte);
    fermerMenuPlaylistDetail();
    if (!source) return;
    if (item.dataset.triPlaylist) appliquerTriPlaylistDetail(item.dataset.triPlaylist);
    else ACTIONS_MENU_PLAYLIST_DETAIL[item.dataset.actionPlaylist](source);
  });
  [["menu-playlist-detail-selection", "sousmenu-playlist-detail-selection"], ["menu-playlist-detail-trier", "sousmenu-playlist-detail-trier"]].forEach(function ([classe, id]) {
    const item = elMenuPlaylistDetail.querySelector("." + classe);
    const sousMenu = document.getElementById(id);
    if (item && sousMenu) cablerSousMenuSurvol(item, sousMenu);
  });
  fermerMenuDehors(elMenuPlaylistDetail, fermerMenuPlaylistDetail);
}
if (vuePlaylist.boutonMenu) vuePlaylist.boutonMenu.addEventListener("click", ouvrirMenuPlaylistDetail);
if (vuePlaylist.boutonLecture) {
  vuePlaylist.boutonLecture.innerHTML = SVG_LECTURE;
  vuePlaylist.boutonLecture.addEventListener("click", function () { jouerOuBasculerPageDetail(vuePlaylist); });
}
[[vuePlaylist.boutonTitres, "titres"], [vuePlaylist.boutonArtistes, "artistes"]].forEach(function ([bouton, mode]) {
  if (bouton) bouton.addEventListener("click", function () { modeAffichageLesPlusEcoutes = mode; rafraichirDetailPlaylisteOuverte(); });
});
if (vuePlaylist.liste) {
  vuePlaylist.liste.addEventListener("scroll", function () {
    if (playlistDetailNombreAffiche < playlistDetailListeAffichee.length && resteSousLaVue(vuePlaylist.liste) < MARGE_LOT_SUIVANT_PX) {
      chargerPagePlaylistDetailSuivante();
    }
  }, { passive: true });
}
[vuePlaylist.liste, vuePlaylist.grilleArtistes].forEach(function (el) {
  suivreDefilementDetail(el, vuePlaylist, function () { return detailPlaylistOuverte; }, false, true);
});

// The Playlist section's four shortcut cards (the Home page opens its own).
document.addEventListener("click", function (e) {
  const carte = e.target instanceof Element ? e.target.closest("[data-playlist-id]") : null;
  if (!carte || e.target.closest("button, input, label")) return;
  if (carte.closest("#lecteur-playlist-vue-liste")) ouvrirPlaylistDetail(carte.dataset.playlistId);
});
