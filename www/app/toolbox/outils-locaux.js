// What every Toolbox card shares: the progress bars that follow ffmpeg's time stamps, the
// status line, the batch list and its one-file-at-a-time loop, the format chips, and the
// switching of categories and tiles.
"use strict";

// The bars moving now: { dureeTotale, elBarre, id } where id is the job the bar follows.
let progresLocalActifs = [];
// One stop request for every running batch, reset when a batch starts.
let lotAnnule = false;

// The sign ffmpeg prints before a time stamp ("time=-00:00:01.20") is the whole stamp's:
// any negative time counts as 0.
function extraireSecondesFfmpeg(ligne) {
  const m = /time=(-?)(\d+):(\d+):(\d+(?:\.\d+)?)/.exec(String(ligne));
  if (!m) return null;
  if (m[1] === "-") return 0;
  return Number(m[2]) * 3600 + Number(m[3]) * 60 + Number(m[4]);
}

function avancerProgresLocal(p, secondes) {
  const remplissage = p.elBarre && p.elBarre.querySelector(".barre-progression-remplissage");
  if (!remplissage || !(p.dureeTotale > 0)) return;
  remplissage.style.width = Math.min(100, Math.max(0, (secondes / p.dureeTotale) * 100)).toFixed(1) + "%";
}

// A bar without a known duration stays hidden.
function demarrerProgresLocal(elBarre, dureeTotale, id) {
  if (!elBarre || typeof dureeTotale !== "number" || !(dureeTotale > 0)) return;
  const remplissage = elBarre.querySelector(".barre-progression-remplissage");
  if (remplissage) remplissage.style.width = "0%";
  elBarre.hidden = false;
  progresLocalActifs.push({ dureeTotale, elBarre, id: id === undefined ? null : id });
}

function arreterProgresLocal(elBarre) {
  progresLocalActifs = progresLocalActifs.filter(function (p) { return p.elBarre !== elBarre; });
  if (elBarre) elBarre.hidden = true;
}

// The host tags each ffmpeg time stamp with its job: a bar moves with its own job only.
function surOutilProgres(charge) {
  if (!charge || typeof charge.secondes !== "number") return;
  for (const p of progresLocalActifs) if (p.id !== null && p.id === charge.id) avancerProgresLocal(p, charge.secondes);
}
abonnerAuDemarrage("outil-progres", surOutilProgres);

function afficherStatutOutil(elStatut, texte, type) {
  if (!elStatut) return;
  elStatut.textContent = (type === "succes" ? "✓ " : "⚠ ") + texte;
  elStatut.classList.remove("succes", "erreur");
  elStatut.classList.add(type === "succes" ? "succes" : "erreur");
  elStatut.hidden = false;
}

function nomFichierDeChemin(chemin) {
  const parties = String(chemin).split(/[\\/]/);
  return parties[parties.length - 1];
}

const SVG_CROIX = '<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"><path d="M6 6l12 12M18 6L6 18"/></svg>';

// A line's state: a text of its own (an error's), or a key's text after an optional mark,
// which the language's markup pass rewrites.
function ecrireEtatLigneLot(etat, texte) {
  if (typeof texte === "string") {
    etat.textContent = texte;
    return;
  }
  const libelle = document.createElement("span");
  libelle.setAttribute("data-i18n", texte.cle);
  libelle.textContent = texteTraduit(texte.cle, texte.defaut);
  etat.replaceChildren(texte.prefixe || "", libelle);
}

function rendreListeFichiersLot(conteneur, chemins, surRetrait) {
  if (!conteneur) return;
  conteneur.replaceChildren();
  conteneur.hidden = chemins.length === 0;
  for (const chemin of chemins) {
    const ligne = document.createElement("div");
    ligne.className = "ligne-fichier-lot";
    ligne.dataset.chemin = chemin;
    const nom = document.createElement("span");
    nom.className = "nom-fichier-lot";
    nom.dir = "auto";
    nom.textContent = nomFichierDeChemin(chemin);
    nom.title = chemin;
    const taille = document.createElement("span");
    taille.className = "taille-fichier-lot";
    taille.hidden = true;
    const etat = document.createElement("span");
    etat.className = "etat-fichier-lot";
    ecrireEtatLigneLot(etat, { cle: "outils.etat_en_attente", defaut: "En attente" });
    ligne.append(nom, taille, etat);
    if (surRetrait) {
      const fermer = document.createElement("button");
      fermer.type = "button";
      fermer.className = "carte-fermer";
      fermer.title = texteTraduit("outils.retirer_ce_fichier", "Retirer ce fichier");
      fermer.setAttribute("data-i18n-titre", "outils.retirer_ce_fichier");
      fermer.innerHTML = SVG_CROIX;
      fermer.addEventListener("click", function () { surRetrait(chemin); });
      ligne.append(fermer);
    }
    conteneur.append(ligne);
  }
}

