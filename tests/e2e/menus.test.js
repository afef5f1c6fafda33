// Menus, submenus, lists and the tooltip in the real window, left to right and right to
// left: a submenu opens beside its item and stays open while the pointer travels to it,
// the language lists open under their button, styled, and a tooltip goes with the pointer.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerApplication, dossiersFrais, RACINE, supprimerDossiers } = require("./aide");

const FFMPEG = fs.existsSync(path.join(RACINE, "build/bin/ffmpeg")) ? path.join(RACINE, "build/bin/ffmpeg") : "ffmpeg";
// Where to save cropped pictures of each point in the three modes, and the suffix of their
// names (e.g. "apres"); none: no pictures.
const CLICHES = process.env.VANTELOR_CLICHES;
const SUFFIXE = process.env.VANTELOR_CLICHES_SUFFIXE || "apres";

const script = (driver, code, ...args) => driver.executeScript(code, ...args);
const rect = (driver, selecteur) => script(driver, `const el = document.querySelector(arguments[0]);
  if (!el) return null; const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }`, selecteur);
const visible = (driver, id) => script(driver, `const el = document.getElementById(arguments[0]); return !!el && !el.hidden`, id);

// The pictures of one point, cropped to the union of the given rectangles plus a margin.
async function cliches(driver, point, rects) {
  if (!CLICHES) return;
  fs.mkdirSync(CLICHES, { recursive: true });
  const r = rects.filter(Boolean);
  const x = Math.max(0, Math.floor(Math.min(...r.map((e) => e.left)) - 40));
  const y = Math.max(0, Math.floor(Math.min(...r.map((e) => e.top)) - 40));
  const l = Math.ceil(Math.max(...r.map((e) => e.right)) + 40) - x;
  const h = Math.ceil(Math.max(...r.map((e) => e.bottom)) + 40) - y;
  for (const [mode, effet] of [["clair", false], ["sombre", false], ["verre", true]]) {
    await script(driver, `document.documentElement.setAttribute('data-mode', arguments[0]);
      document.body.classList.toggle('effet-verre-actif', arguments[1])`, mode, effet);
    await driver.sleep(350);
    const brut = path.join(CLICHES, `${point}-${mode}-${SUFFIXE}-brut.png`);
    fs.writeFileSync(brut, await driver.takeScreenshot(), "base64");
    spawnSync("convert", [brut, "-crop", `${l}x${h}+${x}+${y}`, "+repage", "-strip", path.join(CLICHES, `${point}-${mode}-${SUFFIXE}.png`)]);
    fs.rmSync(brut);
  }
  await script(driver, "document.documentElement.setAttribute('data-mode', 'sombre'); document.body.classList.remove('effet-verre-actif')");
}

const hauteurFenetre = 900;

// A submenu beside its menu on the menu's inline-end side (before it right to left), its top
// within a few pixels of its item's unless the window's bottom edge held it up.
function assertACote(menu, item, sous, rtl, nom) {
  const ecart = rtl ? menu.left - sous.right : sous.left - menu.right;
  assert.ok(ecart >= -2 && ecart <= 14, `${nom}: beside its menu ${JSON.stringify({ menu, sous })}`);
  assert.ok(Math.abs(sous.top - item.top) <= 12 || sous.bottom >= hauteurFenetre - 10, `${nom}: level with its item ${JSON.stringify({ item, sous })}`);
}

// A list that drops from its button, on the button's starting edge, inside the window.
function assertSousBouton(bouton, menu, rtl) {
  assert.ok(menu.top >= bouton.bottom && menu.top - bouton.bottom <= 8, `under its button ${JSON.stringify({ bouton, menu })}`);
  assert.ok(Math.abs(rtl ? menu.right - bouton.right : menu.left - bouton.left) <= 2, `on its button's edge ${JSON.stringify({ bouton, menu })}`);
  assert.ok(menu.bottom <= hauteurFenetre - 8, "inside the window");
}

