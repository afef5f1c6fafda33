// The host's events on the main page that the shell handles: the tools' lines, and the
// in-app browser's events. A handler finds its element by a stable key (job id, video URL,
// folder) and patches only that element, so several jobs can progress at once without
// re-rendering whole lists.
"use strict";

function surRaduvevaLog(ligne) {
  log(ligne);
  const barres = ecransSuite.progresLocalActifs() || [];
  if (barres.length === 0) return;
  const secondes = extraireSecondesFfmpeg(String(ligne));
  if (secondes === null || secondes === undefined) return;
  // A bar that follows a job moves with that job's own time stamps (outil-progres); a bar
  // without one follows the shared output.
  for (const p of barres) {
    if (p.id !== undefined && p.id !== null) continue;
    const remplissage = p.elBarre && p.elBarre.querySelector(".barre-progression-remplissage");
    if (!remplissage || !(p.dureeTotale > 0)) continue;
    const pourcentage = Math.min(100, Math.max(0, (secondes / p.dureeTotale) * 100));
    remplissage.style.width = pourcentage.toFixed(1) + "%";
  }
}

abonnerAuDemarrage("raduveva-log", surRaduvevaLog);

if (!estAndroid) {
  listen("navigateur-url-changee", function (e) { surNavigateurUrlChangee(e.payload); });
  listen("navigateur-telecharger-demande", function (e) {
    const p = e.payload || {};
    surNavigateurTelechargerDemande(p.url, p.titreRepli);
  });
  listen("navigateur-video-en-lecture", function () {
    const lecteur = ecransSuite.elLecteurMedia();
    if (lecteur) lecteur.pause();
  });
}