// A card's line naming the chosen file: the language's markup pass, which writes the "no
// file chosen" text it starts with, no longer owns it.
function afficherFichierChoisi(id, texte) {
  const el = document.getElementById(id);
  if (!el) return;
  el.removeAttribute("data-i18n");
  el.textContent = texte;
}

// The cards' batches, whose chosen-files count a language change writes again.
const GESTIONNAIRES_LOT = [];

function rafraichirResumesLots() {
  for (const g of GESTIONNAIRES_LOT) g.ecrireResume();
}

// A new choice while the card's batch runs does not free its action: a second batch on the
// same card would take over the job id that its cancel stops.
function creerGestionnaireLot(elResume, elListe, elAction, clePluriel, avecTailles) {
  let fichiers = [];
  let occupe = false;
  function ligneDe(chemin) {
    if (!elListe) return null;
    return Array.from(elListe.querySelectorAll(".ligne-fichier-lot")).find(function (l) { return l.dataset.chemin === chemin; }) || null;
  }
  function redessiner() {
    rendreListeFichiersLot(elListe, fichiers, function (chemin) {
      fichiers = fichiers.filter(function (c) { return c !== chemin; });
      redessiner();
    });
    if (avecTailles) {
      for (const chemin of fichiers) {
        invoke("taille_fichier", { chemin }).then(function (octets) {
          const ligne = ligneDe(chemin);
          const span = ligne && ligne.querySelector(".taille-fichier-lot");
          if (!span || typeof octets !== "number" || !octets) return;
          span.textContent = tailleLisible(octets);
          span.hidden = false;
        }, function () { /* a line without its size */ });
      }
    }
    if (elResume) {
      // The count is this card's to write; "no file chosen" follows the language again.
      if (fichiers.length === 0) elResume.setAttribute("data-i18n", "outils.aucun_fichier_choisi");
      else elResume.removeAttribute("data-i18n");
      ecrireResume();
    }
    if (elAction) elAction.disabled = occupe || fichiers.length === 0;
  }
  function ecrireResume() {
    if (!elResume) return;
    elResume.textContent = fichiers.length === 0
      ? texteTraduit("outils.aucun_fichier_choisi", "Aucun fichier choisi")
      : texteTraduit(clePluriel, fichiers.length === 1 ? "{{count}} fichier sélectionné" : "{{count}} fichiers sélectionnés",
        { count: fichiers.length });
  }
  GESTIONNAIRES_LOT.push({ ecrireResume });
  return {
    get fichiers() { return fichiers.slice(); },
    get occupe() { return occupe; },
    set occupe(valeur) { occupe = valeur; },
    definir(chemins) { fichiers = Array.from(chemins || []); redessiner(); },
    marquerEtat(chemin, texte, classe) {
      const ligne = ligneDe(chemin);
      const etat = ligne && ligne.querySelector(".etat-fichier-lot");
      if (!etat) return;
      ecrireEtatLigneLot(etat, texte);
      etat.classList.remove("succes", "erreur");
      if (classe) etat.classList.add(classe);
    },
  };
}

// One file at a time: encoding is bound by the processor, files side by side would only
// compete for it.
async function traiterEnLot(gestionnaire, elAction, elAnnuler, elStatut, invoquerUnFichier) {
  const chemins = gestionnaire.fichiers;
  if (chemins.length === 0) return;
  if (elAction) elAction.disabled = true;
  if (elAnnuler) elAnnuler.hidden = false;
  if (elStatut) elStatut.hidden = true;
  gestionnaire.occupe = true;
  lotAnnule = false;
  let reussis = 0;
  let echecs = 0;
  for (const chemin of chemins) {
    if (lotAnnule) {
      gestionnaire.marquerEtat(chemin, { cle: "outils.etat_annule", defaut: "Annulé" }, "erreur");
      continue;
    }
    gestionnaire.marquerEtat(chemin, { cle: "outils.etat_en_cours", defaut: "En cours..." }, null);
    try {
      await invoquerUnFichier(chemin);
      gestionnaire.marquerEtat(chemin, { prefixe: "✓ ", cle: "outils.etat_termine", defaut: "Terminé" }, "succes");
      reussis++;
    } catch (e) {
      gestionnaire.marquerEtat(chemin, "⚠ " + e, "erreur");
      echecs++;
    }
  }
  let resume = texteTraduit("outils.resume_reussis", reussis === 1 ? "{{count}} réussi" : "{{count}} réussis", { count: reussis });
  if (echecs > 0) {
    resume += texteTraduit("outils.resume_echecs", echecs === 1 ? ", {{count}} échec" : ", {{count}} échecs", { count: echecs });
  }
  resume += ".";
  afficherStatutOutil(elStatut, resume, echecs > 0 && reussis === 0 ? "erreur" : "succes");
  afficherNotificationTemporaire(texteTraduit("outils.traitement_termine", "Traitement terminé : {{resume}}", { resume }));
  gestionnaire.occupe = false;
  if (elAction) elAction.disabled = gestionnaire.fichiers.length === 0;
  if (elAnnuler) elAnnuler.hidden = true;
}

