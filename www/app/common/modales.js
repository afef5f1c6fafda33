// Dialogs: a panel over a dimmed backdrop. A closed dialog is detached from the document
// (it keeps its listeners and children), so it costs nothing to draw.
"use strict";

// The dialogs opened and not yet closed, and who is told when one opens or closes: told
// once per turn, after the turn's openings and closings (one closed as the next opens).
const dialoguesOuverts = new Set();
const ecouteursDialogues = [];
let ouvertureSignalee = null;

function surDialogues(ecouteur) {
  ecouteursDialogues.push(ecouteur);
}

// Also one shown before the start-up detached the closed ones, which carries only its mark.
function dialogueOuvert() {
  return dialoguesOuverts.size > 0 || !!document.querySelector("body > .fond-modal.ouvert");
}

function signalerDialogues(ouverture) {
  if (ouvertureSignalee === null) {
    ouvertureSignalee = false;
    queueMicrotask(function () {
      const ouverte = ouvertureSignalee;
      ouvertureSignalee = null;
      for (const ecouteur of ecouteursDialogues) ecouteur(ouverte);
    });
  }
  if (ouverture) ouvertureSignalee = true;
}

function ouvrirModal(fond) {
  if (!fond) return;
  const etaitAttache = fond.isConnected;
  if (!etaitAttache) {
    document.body.appendChild(fond);
    dialoguesOuverts.add(fond);
    signalerDialogues(true);
  }
  // A freshly attached backdrop is painted closed first, so the fade-in plays.
  if (etaitAttache) fond.classList.add("ouvert");
  else requestAnimationFrame(function () { fond.classList.add("ouvert"); });
}

function fermerModal(fond) {
  if (!fond) return;
  fond.classList.remove("ouvert");
  fond.remove();
  if (dialoguesOuverts.delete(fond)) signalerDialogues(false);
}

function cablerFermetureModal(fond) {
  if (!fond) return;
  fond.addEventListener("click", function (e) {
    if (e.target === fond) fermerModal(fond);
  });
}

// Every backdrop, taken before the start-up detaches them all.
const elFondsModaux = Array.from(document.querySelectorAll(".fond-modal"));

// The first-launch assistant and the announcement decide themselves when they may close.
const FONDS_FERMES_PAR_CLIC_EXTERIEUR = [
  "fond-modal-video", "fond-modal-reglages-playlist", "fond-modal-video-liste", "fond-modal-doublon-file-attente",
  "fond-modal-confirmation-historique", "fond-modal-tri-historique", "fond-modal-egaliseur", "fond-modal-playlist-nom",
  "fond-modal-confirmation-suppression-playlist", "fond-modal-proprietes-fichier",
  "fond-modal-confirmation-suppression-fichier", "fond-modal-metadonnees", "fond-modal-signalement", "fond-modal-maj-app",
];

// Backdrops that come later, with the suite's markup, join the others.
function retenirFondsModaux(racine) {
  for (const fond of racine.querySelectorAll(".fond-modal")) {
    elFondsModaux.push(fond);
    if (FONDS_FERMES_PAR_CLIC_EXTERIEUR.includes(fond.id)) cablerFermetureModal(fond);
  }
}

FONDS_FERMES_PAR_CLIC_EXTERIEUR.forEach(function (id) { cablerFermetureModal(document.getElementById(id)); });
