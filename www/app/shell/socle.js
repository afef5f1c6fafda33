// First statements of the main page's script: the bridge handles, the loading screen's
// colour before any command is sent, and the page-wide flags of the start-up.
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

const elEcranChargement = document.getElementById("ecran-chargement");

const COULEURS_ECRAN_CHARGEMENT = { clair: "#f2f2f4", verre: "#0a0a0c", sombre: "#000000" };
const ECLAT_ECRAN_CHARGEMENT = { verre: [0.85, 1.4], sombre: [0.85, 1.4] };

// Set once by init() when the stored preferences have been applied (or failed to be):
// until then a preference save writes nothing, so load-time defaults never win.
let initialisationTerminee = false;
let dossierSortie = ".";

function appliquerFondEcranChargement(mode) {
  if (!elEcranChargement) return;
  elEcranChargement.style.backgroundColor = COULEURS_ECRAN_CHARGEMENT[mode] || COULEURS_ECRAN_CHARGEMENT.verre;
  elEcranChargement.classList.toggle("ecran-chargement-mode-clair", mode === "clair");
  const [min, max] = ECLAT_ECRAN_CHARGEMENT[mode] || ECLAT_ECRAN_CHARGEMENT.verre;
  elEcranChargement.style.setProperty("--eclat-min", String(min));
  elEcranChargement.style.setProperty("--eclat-max", String(max));
}

// A step of the start on the page's timeline, for the benchmarks (and beside the host's
// milestones when they are traced).
function marquerEtapeDemarrage(nom) {
  if (typeof performance.mark === "function") performance.mark(nom);
  if (window.__jalonsPage) window.__jalonsPage.push([nom, performance.now()]);
}

// The page opens with everything but the loading screen out of the layout (the
// `data-sous-chargement` mark on the root): the screen covers it whole, and laying out and
// painting the window while the page is still parsed and its scripts run cost several
// hundred milliseconds, only to be redone once the stored preferences are applied. This
// brings the window in, once; what was measured before is measured again by the resize
// observers, which see it appear.
function montrerPageSousChargement() {
  if (!document.documentElement.hasAttribute("data-sous-chargement")) return;
  document.documentElement.removeAttribute("data-sous-chargement");
  marquerEtapeDemarrage("page-montree");
}

// The element is removed even if the transition never ran, so no invisible layer is left
// to catch clicks.
function masquerEcranChargement() {
  montrerPageSousChargement();
  if (!elEcranChargement || !elEcranChargement.isConnected) return;
  marquerEtapeDemarrage("ecran-chargement-masque");
  elEcranChargement.classList.add("ecran-chargement-disparition");
  setTimeout(function () { elEcranChargement.remove(); }, 500);
}

// The host's page script marks the stored mode before the first paint; the style sheet
// already paints it, this sets the glow and the text colour that go with it.
const modeDemarrage = document.documentElement.getAttribute("data-mode-demarrage");
if (modeDemarrage) appliquerFondEcranChargement(modeDemarrage);

if (!estAndroid) document.body.classList.add("coquille-desktop");
