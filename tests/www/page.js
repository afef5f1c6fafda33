// Loads the real index.html and the real joined app.js into jsdom with a fake bridge and a
// hand-driven clock, so that timers and animation frames run only when a test says so.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { JSDOM, VirtualConsole } = require("jsdom");

const WWW = path.resolve(__dirname, "../../www");

const lignesOrdre = (ordre) => fs.readFileSync(path.join(WWW, ordre), "utf8").split("\n").filter((l) => l && !l.startsWith("#"));
const lireSource = (l) => fs.readFileSync(path.join(WWW, l), "utf8");

// The sources an order file lists, joined whole: the markup of the suite's screens
// ("suite:" lines) in its place, as a page that holds the suite from the start.
function joindre(ordre, separateur) {
  return lignesOrdre(ordre).map((l) => lireSource(l.replace(/^suite:/, ""))).join(separateur);
}

// The page as the packager makes it: each run of "suite:" lines is an empty template in the
// page, and its markup a group of MARQUAGE_SUITE, which opens the suite's script.
function pageDifferee() {
  let page = "";
  const groupes = [];
  let dansGroupe = false;
  for (const l of lignesOrdre("app/ordre-page.txt")) {
    if (!l.startsWith("suite:")) {
      dansGroupe = false;
      page += lireSource(l);
      continue;
    }
    if (!dansGroupe) {
      page += `<template data-marquage-suite="${groupes.length}"></template>\n`;
      groupes.push("");
    }
    groupes[groupes.length - 1] += lireSource(l.slice("suite:".length));
    dansGroupe = true;
  }
  return { page, groupes };
}

// The first screen's script and the suite (app-suite.js) in one: the suite's top level then
// runs as the start begins, before the stored preferences are applied.
const premierEcranJs = () => joindre("app/ordre.txt", "\n");
const suiteJs = () => joindre("app/ordre-suite.txt", "\n");
// The suite's scripts as the packager cuts it: app-suite-1.js, app-suite-2.js, ... each
// opened by a source www/app/tranches-suite.txt names.
function scriptsSuite() {
  const debuts = new Set(lignesOrdre("app/tranches-suite.txt"));
  const scripts = [];
  for (const l of lignesOrdre("app/ordre-suite.txt")) {
    if (!scripts.length || debuts.has(l)) scripts.push([]);
    scripts[scripts.length - 1].push(lireSource(l));
  }
  return new Map(scripts.map((s, i) => [`app-suite-${i + 1}.js`, s.join("\n")]));
}
const appJs = () => premierEcranJs() + "\n" + suiteJs();
const indexHtml = () => joindre("app/ordre-page.txt", "");

function horlogeFactice(window) {
  let maintenant = 0;
  let prochainId = 1;
  const taches = new Map();
  const programmer = (fn, ms, repete) => {
    const id = prochainId++;
    taches.set(id, { fn, quand: maintenant + Math.max(0, Number(ms) || 0), repete: repete ? Math.max(1, Number(ms) || 0) : 0 });
    return id;
  };
  window.setTimeout = (fn, ms) => programmer(fn, ms, false);
  window.setInterval = (fn, ms) => programmer(fn, ms, true);
  window.clearTimeout = window.clearInterval = (id) => { taches.delete(id); };
  window.requestAnimationFrame = (fn) => programmer(() => fn(maintenant), 16, false);
  window.cancelAnimationFrame = window.clearTimeout;
  return {
    get maintenant() { return maintenant; },
    // Runs every timer due up to now + ms, in time order, with the microtasks in between.
    async avancer(ms) {
      const fin = maintenant + ms;
      for (;;) {
        await new Promise((r) => setImmediate(r));
        let suivant = null;
        for (const [id, t] of taches) if (t.quand <= fin && (!suivant || t.quand < suivant[1].quand)) suivant = [id, t];
        if (!suivant) break;
        const [id, t] = suivant;
        maintenant = t.quand;
        if (t.repete) t.quand += t.repete; else taches.delete(id);
        t.fn();
      }
      maintenant = fin;
      await new Promise((r) => setImmediate(r));
    },
    enAttente() { return taches.size; },
  };
}

