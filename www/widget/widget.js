// The floating widget's page: it only shows the state the main window publishes and sends
// the buttons' commands back to it; the main window owns the playback.
"use strict";

const cadre = window.__CADRE__;

const TRACE_BOUCLE = '<path d="M17 2l4 4-4 4"/><path d="M3 11V9a3 3 0 0 1 3-3h15"/><path d="M7 22l-4-4 4-4"/><path d="M21 13v2a3 3 0 0 1-3 3H3"/>';
function iconeBoucle(supplement) {
  return '<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">' +
    TRACE_BOUCLE + supplement + "</svg>";
}
const ICONES_BOUCLE = { off: iconeBoucle('<path d="M4 3l16 18"/>'), liste: iconeBoucle(""), piste: iconeBoucle('<path d="M11 10l1.5-1v6"/>') };
const ICONES = {
  PRECEDENT: '<svg viewBox="0 0 24 24" width="14" height="14" fill="currentColor"><path d="M6 5h2v14H6zM20 5v14L9 12z"/></svg>',
  SUIVANT: '<svg viewBox="0 0 24 24" width="14" height="14" fill="currentColor"><path d="M16 5h2v14h-2zM4 5v14l11-7z"/></svg>',
  LECTURE: '<svg viewBox="0 0 24 24" width="16" height="16" fill="currentColor"><path d="M8 5v14l11-7z"/></svg>',
  PAUSE: '<svg viewBox="0 0 24 24" width="16" height="16" fill="currentColor"><rect x="6" y="5" width="4" height="14" rx="1"/><rect x="14" y="5" width="4" height="14" rx="1"/></svg>',
  RESTAURER: '<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="2"><rect x="3" y="4" width="18" height="16" rx="2"/><rect x="12" y="11" width="6" height="5" fill="currentColor" stroke="none"/></svg>',
};

const el = function (id) { return document.getElementById(id); };

function envoyerCommande(commande) {
  return cadre.event.emit("widget-commande", commande).catch(function () {});
}

function quitterWidget() {
  Promise.resolve().then(function () { return cadre.core.invoke("quitter_widget"); }).catch(function () {});
}

function appliquerIconeBoucle(mode) {
  const m = Object.prototype.hasOwnProperty.call(ICONES_BOUCLE, mode) ? mode : "off";
  const b = el("boucle");
  b.dataset.modeRepetition = m;
  b.innerHTML = ICONES_BOUCLE[m];
}

function appliquerEtat(etat) {
  etat = etat || {};
  el("titre").textContent = etat.titre || "";
  el("soustitre").textContent = etat.sousTitre || "";
  if (etat.pochette) el("pochette").style.backgroundImage = "url('" + etat.pochette + "')";
  else el("pochette").style.removeProperty("background-image");
  if (etat.enLecture === true) el("play").innerHTML = ICONES.PAUSE;
  else el("play").innerHTML = ICONES.LECTURE;
  appliquerIconeBoucle(etat.modeRepetition);
  if (etat.accentColor) document.documentElement.style.setProperty("--accent-primary", etat.accentColor);
}

el("precedent").innerHTML = ICONES.PRECEDENT;
el("suivant").innerHTML = ICONES.SUIVANT;
el("play").innerHTML = ICONES.LECTURE;
el("restaurer").innerHTML = ICONES.RESTAURER;
appliquerIconeBoucle("off");

el("precedent").addEventListener("click", function () { envoyerCommande("precedent"); });
el("suivant").addEventListener("click", function () { envoyerCommande("suivant"); });
el("play").addEventListener("click", function () { envoyerCommande("lecture-pause"); });
el("boucle").addEventListener("click", function () { envoyerCommande("repeter"); });
el("restaurer").addEventListener("click", quitterWidget);
document.addEventListener("keydown", function (e) {
  if (e.key === "w" || e.key === "W") quitterWidget();
});

// The state is asked for once the listener is in place: one sent before would be lost.
if (cadre) {
  cadre.event.listen("widget-etat", function (e) { appliquerEtat(e.payload); })
    .then(function () { return envoyerCommande("etat-actuel"); });
}
