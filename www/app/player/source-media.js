// How a local file reaches a media element. The web view's media pipeline reads only
// http(s), blob and file addresses, never the framework's local-file scheme: the host
// streams the file with ranges over loopback HTTP, so a seek reads only what it needs.
// When that road is missing, or its stream fails for a file, the page reads the whole file
// through the local-file scheme and hands the element a blob of it; a file the engine
// cannot decode is reported to the caller instead.
"use strict";

// Element -> the blob address it holds, released when the element gets another source.
const urlsBlobParElement = new Map();
// Element -> the listener that falls back to a blob when its streamed source fails.
const reprisesParElement = new Map();

// A blob the element still plays is released once the element has let go of it.
function liberterSourceMedia(el) {
  const ancienne = urlsBlobParElement.get(el);
  if (ancienne && el.getAttribute("src") === ancienne) {
    el.addEventListener("emptied", function () { URL.revokeObjectURL(ancienne); }, { once: true });
  } else if (ancienne) URL.revokeObjectURL(ancienne);
  urlsBlobParElement.delete(el);
  const reprise = reprisesParElement.get(el);
  if (reprise) el.removeEventListener("error", reprise);
  reprisesParElement.delete(el);
}

async function urlBlobMedia(chemin, el) {
  const adresse = window.__CADRE__.core.convertFileSrc(chemin);
  const reponse = await fetch(adresse);
  if (!reponse.ok) throw new Error("fichier illisible (" + reponse.status + ") : " + chemin);
  const contenu = await reponse.blob();
  const url = URL.createObjectURL(contenu);
  liberterSourceMedia(el);
  urlsBlobParElement.set(el, url);
  return url;
}

// A decode or format error is the engine's refusal of the file itself: reading the whole
// file into a blob would not change it. Only a failed stream (network, aborted) falls back.
function erreurDeFormat(el) {
  const code = el.error ? el.error.code : 0;
  return code === 3 || code === 4;
}

// `refus()` runs when the element refuses the file, on either road.
function surveillerRefus(el, adresse, refus, sinon) {
  const ecouteur = function () {
    if (el.src !== adresse) return;
    if (sinon && !erreurDeFormat(el)) {
      sinon();
      return;
    }
    liberterSourceMedia(el);
    if (refus) refus();
  };
  el.addEventListener("error", ecouteur);
  reprisesParElement.set(el, ecouteur);
}

async function urlMediaLisible(chemin, el, refus) {
  const convertir = window.__CADRE__.core.convertMediaSrc;
  const flux = typeof convertir === "function" ? convertir(chemin) : null;
  if (!flux) {
    const url = await urlBlobMedia(chemin, el);
    surveillerRefus(el, url, refus, null);
    return url;
  }
  const adresse = new URL(flux).href;
  liberterSourceMedia(el);
  surveillerRefus(el, adresse, refus, function () {
    liberterSourceMedia(el);
    const position = el.currentTime;
    const enLecture = !el.paused;
    urlBlobMedia(chemin, el).then(function (url) {
      if (el.src !== adresse) return;
      poserSourceMedia(el, url, function () {
        surveillerRefus(el, url, refus, null);
        if (position) el.currentTime = position;
        if (enLecture) demarrerLecture(el);
      });
    }, function (e) {
      log("Lecture impossible : " + e);
      if (refus) refus();
    });
  });
  return adresse;
}

// While an element's pipeline loads a source, its streaming threads wait on the page's
// thread (for the list of its streams); replacing the source then tears that pipeline
// down from the page's thread, which waits for those threads: the web process locks. So
// an element takes one source at a time: one asked for while the previous one is still
// loading waits until that one has its metadata or has failed, and only the last such
// request is applied. `apres` runs once its source is set; a source that never settles
// is replaced after a while all the same.
const DELAI_SOURCE_MEDIA_MS = 5000;
// Element -> the source waiting for the current load to settle ({url, apres}, or null).
const sourcesEnAttente = new Map();

function chargementEnCours(el) {
  return !!el.getAttribute("src") && !el.error && el.readyState < HTMLMediaElement.HAVE_METADATA
    && (el.networkState === HTMLMediaElement.NETWORK_LOADING || el.networkState === HTMLMediaElement.NETWORK_IDLE);
}

function poserSourceMedia(el, url, apres) {
  if (sourcesEnAttente.has(el)) {
    sourcesEnAttente.set(el, { url: url, apres: apres });
    return;
  }
  if (!chargementEnCours(el)) {
    appliquerSourceMedia(el, url, apres);
    return;
  }
  sourcesEnAttente.set(el, { url: url, apres: apres });
  const evenements = ["loadedmetadata", "error", "abort", "emptied"];
  let minuterie = null;
  const reprendre = function () {
    evenements.forEach(function (n) { el.removeEventListener(n, reprendre); });
    clearTimeout(minuterie);
    const suivante = sourcesEnAttente.get(el);
    sourcesEnAttente.delete(el);
    if (suivante) poserSourceMedia(el, suivante.url, suivante.apres);
  };
  evenements.forEach(function (n) { el.addEventListener(n, reprendre); });
  minuterie = setTimeout(function () {
    evenements.forEach(function (n) { el.removeEventListener(n, reprendre); });
    const suivante = sourcesEnAttente.get(el);
    sourcesEnAttente.delete(el);
    if (suivante) appliquerSourceMedia(el, suivante.url, suivante.apres);
  }, DELAI_SOURCE_MEDIA_MS);
}

// `url` null empties the element, and load() lets its pipeline go.
function appliquerSourceMedia(el, url, apres) {
  if (url === null) {
    el.removeAttribute("src");
    el.load();
  } else el.src = url;
  if (apres) apres();
}
