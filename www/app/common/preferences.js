// The stored preferences as the interface sees them. Each subsystem declares the keys it
// owns (declarerPreferences) beside the state they mirror: default, bounds, how the live
// value is read for a save, and the step that applies the stored values at start. The
// record and the start-up apply are built from those declarations only; a save sends the
// host only the keys whose text changed since the record it keeps (textesAcquittes).
// The host's record (preferences.json) is the one source of the stored form and of the
// defaults; a test keeps the declared defaults equal to the host's.
"use strict";

// Groups in declaration order, which is the join order of app.js: the apply order.
const GROUPES_PREFERENCES = [];
// Key -> its declaration (with `groupe`), for every declared key.
const DECLARATIONS_PREFERENCES = new Map();
// Keys owned by screens not built yet (shell/attentes.js): saved back as they were stored.
const PREFERENCES_EN_ATTENTE = new Set();
// Set when the start's apply begins: a group declared later waits in GROUPES_TARDIFS.
let preferencesAppliquees = false;
const GROUPES_TARDIFS = [];

function enregistrerClePreference(cle) {
  if (DECLARATIONS_PREFERENCES.has(cle) || PREFERENCES_EN_ATTENTE.has(cle)) {
    throw new Error("preference declaree deux fois : " + cle);
  }
}

// groupe: { nom, cles: { cle: { defaut, min?, max?, lire, version?, texte?, elements?, retenirElements?, changementsDepuis? } }, appliquer(valeurs, stocke)? }
// `version()`, for a large value: anything that changes whenever the value does, so that a
// save writes the value again only then; `texte()`: the value's JSON text, when its owner
// keeps parts of it written. `elements()`, for a large array whose owner keeps each
// element's text: those texts, as JSON.stringify writes them in the array; a save then
// sends the host what changed in it element by element (texteChangements), and
// `retenirElements(valeur, textes)` is handed the texts of the elements of the value as
// loaded, built after the start, for the owner to keep while they are its own.
// `changementsDepuis(version)`, for a large object whose owner follows its changes: what
// changed in it since its `version()` was `version`, as { changees: { member: value },
// retirees: [member] }, or null when the owner can't tell; a save then sends the host those
// entries alone (CLES_PAR_ENTREES), without writing or comparing the value's text.
// `valeurs` holds each key's stored value made sound: of the default's kind, within its
// bounds, else the default (see valeurPreference).
function declarerPreferences(groupe) {
  for (const [cle, declaration] of Object.entries(groupe.cles)) {
    enregistrerClePreference(cle);
    DECLARATIONS_PREFERENCES.set(cle, Object.assign({ groupe: groupe.nom }, declaration));
  }
  GROUPES_PREFERENCES.push(groupe);
  if (preferencesAppliquees) GROUPES_TARDIFS.push(groupe);
}

function preferencesEnAttente(...cles) {
  for (const cle of cles) {
    enregistrerClePreference(cle);
    PREFERENCES_EN_ATTENTE.add(cle);
  }
}

// "or else": null, absent, empty text, 0 and false take the default.
function ouSinon(valeur, defaut) {
  return valeur === null || valeur === undefined || valeur === "" || valeur === 0 || valeur === false ? defaut : valeur;
}

function borner(n, min, max) {
  return Math.min(max, Math.max(min, n));
}

// A flag keeps only a boolean; a bounded count takes its default for 0 or no number; an
// unbounded number keeps any finite number; anything else follows ouSinon.
function valeurPreference(declaration, valeur) {
  const { defaut, min, max } = declaration;
  if (typeof defaut === "boolean") return typeof valeur === "boolean" ? valeur : defaut;
  if (min !== undefined) {
    return typeof valeur === "number" && Number.isFinite(valeur) && valeur !== 0 ? borner(valeur, min, max) : defaut;
  }
  if (declaration.nombre) return typeof valeur === "number" && Number.isFinite(valeur) ? valeur : defaut;
  return ouSinon(valeur, defaut);
}

// The declared defaults, key by key (compared with the host's by a test).
function defautsPreferences() {
  const defauts = {};
  for (const [cle, declaration] of DECLARATIONS_PREFERENCES) defauts[cle] = declaration.defaut;
  return defauts;
}

