// Source folders: the persisted list, one host scan per folder, the live counters of the
// folder list, the bounded wait of the start-up, and the one library rebuild when the last
// scan in flight ends. Also the welcome card and the first-launch assistant.
"use strict";

let dossiersSources = [];
// Folder -> records (array), null when its scan failed; absent while not scanned yet.
const fichiersParDossier = new Map();
const progressionScanParDossier = new Map();
const dossiersAffichageProgressifActif = new Set();
let scansEnCoursCompte = 0;
let restaurationLectureFaite = false;
let bibliothequeRafraichie = false;
let assistantPremierLancementVu = false;
let langueChoisiePremierLancement = "fr";
const PREMIER_LANCEMENT_NB_PASTILLES = 6;
const DELAI_SCANS_DEMARRAGE_MS = 8000;

const elListeDossiersSources = document.getElementById("liste-dossiers-sources");
const elFondPremierLancement = document.getElementById("fond-modal-premier-lancement");

const SVG_DOSSIER = '<svg viewBox="0 0 24 24" width="18" height="18" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/></svg>';
const SVG_RETIRER = '<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"><path d="M6 6l12 12M18 6L6 18"/></svg>';

function statutDossierSource(dossier) {
  if (!fichiersParDossier.has(dossier)) {
    const p = progressionScanParDossier.get(dossier);
    if (p) return { texte: texteTraduit("parametres.analyse_en_cours_progression", "Analyse en cours... {{traites}} / {{total}}", p), enCours: true };
    return { texte: texteTraduit("parametres.analyse_en_cours", "Analyse en cours..."), enCours: true };
  }
  const fichiers = fichiersParDossier.get(dossier);
  if (fichiers === null) return { texte: texteTraduit("parametres.dossier_introuvable", "Dossier introuvable"), enCours: false };
  const n = fichiers.length;
  return { texte: texteTraduit("parametres.n_fichiers_trouves", n < 2 ? "{{count}} fichier trouvé" : "{{count}} fichiers trouvés", { count: n }), enCours: false };
}

function rendreDossiersSources() {
  if (!elListeDossiersSources) return;
  elListeDossiersSources.replaceChildren();
  if (dossiersSources.length === 0) {
    elListeDossiersSources.appendChild(messageBibliothequeVide(
      texteTraduit("parametres.aucun_dossier_source", "Aucun dossier source pour l'instant. Cliquez sur + pour en ajouter un.")));
    return;
  }
  for (const dossier of dossiersSources) {
    const statut = statutDossierSource(dossier);
    const ligne = document.createElement("div");
    ligne.className = "ligne-dossier-source";
    ligne.dataset.dossier = dossier;
    const icone = document.createElement("span");
    icone.className = "ligne-dossier-source-icone";
    icone.innerHTML = SVG_DOSSIER;
    const textes = document.createElement("div");
    textes.className = "ligne-dossier-source-textes";
    const titre = document.createElement("div");
    titre.className = "ligne-dossier-source-titre";
    titre.textContent = dossier;
    const etat = document.createElement("div");
    etat.className = "ligne-dossier-source-statut";
    etat.textContent = statut.texte;
    textes.append(titre, etat);
    const chargement = document.createElement("span");
    chargement.className = "ligne-dossier-source-chargement";
    chargement.hidden = !statut.enCours;
    const retirer = document.createElement("button");
    retirer.type = "button";
    retirer.className = "btn-icone ligne-dossier-source-retirer";
    retirer.title = texteTraduit("parametres.retirer_dossier", "Retirer ce dossier");
    retirer.innerHTML = SVG_RETIRER;
    retirer.addEventListener("click", function () { retirerDossierSource(dossier); });
    ligne.append(icone, textes, chargement, retirer);
    elListeDossiersSources.appendChild(ligne);
  }
}

