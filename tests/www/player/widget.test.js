// The widget's own page in jsdom with a fake bridge: it asks for the state only once its
// listener is registered, draws what it is sent, and sends its buttons' commands.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { JSDOM } = require("jsdom");

const DOSSIER = path.resolve(__dirname, "../../../www/widget");

function pageWidget() {
  const html = fs.readFileSync(path.join(DOSSIER, "widget.html"), "utf8").replace(/<script[^>]*><\/script>/g, "");
  const dom = new JSDOM(html, { runScripts: "dangerously", url: "http://localhost/widget/widget.html" });
  const { window } = dom;
  const journal = [];
  let ecouteur = null;
  let confirmer;
  window.__CADRE__ = {
    core: { invoke: (cmd) => { journal.push(["invoke", cmd]); return Promise.resolve(null); } },
    event: {
      emit: (nom, charge) => { journal.push(["emit", nom, charge]); return Promise.resolve(); },
      // The registration is confirmed when the test says so.
      listen: (nom, g) => { journal.push(["listen", nom]); ecouteur = g; return new Promise((r) => { confirmer = r; }); },
    },
  };
  const s = window.document.createElement("script");
  s.textContent = fs.readFileSync(path.join(DOSSIER, "widget.js"), "utf8");
  window.document.body.appendChild(s);
  const $ = (id) => window.document.getElementById(id);
  return {
    window, journal, $,
    confirmer: async () => { confirmer(() => {}); await new Promise((r) => setImmediate(r)); },
    etat: (e) => ecouteur({ payload: e }),
    vue: () => ({
      titre: $("titre").textContent, soustitre: $("soustitre").textContent, pochette: $("pochette").style.backgroundImage,
      pause: !!$("play").querySelector("rect"), mode: $("boucle").dataset.modeRepetition,
      accent: window.document.documentElement.style.getPropertyValue("--accent-primary"),
    }),
  };
}

const ETAT = { titre: "Piste", sousTitre: "Artiste", pochette: "asset://asset.localhost/%2Fl%27ete.jpg", enLecture: true, modeRepetition: "liste", accentColor: "#112233" };

test("l'etat n'est demande qu'une fois l'ecoute confirmee", async () => {
  const p = pageWidget();
  await new Promise((r) => setImmediate(r));
  assert.deepStrictEqual(p.journal, [["listen", "widget-etat"]]);
  await p.confirmer();
  assert.deepStrictEqual(p.journal.at(-1), ["emit", "widget-commande", "etat-actuel"]);
  assert.deepStrictEqual(p.vue(), { titre: "Aucune lecture en cours", soustitre: "", pochette: "", pause: false, mode: "off", accent: "" });
});

test("chaque etat est dessine; un mode inconnu donne off, une couleur vide garde la derniere", async () => {
  const p = pageWidget();
  await p.confirmer();
  p.etat(ETAT);
  assert.deepStrictEqual(p.vue(), { titre: "Piste", soustitre: "Artiste", pochette: 'url("asset://asset.localhost/%2Fl%27ete.jpg")', pause: true, mode: "liste", accent: "#112233" });
  assert.ok(p.$("boucle").querySelector("svg"));
  p.etat({ titre: "Aucune lecture en cours", sousTitre: "", pochette: null, enLecture: false, modeRepetition: "autre", accentColor: "" });
  assert.deepStrictEqual(p.vue(), { titre: "Aucune lecture en cours", soustitre: "", pochette: "", pause: false, mode: "off", accent: "#112233" });
});

test("les boutons envoient leurs commandes; le bouton de retour et W appellent quitter_widget", async () => {
  const p = pageWidget();
  await p.confirmer();
  p.journal.length = 0;
  for (const id of ["precedent", "play", "suivant", "boucle"]) p.$(id).click();
  p.$("restaurer").click();
  for (const key of ["w", "W", "x"]) p.window.document.dispatchEvent(new p.window.KeyboardEvent("keydown", { key }));
  await new Promise((r) => setImmediate(r));
  assert.deepStrictEqual(p.journal, [
    ["emit", "widget-commande", "precedent"], ["emit", "widget-commande", "lecture-pause"], ["emit", "widget-commande", "suivant"],
    ["emit", "widget-commande", "repeter"], ["invoke", "quitter_widget"], ["invoke", "quitter_widget"], ["invoke", "quitter_widget"]]);
  // Only the buttons are outside the drag region.
  const marques = [...p.window.document.querySelectorAll("[data-cadre-drag-region]")].map((e) => e.id || e.className);
  assert.deepStrictEqual(marques, ["widget", "pochette", "colonne-droite", "ligne-controles", "texte", "titre", "soustitre"]);
});
