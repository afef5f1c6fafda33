// The busy state of a button whose action takes seconds: disabled, a spinner before its text.
"use strict";

function definirBoutonChargement(bouton, enCours, texte) {
  if (!bouton) return;
  if (enCours) {
    // Only the first busy call remembers: a second one would remember "spinner + text".
    if (bouton.dataset.texteAvantChargement === undefined) bouton.dataset.texteAvantChargement = bouton.textContent;
    bouton.disabled = true;
    const icone = document.createElement("span");
    icone.className = "icone-chargement";
    bouton.replaceChildren(icone, document.createTextNode(texte !== undefined ? String(texte) : bouton.dataset.texteAvantChargement));
    return;
  }
  bouton.disabled = false;
  if (bouton.dataset.texteAvantChargement !== undefined) {
    bouton.textContent = bouton.dataset.texteAvantChargement;
    delete bouton.dataset.texteAvantChargement;
  }
}