async function rescannerDossierSource(dossier) {
  if (bibliothequeReelle.length === 0) dossiersAffichageProgressifActif.add(dossier);
  else dossiersAffichageProgressifActif.delete(dossier);
  scansEnCoursCompte++;
  try {
    const fichiers = await invoke("scanner_dossier_source", { dossier: dossier });
    fichiersParDossier.set(dossier, Array.isArray(fichiers) ? fichiers : []);
  } catch (e) {
    fichiersParDossier.set(dossier, null);
    log("Impossible de scanner " + dossier + " : " + e);
  }
  dossiersAffichageProgressifActif.delete(dossier);
  progressionScanParDossier.delete(dossier);
  rendreDossiersSources();
  scansEnCoursCompte--;
  // One rebuild when the last scan in flight ends, not one per folder.
  if (scansEnCoursCompte === 0) rafraichirBibliotheque();
}

function rescannerTousLesDossiersSources() {
  const tous = Promise.all(dossiersSources.map(rescannerDossierSource));
  let minuterie;
  const delai = new Promise(function (r) { minuterie = setTimeout(r, DELAI_SCANS_DEMARRAGE_MS); });
  return Promise.race([tous, delai]).then(function () { clearTimeout(minuterie); });
}

function demanderDossiersSources() {
  const dialogue = window.__CADRE__.dialog;
  if (!dialogue || typeof dialogue.open !== "function") return Promise.reject(new Error("selecteur de dossier indisponible"));
  return dialogue.open({ directory: true, multiple: true });
}

async function ajouterDossierSource() {
  let choix;
  try {
    choix = await demanderDossiersSources();
  } catch (e) {
    log("Impossible d'ouvrir le selecteur de dossier : " + e);
    return;
  }
  if (!choix) return;
  const chemins = (Array.isArray(choix) ? choix : [choix]).filter(function (c) { return typeof c === "string" && c !== ""; });
  const nouveaux = [];
  for (const c of chemins) if (!dossiersSources.includes(c) && !nouveaux.includes(c)) nouveaux.push(c);
  if (nouveaux.length === 0) return;
  dossiersSources = dossiersSources.concat(nouveaux);
  sauvegarderPreferences();
  rendreDossiersSources();
  for (const dossier of nouveaux) rescannerDossierSource(dossier);
}

// The host's cache of the folder stays; a scan still in flight lands in a folder that no
// longer counts.
function retirerDossierSource(dossier) {
  dossiersSources = dossiersSources.filter(function (d) { return d !== dossier; });
  fichiersParDossier.delete(dossier);
  sauvegarderPreferences();
  rendreDossiersSources();
  rafraichirBibliotheque();
}

function ajouterDossierSortieCommeSource() {
  if (dossiersSources.includes(dossierSortie)) return;
  dossiersSources = dossiersSources.concat([dossierSortie]);
  sauvegarderPreferences();
  rendreDossiersSources();
  rescannerDossierSource(dossierSortie);
}

function verifierAccesLecteur() {
  const sansDossier = dossiersSources.length === 0;
  montrer(document.getElementById("lecteur-app"), !sansDossier);
  montrer(document.getElementById("lecteur-bienvenue"), sansDossier);
  if (sansDossier) afficherTexte("lecteur-bienvenue-dossier-suggere", dossierSortie);
}

// A path belongs to a folder when the folder is followed in it by a separator: a bare
// prefix test would put C:\MusiqueAutre inside C:\Musique.
function dossierSourceDe(chemin) {
  const s = String(chemin);
  for (const dossier of dossiersSources) {
    if (s === dossier) return dossier;
    if (s.startsWith(dossier) && (s[dossier.length] === "\\" || s[dossier.length] === "/")) return dossier;
  }
  return null;
}

