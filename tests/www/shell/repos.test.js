// The window at rest: the root's data-au-repos follows the host's window state and the
// page's own visibility, and fenetreAuRepos() tells script-driven motion.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

const auRepos = (p) => p.document.documentElement.hasAttribute("data-au-repos");
const etat = (focused, minimized, visible) => ({ label: "main", focused, minimized, visible });

test("l'attribut suit l'etat de la fenetre que l'hote annonce", async () => {
  const p = chargerPage();
  await p.horloge.avancer(0);
  assert.strictEqual(auRepos(p), false);
  for (const [nom, e, attendu] of [
    ["sans focus", etat(false, false, true), true],
    ["au premier plan", etat(true, false, true), false],
    ["reduite", etat(true, true, false), true],
    ["restauree", etat(true, false, true), false],
    ["masquee", etat(false, false, false), true],
  ]) {
    p.emettre("cadre://etat-fenetre", e);
    assert.strictEqual(auRepos(p), attendu, nom);
    assert.strictEqual(p.page("fenetreAuRepos()"), attendu, nom);
  }
});

test("l'etat de depart est lu de l'hote, sauf si un changement l'a deja dit", async () => {
  for (const [nom, fenetre, changement, attendu] of [
    ["sans focus au depart", { active: false }, null, true],
    ["reduite au depart", { reduite: true }, null, true],
    ["masquee au depart", { visible: false }, null, true],
    ["au premier plan", {}, null, false],
    ["un changement arrive avant les reponses", { active: false }, etat(true, false, true), false],
  ]) {
    const p = chargerPage({ fenetre });
    if (changement) p.emettre("cadre://etat-fenetre", changement);
    await p.horloge.avancer(0);
    assert.strictEqual(auRepos(p), attendu, nom);
  }
});

test("une page cachee est au repos, et les ecouteurs n'entendent que les changements", async () => {
  const p = chargerPage();
  await p.horloge.avancer(0);
  const vus = [];
  assert.strictEqual(p.page("fenetreAuRepos")((v) => vus.push(v)), false);
  let visibilite = "hidden";
  Object.defineProperty(p.document, "visibilityState", { configurable: true, get: () => visibilite });
  p.document.dispatchEvent(new p.window.Event("visibilitychange"));
  assert.strictEqual(auRepos(p), true);
  p.emettre("cadre://etat-fenetre", etat(false, false, true));
  visibilite = "visible";
  p.document.dispatchEvent(new p.window.Event("visibilitychange"));
  assert.strictEqual(auRepos(p), true, "still unfocused");
  p.emettre("cadre://etat-fenetre", etat(true, false, true));
  assert.deepStrictEqual(vus, [true, false]);
});
