// Tab switching and the view history inside a tab.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

const TRACES = `
window.traces = [];
for (const nom of ["masquerNavigateurEnfantSansPause", "reafficherNavigateurEnfant", "fermerTiroirLecteur",
  "verifierAccesLecteur", "rafraichirIndiceMenuLecteur", "rafraichirTailleCacheAffichee"]) {
  window[nom] = function () { window.traces.push(nom); };
}
function appliquerVisibiliteMenuPrincipal(v) { window.traces.push("menu " + v); }
`;

function actifs(document) {
  return {
    items: Array.from(document.querySelectorAll(".nav-item.active")).map((e) => e.dataset.onglet),
    panes: Array.from(document.querySelectorAll(".view-pane.active")).map((e) => e.dataset.vue),
  };
}

test("basculerOnglet montre un seul onglet et tient le navigateur et le lecteur en phase", () => {
  const p = chargerPage({ apres: TRACES });
  const pastille = p.document.getElementById("pastille-focus-musical");
  for (const [nom, attendu, pastilleVisible, traces] of [
    ["lecteur", { items: ["lecteur"], panes: ["lecteur"] }, true,
      ["masquerNavigateurEnfantSansPause", "menu true", "verifierAccesLecteur", "rafraichirIndiceMenuLecteur"]],
    ["reglages", { items: ["reglages"], panes: ["reglages"] }, false,
      ["fermerTiroirLecteur", "menu true", "rafraichirTailleCacheAffichee"]],
    ["navigateur", { items: ["navigateur"], panes: ["navigateur"] }, true,
      ["reafficherNavigateurEnfant", "fermerTiroirLecteur", "menu true"]],
    ["profil", { items: [], panes: ["profil"] }, false,
      ["masquerNavigateurEnfantSansPause", "fermerTiroirLecteur", "menu true"]],
    ["theme", { items: ["theme"], panes: ["theme"] }, false, ["fermerTiroirLecteur", "menu true"]],
    ["inexistant", { items: [], panes: [] }, false, ["fermerTiroirLecteur", "menu true"]],
  ]) {
    p.window.traces.length = 0;
    p.page("basculerOnglet")(nom);
    assert.deepStrictEqual(JSON.parse(JSON.stringify(actifs(p.document))), attendu, nom);
    assert.strictEqual(!pastille.hidden, pastilleVisible, nom);
    assert.deepStrictEqual(Array.from(p.window.traces), traces, nom);
  }
});

test("un clic sur un element du menu ou sur la carte de profil change d'onglet", () => {
  const p = chargerPage();
  p.document.querySelector('.nav-item[data-onglet="historique"]').click();
  assert.deepStrictEqual(actifs(p.document).panes, ["historique"]);
  p.document.getElementById("profil-card").click();
  assert.deepStrictEqual(JSON.parse(JSON.stringify(actifs(p.document))), { items: [], panes: ["profil"] });
});

test("l'historique des vues rejoue l'etat de sa zone et ignore les entrees sans zone", () => {
  const p = chargerPage({ apres: "window.rejoues = []; enregistrerReconstructeurVue('lecteur', (e) => window.rejoues.push(e));" });
  const adresse = p.window.location.href;
  p.page("remplacerVueRacine")("lecteur", { vue: "racine", section: "musiques" });
  p.page("pousserVue")("lecteur", { vue: "album", nom: "Abbey" });
  assert.strictEqual(p.window.history.length, 2);
  assert.strictEqual(p.window.location.href, adresse);
  assert.deepStrictEqual(JSON.parse(JSON.stringify(p.window.history.state)), { vue: "album", nom: "Abbey", zone: "lecteur" });
  const pop = (state) => p.window.dispatchEvent(new p.window.PopStateEvent("popstate", { state }));
  pop({ vue: "racine", section: "musiques", zone: "lecteur" });
  pop(null);
  pop({ vue: "racine" });
  pop({ zone: "inconnue" });
  assert.deepStrictEqual(JSON.parse(JSON.stringify(p.window.rejoues)), [{ vue: "racine", section: "musiques", zone: "lecteur" }]);
});
