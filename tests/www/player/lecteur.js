// The page with media elements that play for real as far as their state goes: play()
// resolves (or is refused for a path the test names), events fire as a browser fires
// them, and a file's bytes come from a fake read of the local-file scheme.
"use strict";
const { chargerPage, HOTE_DEFAUT } = require("../page");

const MEDIAS_FACTICES = `
(function () {
  const P = HTMLMediaElement.prototype;
  const etat = new WeakMap();
  const e = (el) => { if (!etat.has(el)) etat.set(el, { paused: true, t: 0, d: NaN, v: 1, m: false, loop: false, rate: 1 }); return etat.get(el); };
  const envoyer = (el, nom) => el.dispatchEvent(new Event(nom));
  window.lecturesRefusees = new Set();
  Object.defineProperty(P, "paused", { get() { return e(this).paused; }, configurable: true });
  Object.defineProperty(P, "currentTime", { get() { return e(this).t; }, set(v) { e(this).t = v; }, configurable: true });
  Object.defineProperty(P, "duration", { get() { return e(this).d; }, set(v) { e(this).d = v; }, configurable: true });
  Object.defineProperty(P, "volume", { get() { return e(this).v; }, set(v) { e(this).v = v; }, configurable: true });
  Object.defineProperty(P, "muted", { get() { return e(this).m; }, set(v) { e(this).m = v; }, configurable: true });
  Object.defineProperty(P, "playbackRate", { get() { return e(this).rate; }, set(v) { e(this).rate = v; }, configurable: true });
  Object.defineProperty(P, "defaultPlaybackRate", { get() { return 1; }, set() {}, configurable: true });
  const pistes = new WeakMap();
  Object.defineProperty(HTMLTrackElement.prototype, "track", { get() { if (!pistes.has(this)) pistes.set(this, { mode: "disabled" }); return pistes.get(this); }, configurable: true });
  P.load = function () {};
  P.play = function () {
    if (window.lecturesRefusees.has(this.getAttribute("src"))) return Promise.reject("NotSupportedError");
    const s = e(this);
    if (s.paused) { s.paused = false; envoyer(this, "play"); envoyer(this, "playing"); }
    return Promise.resolve();
  };
  P.pause = function () { const s = e(this); if (!s.paused) { s.paused = true; envoyer(this, "pause"); } };
  window.fetch = (url) => Promise.resolve({ ok: true, status: 200, blob: () => Promise.resolve(decodeURIComponent(url.split("/").pop())),
    text: () => Promise.resolve("WEBVTT") });
  URL.createObjectURL = (contenu) => "blob:" + contenu;
  URL.revokeObjectURL = () => {};
})();
`;

// A library record.
function fichier(chemin, typeMedia = "audio", extra = {}) {
  return { chemin, nom: chemin.split("/").pop(), artiste: null, album: null, genre: null, duree: 60, typeMedia, dateAjout: 0, ...extra };
}

function pageLecteur({ reponses = {}, preferences = {}, apres = "" } = {}) {
  const p = chargerPage({
    hote: { ...HOTE_DEFAUT, charger_preferences: preferences, generer_miniature: null, detecter_sous_titres: [] },
    reponses, avant: MEDIAS_FACTICES,
    apres: "window.ecoutes = []; function enregistrerEcoute(f) { window.ecoutes.push(f.chemin); }\n" + apres,
  });
  p.window.performance.now = () => p.horloge.maintenant;
  p.principal = p.document.getElementById("lecteur-media");
  p.secondaire = p.document.getElementById("lecteur-media-secondaire");
  // The queue as paths, and the current one.
  p.file = () => Array.from(p.page("fileDattente.map((e) => e.fichier.chemin)"));
  p.index = () => p.page("indexLectureActuelle");
  p.courant = () => p.page("elLecteurMedia");
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  p.sauvegardes = () => p.appels.filter((a) => a[0] === "sauvegarder_preferences").map((a) => a[1].preferences);
  return p;
}

module.exports = { pageLecteur, fichier };
