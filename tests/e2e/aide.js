// Starts the real application under WebKitWebDriver with fresh data, home and temporary
// folders, and calls the bridge from its page.
"use strict";
const { spawn, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
const assert = require("node:assert");
const { Builder } = require("selenium-webdriver");

const RACINE = process.env.RADUVEVA_RACINE || path.resolve(__dirname, "../..");
// RADUVEVA_BINAIRE: another build of the application (scripts/test's sanitizer build).
const BINAIRE = process.env.RADUVEVA_BINAIRE || path.join(RACINE, "build", "vantelor-raduveva");

// Each test file runs in its own process and gets its own X display and session bus, so
// that files run side by side: the clipboard, the window manager and the single-instance
// hand-over stay within the file, whose restarts and second launches still find its bus.
// They are set in this process's environment before any test runs, so that everything the
// file starts (WebKitWebDriver, xclip, a second launch) uses them.
const ENVIRONNEMENT = environnementPrive();

// The parent-death signal ends the display, the bus and the drivers with this process,
// however it ends, a failed or killed test included.
function lancerLie(commande, args, options) {
  return spawn("setpriv", ["--pdeathsig", "TERM", "--", commande, ...args], options);
}

// The first line a child writes into `fichier` (through the descriptor it was given),
// waited for synchronously: the environment must exist before the test file goes on.
function attendreLigne(fichier, processus, nom, lireErreurs) {
  const fin = Date.now() + 30000;
  const pause = new Int32Array(new SharedArrayBuffer(4));
  for (;;) {
    const texte = fs.readFileSync(fichier, "utf8");
    if (texte.includes("\n")) return texte.slice(0, texte.indexOf("\n")).trim();
    if (!vivant(processus.pid) || Date.now() > fin) throw new Error(`${nom} did not start: ${lireErreurs()}`);
    Atomics.wait(pause, 0, 0, 20);
  }
}

// A zombie counts as gone: nothing reaps it while the loop above holds the thread.
function vivant(pid) {
  try { return !/^\S+ \(.*\) Z/.test(fs.readFileSync(`/proc/${pid}/stat`, "utf8")); } catch (_) { return false; }
}

function environnementPrive() {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), "vantelor-e2e-session-"));
  const journal = (nom) => fs.openSync(path.join(dossier, nom), "w");
  const lire = (nom) => () => { try { return fs.readFileSync(path.join(dossier, nom), "utf8"); } catch (_) { return ""; } };
  try {
    // -displayfd: the server takes the first free display number and writes it once it
    // accepts connections; -noreset keeps it as it is when its last client leaves.
    const x = lancerLie("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x900x24", "-nolisten", "tcp", "-noreset"],
      { stdio: ["ignore", "ignore", journal("xvfb.err"), journal("affichage")] });
    const display = ":" + attendreLigne(path.join(dossier, "affichage"), x, "Xvfb", lire("xvfb.err"));
    process.env.DISPLAY = display;
    // Another X session's cookie or a Wayland compositor would lead clients elsewhere.
    delete process.env.XAUTHORITY;
    delete process.env.WAYLAND_DISPLAY;
    const bus = lancerLie("dbus-daemon", ["--session", "--nofork", "--nosyslog", "--print-address=3"],
      { stdio: ["ignore", "ignore", journal("dbus.err"), journal("adresse")] });
    process.env.DBUS_SESSION_BUS_ADDRESS = attendreLigne(path.join(dossier, "adresse"), bus, "dbus-daemon", lire("dbus.err"));
    for (const p of [x, bus]) p.unref();
    return { display, bus: process.env.DBUS_SESSION_BUS_ADDRESS };
  } finally {
    fs.rmSync(dossier, { recursive: true, force: true });
  }
}

function portLibre() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
    s.on("error", reject);
  });
}