// -- saving ---------------------------------------------------------------------------

// The promise of the saves under way, resolved once the last one is answered.
let chaineSauvegardePreferences = Promise.resolve();
// One save runs at a time; changes made meanwhile ask for one more, whose record is taken
// when it starts: the latest state, however many changes came while the first ran.
let sauvegardePreferencesEnCours = false;
let sauvegardePreferencesDemandee = false;

// The record as it was loaded, or null while none arrived. A key with no live source or
// whose apply failed is saved with this value, so that a save never writes built-in
// values over what the file held.
let preferencesStockees = null;
// Keys whose apply step threw, with the live value's text right after the apply: while
// the live value is still that one, the stored value is kept.
const clesNonAppliquees = new Map();
let sauvegardeSansRecordSignalee = false;
// Key -> the JSON text of the key's last value, with what it was written from. A key whose
// declaration has a `version` (a value its owner changes at each change of its state)
// keeps its text while the version stays; a stored value saved back keeps it while it is
// the same object. Any other live value is written again at each save: it may have been
// changed in place.
const textesPreferences = new Map();

function lireValeurVivante(cle) {
  const declaration = DECLARATIONS_PREFERENCES.get(cle);
  if (!declaration) return SOURCE_ABSENTE;
  const valeur = declaration.lire();
  return valeur === undefined ? SOURCE_ABSENTE : valeur;
}

function texteValeur(valeur) {
  return valeur === SOURCE_ABSENTE ? "" : JSON.stringify(valeur);
}

function retenirClesNonAppliquees(cles) {
  for (const cle of cles) {
    let texte = "";
    try { texte = texteValeur(lireValeurVivante(cle)); } catch (_) { /* compared as never changed */ }
    clesNonAppliquees.set(cle, texte);
  }
}

// The key's text for the record, or undefined when the key is left out (the host then
// stores its default).
function texteClePreferences(cle) {
  const declaration = DECLARATIONS_PREFERENCES.get(cle);
  if (declaration && typeof declaration.version === "function" && !clesNonAppliquees.has(cle)) {
    const version = declaration.version();
    const connu = textesPreferences.get(cle);
    if (connu && "version" in connu && connu.version === version) return connu.texte;
    if (declaration.elements) {
      const elements = declaration.elements();
      const texte = "[" + elements.join(",") + "]";
      textesPreferences.set(cle, { version: version, texte: texte, elements: elements });
      return texte;
    }
    const texte = declaration.texte ? declaration.texte() : JSON.stringify(declaration.lire());
    textesPreferences.set(cle, { version: version, texte: texte });
    return texte;
  }
  let valeur = lireValeurVivante(cle);
  if (clesNonAppliquees.has(cle)) {
    // Changed by the user since the failed apply: the live value is theirs.
    if (valeur !== SOURCE_ABSENTE && texteValeur(valeur) !== clesNonAppliquees.get(cle)) clesNonAppliquees.delete(cle);
    else valeur = SOURCE_ABSENTE;
  }
  if (valeur !== SOURCE_ABSENTE) return JSON.stringify(valeur);
  // Without a stored value the key is left out and the host stores its default.
  if (!preferencesStockees || !Object.prototype.hasOwnProperty.call(preferencesStockees, cle)) return undefined;
  const stocke = preferencesStockees[cle];
  const connu = textesPreferences.get(cle);
  if (connu && "stocke" in connu && connu.stocke === stocke) return connu.texte;
  const texte = JSON.stringify(stocke);
  textesPreferences.set(cle, { stocke: stocke, texte: texte });
  return texte;
}

// Every key the record names, in declaration order.
function clesPreferences() {
  return [...DECLARATIONS_PREFERENCES.keys(), ...PREFERENCES_EN_ATTENTE];
}

// Key -> the key's text in the record (undefined when left out), for every key but those
// of `sauf`.
function textesClesPreferences(sauf) {
  const textes = new Map();
  for (const cle of clesPreferences()) if (!sauf || !sauf.has(cle)) textes.set(cle, texteClePreferences(cle));
  return textes;
}