function rendreChipsFormat(conteneur, options, surChoix) {
  if (!conteneur) return;
  conteneur.replaceChildren();
  options.forEach(function (option, i) {
    const chip = document.createElement("button");
    chip.type = "button";
    chip.className = "chip-single" + (i === 0 ? " selectionne" : "");
    chip.dataset.valeur = option.valeur;
    chip.textContent = option.libelle;
    if (option.cle) chip.setAttribute("data-i18n", option.cle);
    chip.addEventListener("click", function () {
      conteneur.querySelectorAll(".chip-single").forEach(function (c) { c.classList.toggle("selectionne", c === chip); });
      surChoix(option.valeur);
    });
    conteneur.append(chip);
  });
  surChoix(options.length > 0 ? options[0].valeur : undefined);
}

function afficherOutilLocal(nom) {
  document.querySelectorAll(".outil-local").forEach(function (section) { section.hidden = section.id !== "outil-" + nom; });
  document.querySelectorAll("[data-outil-local]").forEach(function (tuile) {
    tuile.classList.toggle("actif", tuile.dataset.outilLocal === nom);
  });
}

const PREMIER_OUTIL_CATEGORIE = { fichiers: "convertir", images: "convertir-image" };

function afficherCategorieLocale(categorie) {
  document.querySelectorAll("[data-categorie-locale]").forEach(function (b) {
    b.classList.toggle("actif", b.dataset.categorieLocale === categorie);
  });
  montrer(document.getElementById("tuiles-locales-fichiers"), categorie === "fichiers");
  montrer(document.getElementById("tuiles-locales-images"), categorie === "images");
  afficherOutilLocal(PREMIER_OUTIL_CATEGORIE[categorie]);
}

document.querySelectorAll("[data-outil-local]").forEach(function (tuile) {
  tuile.addEventListener("click", function () { afficherOutilLocal(tuile.dataset.outilLocal); });
});
document.querySelectorAll("[data-categorie-locale]").forEach(function (b) {
  b.addEventListener("click", function () { afficherCategorieLocale(b.dataset.categorieLocale); });
});

// The open dialog for media files: the chosen paths, none when cancelled or when the dialog
// could not open (logged).
const EXTENSIONS_DIALOGUE_MEDIAS = ["mp4", "mkv", "webm", "avi", "mov", "flv", "mp3", "m4a", "wav", "flac", "aac", "ogg"];

async function choisirFichiers(plusieurs, filtres) {
  try {
    const dialogue = window.__CADRE__.dialog;
    if (!dialogue || typeof dialogue.open !== "function") throw new Error("selecteur de fichier indisponible");
    const choix = await dialogue.open({ multiple: plusieurs, filters: filtres });
    const liste = (Array.isArray(choix) ? choix : [choix]).filter(function (c) { return typeof c === "string" && c !== ""; });
    return liste;
  } catch (e) {
    log("Impossible d'ouvrir le selecteur de fichier : " + e);
    return [];
  }
}

function choisirFichiersMedias(plusieurs) {
  return choisirFichiers(plusieurs, [
    { name: texteTraduit("outils.filtre_videos_audio", "Vidéos et audio"), extensions: EXTENSIONS_DIALOGUE_MEDIAS },
    { name: texteTraduit("outils.filtre_tous_fichiers", "Tous les fichiers"), extensions: ["*"] },
  ]);
}

// A card's cancel: the batch stops after its current file, whose job is stopped now.
async function annulerTacheOutil(id) {
  if (id === null) return;
  try {
    log(await invoke("cancel_raduveva", { id }));
  } catch (e) {
    log("Erreur : " + e);
  }
}