async function attendrePort(port, delaiMs) {
  const fin = Date.now() + delaiMs;
  while (Date.now() < fin) {
    const ok = await new Promise((r) => {
      const c = net.connect(port, "127.0.0.1", () => { c.end(); r(true); });
      c.on("error", () => r(false));
    });
    if (ok) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error("WebKitWebDriver did not start");
}

function dossiersFrais() {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), "vantelor-e2e-"));
  const d = { base, donnees: path.join(base, "data"), home: path.join(base, "home"), tmp: path.join(base, "tmp") };
  for (const k of ["donnees", "home", "tmp"]) fs.mkdirSync(d[k], { recursive: true });
  return d;
}

// The applications started and not yet closed. A test removes its folders only once the
// applications on them are gone (`supprimerDossiers`): an application still writing there
// would make the removal fail, and a still running one would take the next launch's
// hand-over.
const ouvertes = new Set();

async function supprimerDossiers(dossiers) {
  for (const app of [...ouvertes]) if (app.dossiers.base === dossiers.base) await app.fermer({ garderDossiers: true });
  fs.rmSync(dossiers.base, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}

// options: { env, args, dossiers, assistant } ; answers { driver, dossiers, fermer }
async function demarrerApplication(options = {}) {
  const dossiers = options.dossiers || dossiersFrais();
  const port = await portLibre();
  const env = {
    ...process.env,
    XDG_DATA_HOME: dossiers.donnees, HOME: dossiers.home, TMPDIR: dossiers.tmp,
    WEBKIT_DISABLE_DMABUF_RENDERER: "1", DISPLAY: ENVIRONNEMENT.display, DBUS_SESSION_BUS_ADDRESS: ENVIRONNEMENT.bus,
    ...(options.env || {}),
  };
  const pilote = lancerLie("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "ignore", "pipe"] });
  let erreurs = "";
  pilote.stderr.on("data", (d) => { erreurs += d; });
  // A test that fails between this start and its `fermer` must not keep the file's process
  // alive: once its tests are done it exits, and the parent-death signal ends the driver.
  pilote.unref();
  pilote.stderr.unref();
  await attendrePort(port, 30000);
  const capacites = {
    browserName: "vantelor-raduveva",
    "webkitgtk:browserOptions": { binary: BINAIRE, args: ["--automation", ...(options.args || [])] },
  };
  let driver;
  try {
    // A launch that finds a running instance hands over and exits: the session would then
    // wait for ever, so it gets a deadline, generous for a loaded machine.
    let minuterie;
    driver = await Promise.race([
      new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capacites).build(),
      new Promise((_, rej) => { minuterie = setTimeout(() => rej(new Error("no session within 60 s")), 60000); }),
    ]).finally(() => clearTimeout(minuterie));
  } catch (e) {
    pilote.kill("SIGKILL");
    throw new Error(`session refused: ${e.message}\n${erreurs}`);
  }
  // Page scripts that wait for the real tools (a download, an update) take longer when
  // other files run beside them.
  await driver.manage().setTimeouts({ script: 120000 });
  await attendrePage(driver);
  let fermeture = null;
  const app = {
    driver, dossiers, port,
    // Whether the application is gone within the delay, without ending it.
    async attendreFin(delaiMs) {
      await attendreFinEnfants(pilote.pid, delaiMs);
      try { return fs.readFileSync(`/proc/${pilote.pid}/task/${pilote.pid}/children`, "utf8").trim() === ""; } catch (_) { return true; }
    },
    // Ends the session and waits for the application to be gone, so that the next start
    // is a first instance again; `garderDossiers` keeps the data for a restart.
    // Closing twice waits for the first closing.
    async fermer({ garderDossiers = false } = {}) {
      ouvertes.delete(app);
      if (!fermeture) {
        fermeture = (async () => {
          try { await driver.quit(); } catch (_) { /* the window may be gone already */ }
          await attendreFinEnfants(pilote.pid, 30000);
          pilote.kill("SIGTERM");
        })();
      }
      await fermeture;
      if (!garderDossiers && !options.dossiers) fs.rmSync(dossiers.base, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    },
  };
  ouvertes.add(app);
  if (!options.assistant) await fermerAssistantPremierLancement(driver);
  return app;
}

// The application runs as a child of WebKitWebDriver.
async function attendreFinEnfants(pid, delaiMs) {
  const fin = Date.now() + delaiMs;
  while (Date.now() < fin) {
    let enfants = "";
    try { enfants = fs.readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").trim(); } catch (_) { return; }
    if (!enfants) return;
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function attendrePage(driver) {
  await driver.wait(async () => driver.executeScript("return document.readyState === 'complete' && !!window.__CADRE__"), 60000);
}

// Fresh data opens the first-launch assistant over the whole page at the end of the
// start-up; a test about something else closes it, unsaved, so that its clicks land.
async function fermerAssistantPremierLancement(driver) {
  await driver.wait(async () => driver.executeScript(
    "return typeof initialisationTerminee === 'undefined' || initialisationTerminee === true"), 60000);
  await driver.executeScript(`const fond = document.getElementById("fond-modal-premier-lancement");
    if (fond && fond.isConnected) fermerModal(fond);`);
}

// Calls a host command from the page; answers { ok } or { err }.
async function invoquer(driver, commande, args) {
  return driver.executeAsyncScript(function (commande, args, fini) {
    window.__CADRE__.core.invoke(commande, args).then(
      function (v) { fini({ ok: v === undefined ? null : v }); },
      function (e) { fini({ err: typeof e === "string" ? e : String(e && e.message || e) }); });
  }, commande, args === undefined ? {} : args);
}

// Runs an async function body in the page (it receives `fini` as its last argument).
async function dansLaPage(driver, fonction, ...args) {
  return driver.executeAsyncScript(fonction, ...args);
}

// The loopback media server of tests/fixtures/serveur_media.py in a fresh folder; `debit`
// is the byte rate of its /lent/ paths.
async function demarrerServeurMedia({ debit } = {}) {
  const readline = require("node:readline");
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), "serveur-media-"));
  const args = [path.join(RACINE, "tests/fixtures/serveur_media.py"), "--dossier", path.join(dossier, "media"),
    "--ffmpeg", path.join(RACINE, "build/bin/ffmpeg")];
  if (debit) args.push("--debit", String(debit));
  const serveur = lancerLie("python3", args, { stdio: ["ignore", "pipe", "inherit"] });
  const ligne = await new Promise((resolve, reject) => {
    readline.createInterface({ input: serveur.stdout }).once("line", resolve);
    serveur.once("exit", () => reject(new Error("the media server stopped")));
  });
  const port = Number(/^PORT (\d+)$/.exec(ligne)[1]);
  // Like the drivers, a server left running ends with the file.
  serveur.unref();
  serveur.stdout.unref();
  return {
    adresse: (chemin) => `http://127.0.0.1:${port}${chemin}`,
    arreter() { serveur.kill(); fs.rmSync(dossier, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }); },
  };
}

// An outside page (a loopback server) loaded in the application's main view, through the
// automation-only seam that lets that view navigate anywhere. Answers { app, driver }.
async function ouvrirPageExterne(t, titre) {
  const http = require("node:http");
  const serveur = http.createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "text/html" });
    res.end(`<!DOCTYPE html><title>${titre}</title><p>page externe</p>`);
  });
  await new Promise((r) => serveur.listen(0, "127.0.0.1", r));
  t.after(() => serveur.close());
  const app = await demarrerApplication({ env: { VANTELOR_TEST_NAVIGATION_LIBRE: "1" } });
  t.after(() => app.fermer());
  await app.driver.get(`http://127.0.0.1:${serveur.address().port}/`);
  await app.driver.wait(async () => (await app.driver.getTitle()) === titre, 30000);
  return { app, driver: app.driver };
}

