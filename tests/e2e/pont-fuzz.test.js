// Every command of the host's table called through the bridge with missing, mistyped, huge
// and deeply nested arguments, a bytes payload and names that only look like its own: each
// call is answered, with the reader's error where one is due, and the host stays alive.
// Safe by construction: a command with arguments always has one of them missing or of the
// wrong kind, so its body never runs; the commands without arguments run, but with no tools
// on their path (nothing is downloaded or converted) and in the test's own folders.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { demarrerApplication, dansLaPage, RACINE } = require("./aide");

// Kinds: s string, f f64, u64, u32, b bool, vs list of strings, pref the preferences
// record, videos a list of video records; a trailing "?" marks an optional key.
const TABLE = {
  default_raduveva_dir: [], mode_developpement: [], definir_libelle_verbe_ajouter_file: [["libelle", "s"]],
  version_windows: [], ajuster_taille_min_fenetre: [["largeurMin", "f"], ["hauteurMin", "f"]],
  fichiers_demarrage: [], fichiers_ajouter_file_demarrage: [], verifier_fichiers_existants: [["chemins", "vs"]],
  charger_preferences: [["differees", "b?"]], sauvegarder_preferences: [["preferences", "pref?"], ["changements", "json?"], ["retirees", "vs?"], ["morceauxHistorique", "json?"], ["morceauxEcoutes", "json?"]], charger_file_attente: [],
  sauvegarder_file_attente: [["contenu", "s"]], version_locale_yt_dlp: [], version_locale_ffmpeg: [],
  mettre_a_jour_yt_dlp: [], fetch_info: [["url", "s"], ["cookiesBrowser", "s"]],
  raduveva_video: [["id", "u64"], ["url", "s"], ["quality", "s"], ["outDir", "s"], ["sponsorCategories", "s"],
    ["embedChapters", "b"], ["cookiesBrowser", "s"], ["debut", "f?"], ["fin", "f?"], ["tailleViseeMo", "f?"],
    ["dureePourCalcul", "f?"], ["decoupePrecise", "b?"], ["doublePassage", "b?"], ["splitChapters", "b"],
    ["sousTitres", "b"], ["titreForce", "s?"], ["reprise", "b?"], ["titreInfo", "s?"]],
  pause_raduveva: [["id", "u64"]],
  cancel_raduveva: [["id", "u64"], ["url", "s?"], ["quality", "s?"], ["outDir", "s?"], ["sponsorCategories", "s?"],
    ["cookiesBrowser", "s?"], ["titreForce", "s?"], ["embedChapters", "b?"], ["splitChapters", "b?"],
    ["decoupePrecise", "b?"], ["doublePassage", "b?"], ["debut", "f?"], ["fin", "f?"], ["tailleViseeMo", "f?"]],
  taille_pour_qualite: [["url", "s"], ["quality", "s"], ["cookiesBrowser", "s"]],
  debit_audio_pour_qualite_auto: [["url", "s"], ["cookiesBrowser", "s"]],
  fetch_playlist_info: [["url", "s"], ["cookiesBrowser", "s"]],
  raduveva_playlist: [["videos", "videos"], ["quality", "s"], ["outDir", "s"], ["sponsorCategories", "s"],
    ["embedChapters", "b"], ["cookiesBrowser", "s"], ["splitChapters", "b"], ["simultanees", "u32"],
    ["numeroteFichiers", "b"], ["playlist", "s?"]],
  pauser_playlist: [], annuler_playlist: [], pauser_video_playlist: [["url", "s"]],
  retirer_video_playlist: [["url", "s"]], continuer_video_playlist: [["url", "s"]],
  relancer_video_playlist_echouee: [["url", "s"], ["playlist", "s?"]],
  navigateur_afficher: [["url", "s"], ["x", "f"], ["y", "f"], ["largeur", "f"], ["hauteur", "f"]],
  navigateur_reafficher: [["x", "f"], ["y", "f"], ["largeur", "f"], ["hauteur", "f"]],
  navigateur_masquer: [], navigateur_masquer_sans_pause: [], navigateur_pauser_video: [], navigateur_precedent: [],
  navigateur_suivant: [], navigateur_recharger: [], navigateur_maj_couleurs: [["accent", "s"], ["texte", "s"]],
  scanner_dossier_source: [["dossier", "s"]], fichiers_media_depuis_chemins: [["chemins", "vs"]],
  emplacement_fichier: [["chemin", "s"]], supprimer_fichier_disque: [["chemin", "s"]], taille_fichier: [["chemin", "s"]],
  modifier_metadonnees_audio: [["chemin", "s"], ["titre", "s?"], ["artiste", "s"], ["album", "s"], ["genre", "s"],
    ["nouvellePochetteChemin", "s?"], ["supprimerPochette", "b"], ["dossierSource", "s?"]],
  photo_artiste: [["nomArtiste", "s"]], remuxer_pour_lecture: [["chemin", "s"], ["reencoder", "b?"]],
  detecter_sous_titres: [["cheminVideo", "s"]],
  capturer_image_video: [["chemin", "s"], ["positionSecondes", "f"], ["cheminSortie", "s"]],
  dossier_captures: [], taille_cache_disque: [], vider_cache_disque: [], activer_widget: [], quitter_widget: [],
  duree_fichier: [["chemin", "s"]], convertir_fichier: [["id", "u64"], ["cheminSource", "s"], ["formatCible", "s"]],
  traiter_fichier_local: [["id", "u64"], ["cheminSource", "s"], ["debut", "f?"], ["fin", "f?"], ["tailleViseeMo", "f?"],
    ["dureeTotale", "f?"], ["decoupePrecise", "b"], ["doublePassage", "b?"]],
  generer_miniature: [["chemin", "s"], ["typeMedia", "s"], ["grande", "b"], ["tresGrande", "b"]],
  sauvegarder_pochette_reelle: [["chemin", "s"], ["urlPochette", "s"]], dimensions_image: [["chemin", "s"]],
  traiter_image: [["cheminSource", "s"], ["formatCible", "s?"], ["largeur", "u32?"], ["hauteur", "u32?"], ["x", "u32?"],
    ["y", "u32?"]],
  detourer_image: [["cheminSource", "s"], ["couleurHex", "s"], ["tolerance", "f"]],
  convertir_image_svg: [["cheminSource", "s"]], compresser_image: [["cheminSource", "s"], ["tailleViseeMo", "f"]],
  analyser_couleur_image: [["chemin", "s"]],
  envoyer_signalement: [["typeSignalement", "s"], ["email", "s?"], ["message", "s"]],
  telecharger_video_mobile_verifie: [["url", "s"], ["qualite", "s"]],
};