// Every view drawn from the library, in one order; the caller names the parts its change
// made stale beyond the four music views and the playing marks (a tag edit touches audio
// files only, so it leaves the videos, the counters and the Home page's picks as they are).
// The model's passes come first, each a step of its own, so that a large library's work
// spreads over several slices (see executerEtapesBibliotheque).
function rendreVuesBibliotheque(parties) {
  const p = parties || {};
  const etapes = [["passe", passeBibliotheque], ["cles artistes", etapeClesArtistes],
    ["groupes artistes", calculerGroupesArtistesBibliotheque], ...etapesRangsNoms(), ["morceaux", rendreMorceaux], ["rangs groupes", etapeRangsGroupes],
    ["albums", rendreAlbums], ["artistes", rendreArtistes], ["dossiers musiques", rendreDossiersMusiques]];
  if (p.videos) etapes.push(["videos", rendreVideos], ["dossiers videos", rendreDossiersVideos]);
  if (p.coeurs) etapes.push(["coeurs", rafraichirBoutonsFavoris]);
  if (p.compteurs) etapes.push(["compteurs", function () { rafraichirCompteurFavoris(); rafraichirCompteurDerniersAjouts(); }]);
  if (p.ecoutes) etapes.push(["ecoutes", function () { rafraichirCompteurDernieresEcoutes(); rafraichirCompteurLesPlusEcoutes(); }]);
  if (p.file) etapes.push(["file", rendreFileDattente]);
  etapes.push(["indicateurs", rafraichirIndicateursLecture]);
  if (p.accueil) {
    etapes.push(["accueil selection", choisirEtRendreSelectionAccueil], ["accueil albums", choisirEtRendreAlbumsAleatoiresAccueil],
      ...CARTES_RAPIDES.map(function (c) { return ["accueil carte " + c.cle, function () { choisirEtRendreCarteRapide(c.cle, c.genre); }]; }),
      ["accueil dossiers", choisirEtRendreDossiersAleatoiresAccueil],
      ["accueil artistes", choisirEtRendreArtistesSimilairesAccueil]);
  }
  // Last, as nothing on screen waits for it: the search's index, after a scan.
  if (p.recherche) etapes.push(["index recherche", etapeIndexRecherche]);
  programmerEtapesBibliotheque(etapes);
}

// The collator's ordering of the titles, which the tracks list and the search wait for,
// in steps of a few milliseconds (about one per 2,500 records, the last ones having
// nothing left to do on a fast machine); the tracks list finishes what a slow one leaves.
const BUDGET_ETAPE_RANGS_MS = 8;

function etapesRangsNoms() {
  const etapes = [];
  const nombre = Math.ceil(bibliothequeReelle.length / 2500) + 1;
  for (let k = 0; k < nombre; k++) {
    etapes.push(["rangs noms " + k, function () { avancerRangsTexteBibliotheque("nom", BUDGET_ETAPE_RANGS_MS); }]);
  }
  return etapes;
}

// The steps of a library redraw run in slices for a large library: one after the other
// while a slice stays within its budget of script, the rest in the next task, so that the
// redraw never holds the page (the first screen, a click, a keystroke) for long. A step
// that took the rest of the budget the last time it ran waits for the next slice, so a
// slice outlasts the budget only by a step longer than the budget on its own. A small
// library, whose whole redraw is short, is drawn at once as before. A step asked again
// while it waits runs once, in its first place; one asked again after it ran runs again. A
// view shown meanwhile draws itself on showing.
const BUDGET_TRANCHE_BIBLIOTHEQUE_MS = 25;
// A redraw of 3,000 records took 60 ms on a loaded machine: from 1,000 on it is sliced.
const SEUIL_BIBLIOTHEQUE_PAR_TRANCHES = 1000;
const etapesBibliotheque = new Map();
const dureesEtapesBibliotheque = new Map();
let trancheBibliothequeEnCours = false;
let trancheBibliothequeProgrammee = false;

function programmerEtapesBibliotheque(etapes) {
  for (const [nom, faire] of etapes) if (!etapesBibliotheque.has(nom)) etapesBibliotheque.set(nom, faire);
  // Asked from within a step: the running slice takes the new steps in turn.
  if (trancheBibliothequeEnCours || trancheBibliothequeProgrammee) return;
  // A large library's first slice is a task of its own, not a part of the one that asked
  // (a scan's answer, whose records the bridge has just read, or a click).
  if (bibliothequeReelle.length >= SEUIL_BIBLIOTHEQUE_PAR_TRANCHES) {
    trancheBibliothequeProgrammee = true;
    setTimeout(executerEtapesBibliotheque, 0);
  } else executerEtapesBibliotheque();
}

