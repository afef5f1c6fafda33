// The maker's server: its address, the machine identifier sent with the statistics and the
// announcement checks, and the download report.
"use strict";

// Given by the host's page script; without it nothing is sent.
const URL_SERVEUR = typeof window.__URL_SERVEUR__ === "string" ? window.__URL_SERVEUR__ : "";
const CLE_EMPREINTE_MACHINE = "empreinteMachine";

let empreinteMachine = null;

// A random identifier drawn once and kept in the page's storage: stable for the machine's
// account, and derived from no hardware.
async function obtenirEmpreinteMachine() {
  if (empreinteMachine !== null) return empreinteMachine;
  let id = "";
  try { id = window.localStorage.getItem(CLE_EMPREINTE_MACHINE) || ""; } catch (_) { /* no storage: one per run */ }
  if (!/^[0-9a-f]{32}$/.test(id)) {
    const octets = new Uint8Array(16);
    window.crypto.getRandomValues(octets);
    id = Array.from(octets, function (o) { return o.toString(16).padStart(2, "0"); }).join("");
    try { window.localStorage.setItem(CLE_EMPREINTE_MACHINE, id); } catch (_) { /* kept for this run */ }
  }
  empreinteMachine = id;
  return id;
}

// One POST with a JSON body; the promise of the answer.
function posterServeur(chemin, corps) {
  return fetch(URL_SERVEUR + chemin, {
    method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(corps),
  });
}

// Statistics are best effort: no answer is read and no failure is shown.
function envoyerStatistique(chemin, corps) {
  if (!URL_SERVEUR) return;
  try {
    posterServeur(chemin, corps).catch(function () {});
  } catch (_) { /* a body that cannot be written is not sent */ }
}

async function demarrerStatistiques() {
  let empreinte = "";
  try { empreinte = await obtenirEmpreinteMachine(); } catch (_) { return; }
  if (!empreinte) return;
  const [os, versionApp] = await Promise.all([
    invoke("version_windows").catch(function () { return null; }),
    Promise.resolve().then(function () { return window.__CADRE__.app.getVersion(); }).catch(function () { return null; }),
  ]);
  envoyerStatistique("/stats/ping", { empreinte: empreinte, os: os, versionApp: versionApp });
  setInterval(function () { envoyerStatistique("/stats/heartbeat", { empreinte: empreinte }); }, 300000 * ECHELLE_MINUTERIES);
}

async function signalerTelechargementReussi() {
  let empreinte = "";
  try { empreinte = await obtenirEmpreinteMachine(); } catch (_) { return; }
  if (empreinte) envoyerStatistique("/stats/telechargement", { empreinte: empreinte });
}