// The names in the table's order and each command's keys in reading order, from the source.
function tableDuSource() {
  const source = fs.readFileSync(path.join(RACINE, "src/shell/commandes.cpp"), "utf8");
  const liste = /using Toutes = Liste<([^>]*)>;/.exec(source)[1];
  const noms = [...liste.matchAll(/cmd::(\w+)/g)].map((m) => m[1]);
  // Each owner declares its commands' records in its own headers, keys in reading order.
  const cles = {};
  const entetes = ["src", "mobile-plugins"].flatMap((d) => fs.readdirSync(path.join(RACINE, d), { recursive: true })
    .filter((f) => f.endsWith(".hpp")).map((f) => path.join(RACINE, d, f)));
  for (const f of entetes) {
    const texte = fs.readFileSync(f, "utf8");
    // A command's fields are the ARGUMENTS that follow its COMMANDE, before the next one.
    for (const morceau of texte.split("COMMANDE(").slice(1)) {
      const nom = /^(\w+)/.exec(morceau)[1];
      const champs = /ARGUMENTS\(([^;]*)\);/.exec(morceau);
      if (champs) cles[nom] = [...champs[1].matchAll(/ARGUMENT\((\w+)\)/g)].map((c) => c[1]);
    }
  }
  return { noms, cles };
}

// Stand-ins the page replaces: a 1 MiB string, nesting `n` deep, a bytes payload.
const ENORME = { $enorme: 1 };
const profond = (n) => ({ $profond: n });
const OCTETS = { $octets: 1 };

const FAUX = {
  s: [42, true, null, {}, [], profond(100), [ENORME]],
  f: ["1", true, null, {}, [], ENORME],
  u64: [1.5, -1, "1", 1e20, null, ENORME],
  u32: [4294967296, 2.5, "1", -3, ENORME],
  b: ["true", 1, null, [], ENORME],
  vs: ["a", [1], {}, [null], null, ENORME],
  pref: [42, "x", true, null, ENORME],
  // Any value reads as JSON; what it holds is the command's own check.
  json: [],
  videos: ["x", [42], {}, [ENORME], null, ENORME],
};

function valeurJuste(type, dossier) {
  switch (type.replace("?", "")) {
    case "s": return path.join(dossier, "absent");
    case "f": case "u64": case "u32": return 1;
    case "b": return false;
    case "vs": case "videos": return [];
    case "pref": case "json": return {};
    default: throw new Error("no valid value for " + type);
  }
}

const invalide = (cle, cmd) => `invalid args \`${cle}\` for command \`${cmd}\`: `;
const manquante = (cle, cmd) => `command ${cmd} missing required key ${cle}`;