// What a user does: copies a link elsewhere, then presses the tab's paste button.
async function collerLien(driver, url) {
  spawnSync("xclip", ["-selection", "clipboard", "-i"], { input: url, stdio: ["pipe", "ignore", "ignore"], timeout: 5000 });
  await driver.executeScript(`document.querySelector('.nav-item[data-onglet="telecharger"]').click();
    document.getElementById("btn-fetch").click();`);
}

// A sound server of the test file with a null sink, so that playback runs on a real clock
// and stays silent; the applications started afterwards reach it through PULSE_SERVER. Without a
// sink that accepts samples, the pipeline may stall at 0 and refuse every later start.
function serveurSonMuet() {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), "lecture-son-"));
  const prise = path.join(dossier, "native");
  const serveur = spawn("setpriv", ["--pdeathsig", "TERM", "--", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
    "--use-pid-file=no", "-L", "module-null-sink sink_name=muet", "-L", `module-native-protocol-unix socket=${prise} auth-anonymous=1`],
  { env: { ...process.env, HOME: dossier, XDG_RUNTIME_DIR: dossier }, stdio: "ignore" });
  serveur.unref();
  const fin = Date.now() + 15000;
  const pause = new Int32Array(new SharedArrayBuffer(4));
  while (!fs.existsSync(prise) && Date.now() < fin) Atomics.wait(pause, 0, 0, 20);
  assert.ok(fs.existsSync(prise), "the sound server did not start");
  process.env.PULSE_SERVER = "unix:" + prise;
  // Each start has a fresh home: one plugin registry for the file spares every start its
  // scan of the GStreamer plugins.
  process.env.GST_REGISTRY = path.join(dossier, "registre-gstreamer.bin");
  // Built once here, before any start: a web process that finds it cold scans the plugins
  // while its first media loads.
  spawnSync("gst-inspect-1.0", ["playbin"], { stdio: "ignore", env: { ...process.env, HOME: dossier } });
  process.on("exit", () => { serveur.kill(); fs.rmSync(dossier, { recursive: true, force: true }); });
}
// Plays the library's tracks from the given one, and waits until it really plays.
async function jouerPistes(driver, index) {
  const r = await dansLaPage(driver, function (index, fini) {
    const pistes = fichiersAudio().slice().sort(function (a, b) { return a.nom < b.nom ? -1 : 1; });
    lireGroupeFichiers(pistes, index);
    const limite = Date.now() + 30000;
    (function attendre() {
      if (!elLecteurMedia.paused && elLecteurMedia.currentTime > 0) fini({ ok: true });
      else if (Date.now() > limite) fini({ err: document.getElementById("journal").textContent });
      else setTimeout(attendre, 50);
    })();
  }, index);
  assert.ok(r.ok, JSON.stringify(r));
}

