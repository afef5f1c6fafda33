// The file menu in the real window over a generated library: a right click opens it at the
// pointer, checked rows make the targets, "Lire ensuite" inserts after the current track,
// the properties show the file, and a confirmed deletion removes the files from the disk
// and every view, also when it stops midway on a folder that refuses it.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerApplication, dossiersFrais, RACINE, supprimerDossiers } = require("./aide");

const FFMPEG = fs.existsSync(path.join(RACINE, "build/bin/ffmpeg")) ? path.join(RACINE, "build/bin/ffmpeg") : "ffmpeg";
// Where to save pictures of the menu and its dialogs in the three modes; none: no pictures.
const CLICHES = process.env.VANTELOR_CLICHES;

function generer(fichier, titre, album) {
  fs.mkdirSync(path.dirname(fichier), { recursive: true });
  const r = spawnSync(FFMPEG, ["-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=60",
    "-metadata", `title=${titre}`, "-metadata", "artist=Nova", "-metadata", `album=${album}`, fichier]);
  assert.strictEqual(r.status, 0, String(r.stderr));
}

// Tracks long enough that none ends, and the queue moves on, while a test runs.
// A folder the application may not delete from: read-only for a user, immutable for root
// (who writes through permissions).
function verrouiller(dossier, oui) {
  if (process.getuid && process.getuid() === 0) {
    const r = spawnSync("chattr", [oui ? "+i" : "-i", dossier]);
    assert.strictEqual(r.status, 0, String(r.stderr));
  } else {
    fs.chmodSync(dossier, oui ? 0o555 : 0o755);
  }
}

const script = (driver, code, ...args) => driver.executeScript(code, ...args);
const cheminsListe = (driver) => script(driver, `return [...document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist")].map((l) => l.dataset.chemin)`);
const ligne = (driver, chemin) => driver.executeScript(`return [...document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist")].find((l) => l.dataset.chemin === arguments[0])`, chemin);
const cocher = (driver, chemins) => script(driver, `for (const l of document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist"))
  if (arguments[0].includes(l.dataset.chemin)) { const c = l.querySelector("input"); c.checked = true; marquerListeAvecCoches(c); }`, chemins);
const nomsFile = (driver) => script(driver, "return fileDattente.map((e) => e.fichier.nom)");
const choisir = (driver, id) => script(driver, `document.getElementById(arguments[0]).click()`, id);

async function clicDroit(driver, chemin, x = 40, y = 10) {
  const el = await ligne(driver, chemin);
  await script(driver, "arguments[0].scrollIntoView({ block: 'center' })", el);
  await driver.actions().move({ origin: el, x, y }).contextClick().perform();
  await driver.wait(async () => script(driver, "return !document.getElementById('menu-contexte-fichier').hidden"), 10000);
}

async function cliches(driver, nom) {
  if (!CLICHES) return;
  fs.mkdirSync(CLICHES, { recursive: true });
  // The glass mode twice: with the glass effect off, then on (translucent, blurred menus).
  for (const [mode, effet] of [["clair", false], ["verre", false], ["verre", true], ["sombre", false]]) {
    await script(driver, `document.documentElement.setAttribute('data-mode', '${mode}'); document.body.classList.toggle('effet-verre-actif', ${effet})`);
    await driver.sleep(350);
    fs.writeFileSync(path.join(CLICHES, `menu-${nom}-${mode}${effet ? "-effet" : ""}.png`), await driver.takeScreenshot(), "base64");
  }
  await script(driver, "document.body.classList.remove('effet-verre-actif')");
}