// The record's JSON text, every key in declaration order: only the keys whose value
// changed are written again. `avant` and `apres` wrap it within the same single join: a
// record of megabytes is copied once, not once per concatenation.
function textePreferences(avant = "", apres = "", textes = textesClesPreferences()) {
  const morceaux = [avant + "{"];
  for (const [cle, texte] of textes) {
    if (texte === undefined) continue;
    morceaux.push((morceaux.length > 1 ? "," : "") + JSON.stringify(cle) + ":", texte);
  }
  morceaux.push("}" + apres);
  return morceaux.join("");
}

function instantanePreferences() {
  return JSON.parse(textePreferences());
}

// A failed save is journaled each time and shown once per cause, until a save of the same
// file succeeds: a data folder that can't be written fails every save, one per change.
const causesEchecSauvegarde = new Map();

function texteErreur(e) {
  return typeof e === "string" ? e : String((e && e.message) || e);
}

function signalerEchecSauvegarde(fichier, journal, e) {
  const cause = texteErreur(e);
  log(journal + cause);
  let vues = causesEchecSauvegarde.get(fichier);
  if (!vues) causesEchecSauvegarde.set(fichier, vues = new Set());
  if (vues.has(cause)) return;
  vues.add(cause);
  afficherNotificationTemporaire(texteTraduit("reglages.echec_enregistrement", "Enregistrement impossible : {{cause}}", { cause: cause }),
    6000, { type: "erreur" });
}

function signalerSauvegardeReussie(fichier) {
  causesEchecSauvegarde.delete(fichier);
}

// A save asked for once the page is shown but before the suite's groups are applied is made
// when they are: a record without their keys would lose them.
let sauvegardeDifferee = false;

function terminerInitialisation() {
  initialisationTerminee = true;
  preparerTextesCharges();
  if (!sauvegardeDifferee) return;
  sauvegardeDifferee = false;
  sauvegarderPreferences();
}

function sauvegarderPreferences() {
  // The keys of megabytes still on their way: a record without them would write their
  // defaults over the file's.
  if (!initialisationTerminee || preferencesDifferees) {
    if (!document.documentElement.hasAttribute("data-sous-chargement")) sauvegardeDifferee = true;
    return;
  }
  if (!preferencesStockees) {
    // The stored record never reached the page: a save would replace the history, the
    // playlists and the favourites of the file with an empty state.
    if (!sauvegardeSansRecordSignalee) log("Preferences non enregistrees : le fichier n'a pas pu etre lu au demarrage");
    sauvegardeSansRecordSignalee = true;
    return;
  }
  if (sauvegardePreferencesEnCours) {
    sauvegardePreferencesDemandee = true;
    return;
  }
  chaineSauvegardePreferences = lancerSauvegardePreferences();
}

// What the host holds, as this page knows it: key -> the text last acknowledged for it (the
// record as loaded, then each save's texts once the save succeeded); a key the host holds
// nothing of is absent. A save sends only the keys whose text differs, so that a record of
// megabytes crosses the bridge once, at the load. A large value as loaded (a key with
// `version`) is kept as { stocke, version }: its text is built only when a save needs it,
// while its owner's version is the one it had right after the apply (the value may share
// objects with the live state, changed in place since); once the version moved the key
// counts as changed.
const textesAcquittes = new Map();
// Key -> the texts of the elements of the array the host holds for it, for a key whose
// declaration has `elements`, when they are known: the text acknowledged was their join.
const elementsAcquittes = new Map();
// Never a key's text: a key whose loaded value changed since.
const TEXTE_CHANGE = Symbol("change");
// The start of the host's answer to a partial save it can't apply to the record it keeps
// (it keeps none, or its history is not the one the pieces were cut from): the page then
// sends the whole record.
const PARTIEL_IMPOSSIBLE = "Enregistrement partiel impossible : ";

// Key -> the owner's version whose value the host holds, for a key whose declaration has
// `changementsDepuis`, when it is known.
const versionsAcquittees = new Map();
// The play counts, whose host reads their change by entries (morceauxEcoutes).
const CLES_PAR_ENTREES = { nombreEcoutes: "morceauxEcoutes" };