// The pointer from the centre of one element to that of another, in small steps.
async function glisser(driver, de, vers, etapes = 12) {
  const a = await rect(driver, de), b = await rect(driver, vers);
  const [x0, y0, x1, y1] = [a.left + a.width / 2, a.top + a.height / 2, b.left + b.width / 2, b.top + b.height / 2];
  let actions = driver.actions();
  for (let i = 1; i <= etapes; i++) {
    actions = actions.move({ origin: "viewport", x: Math.round(x0 + ((x1 - x0) * i) / etapes), y: Math.round(y0 + ((y1 - y0) * i) / etapes) }).pause(40);
  }
  await actions.perform();
}

async function fenetrePleine(driver) {
  await driver.manage().window().setRect({ x: 0, y: 0, width: 1600, height: 900 });
  await driver.wait(async () => (await script(driver, "return innerWidth")) === 1600, 10000);
}

async function survoler(driver, selecteur) {
  const r = await rect(driver, selecteur);
  await driver.actions().move({ origin: "viewport", x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }).perform();
}

test("les sous-menus du menu des fichiers, de gauche a droite et de droite a gauche", async (t) => {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const source = path.join(dossiers.base, "medias");
  fs.mkdirSync(source, { recursive: true });
  for (const nom of ["aube", "midi"]) {
    const r = spawnSync(FFMPEG, ["-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=20",
      "-metadata", `title=${nom}`, path.join(source, nom + ".mp3")]);
    assert.strictEqual(r.status, 0, String(r.stderr));
  }
  const app = await demarrerApplication({ dossiers });
  const { driver } = app;
  t.after(() => app.fermer());
  await fenetrePleine(driver);
  await script(driver, `window.__CADRE__.dialog.open = () => Promise.resolve([${JSON.stringify(source)}]);
    document.querySelector('.nav-item[data-onglet="lecteur"]').click();
    document.getElementById("btn-bienvenue-autre-dossier").click();`);
  await driver.wait(async () => (await script(driver, "return document.getElementById('lecteur-compte-morceaux').textContent")) === "2 fichiers", 60000);
  await script(driver, `creerPlaylist("Matin"); creerPlaylist("Soir");
    document.querySelector('[data-lecteur-section="musiques"]').click();
    document.querySelector('[data-onglet-musiques="morceaux"]').click();`);
  // WebKitGTK's automation ends a right click with a click of its own: kept from the rows.
  await script(driver, `let apresClicDroit = false;
    document.addEventListener("contextmenu", () => { apresClicDroit = true; }, true);
    document.addEventListener("mousedown", () => { apresClicDroit = false; }, true);
    document.addEventListener("click", (e) => { if (apresClicDroit) { apresClicDroit = false; e.stopImmediatePropagation(); } }, true);`);

  for (const [langue, rtl] of [["fr", false], ["ar", true]]) {
    await t.test(`langue ${langue}`, async () => {
      await script(driver, "appliquerLangue(arguments[0])", langue);
      await script(driver, "document.body.click()");
      const ligne = await driver.findElement({ css: "#lecteur-liste-morceaux .ligne-video-playlist" });
      await driver.actions().move({ origin: ligne }).contextClick().perform();
      await driver.wait(async () => visible(driver, "menu-contexte-fichier"), 10000);

      await survoler(driver, "#menu-fichier-ajouter");
      await driver.wait(async () => visible(driver, "sousmenu-fichier-ajouter"), 5000);
      await cliches(driver, langue === "fr" ? "sous-menu" : "sous-menu-ar", [await rect(driver, "#menu-contexte-fichier"), await rect(driver, "#sousmenu-fichier-ajouter")]);
      assertACote(await rect(driver, "#menu-contexte-fichier"), await rect(driver, "#menu-fichier-ajouter"), await rect(driver, "#sousmenu-fichier-ajouter"), rtl, "Ajouter");

      // Diagonally to the submenu's last item, over the menu's other items, in more than the
      // 200 ms grace of a pointer that went elsewhere.
      await glisser(driver, "#menu-fichier-ajouter", "#menu-fichier-ajouter-playlist");
      assert.ok(await visible(driver, "sousmenu-fichier-ajouter"), "the submenu stayed open on the way");
      await driver.wait(async () => visible(driver, "sousmenu-fichier-ajouter-playlist"), 5000);
      assert.strictEqual(await visible(driver, "sousmenu-fichier-selection"), false, "no other branch opened on the way");
      assertACote(await rect(driver, "#sousmenu-fichier-ajouter"), await rect(driver, "#menu-fichier-ajouter-playlist"),
        await rect(driver, "#sousmenu-fichier-ajouter-playlist"), rtl, "Ajouter a une playlist");
      const noms = await script(driver, `return [...document.querySelectorAll('#sousmenu-fichier-ajouter-playlist .menu-item-libelle')].map((e) => e.textContent)`);
      assert.ok(noms.includes("Matin") && noms.includes("Soir"), JSON.stringify(noms));

      // A pointer that rests on another item opens that branch and closes the first.
      await glisser(driver, "#menu-fichier-ajouter-playlist", "#menu-fichier-afficher", 4);
      await driver.wait(async () => visible(driver, "sousmenu-fichier-afficher"), 5000);
      await driver.wait(async () => !(await visible(driver, "sousmenu-fichier-ajouter")), 5000);
      assertACote(await rect(driver, "#menu-contexte-fichier"), await rect(driver, "#menu-fichier-afficher"), await rect(driver, "#sousmenu-fichier-afficher"), rtl, "Afficher");
      for (const id of ["menu-contexte-fichier", "sousmenu-fichier-afficher"]) {
        const r = await rect(driver, "#" + id);
        assert.ok(r.left >= 0 && r.right <= 1600 && r.top >= 0 && r.bottom <= 900, `${id} inside the window ${JSON.stringify(r)}`);
      }
      await script(driver, "fermerMenuContexte()");
    });
  }
});