// Asked from within a step that is not done: it goes back to the head of the queue, so
// that the steps after it still wait for it.
function reprogrammerEtapeEnTete(nom, faire) {
  const suivantes = [...etapesBibliotheque];
  etapesBibliotheque.clear();
  etapesBibliotheque.set(nom, faire);
  for (const [n, f] of suivantes) if (n !== nom) etapesBibliotheque.set(n, f);
  if (trancheBibliothequeEnCours || trancheBibliothequeProgrammee) return;
  trancheBibliothequeProgrammee = true;
  apresProchaineImage(executerEtapesBibliotheque);
}

function executerEtapesBibliotheque() {
  trancheBibliothequeProgrammee = false;
  trancheBibliothequeEnCours = true;
  const debut = performance.now();
  try {
    for (let premiere = true; etapesBibliotheque.size > 0; premiere = false) {
      const [nom, faire] = etapesBibliotheque.entries().next().value;
      const parTranches = bibliothequeReelle.length >= SEUIL_BIBLIOTHEQUE_PAR_TRANCHES;
      if (!premiere && parTranches && performance.now() - debut + (dureesEtapesBibliotheque.get(nom) || 0) > BUDGET_TRANCHE_BIBLIOTHEQUE_MS) break;
      etapesBibliotheque.delete(nom);
      const t0 = performance.now();
      faire();
      dureesEtapesBibliotheque.set(nom, performance.now() - t0);
    }
  } finally {
    trancheBibliothequeEnCours = false;
    // A step that throws leaves the others to the next slice, which waits for a frame.
    if (etapesBibliotheque.size > 0 && !trancheBibliothequeProgrammee) {
      trancheBibliothequeProgrammee = true;
      apresProchaineImage(executerEtapesBibliotheque);
    }
  }
}

// Whether a library redraw still has steps to run (the tests and the window bench wait
// for none).
function etapesBibliothequeEnAttente() { return etapesBibliotheque.size; }

function rafraichirBibliotheque() {
  fusionnerBibliothequeReelle();
  resoudreFichiersPlaylistesManquants();
  rendreVuesBibliotheque({ videos: true, compteurs: true, ecoutes: true, accueil: true, recherche: true });
  bibliothequeRafraichie = true;
  tenterRestaurationLecture();
}

// Asked at each refresh and once the resume's keys are applied, whichever comes last: the
// restore says when it is done.
function tenterRestaurationLecture() {
  if (restaurationLectureFaite || !bibliothequeRafraichie) return;
  Promise.resolve().then(restaurerLecture).then(function (fait) {
    if (fait === true) restaurationLectureFaite = true;
  }, function () { /* tried again at the next refresh */ });
}

cablerClic("btn-ajouter-dossier-source", function () { ajouterDossierSource(); });
cablerClic("btn-bienvenue-continuer", function () {
  ajouterDossierSortieCommeSource();
  verifierAccesLecteur();
});
cablerClic("btn-bienvenue-autre-dossier", async function () {
  await ajouterDossierSource();
  verifierAccesLecteur();
});

// -- first-launch assistant -------------------------------------------------------------

const elPremierLancementLangues = elementParId("premier-lancement-langues");
const elPremierLancementMenu = elementParId("premier-lancement-menu-langues");
const elBtnPremierLancementPlus = elementParId("btn-premier-lancement-plus-langues");
const TEXTE_PLUS_DE_LANGUES = elBtnPremierLancementPlus ? elBtnPremierLancementPlus.textContent : "Plus de langues...";

function languesDisponibles() {
  return typeof LANGUES_DISPONIBLES !== "undefined" ? LANGUES_DISPONIBLES : [{ code: "fr", nom: "Français" }];
}

function construirePremierLancementLangues() {
  if (!elPremierLancementLangues || !elPremierLancementMenu) return;
  const langues = languesDisponibles();
  elPremierLancementLangues.replaceChildren();
  elPremierLancementMenu.replaceChildren();
  langues.forEach(function (l, i) {
    const bouton = document.createElement("button");
    bouton.type = "button";
    bouton.dataset.valeur = l.code;
    bouton.textContent = l.nom;
    bouton.addEventListener("click", function (e) {
      e.stopPropagation();
      choisirLanguePremierLancement(l.code, l.nom);
    });
    if (i < PREMIER_LANCEMENT_NB_PASTILLES) {
      bouton.className = "chip-single";
      elPremierLancementLangues.appendChild(bouton);
    } else {
      bouton.className = "lecteur-barre-menu-item";
      elPremierLancementMenu.appendChild(bouton);
    }
  });
  marquerChip("premier-lancement-langues", langueChoisiePremierLancement);
}