function acquitterChargement(p) {
  textesAcquittes.clear();
  elementsAcquittes.clear();
  versionsAcquittees.clear();
  for (const [cle, valeur] of Object.entries(p)) acquitterValeurChargee(cle, valeur);
}

function acquitterValeurChargee(cle, valeur) {
  const declaration = DECLARATIONS_PREFERENCES.get(cle);
  versionsAcquittees.delete(cle);
  const grande = valeur !== null && typeof valeur === "object";
  if (grande && (!declaration || typeof declaration.version === "function")) textesAcquittes.set(cle, { stocke: valeur });
  else textesAcquittes.set(cle, JSON.stringify(valeur));
}

// After an apply: each large value loaded takes its owner's version, and one without a
// version to follow it (its apply threw, or no declaration names it yet) is written now,
// before the live state can change it in place. `cles`, when given: those keys only (the
// others' groups may not be applied yet).
function suivreVersionsChargees(cles) {
  for (const [cle, acquis] of textesAcquittes) {
    if (cles && !cles.has(cle)) continue;
    if (typeof acquis !== "object" || "version" in acquis || "parVersion" in acquis) continue;
    const declaration = DECLARATIONS_PREFERENCES.get(cle);
    if (!declaration) continue;
    if (clesNonAppliquees.has(cle) || typeof declaration.version !== "function") textesAcquittes.set(cle, JSON.stringify(acquis.stocke));
    else {
      acquis.version = declaration.version();
      // The live value as applied is the loaded one, but for what the owner's changes tell.
      if (typeof declaration.changementsDepuis === "function") versionsAcquittees.set(cle, acquis.version);
    }
  }
}

// For a group's apply whose live value is no longer the stored one (entries that came
// before the stored ones joined them): the next save sends it.
function valeurChargeeModifiee(cle) {
  versionsAcquittees.delete(cle);
  const acquis = textesAcquittes.get(cle);
  if (acquis !== undefined && typeof acquis === "object") acquis.version = TEXTE_CHANGE;
  else textesAcquittes.set(cle, TEXTE_CHANGE);
}

function texteAcquis(cle) {
  const acquis = textesAcquittes.get(cle);
  if (acquis === undefined || typeof acquis !== "object") return acquis;
  const declaration = DECLARATIONS_PREFERENCES.get(cle);
  // Acknowledged by its entries: the host holds the live value of that version.
  if ("parVersion" in acquis) return declaration && declaration.version() === acquis.parVersion ? texteClePreferences(cle) : TEXTE_CHANGE;
  if ("version" in acquis && declaration && declaration.version() !== acquis.version) return TEXTE_CHANGE;
  const texte = JSON.stringify(acquis.stocke);
  textesAcquittes.set(cle, texte);
  return texte;
}

// The keys whose text differs from the host's: key -> the text to send, or undefined for a
// key now left out (the host stores its default). A key the host holds that no declaration
// names any more is left out, as in a whole record. The keys of `parEntrees` go by their
// entries (entreesChangees), not in `textes`.
function changementsPreferences(textes, parEntrees = new Map()) {
  const changements = new Map();
  for (const [cle, texte] of textes) {
    if (texte !== texteAcquis(cle)) changements.set(cle, texte);
    // The same text, kept as the one the next saves compare: a string compared with itself
    // costs nothing, one of megabytes with its copy a pass over both. The elements it was
    // joined from are then the host's too, even when a save came before the loaded value's
    // texts were built (its next changes can go by pieces).
    else if (texte !== undefined) {
      textesAcquittes.set(cle, texte);
      const elements = elementsEcrits(cle, texte);
      if (elements) elementsAcquittes.set(cle, elements);
      retenirVersionAcquittee(cle, texte);
    }
  }
  for (const cle of textesAcquittes.keys()) if (!textes.has(cle) && !parEntrees.has(cle)) changements.set(cle, undefined);
  return changements;
}

// The text the host now holds for a key followed by its entries: the version it was written
// from, when the save wrote it (texteClePreferences).
function retenirVersionAcquittee(cle, texte) {
  if (!Object.prototype.hasOwnProperty.call(CLES_PAR_ENTREES, cle)) return;
  const connu = textesPreferences.get(cle);
  if (texte !== undefined && connu && "version" in connu && connu.texte === texte) versionsAcquittees.set(cle, connu.version);
  else versionsAcquittees.delete(cle);
}