test("les listes des langues s'ouvrent sous leur bouton, habillees, hors du menu lateral", async (t) => {
  const app = await demarrerApplication({ assistant: true });
  const { driver } = app;
  t.after(() => app.fermer());
  await fenetrePleine(driver);
  await driver.wait(async () => script(driver, "return initialisationTerminee === true && !document.getElementById('fond-modal-premier-lancement').hidden"), 60000);
  const styleItem = (id) => script(driver, `const item = document.querySelector('#' + arguments[0] + ' button');
    const s = getComputedStyle(item); return { bord: s.borderTopWidth, fond: s.backgroundColor, rembourrage: s.paddingTop, rayon: s.borderTopLeftRadius }`, id);

  for (const [langue, rtl] of [["fr", false], ["ar", true]]) {
    await t.test(`accueil, ${langue}`, async () => {
      await script(driver, "appliquerLangue(arguments[0])", langue);
      await driver.findElement({ id: "btn-premier-lancement-plus-langues" }).click();
      await driver.wait(async () => visible(driver, "premier-lancement-menu-langues"), 5000);
      const bouton = await rect(driver, "#btn-premier-lancement-plus-langues");
      const menu = await rect(driver, "#premier-lancement-menu-langues");
      await cliches(driver, langue === "fr" ? "langues-accueil" : "langues-accueil-ar", [bouton, menu]);
      assertSousBouton(bouton, menu, rtl);
      // Styled as the page's other menu items: no button frame, rounded, padded.
      assert.deepStrictEqual(await styleItem("premier-lancement-menu-langues"), await styleItem("reglages-langue-menu"));
      assert.strictEqual((await styleItem("premier-lancement-menu-langues")).bord, "0px");
      await script(driver, "document.body.click()");
    });
  }
  await script(driver, `fermerModal(document.getElementById("fond-modal-premier-lancement"))`);

  for (const [langue, rtl] of [["fr", false], ["ar", true]]) {
    await t.test(`reglages, ${langue}`, async () => {
      await script(driver, "appliquerLangue(arguments[0]); document.querySelector('.nav-item[data-onglet=\"reglages\"]').click()", langue);
      await driver.findElement({ id: "reglages-langue-bouton" }).click();
      await driver.wait(async () => visible(driver, "reglages-langue-menu"), 5000);
      const bouton = await rect(driver, "#reglages-langue-bouton");
      const menu = await rect(driver, "#reglages-langue-menu");
      const barre = await rect(driver, ".floating-sidebar");
      await cliches(driver, langue === "fr" ? "langues-reglages" : "langues-reglages-ar", [bouton, menu, barre]);
      assert.ok(rtl ? menu.right <= barre.left : menu.left >= barre.right, `not over the sidebar ${JSON.stringify({ barre, menu })}`);
      assertSousBouton(bouton, menu, rtl);
      await script(driver, "document.body.click()");
    });
  }
});

