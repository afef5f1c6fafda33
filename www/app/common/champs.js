// Fields and buttons of every screen: finding them (closed dialogs included), reading
// them for a save, setting them from a stored value, wiring them.
"use strict";

// What a reader answers when the page has no such state (a field not in the document).
const SOURCE_ABSENTE = Symbol("source absente");

// A closed dialog is out of the document but its fields still hold their settings.
function elementParId(id) {
  const el = document.getElementById(id);
  if (el) return el;
  for (const fond of elFondsModaux) {
    const trouve = fond.id === id ? fond : fond.querySelector('[id="' + String(id).replace(/["\\]/g, "\\$&") + '"]');
    if (trouve) return trouve;
  }
  return null;
}

function caseCochee(id) {
  const el = elementParId(id);
  return el ? el.checked : SOURCE_ABSENTE;
}

// A count typed in a field: an integer within the bounds the apply uses, so that a half
// typed value never makes the host refuse every later save.
function compteChamp(id, defaut, min, max) {
  const el = elementParId(id);
  if (!el) return SOURCE_ABSENTE;
  const n = Math.trunc(Number(el.value));
  if (!Number.isFinite(n) || n === 0) return defaut;
  return Math.min(max, Math.max(min, n));
}

function nombreOuNull(v) {
  return typeof v === "number" && Number.isFinite(v) ? v : null;
}

function cocher(id, valeur) {
  const el = elementParId(id);
  if (el) el.checked = !!valeur;
}

function afficherTexte(id, texte) {
  const el = elementParId(id);
  if (el) el.textContent = texte;
}

function marquerChip(conteneurId, valeur) {
  const conteneur = elementParId(conteneurId);
  if (!conteneur) return;
  conteneur.querySelectorAll("[data-valeur]").forEach(function (chip) {
    chip.classList.toggle("selectionne", chip.dataset.valeur === valeur);
  });
}

function cablerChamp(id, evenement, action) {
  const el = document.getElementById(id);
  if (el) el.addEventListener(evenement, action);
}

function cablerClic(id, action) {
  const el = document.getElementById(id);
  if (el) el.addEventListener("click", action);
}

const TRACE_COCHE_BOITE = "M8 12l3 3 5-6";

// The tick inside a button's box icon follows its state; an icon without a box is left alone.
function poserCocheBoite(bouton, coche) {
  const icone = bouton.querySelector("svg");
  if (!icone || !icone.querySelector("rect")) return;
  const presente = icone.querySelector('path[d="' + TRACE_COCHE_BOITE + '"]');
  if (coche && !presente) {
    const trace = document.createElementNS("http://www.w3.org/2000/svg", "path");
    trace.setAttribute("d", TRACE_COCHE_BOITE);
    icone.appendChild(trace);
  } else if (!coche && presente) {
    presente.remove();
  }
}

// The "check all" and "uncheck all" buttons of a list of boxes show which of them holds:
// the accent and a ticked box. A partial selection leaves both plain.
function appliquerEtatVisuelToutCocherDecocher(btnToutCocher, btnToutDecocher, total, cochees) {
  const etats = [[btnToutCocher, total > 0 && cochees === total], [btnToutDecocher, total > 0 && cochees === 0]];
  for (const [bouton, actif] of etats) {
    if (!bouton) continue;
    bouton.classList.toggle("etat-selection-globale-actif", actif);
    poserCocheBoite(bouton, actif);
  }
}
