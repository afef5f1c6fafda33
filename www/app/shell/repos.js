// The window at rest: hidden, minimised or not focused, as the host reports it, or hidden
// as the page itself sees it. Meanwhile the root carries data-au-repos and one rule of the
// shell's style sheet (mouvement.css) pauses every animation under it: WebKit redraws the
// whole window for each frame of an endless animation, which under software rendering
// costs a fifth of a core. Motion driven from script asks fenetreAuRepos().
"use strict";

const etatFenetreRepos = { focused: true, minimized: false, visible: true };
const ecouteursRepos = [];

// Whether the window is at rest now; with a function, that function is also called with
// the new answer at each change from then on.
function fenetreAuRepos(ecouteur) {
  if (typeof ecouteur === "function") ecouteursRepos.push(ecouteur);
  return document.documentElement.hasAttribute("data-au-repos");
}

function actualiserRepos() {
  const repos = document.visibilityState === "hidden" || !etatFenetreRepos.focused
    || etatFenetreRepos.minimized || !etatFenetreRepos.visible;
  if (repos === fenetreAuRepos()) return;
  document.documentElement.toggleAttribute("data-au-repos", repos);
  for (const f of ecouteursRepos.slice()) {
    try { f(repos); } catch (e) { console.error(e); }
  }
}

(function suivreEtatFenetre() {
  // The host tells each change; the first answers only fill in what no change told yet.
  let changementRecu = false;
  const appliquer = function (etat) {
    for (const cle of Object.keys(etatFenetreRepos)) if (typeof etat[cle] === "boolean") etatFenetreRepos[cle] = etat[cle];
    actualiserRepos();
  };
  if (typeof fenetreCourante.listen === "function") {
    sansRetour(fenetreCourante.listen("cadre://etat-fenetre", function (e) {
      changementRecu = true;
      appliquer(e.payload || {});
    }));
  }
  if (typeof fenetreCourante.isFocused === "function") {
    Promise.all([fenetreCourante.isFocused(), fenetreCourante.isMinimized(), fenetreCourante.isVisible()])
      .then(function ([focused, minimized, visible]) {
        if (!changementRecu) appliquer({ focused: focused, minimized: minimized, visible: visible });
      }, function () { /* the page moves as if looked at */ });
  }
  document.addEventListener("visibilitychange", actualiserRepos);
  actualiserRepos();
})();
