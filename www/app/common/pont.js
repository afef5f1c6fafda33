// The bridge to the host and the start-up's shared reads, right after the platform flag:
// the handles every subsystem calls the host through, the host reads the start waits for,
// the subscriptions to the host's events, the flag of a finished start and the output folder.
"use strict";

const { invoke } = window.__CADRE__.core;
const { listen } = window.__CADRE__.event;

// The host reads the start waits for are asked as the page's script begins: the host
// answers them while the rest of the script runs, and the start finds them answered
// instead of paying a round trip and a frame for each in turn. Each answer serves once;
// a later call asks the host again.
const LECTURES_DEMARRAGE = new Map(["default_raduveva_dir", "charger_preferences", "charger_file_attente"]
  .concat(estAndroid ? [] : ["fichiers_demarrage", "fichiers_ajouter_file_demarrage"]).map(function (commande) {
  const reponse = invoke(commande);
  reponse.catch(function () { /* its reader reports the failure */ });
  return [commande, reponse];
}));

function lectureDemarrage(commande) {
  const reponse = LECTURES_DEMARRAGE.get(commande);
  if (!reponse) return invoke(commande);
  LECTURES_DEMARRAGE.delete(commande);
  return reponse;
}

// The same answer, left for its reader; nothing once it has been read.
function apercuLectureDemarrage(commande) {
  return LECTURES_DEMARRAGE.get(commande) || Promise.resolve(null);
}

// Each subsystem names the host events it handles (abonnerAuDemarrage, beside its
// handler); they are subscribed at the end of start-up, one after the other in join order.
const ABONNEMENTS_PROGRES = [];

function abonnerAuDemarrage(nom, gestionnaire) {
  ABONNEMENTS_PROGRES.push([nom, gestionnaire]);
}

async function abonnerEvenementsProgres() {
  for (const [nom, gestionnaire] of ABONNEMENTS_PROGRES) {
    await listen(nom, function (e) { gestionnaire(e.payload); });
  }
}

// Set once by init() when the stored preferences have been applied (or failed to be):
// until then a preference save writes nothing, so load-time defaults never win.
let initialisationTerminee = false;

// The folder downloads write into: the host's default folder once the start has read it,
// the one chosen in the settings or a download popup after that.
let dossierSortie = ".";

function definirDossierSortie(chemin) {
  dossierSortie = chemin;
}
