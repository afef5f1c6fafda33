// The shell's first statements: the loading screen's colour, the start's steps on the
// page's timeline, and the page brought into the layout once the start is done.
"use strict";

const elEcranChargement = document.getElementById("ecran-chargement");
// Taken off once the start is done (shell/lancement.js): the window's transitions wait for it.
document.documentElement.setAttribute("data-demarrage", "");

const COULEURS_ECRAN_CHARGEMENT = { clair: "#f2f2f4", verre: "#0a0a0c", sombre: "#000000" };
const ECLAT_ECRAN_CHARGEMENT = { verre: [0.85, 1.4], sombre: [0.85, 1.4] };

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
