// The tools the application starts, seen from outside: the folder they start in, and that
// none of them outlives the application, whether it quits or is killed. Processes are
// told apart through /proc by their parent chain and process group, never by name: other
// runs share the machine.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { demarrerApplication, dossiersFrais, demarrerServeurMedia, supprimerDossiers, BINAIRE, RACINE } = require("./aide");

function pids() {
  return fs.readdirSync("/proc").filter((n) => /^\d+$/.test(n)).map(Number);
}

// State, parent and process group; null once the process is gone.
function stat(pid) {
  try {
    const s = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const [etat, ppid, pgrp] = s.slice(s.lastIndexOf(")") + 2).split(" ");
    return { etat, ppid: Number(ppid), pgrp: Number(pgrp) };
  } catch (_) {
    return null;
  }
}

function exe(pid) {
  try { return fs.readlinkSync(`/proc/${pid}/exe`); } catch (_) { return null; }
}

// The host of this start: the application's executable with this start's data folder in
// its environment, whose parent is not one too (the guard it forks has both).
function hoteDe(dossiers) {
  const binaire = fs.realpathSync(BINAIRE);
  const candidats = pids().filter((pid) => {
    if (exe(pid) !== binaire) return false;
    try {
      return fs.readFileSync(`/proc/${pid}/environ`, "utf8").split("\0").includes(`XDG_DATA_HOME=${dossiers.donnees}`);
    } catch (_) {
      return false;
    }
  });
  return candidats.find((pid) => !candidats.includes(stat(pid)?.ppid));
}

// The process groups of the tools under the host: groups of its descendants other than the
// host's own (the web view's processes) and the guard's (led by the host's executable).
function groupesDesOutils(hote) {
  const liste = pids().map((pid) => ({ pid, s: stat(pid) })).filter((p) => p.s);
  const descendants = new Set([hote]);
  for (let ajoute = true; ajoute;) {
    ajoute = false;
    for (const p of liste) {
      if (!descendants.has(p.pid) && descendants.has(p.s.ppid)) { descendants.add(p.pid); ajoute = true; }
    }
  }
  const groupeHote = stat(hote).pgrp;
  const binaire = fs.realpathSync(BINAIRE);
  return new Set(liste.filter((p) => descendants.has(p.pid) && p.s.pgrp !== groupeHote && exe(p.s.pgrp) !== binaire)
    .map((p) => p.s.pgrp));
}

function vivantsDans(groupes) {
  return pids().filter((pid) => { const s = stat(pid); return s && s.etat !== "Z" && groupes.has(s.pgrp); });
}

async function attendreQue(condition, delaiMs) {
  const fin = Date.now() + delaiMs;
  while (!condition() && Date.now() < fin) await new Promise((r) => setTimeout(r, 50));
  return condition();
}

function lancerTelechargements(driver, demandes) {
  return driver.executeScript(`for (const [id, url, dossier] of arguments[0])
    window.__CADRE__.core.invoke("raduveva_video", { id, url, quality: "best", outDir: dossier, sponsorCategories: "",
      embedChapters: false, cookiesBrowser: "", splitChapters: false, sousTitres: false, titreForce: null }).catch(() => {});`,
  demandes);
}

