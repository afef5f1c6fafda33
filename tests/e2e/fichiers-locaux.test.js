// The local-file scheme serves the application's own page, ranges included, and nothing to
// an outside page that reached the main view.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerApplication, ouvrirPageExterne, dansLaPage, RACINE } = require("./aide");

// A seekable clip and a picture, made with ffmpeg's lavfi sources.
function medias(t) {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), "fichiers-locaux-"));
  t.after(() => fs.rmSync(dossier, { recursive: true, force: true }));
  const ffmpeg = path.join(RACINE, "build/bin/ffmpeg");
  const lancer = (...args) => {
    const r = spawnSync(ffmpeg, ["-v", "error", "-y", ...args], { encoding: "utf8" });
    assert.strictEqual(r.status, 0, r.stderr);
  };
  const clip = path.join(dossier, "clip local.mp4");
  const image = path.join(dossier, "image.png");
  const texte = path.join(dossier, "secret.txt");
  lancer("-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=8", "-c:v", "libx264", "-preset", "ultrafast",
    "-pix_fmt", "yuv420p", "-g", "25", "-movflags", "+faststart", clip);
  lancer("-f", "lavfi", "-i", "testsrc2=size=64x64", "-frames:v", "1", image);
  fs.writeFileSync(texte, "ne pas lire");
  const tube = path.join(dossier, "tube.mp4");
  const sousDossier = path.join(dossier, "dossier.mp4");
  assert.strictEqual(spawnSync("mkfifo", [tube]).status, 0);
  fs.mkdirSync(sousDossier);
  return { clip, image, texte, tube, sousDossier };
}

const urlLocale = (chemin) => `asset://asset.localhost/${encodeURIComponent(chemin)}`;

// In the page: a fetch, an <img> and a <video> of the three files; what each one reached.
function essayer(urls, fini) {
  const issues = {};
  const attendu = 3;
  function noter(cle, valeur) { issues[cle] = valeur; if (Object.keys(issues).length === attendu) fini(issues); }
  fetch(urls.texte).then(function (r) { return r.text().then(function (t) { noter("fetch", "lu " + r.status + " " + t); }); },
    function () { noter("fetch", "refuse"); });
  const img = new Image();
  img.onload = function () { noter("img", "chargee " + img.naturalWidth); };
  img.onerror = function () { noter("img", "refusee"); };
  img.src = urls.image;
  const video = document.createElement("video");
  video.muted = true;
  video.onloadedmetadata = function () { noter("video", "chargee " + Math.round(video.duration)); };
  video.onerror = function () { noter("video", "refusee"); };
  video.src = urls.clip;
  document.body.appendChild(video);
}

test("une page externe dans la vue principale ne lit aucun fichier local", async (t) => {
  const m = medias(t);
  const { driver } = await ouvrirPageExterne(t, "dehors");
  const issues = await dansLaPage(driver, essayer, { texte: urlLocale(m.texte), image: urlLocale(m.image), clip: urlLocale(m.clip) });
  assert.deepStrictEqual(issues, { fetch: "refuse", img: "refusee", video: "refusee" });
});

// WebKitGTK's GStreamer backend loads media from http(s), blob and file addresses only,
// never from a custom scheme, so no <video> plays an asset:// address directly, the
// application's own page included: the page reads the clip in ranges and plays those.
test("la page de l'application lit un media local par plages et le parcourt", async (t) => {
  const m = medias(t);
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const { driver } = app;
  const urls = await driver.executeScript(function (chemins) {
    const c = window.__CADRE__.core.convertFileSrc;
    return { texte: c(chemins.texte), image: c(chemins.image), clip: c(chemins.clip), tube: c(chemins.tube),
      sousDossier: c(chemins.sousDossier) };
  }, m);
  const issues = await dansLaPage(driver, essayer, urls);
  assert.strictEqual(issues.fetch, "lu 200 ne pas lire");
  assert.strictEqual(issues.img, "chargee 64");
  // Neither a FIFO nor a folder is served, and a FIFO with no writer does not hold the answer.
  const refus = await dansLaPage(driver, function (adresses, fini) {
    Promise.all(adresses.map(function (u) {
      return fetch(u).then(function (r) { return r.status; }, function (e) { return String(e); });
    })).then(fini);
  }, [urls.tube, urls.sousDossier]);
  assert.deepStrictEqual(refus, [404, 404]);

  const taille = fs.statSync(m.clip).size;
  const lecture = await dansLaPage(driver, function (url, taille, fini) {
    const moitie = Math.floor(taille / 2);
    const plages = ["bytes=0-" + (moitie - 1), "bytes=" + moitie + "-"];
    Promise.all(plages.map(function (p) {
      return fetch(url, { headers: { Range: p } }).then(function (r) {
        return r.arrayBuffer().then(function (b) { return { statut: r.status, plage: r.headers.get("content-range"), octets: b }; });
      });
    })).then(function (parts) {
      const video = document.createElement("video");
      video.muted = true;
      video.addEventListener("loadedmetadata", function () { video.currentTime = 6; }, { once: true });
      video.addEventListener("seeked", function () {
        fini({ reponses: parts.map(function (p) { return [p.statut, p.plage, p.octets.byteLength]; }), position: video.currentTime, pret: video.readyState >= 2 });
      }, { once: true });
      video.onerror = function () { fini({ erreur: video.error && video.error.code }); };
      video.src = URL.createObjectURL(new Blob(parts.map(function (p) { return p.octets; }), { type: "video/mp4" }));
      document.body.appendChild(video);
    }, function (e) { fini({ erreur: String(e) }); });
  }, urls.clip, taille);
  const moitie = Math.floor(taille / 2);
  assert.deepStrictEqual(lecture.reponses, [
    [206, `bytes 0-${moitie - 1}/${taille}`, moitie],
    [206, `bytes ${moitie}-${taille - 1}/${taille}`, taille - moitie],
  ], JSON.stringify(lecture));
  assert.ok(lecture.position >= 5.5, JSON.stringify(lecture));
  assert.strictEqual(lecture.pret, true);
});
