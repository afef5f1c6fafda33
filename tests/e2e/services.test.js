// The maker services against the loopback stand-in of the maker's server: the report
// command's body and failures, the statistics, and an announcement remembered across a
// restart.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const { demarrerApplication, invoquer, dossiersFrais, supprimerDossiers } = require("./aide");
const { demarrerServeurServices } = require("../fixtures/serveur_services");

test("services du fabricant contre le serveur de substitution", async (t) => {
  const serveur = await demarrerServeurServices();
  t.after(() => serveur.arreter());
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  await serveur.repondre("/annonce/actuelle", { json: { annonce: { id: 3, idInstance: "publication-1", grandTitre: "Maintenance ce soir" } } });
  // 4 s become 40 ms, 5 min 3 s, 10 min 6 s.
  const env = { VANTELOR_URL_SERVEUR: serveur.base, VANTELOR_ECHELLE_MINUTERIES: "0.01" };
  let app = await demarrerApplication({ dossiers, env });
  t.after(() => app.fermer());
  const annonceVisible = () => app.driver.executeScript(`const f = document.getElementById("fond-modal-annonce");
    return !!f && f.isConnected && f.classList.contains("ouvert") && document.getElementById("annonce-grand-titre").textContent;`);

  await t.test("le signalement envoie le corps attendu, puis ses echecs", async () => {
    // The log is kept whole: the start-up ping may already be in it, and the next step reads it.
    assert.deepStrictEqual(await invoquer(app.driver, "envoyer_signalement", { typeSignalement: "bug", email: "  ", message: " Bonjour " }), { ok: null });
    const [envoi] = (await serveur.requetes()).filter((r) => r.chemin === "/contact/envoyer");
    assert.strictEqual(envoi.methode, "POST");
    assert.strictEqual(envoi.type, "application/json");
    assert.deepStrictEqual(Object.entries(envoi.corps), [
      ["email", "non fourni"], ["message", "Bonjour\n\n---\nVersion : 0.5.1\nOS : linux"],
      ["nom", "Utilisateur de l'application (anonyme)"], ["source", "app"], ["sujet", "Signalement de bug"], ["type", "bug"],
    ]);
    await serveur.repondre("/contact/envoyer", { statut: 500 });
    assert.deepStrictEqual(await invoquer(app.driver, "envoyer_signalement", { typeSignalement: "bug", email: null, message: "x" }),
      { err: "Le serveur a refuse l'envoi (code 500 Internal Server Error)" });
    assert.deepStrictEqual(await invoquer(app.driver, "envoyer_signalement", { typeSignalement: "suggestion", email: null, message: "   " }),
      { err: "Message vide." });
  });

  await t.test("le ping puis les battements arrivent avec leurs corps", async () => {
    let vues = [];
    await app.driver.wait(async () => {
      vues = await serveur.requetes();
      return vues.filter((r) => r.chemin === "/stats/heartbeat").length >= 2;
    }, 60000);
    const [ping] = vues.filter((r) => r.chemin === "/stats/ping");
    assert.match(ping.corps.empreinte, /^[0-9a-f]{32}$/);
    assert.deepStrictEqual(ping.corps, { empreinte: ping.corps.empreinte, os: ping.corps.os, versionApp: "0.5.1" });
    assert.strictEqual(typeof ping.corps.os, "string");
    for (const r of vues.filter((v) => v.chemin.startsWith("/stats/") || v.chemin.startsWith("/annonce/"))) {
      assert.strictEqual(r.methode, "POST");
      assert.strictEqual(r.type, "application/json");
    }
    assert.deepStrictEqual(vues.find((r) => r.chemin === "/stats/heartbeat").corps, { empreinte: ping.corps.empreinte });
    assert.deepStrictEqual(vues.find((r) => r.chemin === "/annonce/actuelle").corps, { empreinte: ping.corps.empreinte });
  });

  await t.test("l'annonce s'affiche, se ferme, et ne revient pas apres un redemarrage", async () => {
    await app.driver.wait(annonceVisible, 30000);
    assert.strictEqual(await annonceVisible(), "Maintenance ce soir");
    // The page sends the view as the card opens, without waiting for it: it may land later.
    await app.driver.wait(async () => (await serveur.requetes()).some((r) => r.chemin === "/annonce/vue" && r.corps.id === 3), 30000);
    await app.driver.executeScript('document.getElementById("btn-fermer-annonce").click();');
    await app.driver.wait(async () => {
      const p = JSON.parse(fs.readFileSync(`${dossiers.donnees}/rev.irorererovizirov.eru/preferences.json`, "utf8"));
      return p.derniereAnnonceVue === "publication-1";
    }, 30000);
    await app.fermer({ garderDossiers: true });
    await serveur.oublier();
    app = await demarrerApplication({ dossiers, env });
    // Two checks seen after the restart: the card stayed closed through both.
    await app.driver.wait(async () => (await serveur.requetes()).filter((r) => r.chemin === "/annonce/actuelle").length >= 2, 60000);
    assert.strictEqual(await annonceVisible(), false);
    assert.ok(!(await serveur.requetes()).some((r) => r.chemin === "/annonce/vue"));
    await serveur.repondre("/annonce/actuelle", { json: { annonce: { id: 3, idInstance: "publication-2", grandTitre: "Encore" } } });
    await app.driver.wait(annonceVisible, 30000);
  });
});