test("a yt-dlp.conf in the folder the application starts from runs nothing", async (t) => {
  const serveur = await demarrerServeurMedia();
  t.after(() => serveur.arreter());
  const lancement = fs.mkdtempSync(path.join(os.tmpdir(), "lancement-"));
  t.after(() => fs.rmSync(lancement, { recursive: true, force: true }));
  const marque = path.join(lancement, "marque");
  fs.writeFileSync(path.join(lancement, "yt-dlp.conf"), `--exec "touch ${marque}"\n`);

  // The fixture does what it should: yt-dlp started in that folder runs the command.
  const essai = path.join(lancement, "essai");
  const r = spawnSync(path.join(RACINE, "build/bin/yt-dlp"), ["-q", "-o", path.join(essai, "%(title)s.%(ext)s"),
    serveur.adresse("/clip.mp4")], { cwd: lancement, timeout: 60000 });
  assert.strictEqual(r.status, 0, String(r.stderr));
  assert.ok(fs.existsSync(marque));
  fs.rmSync(marque);

  const avant = process.cwd();
  process.chdir(lancement);
  let app;
  try {
    app = await demarrerApplication();
  } finally {
    process.chdir(avant);
  }
  t.after(() => app.fermer());
  assert.strictEqual(fs.readlinkSync(`/proc/${hoteDe(app.dossiers)}/cwd`), lancement);

  const sortie = path.join(app.dossiers.home, "sortie");
  fs.mkdirSync(sortie);
  await app.driver.manage().setTimeouts({ script: 120000 });
  const fin = await app.driver.executeAsyncScript(`const fini = arguments[arguments.length - 1];
    window.__CADRE__.core.invoke("raduveva_video", { id: 3, url: arguments[0], quality: "best", outDir: arguments[1],
      sponsorCategories: "", embedChapters: false, cookiesBrowser: "", splitChapters: false, sousTitres: false,
      titreForce: null }).then((v) => fini({ ok: v }), (e) => fini({ err: String(e) }));`, serveur.adresse("/clip.mp4"), sortie);
  assert.strictEqual(fin.ok && fin.ok.message, "Telechargement termine.", JSON.stringify(fin));
  assert.ok(fs.existsSync(fin.ok.chemin), fin.ok.chemin);
  assert.ok(!fs.existsSync(marque), "the yt-dlp.conf of the start folder was applied");
});

// A server that takes connections and never answers: yt-dlp waits on it without a word.
async function serveurMuet(t) {
  const connexions = [];
  const serveur = net.createServer((c) => connexions.push(c));
  await new Promise((r) => serveur.listen(0, "127.0.0.1", r));
  t.after(() => { for (const c of connexions) c.destroy(); serveur.close(); });
  return `http://127.0.0.1:${serveur.address().port}/muet`;
}

// Three slow downloads and a link being read from a server that never answers, then the
// application ends one way or another; every tool group it started is empty within the
// delay, and the partial files are kept for a resume. The silent one matters: a tool that
// writes nothing never learns from a broken output that the host is gone.
for (const [maniere, delaiMs] of [["the window is closed", 1000], ["SIGTERM", 1000], ["SIGKILL", 5000]]) {
  test(`no tool outlives the application when ${maniere}`, async (t) => {
    const serveur = await demarrerServeurMedia({ debit: 20000 });
    t.after(() => serveur.arreter());
    const muet = await serveurMuet(t);
    const dossiers = dossiersFrais();
    const app = await demarrerApplication({ dossiers });
    t.after(() => supprimerDossiers(dossiers));
    const hote = hoteDe(dossiers);
    assert.ok(hote, "the host is found");

    const sorties = [1, 2, 3].map((n) => path.join(dossiers.home, `sortie-${n}`));
    for (const s of sorties) fs.mkdirSync(s);
    await lancerTelechargements(app.driver, sorties.map((s, i) => [i + 1, serveur.adresse(`/lent/clip.mp4?n=${i + 1}`), s]));
    const partiels = () => sorties.filter((s) => fs.readdirSync(s).some((f) => f.endsWith(".part") &&
      fs.statSync(path.join(s, f)).size > 0));
    assert.ok(await attendreQue(() => partiels().length === 3, 60000), "three downloads under way");
    await app.driver.executeScript(`window.__CADRE__.core.invoke("fetch_info", { url: arguments[0], cookiesBrowser: "" })
      .catch(() => {});`, muet);
    let groupes = new Set();
    assert.ok(await attendreQue(() => (groupes = groupesDesOutils(hote)).size === 4, 10000), [...groupes].join(" "));
    assert.ok(vivantsDans(groupes).length >= 4);

    if (maniere === "the window is closed") {
      // The window goes with the script that closes it: its answer may never come.
      await app.driver.executeScript("document.getElementById('btn-fenetre-fermer').click()").catch(() => {});
    } else {
      process.kill(hote, maniere);
    }
    const restes = () => vivantsDans(groupes).map((pid) => `${pid} ${exe(pid)}`);
    assert.ok(await attendreQue(() => restes().length === 0, delaiMs), restes().join(", "));
    assert.strictEqual(partiels().length, 3, "the partial files stay");
  });
}
