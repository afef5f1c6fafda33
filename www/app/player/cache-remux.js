// Settings card of the playback copies' cache: its size, read afresh each time the tab is
// entered, and its emptying.
"use strict";

const elTailleCacheRemux = document.getElementById("reglages-taille-cache");
const elBtnViderCacheRemux = document.getElementById("btn-reglages-vider-cache");

// The host's last answer ("12 Mo", "1.5 Go"), shown in the interface's language.
let tailleCacheLue = null;

function texteTailleCache(texte) {
  const m = /^(\d+(?:\.\d+)?) (Mo|Go)$/.exec(texte);
  if (!m) return texte;
  let nombre = m[1];
  try {
    nombre = new Intl.NumberFormat(document.documentElement.lang || "fr",
      { minimumFractionDigits: m[1].includes(".") ? 1 : 0, maximumFractionDigits: 1, useGrouping: false }).format(Number(m[1]));
  } catch (_) { /* the host's own digits */ }
  return m[2] === "Go" ? texteTraduit("commun.taille_go", "{{taille}} Go", { taille: nombre })
    : texteTraduit("commun.taille_mo", "{{taille}} Mo", { taille: nombre });
}

// Also after a language change.
function rendreTailleCacheAffichee() {
  if (elTailleCacheRemux && tailleCacheLue !== null) elTailleCacheRemux.textContent = texteTailleCache(tailleCacheLue);
}

async function rafraichirTailleCacheAffichee() {
  if (!elTailleCacheRemux) return;
  tailleCacheLue = null;
  elTailleCacheRemux.textContent = "...";
  try {
    tailleCacheLue = String(await invoke("taille_cache_disque"));
    rendreTailleCacheAffichee();
  } catch (_) {
    elTailleCacheRemux.textContent = "?";
  }
}

async function viderCacheRemux() {
  definirBoutonChargement(elBtnViderCacheRemux, true, elBtnViderCacheRemux.textContent);
  try {
    await invoke("vider_cache_disque");
    await rafraichirTailleCacheAffichee();
  } catch (e) {
    log("Impossible de vider le cache : " + e);
  } finally {
    definirBoutonChargement(elBtnViderCacheRemux, false, elBtnViderCacheRemux.textContent);
  }
}

cablerChamp("btn-reglages-vider-cache", "click", viderCacheRemux);
