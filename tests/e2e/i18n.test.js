// The packaged translations in the real web view: the library and i18n.js as served by
// the app scheme, with the catalogue the build placed before it.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { demarrerApplication, dansLaPage } = require("./aide");

test("les traductions empaquetees dans la fenetre principale", async (t) => {
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;

  // Loaded by the page itself once its markup names them; otherwise loaded here, in order.
  const charge = await dansLaPage(driver, function (fini) {
    if (typeof window.t === "function") return fini("page");
    function charger(src) {
      return new Promise(function (ok, ko) {
        const s = document.createElement("script");
        s.src = src;
        s.onload = ok;
        s.onerror = function () { ko(new Error(src)); };
        document.body.appendChild(s);
      });
    }
    charger("vendor/i18next.min.js").then(function () { return charger("i18n.js"); })
      .then(function () { fini(typeof window.t === "function" ? "injecte" : "t absent"); }, function (e) { fini(String(e)); });
  });
  assert.ok(charge === "page" || charge === "injecte", charge);

  const r = await driver.executeScript(function () {
    const resultats = {
      zero: t("commun.n_fichiers", { count: 0 }),
      mille: t("commun.n_fichiers", { count: 1500 }),
      titre: t("telecharger.telechargement_termine_titre", { titre: 'A & <b> "c"' }),
      absente: t("cle.absente"),
    };
    appliquerLangue("ar-EG");
    resultats.rtl = [document.documentElement.lang, document.documentElement.dir];
    appliquerLangue("EN");
    resultats.inconnue = [document.documentElement.lang, document.documentElement.dir, t("nav.historique")];
    return resultats;
  });
  assert.deepStrictEqual(r, {
    zero: "0 fichier",
    mille: "1500 fichiers",
    titre: 'Téléchargement terminé : "A & <b> "c"".',
    absente: "cle.absente",
    rtl: ["ar-EG", "rtl"],
    inconnue: ["fr", "ltr", "Historique"],
  });
});