// A fresh application whose library is the folder that `generer` fills, in a window of
// `taille`, on the player's tab once its `nombre` tracks are listed; its folders and its
// process go when the test `t` ends.
async function demarrerAvecBibliotheque(t, generer, taille, nombre) {
  const dossiers = dossiersFrais();
  t.after(() => supprimerDossiers(dossiers));
  const source = path.join(dossiers.base, "medias");
  generer(source);
  const app = await demarrerApplication({ dossiers });
  t.after(() => app.fermer());
  const { driver } = app;
  await driver.manage().window().setRect(taille);
  await driver.executeScript(`window.__CADRE__.dialog.open = () => Promise.resolve([${JSON.stringify(source)}]);
    document.querySelector('.nav-item[data-onglet="lecteur"]').click();`);
  await driver.executeScript("document.getElementById('btn-bienvenue-autre-dossier').click()");
  await driver.wait(async () => driver.executeScript("return fichiersAudio().length === arguments[0]", nombre), 60000);
  return { app, driver, dossiers, source };
}

module.exports = { serveurSonMuet, jouerPistes, demarrerAvecBibliotheque, collerLien, demarrerApplication, supprimerDossiers, ouvrirPageExterne, invoquer, dansLaPage, dossiersFrais, demarrerServeurMedia, BINAIRE, RACINE };