test("l'infobulle part avec le pointeur, aussi quand son element est rendu a nouveau", async (t) => {
  const app = await demarrerApplication();
  const { driver } = app;
  t.after(() => app.fermer());
  await fenetrePleine(driver);
  const infobulle = () => script(driver, `const el = document.getElementById("infobulle-partagee");
    return el.hidden || !el.classList.contains("visible") ? null : el.textContent`);
  const loin = () => driver.actions().move({ origin: "viewport", x: 800, y: 450 }).perform();

  await t.test("le bouton Agrandir de la barre de titre", async () => {
    await survoler(driver, "#btn-fenetre-agrandir");
    await driver.wait(async () => (await infobulle()) === "Agrandir", 5000);
    await cliches(driver, "infobulle-agrandir", [await rect(driver, "#btn-fenetre-agrandir"), await rect(driver, "#infobulle-partagee")]);
    await loin();
    await driver.wait(async () => (await infobulle()) === null, 5000);
    assert.strictEqual(await script(driver, "return document.getElementById('btn-fenetre-agrandir').title"), "Agrandir", "the title is given back");
  });

  await t.test("une carte de theme rendue a nouveau sous le pointeur", async () => {
    await script(driver, `document.querySelector('.nav-item[data-onglet="theme"]').click()`);
    const carte = '.theme-carte[title="Theme 15"]';
    await script(driver, "document.querySelector(arguments[0]).scrollIntoView({ block: 'center' })", carte);
    await survoler(driver, carte);
    await driver.wait(async () => (await infobulle()) === "Theme 15", 5000);
    await cliches(driver, "infobulle-theme", [await rect(driver, carte), await rect(driver, "#infobulle-partagee")]);
    await script(driver, "rafraichirGrillesTheme()");
    await driver.actions().move({ origin: "viewport", x: 20, y: 450 }).perform();
    await driver.wait(async () => (await infobulle()) === null, 5000);
  });

  await t.test("un element remplace sous le pointeur, un defilement, un clic", async () => {
    await script(driver, `const b = document.createElement("button"); b.id = "essai-infobulle"; b.dataset.tooltip = "Essai";
      Object.assign(b.style, { position: "fixed", left: "700px", top: "400px", width: "120px", height: "40px", zIndex: 99999 });
      document.body.appendChild(b);`);
    await survoler(driver, "#essai-infobulle");
    await driver.wait(async () => (await infobulle()) === "Essai", 5000);
    await script(driver, `const b = document.getElementById("essai-infobulle"); b.replaceWith(b.cloneNode(true));`);
    await driver.actions().move({ origin: "viewport", x: 100, y: 800 }).perform();
    await driver.wait(async () => (await infobulle()) === null, 5000);
    await survoler(driver, "#essai-infobulle");
    await driver.wait(async () => (await infobulle()) === "Essai", 5000);
    await driver.actions().click().perform();
    await driver.wait(async () => (await infobulle()) === null, 5000);
    await script(driver, `document.getElementById("essai-infobulle").remove()`);
  });
});
