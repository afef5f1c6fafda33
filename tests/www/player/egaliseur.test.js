"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { pageLecteur } = require("./lecteur");

// An audio graph that records what is built and connected.
const GRAPHE_FACTICE = `
window.noeuds = [];
window.AudioContext = class {
  constructor() { this.destination = { nom: "sortie" }; }
  noeud(n) { const o = { nom: n, liens: [], gain: { value: 1 }, frequency: { value: 0 }, connect(x) { this.liens.push(x); } }; window.noeuds.push(o); return o; }
  createBiquadFilter() { return this.noeud("filtre"); }
  createGain() { return this.noeud("gain"); }
  createMediaElementSource(el) { const o = this.noeud("source"); o.el = el; return o; }
};
document.body.insertAdjacentHTML("beforeend", '<input type="range" data-bande-egaliseur="1"><span data-bande-egaliseur-valeur="1"></span>');
`;

test("les bandes et le boost stockes reviennent, se montrent et passent dans le graphe une fois construit", async () => {
  for (const [cas, stocke, bandes] of [
    ["cinq gains", [3, -2.5, 0, 1, 6], [3, -2.5, 0, 1, 6]],
    ["quatre gains", [3, 3, 3, 3], [0, 0, 0, 0, 0]],
    ["un texte", [1, "2", 3, 4, 5], [0, 0, 0, 0, 0]],
  ]) {
    const p = pageLecteur({ preferences: { bandesEgaliseur: stocke, boostVolumePourcentage: 40 }, apres: GRAPHE_FACTICE });
    await p.horloge.avancer(0);
    assert.deepEqual([...p.page("bandesEgaliseur")], bandes, cas);
    assert.equal(p.document.querySelector("[data-bande-egaliseur-valeur='1']").textContent, bandes[1] === -2.5 ? "-2.5 dB" : "0 dB", cas);
  }
  const p = pageLecteur({ preferences: { bandesEgaliseur: [3, -2.5, 0, 1, 6], boostVolumePourcentage: 40 }, apres: GRAPHE_FACTICE });
  await p.horloge.avancer(0);
  assert.equal(p.page("audioGainNode"), null);
  assert.equal(p.page("construireGrapheAudio()"), true);
  const noeuds = Array.from(p.window.noeuds);
  const filtres = noeuds.filter((n) => n.nom === "filtre");
  assert.deepEqual(filtres.map((f) => [f.frequency.value, f.gain.value, f.type]),
    [[60, 3, "lowshelf"], [250, -2.5, "peaking"], [1000, 0, "peaking"], [4000, 1, "peaking"], [12000, 6, "highshelf"]]);
  const gain = noeuds.find((n) => n.nom === "gain");
  assert.equal(gain.gain.value, 1.4);
  assert.deepEqual(noeuds.filter((n) => n.nom === "source").map((s) => [s.el.id, s.liens[0] === filtres[0]]),
    [["lecteur-media", true], ["lecteur-media-secondaire", true]]);
  assert.equal(filtres[4].liens[0], gain);

  p.page("appliquerBandeEgaliseur(1, 4); appliquerBoostVolume(150)");
  assert.equal(filtres[1].gain.value, 4);
  assert.equal(p.document.querySelector("[data-bande-egaliseur-valeur='1']").textContent, "+4 dB");
  assert.equal(p.document.querySelector("[data-bande-egaliseur='1']").value, "4");
  assert.equal(gain.gain.value, 2, "the boost stops at 100 %");
  assert.equal(p.page("construireGrapheAudio()"), true);
  assert.equal(noeuds.length, 8, "built once");
  p.page("sauvegarderPreferences()");
  await p.horloge.avancer(0);
  const s = p.sauvegardes().at(-1);
  assert.deepEqual([...s.bandesEgaliseur], [3, 4, 0, 1, 6]);
  assert.equal(s.boostVolumePourcentage, 100);
});