// Key -> { version, changees, retirees }: for each key followed by its entries whose host
// value's version is known, what changed since, as its owner tells (nothing when the
// version is the same). A key whose owner can't tell goes by its text.
function entreesChangees() {
  const parEntrees = new Map();
  for (const cle of Object.keys(CLES_PAR_ENTREES)) {
    const declaration = DECLARATIONS_PREFERENCES.get(cle);
    if (!declaration || typeof declaration.changementsDepuis !== "function" || clesNonAppliquees.has(cle)) continue;
    if (!versionsAcquittees.has(cle)) continue;
    const depuis = versionsAcquittees.get(cle);
    const version = declaration.version();
    const c = declaration.changementsDepuis(depuis);
    if (!c) continue;
    parEntrees.set(cle, { version: version, changees: c.changees || {}, retirees: c.retirees || [] });
  }
  return parEntrees;
}

function entreesVides(e) {
  return e.retirees.length === 0 && Object.keys(e.changees).length === 0;
}

// The elements of the key's array the save writes, when they are known (texteClePreferences).
function elementsEcrits(cle, texte) {
  const connu = textesPreferences.get(cle);
  return connu && connu.elements && connu.texte === texte ? connu.elements : null;
}

// The new list as pieces of the one the host holds (both as their elements' texts): runs
// of the held elements by their places, ascending, and the texts of the others between them.
// An element changed in place has a new text: it is sent again.
function morceauxElements(anciens, nouveaux) {
  const na = anciens.length, nb = nouveaux.length;
  let debut = 0;
  while (debut < na && debut < nb && anciens[debut] === nouveaux[debut]) debut++;
  let fin = 0;
  while (fin < na - debut && fin < nb - debut && anciens[na - 1 - fin] === nouveaux[nb - 1 - fin]) fin++;
  const morceaux = [];
  let garde = null;
  let nouvelles = null;
  const garder = function (i) {
    nouvelles = null;
    if (garde && garde[1] === i) garde[1] = i + 1;
    else morceaux.push({ gardees: garde = [i, i + 1] });
  };
  if (debut > 0) morceaux.push({ gardees: garde = [0, debut] });
  // Between the two ends, each text is looked for among the held ones not yet passed.
  const places = new Map();
  for (let i = na - fin - 1; i >= debut; i--) places.set(anciens[i], i);
  let suivant = debut;
  for (let j = debut; j < nb - fin; j++) {
    const i = places.get(nouveaux[j]);
    if (i !== undefined && i >= suivant) {
      garder(i);
      suivant = i + 1;
      continue;
    }
    garde = null;
    if (!nouvelles) morceaux.push({ nouvelles: nouvelles = [] });
    nouvelles.push(nouveaux[j]);
  }
  for (let i = na - fin; i < na; i++) garder(i);
  return morceaux;
}

function texteMorceaux(morceaux) {
  return "[" + morceaux.map(function (m) {
    return m.gardees ? '{"gardees":[' + m.gardees[0] + "," + m.gardees[1] + "]}" : '{"nouvelles":[' + m.nouvelles.join(",") + "]}";
  }).join(",") + "]";
}

// The history, whose host reads its change by pieces (morceauxHistorique): a key of
// another owner with `elements` is sent whole.
const CLES_PAR_MORCEAUX = { historique: "morceauxHistorique" };