test("le menu des fichiers dans la vraie fenetre", async (t) => {
  const dossiers = dossiersFrais();
  const source = path.join(dossiers.base, "medias", "Bibliotheque");
  const verrou = path.join(source, "Verrou");
  t.after(() => {
    try { verrouiller(verrou, false); } catch (_) { /* already open */ }
    return supprimerDossiers(dossiers);
  });
  const pistes = {};
  for (const [nom, dossier, album] of [["Aube", "Lumiere", "Lumiere"], ["Midi", "Lumiere", "Lumiere"], ["Soir", "Lumiere", "Lumiere"],
    ["Brume", "Ciel", "Ciel"], ["Neige", "Ciel", "Ciel"], ["Pluie", "Verrou", "Ciel"], ["Vent", "Ciel", "Ciel"]]) {
    pistes[nom] = path.join(source, dossier, nom.toLowerCase() + ".mp3");
    generer(pistes[nom], nom, album);
  }
  const app = await demarrerApplication({ dossiers });
  const { driver } = app;
  t.after(() => app.fermer({ garderDossiers: true }));
  // WebKitGTK's automation ends a right click with a left release and a click, which a
  // real right click does not give: that click is kept from the page's rows.
  await script(driver, `let apresClicDroit = false;
    document.addEventListener("contextmenu", () => { apresClicDroit = true; }, true);
    document.addEventListener("mousedown", () => { apresClicDroit = false; }, true);
    document.addEventListener("click", (e) => { if (apresClicDroit) { apresClicDroit = false; e.stopImmediatePropagation(); } }, true);`);
  await script(driver, `window.__CADRE__.dialog.open = () => Promise.resolve([${JSON.stringify(source)}]);
    document.querySelector('.nav-item[data-onglet="lecteur"]').click();
    document.getElementById("btn-bienvenue-autre-dossier").click();`);
  await driver.wait(async () => (await script(driver, "return document.getElementById('lecteur-compte-morceaux').textContent")) === "7 fichiers", 60000);
  await script(driver, `document.querySelector('[data-lecteur-section="musiques"]').click();
    document.querySelector('[data-onglet-musiques="morceaux"]').click();`);

  await t.test("un clic droit ouvre le menu au pointeur, dans la fenetre", async () => {
    const el = await ligne(driver, pistes.Aube);
    // The pointer moves to the row's centre, then by the offsets.
    const r = await script(driver, "const r = arguments[0].getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }", el);
    await clicDroit(driver, pistes.Aube, 40, 10);
    const m = await script(driver, `const r = document.getElementById('menu-contexte-fichier').getBoundingClientRect();
      return { gauche: r.left, haut: r.top, droite: r.right, bas: r.bottom, l: innerWidth, h: innerHeight }`);
    assert.ok(m.gauche >= 0 && m.haut >= 0 && m.droite <= m.l && m.bas <= m.h, JSON.stringify(m));
    const px = r.x + 40, py = r.y + 10;
    // Beside the pointer: one corner of the menu stands 4 px above or below it and 8 px left or right of it.
    assert.ok(Math.min(Math.abs(m.gauche - (px + 8)), Math.abs(m.droite - (px - 8))) <= 2, JSON.stringify({ m, px }));
    assert.ok(Math.min(Math.abs(m.haut - (py + 4)), Math.abs(m.bas - (py - 4))) <= 2 || m.haut === 8, JSON.stringify({ m, py }));
    assert.ok(m.haut <= py && py <= m.bas, "the pointer's height is within the menu's");
    // Hovering opens the sub-menus beside their items.
    const ajouter = await driver.findElement({ id: "menu-fichier-ajouter" });
    await driver.actions().move({ origin: ajouter }).perform();
    await driver.wait(async () => script(driver, "return !document.getElementById('sousmenu-fichier-ajouter').hidden"), 5000);
    const playlist = await driver.findElement({ id: "menu-fichier-ajouter-playlist" });
    await driver.actions().move({ origin: playlist }).perform();
    await driver.wait(async () => script(driver, "return !document.getElementById('sousmenu-fichier-ajouter-playlist').hidden"), 5000);
    const textes = await script(driver, `return [...document.querySelectorAll('#sousmenu-fichier-ajouter-playlist .menu-item-libelle')].map((e) => e.textContent)`);
    assert.deepStrictEqual(textes, ["Creer une playliste..."]);
    await cliches(driver, "ajouter");
    await driver.actions().move({ origin: await driver.findElement({ id: "menu-fichier-afficher" }) }).perform();
    await driver.wait(async () => script(driver, "return !document.getElementById('sousmenu-fichier-afficher').hidden"), 5000);
    assert.strictEqual(await script(driver, "return document.getElementById('sousmenu-fichier-ajouter').hidden"), true, "one branch at a time");
    await cliches(driver, "afficher");
    await driver.actions().move({ origin: await driver.findElement({ id: "menu-fichier-selection" }) }).perform();
    await cliches(driver, "selection");
    await script(driver, "document.body.click()");
    assert.strictEqual(await script(driver, "return document.getElementById('menu-contexte-fichier').hidden"), true);
  });

  await t.test("un clic droit sur une ligne cochee vise toutes les lignes cochees, sur une autre cette ligne seule", async () => {
    await cocher(driver, [pistes.Aube, pistes.Soir]);
    await clicDroit(driver, pistes.Soir);
    await choisir(driver, "menu-fichier-lire");
    await script(driver, "elLecteurMedia.pause()");
    assert.deepStrictEqual(await nomsFile(driver), ["Aube", "Soir"]);
    await cocher(driver, [pistes.Aube, pistes.Soir]);
    await clicDroit(driver, pistes.Midi);
    await choisir(driver, "menu-fichier-lire");
    await script(driver, "elLecteurMedia.pause()");
    assert.deepStrictEqual(await nomsFile(driver), ["Midi"]);
  });

  await t.test("Lire ensuite place les lignes cochees, dans leur ordre, juste apres le titre en cours", async () => {
    // A queue of Midi (current, held still) and Brume.
    await script(driver, `elLecteurMedia.pause();
      fileDattente = ["Midi", "Brume"].map((n) => ({ fichier: bibliothequeReelle.find((f) => f.nom === n), manuel: true }));
      indexLectureActuelle = 0; rafraichirApresChangementFile();`);
    await cocher(driver, [pistes.Aube, pistes.Soir]);
    await clicDroit(driver, pistes.Aube);
    await choisir(driver, "menu-fichier-lire-ensuite");
    assert.deepStrictEqual(await nomsFile(driver), ["Midi", "Aube", "Soir", "Brume"]);
    assert.strictEqual(await script(driver, "return indexLectureActuelle"), 0);
  });

  await t.test("Ajouter a une playlist met les lignes cochees dans la playliste choisie, que sa page liste", async () => {
    await script(driver, `creerPlaylist("Route", "note")`);
    await cocher(driver, [pistes.Brume, pistes.Vent]);
    await clicDroit(driver, pistes.Vent);
    const items = await script(driver, `return [...document.querySelectorAll("#sousmenu-fichier-ajouter-playlist button")].map((b) => b.textContent)`);
    assert.deepStrictEqual(items, ["Route"]);
    await script(driver, `document.querySelector("#sousmenu-fichier-ajouter-playlist button").click()`);
    const id = await script(driver, "return playlistsNommees[0].id");
    await script(driver, "ouvrirPlaylistDetail(arguments[0])", id);
    await driver.wait(async () => (await script(driver, `return document.querySelectorAll("#lecteur-page-detail-generique .ligne-video-playlist").length`)) === 2, 10000);
    const chemins = await script(driver, `return [...document.querySelectorAll("#lecteur-page-detail-generique .ligne-video-playlist")].map((l) => l.dataset.chemin)`);
    assert.deepStrictEqual(chemins.sort(), [pistes.Brume, pistes.Vent].sort());
    await script(driver, "history.back()");
    await driver.wait(async () => script(driver, `return !document.getElementById("lecteur-page-detail-generique").classList.contains("ouvert")`), 10000);
  });

  await t.test("les proprietes montrent le chemin, la taille et la duree du fichier", async () => {
    await clicDroit(driver, pistes.Neige);
    await choisir(driver, "menu-fichier-proprietes");
    await driver.wait(async () => script(driver, "return elFondProprietesFichier.isConnected && elFondProprietesFichier.classList.contains('ouvert')"), 10000);
    const lignes = await script(driver, `return [...document.querySelectorAll('#liste-proprietes-fichier .ligne-propriete-fichier')]
      .map((l) => [l.children[0].textContent, l.children[1].textContent])`);
    const taille = Math.round(fs.statSync(pistes.Neige).size / 1024) + " Ko";
    assert.deepStrictEqual(lignes, [["Nom", "Neige"], ["Artiste", "Nova"], ["Album", "Ciel"], ["Duree", "1:00"], ["Taille", taille],
      ["Emplacement", pistes.Neige]]);
    await cliches(driver, "proprietes");
    await script(driver, "document.getElementById('btn-fermer-proprietes-fichier').click()");
    assert.strictEqual(await script(driver, "return document.getElementById('fond-modal-proprietes-fichier') === null"), true);
  });

  await t.test("supprimer deux fichiers coches apres confirmation les retire du disque et de toutes les vues", async () => {
    await cocher(driver, [pistes.Aube, pistes.Midi]);
    await clicDroit(driver, pistes.Midi);
    await choisir(driver, "menu-fichier-supprimer");
    assert.strictEqual(await script(driver, "return document.getElementById('texte-confirmation-suppression-fichier').textContent"),
      "Supprimer definitivement ces 2 fichiers de votre ordinateur ? Cette action est irreversible.");
    await cliches(driver, "confirmation");
    assert.ok(fs.existsSync(pistes.Aube) && fs.existsSync(pistes.Midi), "nothing before the confirmation");
    await choisir(driver, "btn-confirmer-suppression-fichier");
    await driver.wait(async () => !(await cheminsListe(driver)).includes(pistes.Aube), 10000);
    assert.ok(!fs.existsSync(pistes.Aube) && !fs.existsSync(pistes.Midi));
    assert.ok(fs.existsSync(pistes.Soir));
    assert.strictEqual((await cheminsListe(driver)).length, 5);
    assert.strictEqual(await script(driver, "return document.getElementById('lecteur-compte-morceaux').textContent"), "5 fichiers");
    assert.deepStrictEqual(await nomsFile(driver), ["Soir", "Brume"], "the queue loses them too");
    assert.strictEqual(await script(driver, "return bibliothequeReelle.some((f) => f.nom === 'Aube' || f.nom === 'Midi')"), false);
    await script(driver, `document.querySelector('[data-onglet-musiques="album"]').click()`);
    const badge = await script(driver, `return [...document.querySelectorAll('#lecteur-grille-albums .lecteur-carte-album')]
      .filter((c) => c.querySelector('.lecteur-carte-album-titre').textContent === 'Lumiere').map((c) => c.querySelector('.lecteur-carte-album-badge')?.textContent)`);
    assert.deepStrictEqual(badge, [], "an album of one track is no longer shown");
    assert.strictEqual(await script(driver, "return elFondSuppressionFichier.isConnected"), false);
    await script(driver, `document.querySelector('[data-onglet-musiques="morceaux"]').click()`);
  });

  await t.test("une suppression refusee en chemin laisse les listes fideles au disque", async () => {
    verrouiller(verrou, true);
    // Brume, Neige, Pluie (refused), Vent: by name, the order of the list.
    await cocher(driver, [pistes.Brume, pistes.Neige, pistes.Pluie, pistes.Vent]);
    await clicDroit(driver, pistes.Brume);
    await choisir(driver, "menu-fichier-supprimer");
    await choisir(driver, "btn-confirmer-suppression-fichier");
    await driver.wait(async () => !(await cheminsListe(driver)).includes(pistes.Neige), 10000);
    assert.ok(!fs.existsSync(pistes.Brume) && !fs.existsSync(pistes.Neige));
    assert.ok(fs.existsSync(pistes.Pluie) && fs.existsSync(pistes.Vent));
    assert.deepStrictEqual((await cheminsListe(driver)).sort(), [pistes.Pluie, pistes.Soir, pistes.Vent].sort());
    const journal = await script(driver, "return document.getElementById('journal').textContent");
    assert.match(journal, new RegExp("Suppression impossible : Impossible de supprimer le fichier : .*\\(" + pistes.Pluie.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + "\\)"));
    assert.match(await script(driver, "return document.getElementById('notification-toast-texte').textContent"), /^"Pluie" n'a pas pu etre supprime : /);
    assert.strictEqual(await script(driver, "return elFondSuppressionFichier.isConnected"), true);
  });
});
