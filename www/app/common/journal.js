// The journal: every line the tools print, for the life of the page.
"use strict";

const elJournal = document.getElementById("journal");

// Every output line of every tool run lands here for the life of the page: past this many
// lines the oldest are dropped, so a long session does not grow the page without end.
const JOURNAL_LIGNES_MAX = 5000;

function log(ligne) {
  if (!elJournal) return;
  elJournal.appendChild(document.createTextNode(String(ligne) + "\n"));
  let enTrop = elJournal.childNodes.length - JOURNAL_LIGNES_MAX;
  while (enTrop-- > 0) elJournal.removeChild(elJournal.firstChild);
  elJournal.scrollTop = elJournal.scrollHeight;
}

// Reading a layout property makes the web view lay out and paint pending changes now.
function forcerRafraichissementAffichage() {
  return document.body.offsetHeight;
}

