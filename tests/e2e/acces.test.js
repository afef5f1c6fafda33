// Who may call what, as the pages meet it: the grants of the main window, the URL scopes,
// the mobile plugins' fixed answers, and outside pages that reach nothing.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { demarrerApplication, ouvrirPageExterne, invoquer, dansLaPage } = require("./aide");

test("les droits de la fenetre principale", async (t) => {
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;

  const cas = [
    ["plugin:window|set_size", { value: { width: 10, height: 10 } }, { err: "Command plugin:window|set_size not allowed by ACL" }],
    ["plugin:window|show", {}, { err: "Command plugin:window|show not allowed by ACL" }],
    ["plugin:webview|create_webview", {}, { err: "Command plugin:webview|create_webview not allowed by ACL" }],
    ["plugin:dialog|message", { message: "x" }, { err: "Command plugin:dialog|message not allowed by ACL" }],
    ["plugin:process|exit", { code: 0 }, { err: "Command plugin:process|exit not allowed by ACL" }],
    ["plugin:app|version", {}, { ok: "0.5.1" }],
    ["plugin:window|is_maximized", {}, { ok: false }],
    // Granted, but nothing on this desktop answers it.
    ["plugin:menu|new", {}, { err: "Command plugin:menu|new not found" }],
    ["plugin:navigateur-mobile|afficher", { url: "https://v.example", x: 0, y: 56, largeur: 800, hauteur: 600 },
      { err: "Ce pont n'existe que sur Android" }],
    ["plugin:navigateur-mobile|afficher", { url: "https://v.example", x: 0, y: 56, largeur: "800", hauteur: 600 },
      { err: "invalid args `largeur` for command `afficher`: invalid type: string \"800\", expected f64" }],
    ["plugin:navigateur-mobile|register_listener", { event: "url-changee" }, { err: "Command plugin:navigateur-mobile|register_listener not found" }],
    ["plugin:moteur-mobile|telecharger_video_mobile", { url: "https://v.example/1" },
      { err: "command telecharger_video_mobile missing required key qualite" }],
    ["plugin:moteur-mobile|verifier_moteur", {}, { err: "Ce moteur n'existe que sur Android" }],
    ["plugin:moteur-mobile|inconnue", {}, { err: "Command plugin:moteur-mobile|inconnue not allowed by ACL" }],
    ["telecharger_video_mobile_verifie", { url: "https://v.example/1", qualite: "best" }, { err: "Ce moteur n'existe que sur Android" }],
    // The scopes: a fetch or a link outside them is refused with the plugin's text.
    ["plugin:opener|open_url", { url: "mailto:moi@exemple.test" }, { err: "Not allowed to open url mailto:moi@exemple.test" }],
  ];
  for (const [commande, args, attendu] of cas) {
    await t.test(`${commande} ${JSON.stringify(args)}`, async () => {
      assert.deepStrictEqual(await invoquer(driver, commande, args), attendu);
    });
  }
  await t.test("une requete HTTP hors des portees", async () => {
    const r = await dansLaPage(driver, function (fini) {
      window.__CADRE__.http.fetch("https://autre.example/x").then(function () { fini("accepte"); }, function (e) { fini(String(e && e.message || e)); });
    });
    assert.strictEqual(r, "url not allowed on the configured scope: https://autre.example/x");
  });
});

test("une page servie en boucle locale dans une vue de l'application n'appelle rien", async (t) => {
  const { driver } = await ouvrirPageExterne(t, "locale");
  assert.strictEqual(await driver.executeScript("return typeof window.__CADRE__"), "undefined");
  const commandes = ["plugin:app|version", "plugin:window|close", "plugin:event|emit", "plugin:moteur-mobile|verifier_moteur",
    "telecharger_video_mobile_verifie", "nope"];
  const r = await dansLaPage(driver, function (commandes, fini) {
    const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.cadre;
    if (!h) return fini(commandes.map(function () { return "pas de canal"; }));
    Promise.all(commandes.map(function (cmd) {
      return h.postMessage("0".repeat(32) + "0" + cmd + "\u001f{}").then(
        function (v) { return JSON.parse(v).err !== undefined ? "refuse" : "repondu " + v; },
        function (e) { return "refuse " + e; });
    })).then(fini);
  }, commandes);
  for (const verdict of r) assert.ok(verdict === "pas de canal" || verdict.startsWith("refuse"), verdict);
  // The window is still open: plugin:window|close did not run.
  assert.strictEqual(await driver.getTitle(), "locale");
});