function texteChangements(changements, parEntrees = new Map()) {
  const morceaux = ['{"changements":{'];
  const retirees = [];
  const parMorceaux = [];
  for (const [cle, texte] of changements) {
    const anciens = texte !== undefined && Object.prototype.hasOwnProperty.call(CLES_PAR_MORCEAUX, cle) ? elementsAcquittes.get(cle) : undefined;
    const nouveaux = anciens ? elementsEcrits(cle, texte) : null;
    if (texte === undefined) retirees.push(cle);
    else if (nouveaux) parMorceaux.push("," + JSON.stringify(CLES_PAR_MORCEAUX[cle]) + ":", texteMorceaux(morceauxElements(anciens, nouveaux)));
    else morceaux.push((morceaux.length > 1 ? "," : "") + JSON.stringify(cle) + ":", texte);
  }
  for (const [cle, e] of parEntrees) {
    if (entreesVides(e)) continue;
    const membres = [];
    if (Object.keys(e.changees).length) membres.push('"changees":' + JSON.stringify(e.changees));
    if (e.retirees.length) membres.push('"retirees":' + JSON.stringify(e.retirees));
    parMorceaux.push("," + JSON.stringify(CLES_PAR_ENTREES[cle]) + ":{" + membres.join(",") + "}");
  }
  morceaux.push("}" + (retirees.length ? ',"retirees":' + JSON.stringify(retirees) : ""), ...parMorceaux, "}");
  return morceaux.join("");
}

// -- the large values' texts, before the first save --------------------------------------

// JSON.stringify's text of an array or of a plain object, built a slice of members at each
// step of the generator; `recu.elements`, when `recu` is given, takes an array's elements' texts.
function* texteParTranches(valeur, tranche, recu) {
  const tableau = Array.isArray(valeur);
  const cles = tableau ? null : Object.keys(valeur);
  const n = tableau ? valeur.length : cles.length;
  const parties = [];
  for (let debut = 0; debut < n; debut += tranche) {
    for (let i = debut; i < Math.min(n, debut + tranche); i++) {
      const texte = JSON.stringify(tableau ? valeur[i] : valeur[cles[i]]);
      // As JSON.stringify: what JSON can't write is null in an array, left out of an object.
      if (tableau) parties.push(texte === undefined ? "null" : texte);
      else if (texte !== undefined) parties.push(JSON.stringify(cles[i]) + ":" + texte);
    }
    yield;
  }
  if (tableau && recu) recu.elements = parties;
  return tableau ? "[" + parties.join(",") + "]" : "{" + parties.join(",") + "}";
}

// The texts a first save would build at once for each large value still as loaded (the
// loaded one and the live one, which its owner's `texte()` writes as JSON.stringify does),
// built in steps of a few milliseconds after the start. A value whose version moved
// meanwhile is left to the save, which will send it.
const TRANCHE_TEXTES_CHARGES = 200;
function preparerTextesCharges() {
  const cles = [...textesAcquittes.keys()].filter(function (cle) {
    const acquis = textesAcquittes.get(cle);
    // A key followed by its entries needs no text while its owner can tell its changes.
    return typeof acquis === "object" && "version" in acquis && DECLARATIONS_PREFERENCES.has(cle) && !versionsAcquittees.has(cle);
  });
  let travail = null;
  function suivant() {
    while (cles.length) {
      const cle = cles.shift();
      const acquis = textesAcquittes.get(cle);
      const declaration = DECLARATIONS_PREFERENCES.get(cle);
      if (typeof acquis !== "object" || declaration.version() !== acquis.version) continue;
      const vivant = declaration.lire();
      if (vivant === null || typeof vivant !== "object") continue;
      const stocke = acquis.stocke;
      const recus = [{}, {}];
      const textes = [stocke, vivant].map(function (v, i) { return texteParTranches(v, TRANCHE_TEXTES_CHARGES, declaration.elements ? recus[i] : null); });
      return { cle, acquis, declaration, vivant, stocke, textes, recus, finis: [] };
    }
    return null;
  }
  function terminer(t) {
    if (textesAcquittes.get(t.cle) !== t.acquis || t.declaration.version() !== t.acquis.version) return;
    const [texteStocke, texteVivant] = t.finis;
    textesAcquittes.set(t.cle, texteStocke);
    const connu = { version: t.acquis.version, texte: texteVivant === texteStocke ? texteStocke : texteVivant };
    const elementsStocke = t.recus[0].elements;
    const elementsVivant = t.vivant === t.stocke ? elementsStocke : t.recus[1].elements;
    if (elementsStocke) elementsAcquittes.set(t.cle, elementsStocke);
    if (elementsVivant) {
      connu.elements = elementsVivant;
      if (t.declaration.retenirElements) t.declaration.retenirElements(t.vivant, elementsVivant);
    }
    textesPreferences.set(t.cle, connu);
  }
  function etape() {
    const debut = performance.now();
    while (performance.now() - debut < 6) {
      if (!travail && !(travail = suivant())) return;
      const i = travail.finis.length;
      // The live value that is the loaded one itself has the same text.
      const r = i === 1 && travail.vivant === travail.stocke ? { done: true, value: travail.finis[0] } : travail.textes[i].next();
      if (!r.done) continue;
      travail.finis.push(r.value);
      if (travail.finis.length < 2) continue;
      terminer(travail);
      travail = null;
    }
    setTimeout(etape, 0);
  }
  setTimeout(etape, 0);
}