// The host's answers at a fresh start: no stored preferences but the first-launch
// assistant already completed (its dialog would cover the page), an empty queue, saves
// accepted. A test passes its own `reponses` over these, or `hote: {}` for a bare bridge.
const HOTE_DEFAUT = {
  default_raduveva_dir: "/tmp/sortie",
  charger_preferences: { assistantPremierLancementVu: true },
  sauvegarder_preferences: null,
  charger_file_attente: "[]",
};

// reponses: command name -> value, or function(args) answering a value / throwing a text.
// A command without an entry is refused like an unknown one.
// `suiteSeparee`: the first screen's script alone, as the packaged page starts; the suite
// comes when the test calls `livrerSuite`.
function chargerPage({ reponses: propres = {}, hote = HOTE_DEFAUT, avant = "", apres = "", stockage = {}, fenetre = {}, notification, suiteSeparee = false } = {}) {
  const reponses = { ...hote, ...propres };
  const differee = suiteSeparee ? pageDifferee() : null;
  const html = (differee ? differee.page : indexHtml()).replace(/<script[^>]*><\/script>/g, "");
  const erreurs = [];
  const console_ = new VirtualConsole();
  console_.on("jsdomError", (e) => erreurs.push(e));
  const dom = new JSDOM(html, { runScripts: "dangerously", pretendToBeVisual: true, url: "http://localhost/index.html", virtualConsole: console_ });
  const { window } = dom;
  for (const [k, v] of Object.entries(stockage)) window.localStorage.setItem(k, v);
  const horloge = horlogeFactice(window);
  const appels = [];
  const ecouteurs = new Map();
  const etatFenetre = { maximisee: false, active: true, reduite: false, visible: true, ...fenetre };
  const fenetreFactice = {
    appels: [],
    close() { this.appels.push(["close"]); return Promise.resolve(); },
    minimize() { this.appels.push(["minimize"]); return Promise.resolve(); },
    toggleMaximize() { this.appels.push(["toggleMaximize"]); return Promise.resolve(); },
    isMaximized() { return etatFenetre.erreur ? Promise.reject("refuse") : Promise.resolve(etatFenetre.maximisee); },
    startDragging() { this.appels.push(["startDragging"]); return Promise.resolve(); },
    startResizeDragging(d) { this.appels.push(["startResizeDragging", d]); return Promise.resolve(); },
    onResized(g) { return window.__CADRE__.event.listen("cadre://resize", g); },
    listen(nom, g) { return window.__CADRE__.event.listen(nom, g); },
    isFocused() { return Promise.resolve(etatFenetre.active); },
    isMinimized() { return Promise.resolve(etatFenetre.reduite); },
    isVisible() { return Promise.resolve(etatFenetre.visible); },
  };
  // The preferences record the host keeps, as the real one does: the last loaded, or the last
  // saved once its answer is a success. A save of the changed keys alone shows the whole
  // record it leads to in `preferences`, beside its `changements`, `retirees`, `morceauxHistorique` and
  // `morceauxEcoutes` (left out),
  // to the answers and in `appels`.
  let recordHote = null;
  const copie = (v) => JSON.parse(JSON.stringify(v));
  window.__CADRE__ = {
    core: {
      invoke(cmd, args, options) {
        if (options && typeof options.texteJson === "string") args = JSON.parse(options.texteJson);
        let partielSansRecord = false;
        if (cmd === "sauvegarder_preferences" && args && args.changements && !args.preferences) {
          if (recordHote) {
            const record = { ...copie(recordHote), ...args.changements };
            for (const cle of args.retirees || []) delete record[cle];
            // The history by pieces: ranges of the kept list, and new entries.
            if (args.morceauxHistorique) {
              const gardee = record.historique || [];
              let suivant = 0;
              record.historique = args.morceauxHistorique.flatMap((m) => {
                if (!m.gardees) return m.nouvelles;
                const [debut, fin] = m.gardees;
                if (debut < suivant || fin < debut || fin > gardee.length) partielSansRecord = "l'historique garde ne correspond pas";
                suivant = fin;
                return gardee.slice(debut, fin);
              });
            }
            // The play counts by their changed entries.
            if (args.morceauxEcoutes) {
              const ecoutes = { ...(record.nombreEcoutes || {}) };
              for (const c of args.morceauxEcoutes.retirees || []) delete ecoutes[c];
              record.nombreEcoutes = Object.assign(ecoutes, args.morceauxEcoutes.changees || {});
            }
            args = { ...args, preferences: record };
          } else {
            partielSansRecord = true;
          }
        }
        appels.push([cmd, args === undefined ? {} : args]);
        if (partielSansRecord) {
          return Promise.reject("Enregistrement partiel impossible : "
            + (typeof partielSansRecord === "string" ? partielSansRecord : "aucun record des preferences charge"));
        }
        if (!Object.prototype.hasOwnProperty.call(reponses, cmd)) return Promise.reject(`Command ${cmd} not found`);
        const r = reponses[cmd];
        let reponse;
        try { reponse = Promise.resolve(typeof r === "function" ? r(args) : r); } catch (e) { return Promise.reject(e); }
        // Kept before the page's own handlers run: the page changes the loaded record in place.
        // A first answer in two parts keeps the whole record, whose large keys come on their own.
        if (cmd === "charger_preferences") reponse.then((v) => {
          if (!v || typeof v !== "object") return;
          if (args && args.differees) recordHote = { ...recordHote, ...copie(v) };
          else recordHote = copie(Array.isArray(v.differees) && v.preferences ? v.preferences : v);
        }, () => {});
        if (cmd === "sauvegarder_preferences" && args && args.preferences) {
          const record = copie(args.preferences);
          reponse.then(() => { recordHote = record; }, () => {});
        }
        return reponse;
      },
      convertFileSrc: (p) => "asset://asset.localhost/" + encodeURIComponent(p),
    },
    clipboardManager: { readText: () => window.__CADRE__.core.invoke("plugin:clipboard-manager|read_text") },
    event: {
      listen(nom, g) {
        if (!ecouteurs.has(nom)) ecouteurs.set(nom, []);
        ecouteurs.get(nom).push(g);
        return Promise.resolve(() => {});
      },
    },
    window: { getCurrentWindow: () => fenetreFactice },
    app: { getVersion: () => Promise.resolve("0.5.1") },
  };
  if (notification) window.__CADRE__.notification = notification;
  const executer = (code) => {
    const s = window.document.createElement("script");
    s.textContent = code;
    window.document.body.appendChild(s);
  };
  // The translation script (www/i18n.js) comes only with the tests that pass it in `avant`;
  // without it, its entry point that app.js calls does nothing.
  executer("function appliquerLangue() {}");
  if (avant) executer(avant);
  executer(suiteSeparee ? premierEcranJs() : appJs());
  if (apres) executer(apres);
  return {
    window, document: window.document, horloge, appels, erreurs, etatFenetre, fenetre: fenetreFactice,
    recordHote: () => recordHote,
    // Reads or calls the page's own names (top-level let/const included).
    page: (expression) => window.eval(expression),
    emettre(nom, payload) { for (const g of ecouteurs.get(nom) || []) g({ event: nom, payload }); },
    ecoute: (nom) => (ecouteurs.get(nom) || []).length,
    commandes: () => appels.map((a) => a[0]),
    // Serves app-suite.js as the packager makes it, then each script it asks for as the host
    // does, once asked (one named in `manquants` is not found).
    livrerSuite({ manquants = [] } = {}) {
      const scripts = scriptsSuite();
      new window.MutationObserver((changements) => {
        for (const c of changements) for (const s of c.addedNodes) {
          if (s.tagName !== "SCRIPT" || !scripts.has(s.getAttribute("src"))) continue;
          if (manquants.includes(s.getAttribute("src"))) { s.dispatchEvent(new window.Event("error")); continue; }
          executer(scripts.get(s.getAttribute("src")));
          s.dispatchEvent(new window.Event("load"));
        }
      }).observe(window.document.body, { childList: true });
      executer(`arriverSuite(${JSON.stringify(differee ? differee.groupes : [])}, ${JSON.stringify([...scripts.keys()])});`);
    },
  };
}

module.exports = { chargerPage, HOTE_DEFAUT, joindre, pageDifferee, premierEcranJs, suiteJs };
