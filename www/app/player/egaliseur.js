// The player's five-band equaliser and the boost beyond full volume: stored, shown on the
// equaliser's sliders where the page has them, and set on the audio graph's filters once
// the player has one (construireGrapheAudio).
"use strict";

const FREQUENCES_EGALISEUR = [60, 250, 1000, 4000, 12000];
let bandesEgaliseur = [0, 0, 0, 0, 0];
let boostVolumePourcentage = 0;
let contexteAudio = null;
let filtresEgaliseur = [];
let audioGainNode = null;

function texteGainEgaliseur(valeurDb) {
  return (valeurDb > 0 ? "+" : "") + valeurDb + " dB";
}

function appliquerBandeEgaliseur(index, valeurDb) {
  const v = Number(valeurDb);
  if (!Number.isInteger(index) || index < 0 || index >= FREQUENCES_EGALISEUR.length || !Number.isFinite(v)) return;
  bandesEgaliseur[index] = v;
  if (filtresEgaliseur[index]) filtresEgaliseur[index].gain.value = v;
  const curseur = document.querySelector('[data-bande-egaliseur="' + index + '"]');
  if (curseur) curseur.value = String(v);
  const valeur = document.querySelector('[data-bande-egaliseur-valeur="' + index + '"]');
  if (valeur) valeur.textContent = texteGainEgaliseur(v);
}

function gainBoost() {
  return 1 + boostVolumePourcentage / 100;
}

function appliquerBoostVolume(pourcentage) {
  const n = Number(pourcentage);
  boostVolumePourcentage = Number.isFinite(n) ? Math.min(100, Math.max(0, n)) : 0;
  if (audioGainNode) audioGainNode.gain.value = gainBoost();
}

// Both media elements -> one filter per band (shelves at the two ends) -> the gain stage ->
// the output. An element can be taken by one graph only, once: the graph is built once for
// the page's life, and a failure leaves the elements on their own output.
function construireGrapheAudio() {
  if (contexteAudio) return true;
  const Contexte = window.AudioContext || window.webkitAudioContext;
  if (typeof Contexte !== "function") return false;
  try {
    const contexte = new Contexte();
    const filtres = FREQUENCES_EGALISEUR.map(function (frequence, i) {
      const filtre = contexte.createBiquadFilter();
      filtre.type = i === 0 ? "lowshelf" : i === FREQUENCES_EGALISEUR.length - 1 ? "highshelf" : "peaking";
      filtre.frequency.value = frequence;
      filtre.gain.value = bandesEgaliseur[i];
      return filtre;
    });
    const gain = contexte.createGain();
    gain.gain.value = gainBoost();
    filtres.reduce(function (a, b) { a.connect(b); return b; }).connect(gain);
    gain.connect(contexte.destination);
    [elLecteurMediaPrincipal, elLecteurMediaInactif].forEach(function (el) {
      contexte.createMediaElementSource(el).connect(filtres[0]);
    });
    contexteAudio = contexte;
    filtresEgaliseur = filtres;
    audioGainNode = gain;
    return true;
  } catch (e) {
    log("Egaliseur indisponible : " + e);
    return false;
  }
}

declarerPreferences({
  nom: "egaliseur",
  cles: {
    bandesEgaliseur: { defaut: [0, 0, 0, 0, 0], lire: function () { return bandesEgaliseur; } },
    boostVolumePourcentage: { defaut: 0, nombre: true, lire: function () { return boostVolumePourcentage; } },
  },
  appliquer(v, stocke) {
    const bandes = stocke.bandesEgaliseur;
    const sain = Array.isArray(bandes) && bandes.length === FREQUENCES_EGALISEUR.length
      && bandes.every(function (b) { return typeof b === "number" && Number.isFinite(b); });
    bandesEgaliseur = [0, 0, 0, 0, 0];
    (sain ? bandes : bandesEgaliseur.slice()).forEach(function (b, i) { appliquerBandeEgaliseur(i, b); });
    appliquerBoostVolume(v.boostVolumePourcentage);
  },
});
