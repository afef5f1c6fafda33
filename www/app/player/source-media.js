// How a local file reaches a media element. The web view's media pipeline reads only
// http(s), blob and file addresses, never the framework's local-file scheme: the page
// reads the file through that scheme and hands the element a blob of it.
"use strict";

// Element -> the blob address it holds, released when the element gets another source.
const urlsBlobParElement = new Map();

function liberterSourceMedia(el) {
  const ancienne = urlsBlobParElement.get(el);
  if (ancienne) URL.revokeObjectURL(ancienne);
  urlsBlobParElement.delete(el);
}

async function urlMediaLisible(chemin, el) {
  const adresse = window.__CADRE__.core.convertFileSrc(chemin);
  const reponse = await fetch(adresse);
  if (!reponse.ok) throw new Error("fichier illisible (" + reponse.status + ") : " + chemin);
  const contenu = await reponse.blob();
  const url = URL.createObjectURL(contenu);
  liberterSourceMedia(el);
  urlsBlobParElement.set(el, url);
  return url;
}
