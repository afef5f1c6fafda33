// The journal and the small display helpers every screen uses.
"use strict";

const elJournal = document.getElementById("journal");

// Every output line of every tool run lands here for the life of the page: past this many
// lines the oldest are dropped, so a long session does not grow the page without end.
const JOURNAL_LIGNES_MAX = 5000;

function log(ligne) {
  if (!elJournal) return;
  elJournal.appendChild(document.createTextNode(String(ligne) + "\n"));
  let enTrop = elJournal.childNodes.length - JOURNAL_LIGNES_MAX;
  while (enTrop-- > 0) elJournal.removeChild(elJournal.firstChild);
  elJournal.scrollTop = elJournal.scrollHeight;
}

// Reading a layout property makes the web view lay out and paint pending changes now.
function forcerRafraichissementAffichage() {
  return document.body.offsetHeight;
}

function deuxChiffres(n) {
  return String(n).padStart(2, "0");
}

function formatDuree(secondes) {
  if (!secondes && secondes !== 0) return "";
  const s = Math.round(secondes);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const r = s % 60;
  if (h > 0) return deuxChiffres(h) + ":" + deuxChiffres(m) + ":" + deuxChiffres(r);
  return m + ":" + deuxChiffres(r);
}

function texteVitesse(vitesseMoS) {
  if (vitesseMoS === undefined || vitesseMoS === null || !Number.isFinite(Number(vitesseMoS))) return "";
  const v = Number(vitesseMoS);
  if (v >= 1) return v.toFixed(2) + " Mo/s";
  return Math.round(v * 1024) + " Ko/s";
}

function definirFondMiniature(el, url) {
  if (!el) return;
  el.style.backgroundImage = url ? "url('" + String(url).replace(/'/g, "%27") + "')" : "none";
}

const SVG_TELECHARGER = '<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M12 4v11"/><path d="M7 10l5 5 5-5"/><path d="M5 20h14"/></svg>';
const SVG_PAUSE = '<svg viewBox="0 0 24 24" width="14" height="14" fill="currentColor"><rect x="6" y="5" width="4" height="14"/><rect x="14" y="5" width="4" height="14"/></svg>';
const SVG_LECTURE = '<svg viewBox="0 0 24 24" width="14" height="14" fill="currentColor"><path d="M8 5v14l11-7z"/></svg>';

const elIconePlaylist = document.getElementById("miniature-icone-playlist");
if (elIconePlaylist) elIconePlaylist.innerHTML = SVG_TELECHARGER;

// Cut range of the single-video settings.
const elSliderDebut = document.getElementById("slider-debut");
const elSliderFin = document.getElementById("slider-fin");
const elValeurDebut = document.getElementById("valeur-debut");
const elValeurFin = document.getElementById("valeur-fin");
const elDecoupeRemplissage = document.getElementById("decoupe-remplissage");

function majRemplissageDecoupe() {
  if (!elSliderDebut || !elSliderFin || !elDecoupeRemplissage) return;
  let max = Number(elSliderDebut.max);
  if (!max || Number.isNaN(max)) max = 1;
  const debut = Number(elSliderDebut.value);
  const fin = Number(elSliderFin.value);
  elDecoupeRemplissage.style.left = (debut / max) * 100 + "%";
  elDecoupeRemplissage.style.width = ((fin - debut) / max) * 100 + "%";
}

function surDeplacementPoignee(poignee) {
  const debut = Number(elSliderDebut.value);
  const fin = Number(elSliderFin.value);
  if (poignee === elSliderDebut && debut > fin) elSliderFin.value = String(debut);
  if (poignee === elSliderFin && fin < debut) elSliderDebut.value = String(fin);
  if (elValeurDebut) elValeurDebut.textContent = formatDuree(Number(elSliderDebut.value));
  if (elValeurFin) elValeurFin.textContent = formatDuree(Number(elSliderFin.value));
  majRemplissageDecoupe();
  mettreAJourReglagesDepuisPanneauRiche();
}

if (elSliderDebut && elSliderFin) {
  elSliderDebut.addEventListener("input", function () { surDeplacementPoignee(elSliderDebut); });
  elSliderFin.addEventListener("input", function () { surDeplacementPoignee(elSliderFin); });
}

// One set of fields serves the single-video dialog and the playlist detail view; while the
// dialog is open it owns them, also with a playlist shown behind it.
function capturerReglagesVueCourante() {
  if (typeof entreeReglagesOuverte !== "undefined" && entreeReglagesOuverte) mettreAJourReglagesDepuisPanneauRiche();
  else if (typeof entreePlaylistAffichee !== "undefined" && entreePlaylistAffichee) mettreAJourReglagesPlaylistAffichee();
}

function cablerChamp(id, evenement, action) {
  const el = document.getElementById(id);
  if (el) el.addEventListener(evenement, action);
}

cablerChamp("chk-decoupe-precise", "change", function () { mettreAJourReglagesDepuisPanneauRiche(); });
cablerChamp("chk-double-passage", "change", function () { mettreAJourReglagesDepuisPanneauRiche(); });
cablerChamp("chk-split-chapitres", "change", capturerReglagesVueCourante);
cablerChamp("taille-visee", "input", function () { validerTailleVisee(); mettreAJourReglagesDepuisPanneauRiche(); });
cablerChamp("qualite", "change", function () { capturerReglagesVueCourante(); rafraichirTailleQualite(); });
