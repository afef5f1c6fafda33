// Display helpers of every screen: durations, speeds, sizes, thumbnails, the small icons.
"use strict";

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

// A local file's address for the web view, with its apostrophes escaped so that it can sit
// in a quoted attribute or a quoted style URL.
function convertFileSrcSecurise(chemin) {
  return window.__CADRE__.core.convertFileSrc(chemin).replace(/'/g, "%27");
}

function definirFondMiniature(el, url) {
  if (!el) return;
  el.style.backgroundImage = url ? "url('" + String(url).replace(/'/g, "%27") + "')" : "none";
}

function tailleLisible(octets) {
  if (octets >= 1073741824) return (octets / 1073741824).toFixed(1) + " Go";
  if (octets >= 1048576) return Math.round(octets / 1048576) + " Mo";
  return Math.round(octets / 1024) + " Ko";
}

const SVG_TELECHARGER = '<svg viewBox="0 0 24 24" width="14" height="14" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M12 4v11"/><path d="M7 10l5 5 5-5"/><path d="M5 20h14"/></svg>';
const SVG_PAUSE = '<svg viewBox="0 0 24 24" width="14" height="14" fill="currentColor"><rect x="6" y="5" width="4" height="14"/><rect x="14" y="5" width="4" height="14"/></svg>';
const SVG_LECTURE = '<svg viewBox="0 0 24 24" width="14" height="14" fill="currentColor"><path d="M8 5v14l11-7z"/></svg>';

function montrer(el, visible) {
  if (el) el.hidden = !visible;
}

// Owner tables may be a Map or a plain object.
function lireTable(table, cle) {
  return table instanceof Map ? table.get(cle) : table[cle];
}

function ecrireTable(table, cle, valeur) {
  if (table instanceof Map) table.set(cle, valeur);
  else table[cle] = valeur;
}