function acquitter(changements, parEntrees = new Map()) {
  for (const [cle, texte] of changements) {
    const elements = texte === undefined ? null : elementsEcrits(cle, texte);
    if (texte === undefined) textesAcquittes.delete(cle);
    else textesAcquittes.set(cle, texte);
    if (elements) elementsAcquittes.set(cle, elements);
    else elementsAcquittes.delete(cle);
    retenirVersionAcquittee(cle, texte);
  }
  for (const [cle, e] of parEntrees) {
    textesAcquittes.set(cle, { parVersion: e.version });
    elementsAcquittes.delete(cle);
    versionsAcquittees.set(cle, e.version);
  }
}

// The whole record, for a host that keeps none: every key it holds is then the page's.
function sauvegarderPreferencesEntieres() {
  const textes = textesClesPreferences();
  // The record's text goes as it is: the page writes no second copy of it.
  return invoke("sauvegarder_preferences", null, { texteJson: textePreferences('{"preferences":', "}", textes) })
    .then(function () {
      textesAcquittes.clear();
      elementsAcquittes.clear();
      versionsAcquittees.clear();
      acquitter(textes);
    });
}

function lancerSauvegardePreferences() {
  let changements, parEntrees, texte;
  try {
    parEntrees = entreesChangees();
    changements = changementsPreferences(textesClesPreferences(parEntrees), parEntrees);
    if (changements.size > 0 || [...parEntrees.values()].some(function (e) { return !entreesVides(e); })) {
      texte = texteChangements(changements, parEntrees);
    }
  } catch (e) {
    log("Impossible d'enregistrer les preferences : " + e);
    return Promise.resolve();
  }
  // Nothing differs from what the host holds: nothing to write.
  if (texte === undefined) return Promise.resolve();
  sauvegardePreferencesEnCours = true;
  return invoke("sauvegarder_preferences", null, { texteJson: texte })
    .then(function () { acquitter(changements, parEntrees); },
      function (e) {
        if (texteErreur(e).startsWith(PARTIEL_IMPOSSIBLE)) return sauvegarderPreferencesEntieres();
        throw e;
      })
    .then(function () { signalerSauvegardeReussie("preferences"); },
      function (e) { signalerEchecSauvegarde("preferences", "Impossible d'enregistrer les preferences : ", e); })
    .then(function () {
      sauvegardePreferencesEnCours = false;
      if (!sauvegardePreferencesDemandee) return undefined;
      sauvegardePreferencesDemandee = false;
      return lancerSauvegardePreferences();
    });
}

// -- applying at start ----------------------------------------------------------------

// The next step of a long piece of work, once the page has drawn a frame after this one: the
// page paints and answers between two steps, where a chain of tasks queued at once would hold
// it as one. A page that draws no frame (a hidden window) goes on after a short wait.
const ATTENTE_IMAGE_MAX_MS = 100;
function apresProchaineImage(fonction) {
  let faite = false;
  const suite = function () {
    if (faite) return;
    faite = true;
    fonction();
  };
  requestAnimationFrame(function () { setTimeout(suite, 0); });
  setTimeout(suite, ATTENTE_IMAGE_MAX_MS);
}

function prochaineImage() {
  return new Promise(apresProchaineImage);
}