function choisirLanguePremierLancement(code, nom) {
  langueChoisiePremierLancement = code;
  marquerChip("premier-lancement-langues", code);
  const dansPastilles = languesDisponibles().slice(0, PREMIER_LANCEMENT_NB_PASTILLES).some(function (l) { return l.code === code; });
  if (elBtnPremierLancementPlus) elBtnPremierLancementPlus.textContent = dansPastilles ? TEXTE_PLUS_DE_LANGUES : nom;
  fermerMenuPremierLancementLangues();
}

function fermerMenuPremierLancementLangues() {
  if (elPremierLancementMenu) elPremierLancementMenu.hidden = true;
}

function ouvrirMenuPremierLancementLangues() {
  if (!elPremierLancementMenu || !elBtnPremierLancementPlus) return;
  // Out of the dialog, whose backdrop filter would frame it and whose later fields would
  // paint over it.
  if (elPremierLancementMenu.parentElement !== document.body) document.body.appendChild(elPremierLancementMenu);
  placerListe(elPremierLancementMenu, elBtnPremierLancementPlus, 180);
}

function rafraichirSuggestionDossierPremierLancement() {
  const el = elementParId("premier-lancement-dossier-suggere");
  if (el) el.textContent = dossiersSources.length > 0 ? dossiersSources.join(", ") : dossierSortie;
}

function ouvrirPremierLancement() {
  construirePremierLancementLangues();
  rafraichirSuggestionDossierPremierLancement();
  ouvrirModal(elFondPremierLancement);
}

function terminerPremierLancement() {
  if (dossiersSources.length === 0) {
    dossiersSources = [dossierSortie];
    rendreDossiersSources();
    rescannerDossierSource(dossierSortie);
  }
  const actuelle = document.documentElement.getAttribute("lang") || "fr";
  if (langueChoisiePremierLancement !== actuelle && typeof changerLangue === "function") changerLangue(langueChoisiePremierLancement);
  assistantPremierLancementVu = true;
  sauvegarderPreferences();
  verifierAccesLecteur();
  fermerModal(elFondPremierLancement);
}

if (elBtnPremierLancementPlus) {
  elBtnPremierLancementPlus.addEventListener("click", function (e) {
    e.stopPropagation();
    if (elPremierLancementMenu && elPremierLancementMenu.hidden) ouvrirMenuPremierLancementLangues();
    else fermerMenuPremierLancementLangues();
  });
}
if (elPremierLancementMenu) fermerMenuDehors(elPremierLancementMenu, fermerMenuPremierLancementLangues);
const elBtnPremierLancementAutre = elementParId("btn-premier-lancement-autre-dossier");
if (elBtnPremierLancementAutre) {
  elBtnPremierLancementAutre.addEventListener("click", async function () {
    await ajouterDossierSource();
    rafraichirSuggestionDossierPremierLancement();
  });
}
const elBtnPremierLancementContinuer = elementParId("btn-premier-lancement-continuer");
if (elBtnPremierLancementContinuer) elBtnPremierLancementContinuer.addEventListener("click", terminerPremierLancement);

declarerPreferences({
  nom: "dossiers sources",
  cles: {
    dossiersSources: { defaut: [], lire: function () { return dossiersSources.slice(); } },
    assistantPremierLancementVu: { defaut: false, lire: function () { return assistantPremierLancementVu; } },
  },
  // The start-up's scans: bounded to 8 s for the loading screen; the rest arrive later.
  async appliquer(v) {
    dossiersSources = Array.isArray(v.dossiersSources) ? v.dossiersSources.filter(function (d) { return typeof d === "string"; }) : [];
    assistantPremierLancementVu = v.assistantPremierLancementVu === true;
    rendreDossiersSources();
    await rescannerTousLesDossiersSources();
    verifierAccesLecteur();
    if (!assistantPremierLancementVu) ouvrirPremierLancement();
  },
});

rendreDossiersSources();
verifierAccesLecteur();
