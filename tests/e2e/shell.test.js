// The main page's shell in the real window: loading screen, frame, tabs and history, toasts.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { execFileSync, spawn, spawnSync } = require("node:child_process");
const { By } = require("selenium-webdriver");
const { demarrerApplication, dansLaPage } = require("./aide");

// Maximising needs a window manager; the test display has none of its own.
function lancerGestionnaireFenetres() {
  if (spawnSync("sh", ["-c", "command -v openbox"]).status !== 0) return null;
  const wm = spawn("openbox", ["--sm-disable"], { stdio: "ignore" });
  return wm;
}

async function attendre(driver, script, delaiMs = 30000) {
  await driver.wait(async () => driver.executeScript(script), delaiMs);
}

test("la coquille de la page principale", async (t) => {
  const wm = lancerGestionnaireFenetres();
  t.after(() => { if (wm) wm.kill("SIGTERM"); });
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;

  await t.test("l'ecran de chargement s'efface puis quitte le document", async () => {
    await attendre(driver, "return !document.getElementById('ecran-chargement')");
    assert.deepStrictEqual(await driver.executeScript(
      "return [initialisationTerminee, document.body.classList.contains('coquille-desktop'), document.querySelectorAll('.fond-modal').length]"),
    [true, true, 0]);
  });

  await t.test("la pastille de mode passe par clair, verre et sombre", async () => {
    for (const mode of ["verre", "sombre", "clair"]) {
      await driver.findElement(By.id("mode-" + mode)).click();
      assert.deepStrictEqual(await driver.executeScript(
        "return [document.documentElement.dataset.mode, Array.from(document.querySelectorAll('.mode-btn.active')).map(e => e.id)]"),
      [mode, ["mode-" + mode]]);
    }
  });

  await t.test("agrandir rend le cadre carre et sans poignees, puis le restaure", { skip: !wm && "no window manager" }, async () => {
    const etat = "return [document.body.classList.contains('fenetre-maximisee'), getComputedStyle(document.querySelector('.master-window')).borderTopLeftRadius, getComputedStyle(document.querySelector('.poignee-redim')).display, getComputedStyle(document.body).paddingTop]";
    assert.deepStrictEqual(await driver.executeScript(etat), [false, "24px", "block", "4px"]);
    await driver.findElement(By.id("btn-fenetre-agrandir")).click();
    await attendre(driver, "return document.body.classList.contains('fenetre-maximisee')");
    assert.deepStrictEqual(await driver.executeScript(etat), [true, "0px", "none", "0px"]);
    await driver.findElement(By.id("btn-fenetre-agrandir")).click();
    await attendre(driver, "return !document.body.classList.contains('fenetre-maximisee')");
    assert.deepStrictEqual(await driver.executeScript(etat), [false, "24px", "block", "4px"]);
  });

  await t.test("reduite ou masquee, la fenetre met ses animations au repos", { skip: !wm && "no window manager", timeout: 120000 }, async () => {
    // Handled from outside, as the desktop does: the page's own window commands stop at
    // what its capabilities grant.
    // No `--sync`: on a loaded machine the window manager can miss a request, and a synced
    // call then waits for ever. Each request is sent again while the page's state is awaited.
    const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8", timeout: 10000 }).trim();
    const id = xdotool("search", "--name", "^Vantelor 4K Raduveva$").split("\n")[0];
    const etat = "return [document.documentElement.hasAttribute('data-au-repos'), fenetreAuRepos(), " +
      "getComputedStyle(document.querySelector('.nav-item-lecteur .nav-icone')).animationPlayState]";
    const attendreEtat = async (attendu, ...demandes) => {
      const fin = Date.now() + 30000;
      for (let n = 0; Date.now() < fin; n++) {
        if (n % 20 === 0) for (const d of demandes) d();
        if (JSON.stringify(await driver.executeScript(etat)) === JSON.stringify(attendu)) return;
        await new Promise((r) => setTimeout(r, 100));
      }
      assert.deepStrictEqual(await driver.executeScript(etat), attendu);
    };
    const activer = () => xdotool("windowactivate", id);
    const enMouvement = [false, false, "running"], auRepos = [true, true, "paused"];
    await attendreEtat(enMouvement, activer);
    // The driver's own click waits for the page to draw again, which a minimised window on
    // a loaded machine may not do: the button is pressed from the page instead.
    await driver.executeScript("setTimeout(function () { document.getElementById('btn-fenetre-reduire').click(); }, 0)");
    await attendreEtat(auRepos);
    await attendreEtat(enMouvement, activer);
    xdotool("windowunmap", id);
    await attendreEtat(auRepos);
    await attendreEtat(enMouvement, () => xdotool("windowmap", id), activer);
  });

  await t.test("un clic de menu change d'onglet, et precedent et suivant rejouent les vues poussees", async () => {
    await driver.findElement(By.css('.nav-item[data-onglet="historique"]')).click();
    const actif = "return [document.querySelector('.view-pane.active').dataset.vue, Array.from(document.querySelectorAll('.nav-item.active')).map(e => e.dataset.onglet).join()]";
    assert.deepStrictEqual(await driver.executeScript(actif), ["historique", "historique"]);
    const vues = await dansLaPage(driver, function (fini) {
      const vues = [];
      enregistrerReconstructeurVue("essai", function (etat) { basculerOnglet(etat.onglet); vues.push(etat.onglet); });
      remplacerVueRacine("essai", { onglet: "historique" });
      basculerOnglet("theme");
      pousserVue("essai", { onglet: "theme" });
      basculerOnglet("reglages");
      pousserVue("essai", { onglet: "reglages" });
      const pas = ["back", "back", "forward"];
      window.addEventListener("popstate", function suivant() {
        if (vues.length === 3) { window.removeEventListener("popstate", suivant); fini(vues); return; }
        setTimeout(function () { history[pas[vues.length]](); }, 0);
      });
      history.back();
    });
    assert.deepStrictEqual(vues, ["theme", "historique", "theme"]);
    assert.deepStrictEqual(await driver.executeScript(actif), ["theme", "theme"]);
    assert.strictEqual(await driver.executeScript("return history.scrollRestoration"), "manual");
  });

  await t.test("le menu cache sur l'onglet navigateur equerre les coins du bas du cadre", async () => {
    const coins = `basculerOnglet(arguments[0]); document.querySelector('.floating-sidebar').hidden = arguments[1];
      const s = getComputedStyle(document.querySelector('.master-window'));
      return [s.borderTopLeftRadius, s.borderBottomLeftRadius, s.borderBottomRightRadius];`;
    assert.deepStrictEqual(await driver.executeScript(coins, "navigateur", true), ["24px", "0px", "0px"]);
    assert.deepStrictEqual(await driver.executeScript(coins, "theme", true), ["24px", "24px", "24px"]);
    assert.deepStrictEqual(await driver.executeScript(coins, "navigateur", false), ["24px", "24px", "24px"]);
  });

  await t.test("un second toast remplace le premier et relance sa minuterie", async () => {
    const r = await dansLaPage(driver, function (fini) {
      const el = document.getElementById("notification-toast");
      afficherNotificationTemporaire("Premier", 600);
      setTimeout(function () {
        afficherNotificationTemporaire("Second", 2500);
        // Well past the first toast's end: the second one must still be up.
        setTimeout(function () {
          const pendant = [el.textContent, el.hidden, el.classList.contains("visible"), getComputedStyle(el).opacity];
          // Then it goes, once its own duration and fade are over; a loaded machine runs
          // the page's timers late, so this waits for the change rather than a fixed time.
          const fin = Date.now() + 10000;
          (function guetter() {
            if (el.hidden || Date.now() > fin) return fini({ pendant: pendant, apres: [el.hidden, el.classList.contains("visible")] });
            setTimeout(guetter, 50);
          })();
        }, 1200);
      }, 300);
    });
    assert.deepStrictEqual(r.pendant, ["Second", false, true, "1"]);
    assert.deepStrictEqual(r.apres, [true, false]);
  });
});
