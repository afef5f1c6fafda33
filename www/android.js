// The Android device's own functions: nothing here is shared with the desktop code. Loaded
// after app.js; the branches that call these test estAndroid.
"use strict";

// The device's video information, in the desktop's shape so that every screen renders it
// unchanged.
async function obtenirInfosMobile(url) {
  const r = await window.__CADRE__.core.invoke("plugin:moteur-mobile|obtenir_infos_mobile", { url: url });
  if (!r || !r.ok) throw new Error(r && r.erreur ? r.erreur : "Erreur inconnue");
  return {
    title: r.titre, thumbnail: r.miniature, duration: r.duree, qualities: r.qualites,
    has_chapters: false, artist: null, ext: null,
  };
}

// The narrow layout's drawer hangs under the title bar, whatever height the system's insets
// give it.
function ajusterHauteurTitlebarMobile() {
  const barre = document.querySelector(".titlebar");
  if (!barre) return;
  document.documentElement.style.setProperty("--h-titlebar-mobile", barre.getBoundingClientRect().height + "px");
}

ajusterHauteurTitlebarMobile();
if (typeof ResizeObserver === "function" && document.querySelector(".titlebar")) {
  new ResizeObserver(ajusterHauteurTitlebarMobile).observe(document.querySelector(".titlebar"));
}
