// The in-app browser in the real window: loopback pages of ours in the child view, looked
// at on the X screen (the native view is not part of the main page's own screenshots) and
// clicked with the real pointer.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { demarrerApplication, invoquer, RACINE } = require("./aide");

const FIXTURES = path.join(RACINE, "tests/fixtures/navigateur");
// The pages' background (tests/fixtures/navigateur/commun.css), and the button's colour in
// the light mode the application starts in.
const FOND_PAGE = [0, 128, 96];
// The button takes the theme's accent, which the first theme finds in its wallpaper after
// start: it is read again at each look at the screen.
let ACCENT = [0xf4, 0x43, 0x36];
async function lireAccent(driver) {
  const hex = await driver.executeScript("return getComputedStyle(document.documentElement).getPropertyValue('--accent-primary').trim()");
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex || "");
  if (m) ACCENT = m.slice(1).map((h) => parseInt(h, 16));
}

// The pages, and two looping videos made for the run.
async function demarrerServeur(t) {
  const medias = fs.mkdtempSync(path.join(os.tmpdir(), "navigateur-medias-"));
  for (const [nom, taille] of [["grande.webm", "640x360"], ["petite.webm", "300x170"]]) {
    execFileSync(path.join(RACINE, "build/bin/ffmpeg"), ["-v", "error", "-y", "-f", "lavfi", "-i",
      `testsrc2=size=${taille}:rate=25:duration=2`, "-c:v", "libvpx", "-b:v", "300k", path.join(medias, nom)]);
  }
  const types = { ".html": "text/html; charset=utf-8", ".css": "text/css", ".webm": "video/webm" };
  const requetes = [];
  const serveur = http.createServer((req, res) => {
    requetes.push(req.url);
    const chemin = new URL(req.url, "http://x").pathname;
    // What a page would have the view save without asking.
    if (chemin.includes("/piece/")) {
      res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Disposition": `attachment; filename="${path.basename(chemin)}"` });
      res.end("#!/bin/sh\necho evil\n");
      return;
    }
    const nom = path.basename(chemin);
    const fichier = [path.join(FIXTURES, nom), path.join(medias, nom)].find((f) => nom && fs.existsSync(f));
    if (!fichier) { res.writeHead(404); res.end(); return; }
    const corps = fs.readFileSync(fichier);
    const type = types[path.extname(nom)] || "application/octet-stream";
    const plage = /^bytes=(\d+)-(\d*)$/.exec(req.headers.range || "");
    if (plage) {
      const debut = Number(plage[1]), fin = plage[2] ? Math.min(Number(plage[2]), corps.length - 1) : corps.length - 1;
      res.writeHead(206, { "Content-Type": type, "Content-Range": `bytes ${debut}-${fin}/${corps.length}`, "Accept-Ranges": "bytes" });
      res.end(corps.subarray(debut, fin + 1));
      return;
    }
    res.writeHead(200, { "Content-Type": type, "Accept-Ranges": "bytes", "Content-Length": corps.length });
    res.end(corps);
  });
  await new Promise((r) => serveur.listen(0, "127.0.0.1", r));
  t.after(() => { serveur.closeAllConnections(); serveur.close(); fs.rmSync(medias, { recursive: true, force: true }); });
  const page = (chemin) => `http://127.0.0.1:${serveur.address().port}/${chemin}`;
  page.requetes = requetes;
  return page;
}

// The files of a download a page started by itself, anywhere in the application's folders
// (home, download folder, data, temporary files).
function fichiersForces(dossier) {
  const trouves = [];
  const parcourir = (d) => {
    let entrees = [];
    try { entrees = fs.readdirSync(d, { withFileTypes: true }); } catch (_) { return; }
    for (const e of entrees) {
      if (e.isDirectory()) parcourir(path.join(d, e.name));
      else if (e.name.startsWith("evil")) trouves.push(path.join(d, e.name));
    }
  };
  parcourir(dossier);
  return trouves;
}

const idFenetre = () => execFileSync("xdotool", ["search", "--onlyvisible", "--name", "^Vantelor 4K Raduveva$"],
  { encoding: "utf8" }).trim().split("\n")[0];

