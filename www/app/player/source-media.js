// How a local file reaches a media element. The web view's media pipeline reads only
// http(s), blob and file addresses, never the framework's local-file scheme: the host
// streams the file with ranges over loopback HTTP, so a seek reads only what it needs.
// When that road is missing, or fails for a file, the page reads the whole file through
// the local-file scheme and hands the element a blob of it.
"use strict";

// Element -> the blob address it holds, released when the element gets another source.
const urlsBlobParElement = new Map();
// Element -> the listener that falls back to a blob when its streamed source fails.
const reprisesParElement = new Map();

function liberterSourceMedia(el) {
  const ancienne = urlsBlobParElement.get(el);
  if (ancienne) URL.revokeObjectURL(ancienne);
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

async function urlMediaLisible(chemin, el) {
  const convertir = window.__CADRE__.core.convertMediaSrc;
  const flux = typeof convertir === "function" ? convertir(chemin) : null;
  if (!flux) return urlBlobMedia(chemin, el);
  const adresse = new URL(flux).href;
  liberterSourceMedia(el);
  const reprise = function () {
    if (el.src !== adresse) return;
    liberterSourceMedia(el);
    const position = el.currentTime;
    const enLecture = !el.paused;
    urlBlobMedia(chemin, el).then(function (url) {
      if (el.src !== adresse) return;
      el.src = url;
      if (position) el.currentTime = position;
      if (enLecture) demarrerLecture(el);
    }, function (e) { log("Lecture impossible : " + e); });
  };
  el.addEventListener("error", reprise);
  reprisesParElement.set(el, reprise);
  return adresse;
}
