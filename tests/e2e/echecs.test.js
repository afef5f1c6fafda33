// What the user sees when things fail in the Raduveva tab of the real window: a link that
// gives no video, a download and a playlist into a folder that cannot be written, with the
// real yt-dlp against the loopback media server.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { collerLien, demarrerApplication, demarrerServeurMedia } = require("./aide");

const CLICHES = process.env.VANTELOR_CLICHES;
const LIEN_ECHEC = "Ce lien n'a pas pu etre recupere. Reessayez plus tard.";

async function ouvrir(t) {
  const serveur = await demarrerServeurMedia();
  t.after(() => serveur.arreter());
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;
  await driver.wait(() => driver.executeScript("return typeof dossierSortie === 'string' && dossierSortie !== '.'"), 30000);
  return { serveur, driver };
}

// A folder nobody may write into: its mode for an ordinary user, a read-only bind mount
// over itself for root, whom the mode does not stop. Outside the application's folders,
// which its closing removes.
function dossierEnLectureSeule(t) {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), "vantelor-lecture-seule-"));
  const dossier = path.join(base, "Sorties");
  fs.mkdirSync(dossier);
  if (process.getuid() !== 0) {
    fs.chmodSync(dossier, 0o555);
  } else {
    for (const args of [["--bind", dossier, dossier], ["-o", "remount,bind,ro", dossier]]) {
      const r = spawnSync("mount", args, { encoding: "utf8" });
      assert.strictEqual(r.status, 0, r.stderr);
    }
  }
  t.after(() => {
    // Lazily: the application may still hold the folder while it closes.
    if (process.getuid() === 0) spawnSync("umount", ["-l", dossier]);
    else fs.chmodSync(dossier, 0o755);
    fs.rmSync(base, { recursive: true, force: true });
  });
  assert.throws(() => fs.writeFileSync(path.join(dossier, "essai"), ""));
  return dossier;
}

const TOAST = `const el = document.getElementById("notification-toast");
  return { texte: el.textContent, erreur: el.classList.contains("erreur"), visible: !el.hidden && el.classList.contains("visible") };`;

// The toast once it shows a text that `accepte` takes, read while it is on screen.
async function toastAttendu(driver, accepte, delaiMs) {
  let dernier = null;
  await driver.wait(async () => {
    dernier = await driver.executeScript(TOAST);
    return dernier.visible && accepte(dernier.texte);
  }, delaiMs).catch(() => assert.fail("no such toast; last one: " + JSON.stringify(dernier)));
  return dernier;
}

const effacerToast = (driver) => driver.executeScript(`document.getElementById("notification-toast-texte").textContent = "";`);

// The screen in the three colour modes, the toast kept on screen with the text it showed.
async function cliches(driver, nom, toast) {
  if (!CLICHES) return;
  fs.mkdirSync(CLICHES, { recursive: true });
  for (const mode of ["clair", "sombre", "verre"]) {
    await driver.executeScript(`document.documentElement.setAttribute("data-mode", arguments[0]);
      if (arguments[1]) afficherNotificationTemporaire(arguments[1], 60000, { type: "erreur" });`, mode, toast || null);
    await driver.sleep(500);
    fs.writeFileSync(path.join(CLICHES, `echecs-${nom}-${mode}.png`), await driver.takeScreenshot(), "base64");
  }
}

test("a link that gives no video and a download into a read-only folder each end with an error toast", async (t) => {
  const { serveur, driver } = await ouvrir(t);

  for (const lien of ["hello world", serveur.adresse("/absent.html")]) {
    await effacerToast(driver);
    await collerLien(driver, lien);
    const toast = await toastAttendu(driver, (texte) => texte === LIEN_ECHEC, 90000);
    assert.strictEqual(toast.erreur, true, lien);
    assert.strictEqual(await driver.executeScript("return fileAttente.length"), 0, lien);
  }
  assert.match(await driver.executeScript(`return document.getElementById("journal").textContent`), /Erreur \(file d'attente\) : /);
  await cliches(driver, "lien", LIEN_ECHEC);

  const dossier = dossierEnLectureSeule(t);
  await driver.executeScript("dossierSortie = arguments[0]", dossier);
  await effacerToast(driver);
  await collerLien(driver, serveur.adresse("/video.html"));
  const toast = await toastAttendu(driver, (texte) => texte.startsWith("Échec du téléchargement de \"Clip de test"), 120000);
  assert.strictEqual(toast.erreur, true);
  // yt-dlp's own reason, on one line cut to a readable length.
  assert.match(toast.texte, /^Échec du téléchargement de "Clip de test" : ERROR: .*(Read-only file system|Permission denied)/);
  assert.ok(!toast.texte.includes("\n") && toast.texte.length < 260, toast.texte);
  assert.strictEqual(await driver.executeScript("return fileAttente.length"), 0);
  assert.strictEqual(await driver.executeScript(`return historique.filter((h) => h.type === "video").length`), 0);
  assert.deepStrictEqual(fs.readdirSync(dossier), []);
  await cliches(driver, "telechargement", toast.texte);
});

test("a playlist into a read-only folder: each failed video shows why, and so does the closing toast", async (t) => {
  const { serveur, driver } = await ouvrir(t);
  const dossier = dossierEnLectureSeule(t);
  await driver.executeScript("dossierSortie = arguments[0]", dossier);

  await collerLien(driver, serveur.adresse("/flux.xml?list=essai"));
  await driver.wait(() => driver.executeScript(`return !document.getElementById("carte-playlist-resume").hidden`), 90000);
  await driver.executeScript(`document.getElementById("carte-playlist-resume").click()`);
  await driver.wait(() => driver.executeScript(`return document.querySelectorAll("#playlist-liste .ligne-video-playlist").length === 3`), 15000);
  await driver.executeScript(`document.querySelectorAll("#playlist-liste .case-video-playlist")[1].click()`);
  await driver.executeScript(`document.getElementById("btn-telecharger-tout-playlist").click()`);

  // Three attempts each, with the real waits between them.
  const toast = await toastAttendu(driver, (texte) => texte.startsWith("Playlist telechargee, mais incomplete (0/2 videos)"), 240000);
  const cause = /Read-only file system|Permission denied/;
  assert.match(toast.texte, /Dernière erreur : ERROR: .*/);
  assert.match(toast.texte, cause);
  const lignes = await driver.executeScript(`return [...document.querySelectorAll("#playlist-liste .ligne-video-playlist")]
    .map((l) => [l.querySelector(".titre-video-playlist").textContent, l.querySelector(".progres-video").textContent, l.dataset.tooltip || ""])`);
  assert.deepStrictEqual(lignes.map((l) => [l[0], l[1]]),
    [["Premier clip", " échec"], ["Deuxieme clip", ""], ["Troisieme clip", " échec"]]);
  for (const i of [0, 2]) assert.match(lignes[i][2], cause, lignes[i][0]);
  assert.strictEqual(lignes[1][2], "");

  // The row's tooltip is the app's own: hovering the row shows the cause.
  const ligne = await driver.findElement({ css: "#playlist-liste .ligne-video-playlist:first-child .titre-video-playlist" });
  await driver.actions().move({ origin: ligne }).perform();
  await driver.wait(() => driver.executeScript(`const el = document.getElementById("infobulle-partagee");
    return !el.hidden && el.textContent === arguments[0]`, lignes[0][2]), 15000);
  await cliches(driver, "playlist", null);
  assert.deepStrictEqual(fs.readdirSync(dossier), []);
});