// The main window's place on the X screen.
function origineFenetre() {
  const g = execFileSync("xdotool", ["getwindowgeometry", "--shell", idFenetre()], { encoding: "utf8" });
  return { x: Number(/X=(-?\d+)/.exec(g)[1]), y: Number(/Y=(-?\d+)/.exec(g)[1]) };
}

// The whole X screen as RGB bytes, read at page coordinates of the main window.
function ecran() {
  const o = origineFenetre();
  const rgb = execFileSync("import", ["-window", "root", "-depth", "8", "rgb:-"], { maxBuffer: 64 << 20 });
  const largeur = 1600;
  return {
    pixel(x, y) {
      const i = ((Math.round(y) + o.y) * largeur + Math.round(x) + o.x) * 3;
      return [rgb[i], rgb[i + 1], rgb[i + 2]];
    },
    enregistrer(fichier) {
      fs.mkdirSync(path.dirname(fichier), { recursive: true });
      execFileSync("import", ["-window", "root", fichier]);
    },
  };
}

const proche = (a, b, ecart = 24) => a.every((v, i) => Math.abs(v - b[i]) <= ecart);

function clic(x, y) {
  const o = origineFenetre();
  execFileSync("xdotool", ["mousemove", String(Math.round(o.x + x)), String(Math.round(o.y + y)), "click", "1"]);
}

const touches = (...noms) => execFileSync("xdotool", ["key", "--clearmodifiers", ...noms]);
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

const rect = (driver) => driver.executeScript("return rectNavigateurEnfant()");
const barre = (driver) => driver.executeScript("return document.getElementById('navigateur-barre-adresse').value");

// Where the page's download button is: bottom centre, 28 px up, about 41 px high; its left
// part, beside the icon and the text, shows its plain colour.
const fondBouton = (r) => [r.x + r.largeur / 2 - 62, r.y + r.hauteur - 28 - 20];
const coinPage = (r) => [r.x + r.largeur - 6, r.y + r.hauteur - 6];

async function attendreEcran(driver, condition, message, delai = 45000) {
  let dernier;
  try {
    await driver.wait(async () => {
      const r = await rect(driver);
      await lireAccent(driver);
      dernier = { r, e: ecran() };
      return condition(dernier.e, r);
    }, delai);
  } catch (e) {
    const [x, y] = dernier ? fondBouton(dernier.r) : [0, 0];
    throw new Error(`${message}: button ${dernier && dernier.e.pixel(x, y)}, corner ${dernier && dernier.e.pixel(...coinPage(dernier.r))}`);
  }
}
const boutonVisible = (e, r) => proche(e.pixel(...fondBouton(r)), ACCENT);
const pageVisible = (e, r) => proche(e.pixel(...coinPage(r)), FOND_PAGE);

async function saisir(driver, adresse) {
  await driver.executeScript(`const b = document.getElementById('navigateur-barre-adresse');
    b.value = arguments[0];
    b.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));`, adresse);
}

