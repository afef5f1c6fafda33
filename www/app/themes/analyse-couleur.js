// Accent candidates and the colour mode of a picture. The packaged wallpapers are read on
// a canvas here (same origin); any file on disk goes through the host, which may read it.
"use strict";

const NB_BUCKETS_TEINTE = 24;
const SATURATION_MIN = 0.4;
const LUMINOSITE_MIN_TEINTE = 0.28;
const LUMINOSITE_MAX_TEINTE = 0.72;
const SEUIL_RESSEMBLANCE_TEINTE = 15;
const NB_CANDIDATS_COULEUR = 4;
const COTE_ANALYSE_COULEUR = 48;

function rgbVersHsl(r, g, b) {
  const rn = r / 255, gn = g / 255, bn = b / 255;
  const max = Math.max(rn, gn, bn), min = Math.min(rn, gn, bn);
  const l = (max + min) / 2;
  const delta = max - min;
  if (delta === 0) return { h: 0, s: 0, l: l };
  const s = l > 0.5 ? delta / (2 - max - min) : delta / (max + min);
  let h;
  if (max === rn) h = (gn - bn) / delta + (gn < bn ? 6 : 0);
  else if (max === gn) h = (bn - rn) / delta + 2;
  else h = (rn - gn) / delta + 4;
  return { h: h * 60, s: s, l: l };
}

function distanceHueCirculaire(a, b) {
  const d = Math.abs(a - b) % 360;
  return d > 180 ? 360 - d : d;
}

function hexDeuxChiffres(n) {
  return n.toString(16).padStart(2, "0");
}

// pixels: [r, g, b] byte triples.
function couleurDominante(pixels) {
  const buckets = [];
  for (let i = 0; i < NB_BUCKETS_TEINTE; i++) buckets.push({ indice: i, n: 0, r: 0, g: 0, b: 0, score: 0 });
  let totalR = 0, totalG = 0, totalB = 0;
  for (const [r, g, b] of pixels) {
    totalR += r; totalG += g; totalB += b;
    const { h, s, l } = rgbVersHsl(r, g, b);
    if (s < SATURATION_MIN || l < LUMINOSITE_MIN_TEINTE || l > LUMINOSITE_MAX_TEINTE) continue;
    const bk = buckets[Math.floor(h / 15) % NB_BUCKETS_TEINTE];
    bk.n += 1; bk.r += r; bk.g += g; bk.b += b;
    bk.score += s * s * s;
  }
  const tries = buckets.filter(function (bk) { return bk.n > 0; }).sort(function (a, b) { return b.score - a.score; });
  const candidats = [];
  const teintes = [];
  for (const bk of tries) {
    if (candidats.length === NB_CANDIDATS_COULEUR) break;
    const h = rgbVersHsl(bk.r / bk.n, bk.g / bk.n, bk.b / bk.n).h;
    if (teintes.some(function (t) { return distanceHueCirculaire(t, h) < SEUIL_RESSEMBLANCE_TEINTE; })) continue;
    teintes.push(h);
    candidats.push("#" + [bk.r, bk.g, bk.b].map(function (s) { return hexDeuxChiffres(Math.round(s / bk.n)); }).join(""));
  }
  if (candidats.length === 0) {
    const nb = pixels.length || 1;
    const luminance = (0.299 * totalR + 0.587 * totalG + 0.114 * totalB) / nb;
    candidats.push(luminance < 127.5 ? "#B8B8B8" : "#474747");
  }
  return { couleur: candidats[0], candidats: candidats };
}

// The bands are not monotonic on purpose: nearly black pictures look best in glass.
function classifierMode(luminance) {
  const p = (luminance / 255) * 100;
  if (p <= 7) return "verre";
  if (p <= 25) return "sombre";
  if (p <= 55) return "verre";
  return "clair";
}

function analyserImage(url) {
  return new Promise(function (resoudre, rejeter) {
    const image = new Image();
    image.onload = function () {
      try {
        const toile = document.createElement("canvas");
        toile.width = COTE_ANALYSE_COULEUR;
        toile.height = COTE_ANALYSE_COULEUR;
        const ctx = toile.getContext("2d");
        ctx.drawImage(image, 0, 0, COTE_ANALYSE_COULEUR, COTE_ANALYSE_COULEUR);
        const donnees = ctx.getImageData(0, 0, COTE_ANALYSE_COULEUR, COTE_ANALYSE_COULEUR).data;
        const pixels = [];
        let somme = 0;
        for (let i = 0; i < donnees.length; i += 4) {
          pixels.push([donnees[i], donnees[i + 1], donnees[i + 2]]);
          somme += 0.299 * donnees[i] + 0.587 * donnees[i + 1] + 0.114 * donnees[i + 2];
        }
        const resultat = couleurDominante(pixels);
        resoudre({ couleur: resultat.couleur, candidats: resultat.candidats, mode: classifierMode(somme / pixels.length) });
      } catch (e) {
        rejeter(e);
      }
    };
    image.onerror = function () { rejeter(new Error("image illisible pour analyse couleur/luminosite")); };
    image.src = url;
  });
}

async function analyserImageDepuisChemin(chemin) {
  const r = await invoke("analyser_couleur_image", { chemin: chemin });
  return { couleur: r.couleur, candidats: r.candidats, mode: classifierMode(r.luminance) };
}