// The cases of one command: { commande, args, attendu } where attendu is { exact } or
// { debut } for an error, or { repondu: true } for a command whose body runs.
function casDe(cmd, cles, dossier) {
  const cas = [];
  const requise = cles.find(([, t]) => !t.endsWith("?"));
  const entiers = [undefined, null, 42, "x", [1, 2], ENORME, profond(3000), OCTETS, { inconnue: ENORME }];
  for (const args of entiers) {
    let attendu;
    if (!requise) attendu = { repondu: true };
    else if (args === OCTETS) attendu = { exact: `command ${cmd} expected a value for key ${cles[0][0]} but the IPC call used a bytes payload` };
    else if (args && args.$profond) attendu = { debut: invalide(cles[0][0], cmd) + "recursion limit exceeded at line 1 column " };
    else attendu = { exact: manquante(requise[0], cmd) };
    cas.push({ commande: cmd, args, attendu });
  }
  cles.forEach(([cle, type], i) => {
    const avant = {};
    for (const [c, t] of cles.slice(0, i)) avant[c] = valeurJuste(t, dossier);
    if (!type.endsWith("?")) cas.push({ commande: cmd, args: { ...avant }, attendu: { exact: manquante(cle, cmd) } });
    for (const faux of FAUX[type.replace("?", "")]) {
      if (faux === null && type.endsWith("?")) continue;
      const attendu = { debut: invalide(cle, cmd) };
      if (faux === ENORME) attendu.coupe = true;
      cas.push({ commande: cmd, args: { ...avant, [cle]: faux }, attendu });
    }
  });
  // Names that are not this one: a NUL inside, a changed case, a trailing space.
  for (const nom of [cmd + "\u0000x", "\u0000" + cmd, cmd.toUpperCase(), cmd + " "])
    cas.push({ commande: nom, args: {}, attendu: { exact: `Command ${nom} not found` } });
  return cas;
}

// Runs the cases in the page, `parallele` at a time; answers one short record per case.
function executer(cas, parallele, fini) {
  const MIO = 1 << 20;
  if (!window.__enorme) window.__enorme = "9".repeat(MIO - 1) + "\u00e9";
  function construire(v) {
    if (Array.isArray(v)) return v.map(construire);
    if (v && typeof v === "object") {
      if (v.$enorme) return window.__enorme;
      if (v.$profond) { let p = []; for (let i = 1; i < v.$profond; i++) p = [p]; return p; }
      if (v.$octets) return new Uint8Array([1, 2, 3]);
      const o = {};
      for (const k of Object.keys(v)) o[k] = construire(v[k]);
      return o;
    }
    return v;
  }
  const resultats = new Array(cas.length);
  let prochain = 0, finis = 0;
  function un() {
    if (prochain === cas.length) return;
    const i = prochain++;
    const c = cas[i];
    window.__CADRE__.core.invoke(c.commande, construire(c.args)).then(
      function () { resultats[i] = { ok: true }; },
      function (e) {
        const t = typeof e === "string" ? e : "(not a string) " + String(e);
        resultats[i] = { err: t.slice(0, 600), longueur: t.length };
      }).then(function () {
      if (++finis === cas.length) fini(resultats); else un();
    });
  }
  for (let k = 0; k < parallele; k++) un();
}

function verifier(c, r) {
  const quoi = `${JSON.stringify(c.commande)} ${JSON.stringify(c.args)}: ${JSON.stringify(r)}`;
  assert.ok(r && (r.ok || typeof r.err === "string"), "no answer for " + quoi);
  const a = c.attendu;
  if (a.repondu) return;
  assert.ok(typeof r.err === "string", "an error is due for " + quoi);
  // An error quotes at most a short part of the value.
  assert.ok(r.longueur < 400, "error too long for " + quoi);
  if (a.exact !== undefined) assert.strictEqual(r.err, a.exact, quoi);
  if (a.debut !== undefined) assert.ok(r.err.startsWith(a.debut), quoi);
  if (a.coupe) assert.match(r.err, /string "9{8,}"… \(1048577 bytes\)/, quoi);
}

test("le pont repond a tout appel de commande mal forme", async (t) => {
  const { noms, cles } = tableDuSource();
  // The table above follows the source: the same names, the same keys in reading order.
  assert.deepStrictEqual(Object.keys(TABLE).sort(), [...noms].sort());
  for (const nom of noms) assert.deepStrictEqual(TABLE[nom].map(([c]) => c), cles[nom] || [], nom);

  // No tool on the path: the commands that run find nothing to start.
  const outils = fs.mkdtempSync(path.join(os.tmpdir(), "outils-vides-"));
  t.after(() => fs.rmSync(outils, { recursive: true, force: true }));
  const app = await demarrerApplication({ env: { VANTELOR_DOSSIER_BIN: outils } });
  t.after(() => app.fermer());
  await app.driver.manage().setTimeouts({ script: 120000 });

  const tous = noms.flatMap((nom) => casDe(nom, TABLE[nom], app.dossiers.tmp));
  // One after the other, then again many at once.
  for (const parallele of [1, 32]) {
    for (let debut = 0; debut < tous.length; debut += 400) {
      const lot = tous.slice(debut, debut + 400);
      const resultats = await dansLaPage(app.driver, executer, lot, parallele);
      lot.forEach((c, i) => verifier(c, resultats[i]));
    }
  }
  // A name of 1 MiB, and the host still answers afterwards.
  const fin = await dansLaPage(app.driver, function (fini) {
    const inv = window.__CADRE__.core.invoke;
    inv("x".repeat(1 << 20)).catch(function (e) { return e; }).then(function (n) {
      return inv("charger_file_attente").then(function (v) { fini([n, v]); });
    }, function (e) { fini(String(e)); });
  });
  // The error quotes the name's start and its length, not the whole name.
  assert.deepStrictEqual(fin, ["Command " + "x".repeat(64) + "… (1048576 bytes) not found", "[]"]);
  assert.ok(tous.length * 2 > 2000, `${tous.length * 2} calls`);
});
