// Texts and calls of every screen: a translated text with its French fallback, and the
// host calls whose failure is not the caller's concern.
"use strict";

// The translation script may not be loaded (or may lack a key): fall back to the French
// text the caller knows.
function texteTraduit(cle, defaut, options) {
  if (typeof t === "function") {
    try {
      const texte = t(cle, options);
      if (typeof texte === "string" && texte !== "" && texte !== cle) return texte;
    } catch (_) { /* fall through to the French default */ }
  }
  const valeurs = options || {};
  return String(defaut).replace(/\{\{(\w+)\}\}/g, function (tout, nom) {
    return valeurs[nom] === undefined ? tout : String(valeurs[nom]);
  });
}

// Fire-and-forget host call: its failure is not the caller's concern.
function invoquerSansAttendre(commande, args) {
  try {
    invoke(commande, args).catch(function () { /* ignored by design */ });
  } catch (_) { /* ignored by design */ }
}
