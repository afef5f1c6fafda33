// The real page with a host that keeps the last saved record, a clock for Date.now, and
// the canvas analysis replaced by answers the test gives per picture.
"use strict";
const { chargerPage } = require("../page");

const plat = (v) => JSON.parse(JSON.stringify(v));

// balisage: markup added before the page's script runs, as the screens not built yet will bring it.
// familles: the installed font families the host's start script gives, or none.
function pageTheme({ stocke = {}, maintenant = 1_000_000_000_000, reponses = {}, balisage = "", familles } = {}) {
  const hote = { fichier: null, envois: [] };
  const p = chargerPage({
    avant: (familles ? "window.__FAMILLES_POLICES__ = " + JSON.stringify(familles) + ";" : "")
      + "window.__maintenant__ = " + maintenant + "; Date.now = function () { return window.__maintenant__; };"
      + "document.body.insertAdjacentHTML('beforeend', " + JSON.stringify(balisage) + ");",
    apres: "window.__analyses__ = []; analyserImage = function (url) { return new Promise(function (ok, ko) { window.__analyses__.push({ url: url, ok: ok, ko: ko }); }); };",
    reponses: {
      charger_preferences: () => stocke,
      sauvegarder_preferences: (args) => {
        hote.fichier = plat(args.preferences);
        hote.envois.push(hote.fichier);
        return null;
      },
      ...reponses,
    },
  });
  p.hote = hote;
  p.racine = (nom) => p.document.documentElement.style.getPropertyValue(nom);
  p.mode = () => p.document.documentElement.getAttribute("data-mode");
  p.id = (id) => p.document.getElementById(id);
  p.cartesActives = (selecteur) => [...p.document.querySelectorAll(selecteur + ".actif, " + selecteur + ".active")];
  p.regler = (ms) => { p.window.__maintenant__ = ms; };
  // Answers the oldest pending analysis of the picture whose URL ends with `fin`.
  p.repondreAnalyse = async (fin, resultat) => {
    const a = p.window.__analyses__.find((x) => x.url.endsWith(fin) && !x.fait);
    if (!a) throw new Error("aucune analyse en attente pour " + fin + " : " + p.window.__analyses__.map((x) => x.url));
    a.fait = true;
    if (resultat instanceof Error) a.ko(resultat); else a.ok(resultat);
    await p.horloge.avancer(0);
  };
  p.analysesEnAttente = () => [...p.window.__analyses__.filter((x) => !x.fait).map((x) => x.url)];
  // The last record saved, once the saves under way have gone.
  p.enregistre = async () => { await p.horloge.avancer(0); return hote.fichier; };
  p.pret = () => p.horloge.avancer(0);
  return p;
}

module.exports = { pageTheme, plat };