test("le navigateur integre dans la vraie fenetre", async (t) => {
  const page = await demarrerServeur(t);
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;
  await driver.wait(() => driver.executeScript("return initialisationTerminee === true"), 30000);
  await driver.executeScript(`window.__essai = { demandes: [] };
    window.__CADRE__.event.listen("navigateur-telecharger-demande", (e) => window.__essai.demandes.push(e.payload));`);
  const demandes = () => driver.executeScript("return window.__essai.demandes");

  await t.test("une adresse sans schema est refusee par l'analyse, sans vue", async () => {
    const r = await invoquer(driver, "navigateur_afficher", { url: "exemple.com", x: 0, y: 0, largeur: 400, hauteur: 300 });
    assert.deepStrictEqual(r, { err: "Adresse invalide : il manque le schema (par exemple https://)" });
    assert.ok(!pageVisible(ecran(), await rect(driver)));
  });

  await t.test("une page de 640 x 360 montre le bouton, un clic la met dans la file", async () => {
    await saisir(driver, page("video.html"));
    // The first page also starts the view's web process.
    await attendreEcran(driver, (e, r) => pageVisible(e, r) && boutonVisible(e, r), "the page and its button", 90000);
    assert.strictEqual(await barre(driver), page("video.html"));
    ecran().enregistrer("/work/shots/navigateur/e2e-video.png");
    assert.deepStrictEqual(await demandes(), []);

    clic(...fondBouton(await rect(driver)));
    await driver.wait(async () => (await demandes()).length > 0, 10000);
    const toast = () => driver.executeScript("return document.getElementById('notification-toast-texte').textContent");
    await driver.wait(async () => /a ete ajoute dans Telecharger avec succes/.test(await toast()), 60000);
    assert.match(await toast(), /^"Grande video[^"]*" a ete ajoute dans Telecharger avec succes\.$/);
    // A few more ticks: the flag was cleared after the one request.
    await new Promise((r) => setTimeout(r, 2500));
    assert.deepStrictEqual(await demandes(), [{ url: page("video.html"), titreRepli: null }]);
    const ajouts = await driver.executeScript(
      "return document.getElementById('journal').textContent.split('\\n').filter((l) => l.startsWith(\"Ajoute a la file d'attente\"))");
    assert.strictEqual(ajouts.length, 1, ajouts.join("\n"));
    assert.ok(await driver.executeScript("return document.querySelector('.view-pane[data-vue=\"navigateur\"]').classList.contains('active')"));
  });

  await t.test("changer d'onglet cache la vue et revenir la remontre", async () => {
    await driver.executeScript("document.querySelector('.nav-item[data-onglet=\"telecharger\"]').click()");
    const r = await rect(driver);
    await driver.wait(async () => !pageVisible(ecran(), r), 10000);
    await driver.executeScript("document.querySelector('.nav-item[data-onglet=\"navigateur\"]').click()");
    await attendreEcran(driver, pageVisible, "the view back over its tab");
  });

  await t.test("le meme lien redemande : la question vient au-dessus de la page, la vue revient apres", async () => {
    const fond = () => driver.executeScript("return document.getElementById('fond-modal-doublon-file-attente') !== null");
    // The first entry may have run already: a paused one holds the link without starting.
    await driver.executeScript(`fileAttente.push({ id: 9999, type: "video", url: arguments[0], titre: "Deja la", vignette: null,
      sousTitre: "", info: { title: "Deja la" }, statut: "pause", idTelechargement: null, jeton: 0, pourcentage: null, vitesseMoS: null,
      reglages: null }); dessinerFileAttente();`, page("video.html"));
    const lectures = () => driver.executeScript(
      "return document.getElementById('journal').textContent.split('\\n').filter((l) => l.startsWith(\"Ajoute a la file d'attente\")).length");
    const lecturesAvant = await lectures();
    const r = await rect(driver);
    clic(...fondBouton(r));
    await driver.wait(fond, 10000);
    await driver.wait(async () => !pageVisible(ecran(), r), 10000);
    const panneau = await driver.executeScript(
      "const e = document.querySelector('#fond-modal-doublon-file-attente .modal-centre').getBoundingClientRect(); return [e.left + e.width / 2, e.top + 12]");
    assert.ok(!proche(ecran().pixel(...panneau), FOND_PAGE), "the dialog over the page's place");
    await driver.executeScript("document.getElementById('btn-doublon-annuler').click()");
    await attendreEcran(driver, pageVisible, "the view back once the dialog closed");
    // Cancelled: no second entry.
    assert.strictEqual(await driver.executeScript("return fileAttente.filter((e) => e.id === 9999).length"), 1);
    assert.strictEqual(await lectures(), lecturesAvant);
    await driver.executeScript("retirerDeFileAttente(9999)");
  });

  await t.test("un apercu de 300 x 170 n'a pas de bouton; precedent, suivant et recharger", async () => {
    await saisir(driver, page("apercu.html"));
    await driver.wait(async () => (await barre(driver)) === page("apercu.html?chargement=1"), 20000);
    // Several ticks on the page, and still no button.
    await new Promise((r) => setTimeout(r, 2000));
    await attendreEcran(driver, (e, r) => pageVisible(e, r) && proche(e.pixel(...fondBouton(r)), FOND_PAGE), "no button");

    await driver.executeScript("document.getElementById('navigateur-btn-precedent').click()");
    await driver.wait(async () => (await barre(driver)) === page("video.html"), 20000);
    await driver.executeScript("document.getElementById('navigateur-btn-suivant').click()");
    await driver.wait(async () => (await barre(driver)) === page("apercu.html?chargement=1"), 20000);
    await driver.executeScript("document.getElementById('navigateur-btn-recharger').click()");
    await driver.wait(async () => (await barre(driver)) === page("apercu.html?chargement=2"), 20000);
  });

  await t.test("la vue suit la fenetre redimensionnee", async () => {
    const avant = await rect(driver);
    const taille = await driver.executeScript("return [window.innerWidth, window.innerHeight]");
    execFileSync("xdotool", ["windowsize", idFenetre(), String(taille[0] + 160), String(taille[1] + 90)]);
    await driver.wait(async () => (await rect(driver)).largeur > avant.largeur, 10000);
    await attendreEcran(driver, pageVisible, "the view at the new corner");
    const r = await rect(driver);
    assert.ok(!proche(ecran().pixel(r.x + r.largeur + 4, r.y + r.hauteur / 2), FOND_PAGE), "nothing of the page right of the tab");
  });

  for (const [nom, fichier] of [["une racine fantome", "fantome.html"], ["un grand cadre de meme origine", "cadre.html"]]) {
    await t.test(`le bouton sur la video d'${nom}`, async () => {
      await saisir(driver, page(fichier));
      await attendreEcran(driver, (e, r) => pageVisible(e, r) && boutonVisible(e, r), fichier);
    });
  }

  await t.test("une page hostile ne fabrique aucune demande et ne voit pas le pont", async () => {
    const avant = (await demandes()).length;
    await saisir(driver, page("hostile.html"));
    await driver.wait(async () => (await barre(driver)) === page("hostile.html#cadre=undefined,undefined"), 20000);
    await attendreEcran(driver, (e, r) => pageVisible(e, r) && boutonVisible(e, r), "the button despite the page");
    await new Promise((r) => setTimeout(r, 3000));
    assert.strictEqual((await demandes()).length, avant);
  });

  const ajoutsFile = () => driver.executeScript(
    "return document.getElementById('journal').textContent.split('\\n').filter((l) => l.startsWith(\"Ajoute a la file d'attente\")).length");
  const demandesDe = (par) => page.requetes.filter((u) => u.includes(`par=${par}`));

  await t.test("une page ne telecharge rien par une etiquette, un voile ou le focus; un vrai clic, une fois", async () => {
    const avant = (await demandes()).length, fileAvant = await ajoutsFile();
    // A label that names the button, clicked every 600 ms.
    await saisir(driver, page("etiquette.html"));
    await attendreEcran(driver, (e, r) => pageVisible(e, r) && boutonVisible(e, r), "the button beside the label");
    await pause(4000);
    assert.strictEqual((await demandes()).length, avant, "a label's activation");

    // The page's style sheet lays the button transparent over the page, its script fades and
    // moves it: a click anywhere on the page, and where the button stood, sends nothing.
    await saisir(driver, page("voile.html"));
    await driver.wait(async () => (await barre(driver)) === page("voile.html"), 20000);
    await pause(2500);
    let r = await rect(driver);
    clic(r.x + r.largeur / 2, r.y + r.hauteur / 3);
    clic(...fondBouton(r));
    clic(r.x + r.largeur / 2, r.y + r.hauteur - 28 - 20);
    // The page keeps the button focused: space and enter, once the view has the keys.
    await saisir(driver, page("focus.html"));
    await attendreEcran(driver, (e, r2) => pageVisible(e, r2) && boutonVisible(e, r2), "the button of the focus page");
    r = await rect(driver);
    clic(r.x + 20, r.y + 20);
    await pause(500);
    touches("space", "Return", "space");
    await pause(2500);
    assert.strictEqual((await demandes()).length, avant, "an overlay or a key");
    assert.strictEqual(await ajoutsFile(), fileAvant);
    for (const par of ["etiquette", "voile", "focus"]) assert.deepStrictEqual(demandesDe(par), [], par);

    // A person's click on the button, on the label's page, is one request.
    await saisir(driver, page("etiquette.html"));
    await attendreEcran(driver, (e, r2) => pageVisible(e, r2) && boutonVisible(e, r2), "the button beside the label");
    clic(...fondBouton(await rect(driver)));
    await driver.wait(async () => (await demandes()).length > avant, 10000);
    await pause(2500);
    const nouvelles = (await demandes()).slice(avant);
    assert.deepStrictEqual(nouvelles, [{ url: page("grande.webm?par=etiquette"), titreRepli: "Etiquette" }]);
    // Its entry, once the link is read: what the next test counts from.
    await driver.wait(async () => (await ajoutsFile()) > fileAvant, 90000);
  });

  await t.test("aucun telechargement ne part seul de la page", async () => {
    const avant = (await demandes()).length, fileAvant = await ajoutsFile();
    for (const voie of ["cadre", "lien", "adresse", "blob", "data"]) {
      const requetes = page.requetes.length;
      await saisir(driver, page(`telechargements-forces.html?${voie}`));
      if (voie === "adresse") await driver.wait(() => page.requetes.slice(requetes).some((u) => u.includes("/piece/")), 20000);
      else await driver.wait(async () => (await barre(driver)) === page(`telechargements-forces.html?${voie}-essaye`), 20000);
      await pause(1500);
      assert.deepStrictEqual(fichiersForces(app.dossiers.base), [], voie);
    }
    assert.strictEqual((await demandes()).length, avant);
    assert.strictEqual(await ajoutsFile(), fileAvant);
    // The view still shows the page it was on: the refused attachment loaded nothing.
    assert.strictEqual(await barre(driver), page("telechargements-forces.html?data-essaye"));
  });

  await t.test("une page a l'adresse trop longue ne telecharge pas la page d'avant", async () => {
    await saisir(driver, page("video.html?par=avant"));
    await driver.wait(async () => (await barre(driver)) === page("video.html?par=avant"), 20000);
    const avant = (await demandes()).length, fileAvant = await ajoutsFile();
    const longue = page("video.html?par=longue&" + "x".repeat(9000));
    await saisir(driver, longue);
    await driver.wait(() => page.requetes.some((u) => u.includes("par=longue")), 20000);
    // A few ticks on the page, whose button shows over its video.
    await pause(2500);
    await attendreEcran(driver, (e, r) => pageVisible(e, r) && boutonVisible(e, r), "the long page's button");
    clic(...fondBouton(await rect(driver)));
    await pause(3000);
    assert.deepStrictEqual((await demandes()).slice(avant), []);
    assert.strictEqual(await ajoutsFile(), fileAvant);
  });

  await t.test("les liens vers une nouvelle fenetre s'ouvrent dans la vue", async () => {
    await saisir(driver, page("liens.html"));
    await driver.wait(async () => (await barre(driver)) === page("video.html?par=lien"), 20000);
    await saisir(driver, page("liens.html#ouvrir"));
    await driver.wait(async () => (await barre(driver)) === page("video.html?par=open"), 20000);
  });

  await t.test("une page figee n'arrete ni le bouton des pages suivantes ni son site", async () => {
    await saisir(driver, page("figee.html"));
    await driver.wait(async () => (await barre(driver)) === page("figee.html"), 20000);
    await pause(4000);
    // Another site, then the frozen page's own site again.
    for (const adresse of [page("video.html?par=apres-figee").replace("127.0.0.1", "localhost"), page("video.html?par=retour")]) {
      await saisir(driver, adresse);
      await driver.wait(async () => (await barre(driver)) === adresse, 30000, adresse);
      await attendreEcran(driver, (e, r) => pageVisible(e, r) && boutonVisible(e, r), `the button of ${adresse}`);
    }
  });

  await t.test("l'accueil cache la vue et remet les tuiles", async () => {
    await driver.executeScript("document.getElementById('navigateur-btn-accueil').click()");
    const r = await driver.executeScript("const e = document.querySelector('.carte-page-depart').getBoundingClientRect(); return [e.left, e.top, e.width]");
    assert.ok(r[2] > 0);
    assert.strictEqual(await barre(driver), "");
    await driver.wait(async () => !pageVisible(ecran(), { x: r[0], y: r[1], largeur: 12, hauteur: 12 }), 10000);
  });
});
