// The subtitle track of the current file, from the WebVTT files beside its source, and
// the bar's one on/off switch (also the setting that asks downloads for subtitles).
"use strict";

let sousTitresActifs = false;
let elementPisteSousTitres = null;
const elBtnSousTitres = document.querySelector(".lecteur-barre-sous-titres");

function choisirSousTitre(liste) {
  return liste.find(function (s) { return s.langue === "fr"; })
    || liste.find(function (s) { return s.langue === "en"; })
    || liste[0];
}

async function appliquerSousTitresPisteCourante(cheminVideo) {
  if (elementPisteSousTitres) {
    elementPisteSousTitres.remove();
    elementPisteSousTitres = null;
  }
  if (!cheminVideo) return;
  const entree = entreeCourante();
  let liste;
  try {
    liste = await invoke("detecter_sous_titres", { cheminVideo: cheminVideo });
  } catch (_) {
    return;
  }
  if (!Array.isArray(liste) || liste.length === 0) return;
  // Only the file still current when the answer comes gets a track.
  if (entreeCourante() !== entree || elementPisteSousTitres) return;
  const choisi = choisirSousTitre(liste);
  const piste = document.createElement("track");
  piste.kind = "subtitles";
  piste.srclang = choisi.langue;
  piste.default = sousTitresActifs;
  piste.src = await urlPisteSousTitres(choisi.chemin);
  if (entreeCourante() !== entree || elementPisteSousTitres) return;
  elLecteurMedia.appendChild(piste);
  elementPisteSousTitres = piste;
  // The element's source came first: the default flag alone would not show the track.
  piste.track.mode = sousTitresActifs ? "showing" : "hidden";
}

// The track is fetched by the element from the page's own origin rules, which the local
// file scheme satisfies; a blob keeps it on the same road as the media.
async function urlPisteSousTitres(chemin) {
  const adresse = window.__CADRE__.core.convertFileSrc(chemin);
  if (typeof fetch !== "function") return adresse;
  try {
    const reponse = await fetch(adresse);
    if (!reponse.ok) return adresse;
    return URL.createObjectURL(new Blob([await reponse.text()], { type: "text/vtt" }));
  } catch (_) {
    return adresse;
  }
}

function mettreAJourBoutonSousTitres() {
  if (elBtnSousTitres) elBtnSousTitres.classList.toggle("sous-titres-actifs", sousTitresActifs);
}

cablerBoutonsLecteur(".lecteur-barre-sous-titres", function () {
  sousTitresActifs = !sousTitresActifs;
  mettreAJourBoutonSousTitres();
  if (elementPisteSousTitres) elementPisteSousTitres.track.mode = sousTitresActifs ? "showing" : "hidden";
  sauvegarderPreferences();
});

declarerPreferences({
  nom: "sous-titres",
  cles: { sousTitresActifs: { defaut: false, lire: function () { return sousTitresActifs; } } },
  appliquer(v, stocke) {
    sousTitresActifs = stocke.sousTitresActifs === true;
    mettreAJourBoutonSousTitres();
  },
});
