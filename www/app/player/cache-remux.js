// Settings card of the playback copies' cache: its size, read afresh each time the tab is
// entered, and its emptying.
"use strict";

const elTailleCacheRemux = document.getElementById("reglages-taille-cache");
const elBtnViderCacheRemux = document.getElementById("btn-reglages-vider-cache");

async function rafraichirTailleCacheAffichee() {
  if (!elTailleCacheRemux) return;
  elTailleCacheRemux.textContent = "...";
  try {
    elTailleCacheRemux.textContent = String(await invoke("taille_cache_disque"));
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