// Each group is applied on its own: one that throws leaves the others applied, and its
// keys keep the stored value at the next saves.
async function appliquerGroupe(groupe, p) {
  if (!groupe.appliquer) return;
  const valeurs = {};
  for (const [cle, declaration] of Object.entries(groupe.cles)) valeurs[cle] = valeurPreference(declaration, p[cle]);
  try {
    await groupe.appliquer(valeurs, p);
  } catch (e) {
    log("Impossible de charger les preferences : " + groupe.nom + " : " + e);
    retenirClesNonAppliquees(Object.keys(groupe.cles));
  }
}

function estObjetSimple(v) {
  return v !== null && typeof v === "object" && !Array.isArray(v);
}

// The keys the host's first answer left out (the record's values of megabytes, which the
// first screen doesn't show) and the groups that wait for them, until they come: asked for
// once the first screen is shown (chargerPreferencesDifferees), applied before the suite's
// groups and before the start ends. Null when none is on its way.
let preferencesDifferees = null;

// `prefs`: the record, or the host's first answer, {preferences, differees}, which names
// the keys it left out.
async function appliquerPreferencesChargees(prefs) {
  const enDeuxFois = estObjetSimple(prefs) && Array.isArray(prefs.differees) && estObjetSimple(prefs.preferences);
  const recu = enDeuxFois ? prefs.preferences : prefs;
  const p = estObjetSimple(recu) ? recu : {};
  preferencesStockees = p;
  acquitterChargement(p);
  preferencesAppliquees = true;
  clesNonAppliquees.clear();
  const differees = new Set(enDeuxFois ? prefs.differees.filter(function (c) { return typeof c === "string"; }) : []);
  preferencesDifferees = differees.size ? { cles: differees, groupes: [], promesse: null } : null;
  for (const groupe of GROUPES_PREFERENCES) {
    if (preferencesDifferees && Object.keys(groupe.cles).some(function (c) { return differees.has(c); })) preferencesDifferees.groupes.push(groupe);
    else await appliquerGroupe(groupe, p);
  }
  suivreVersionsChargees();
}

// The keys the first answer left out, from the record the host read for it. A save asked
// for meanwhile is made at the start's end, which comes after them (terminerInitialisation).
// A failed call leaves the page as an unreadable record does: no save at all.
function chargerPreferencesDifferees() {
  const d = preferencesDifferees;
  if (!d) return Promise.resolve();
  if (d.promesse) return d.promesse;
  d.promesse = invoke("charger_preferences", { differees: true }).then(async function (r) {
    if (!estObjetSimple(r)) throw new Error("reponse inattendue : " + JSON.stringify(r));
    for (const cle of d.cles) {
      if (!Object.prototype.hasOwnProperty.call(r, cle)) continue;
      preferencesStockees[cle] = r[cle];
      acquitterValeurChargee(cle, r[cle]);
    }
    for (const groupe of d.groupes) await appliquerGroupe(groupe, preferencesStockees);
    suivreVersionsChargees(new Set(d.groupes.flatMap(function (g) { return Object.keys(g.cles); })));
  }).catch(function (e) {
    log("Impossible de charger les preferences : " + texteErreur(e));
    preferencesStockees = null;
  }).then(function () { preferencesDifferees = null; });
  return d.promesse;
}

// The groups of the screens that come after the start's apply (shell/suite.js), applied
// once their script has run, in their declaration order. Without a stored record (it could
// not be read) they keep their defaults, as the others did.
// A large record makes some of them long (the library's scan answered, the named
// playlists, the resume): once a slice has used its budget the next group waits for a
// task of its own, so that the page draws and answers between them (a frame between each
// would make each draw the whole page again). Saves wait for the start's end all the same,
// and the groups after the library's already waited for its scan.
const BUDGET_TRANCHE_PREFERENCES_TARDIVES_MS = 12;

async function appliquerPreferencesTardives() {
  await chargerPreferencesDifferees();
  const groupes = GROUPES_TARDIFS.splice(0);
  if (!preferencesStockees) return;
  let debutTranche = performance.now();
  for (const groupe of groupes) {
    if (performance.now() - debutTranche >= BUDGET_TRANCHE_PREFERENCES_TARDIVES_MS) {
      await new Promise(function (suite) { setTimeout(suite, 0); });
      debutTranche = performance.now();
    }
    await appliquerGroupe(groupe, preferencesStockees);
  }
  suivreVersionsChargees();
}
