// The settings card of one waiting video entry: the quality, the cut, the target size and
// the chapters, written into the entry's settings at every change.
"use strict";

let entreeReglagesOuverte = null;
// Size requests per entry: only the newest request of an entry may write its answer.
const demandesTailleParEntree = new WeakMap();

// The quality to preselect for a preference: the value itself when offered; for a height,
// the highest offered height not above it (else the lowest); "best" gives the top height.
function resoudreQualitePreferee(options, preferee) {
  const valeurs = options.map(function (o) { return o.value; });
  const hauteurs = valeurs.filter(function (v) { return /^\d+$/.test(v); }).map(Number).sort(function (a, b) { return b - a; });
  if (preferee === "best") return hauteurs.length ? String(hauteurs[0]) : "best";
  if (valeurs.includes(preferee)) return preferee;
  if (/^\d+$/.test(String(preferee)) && hauteurs.length) {
    const dessous = hauteurs.find(function (h) { return h <= Number(preferee); });
    return String(dessous === undefined ? hauteurs[hauteurs.length - 1] : dessous);
  }
  return valeurs.length ? valeurs[0] : preferee;
}

function ouvrirPanneauReglagesFileAttente(entree) {
  if (entree.type === "playlist") {
    appelerEcran("ouvrirDetailPlaylisteFileAttente", entree);
    return;
  }
  entreeReglagesOuverte = entree;
  const fond = document.getElementById("fond-modal-video") || elFondModalVideo;
  const titre = fond ? fond.querySelector(".panneau-titre") : null;
  if (titre) titre.textContent = entree.titre;
  const select = fond ? fond.querySelector("#qualite") : null;
  const options = Array.isArray(entree.info && entree.info.qualities) ? entree.info.qualities : [];
  if (select) {
    select.replaceChildren();
    for (const o of options) {
      const el = document.createElement("option");
      el.value = o.value;
      el.textContent = o.label;
      select.appendChild(el);
    }
    select.value = entree.reglages && entree.reglages.quality ? entree.reglages.quality : resoudreQualitePreferee(options, qualiteDefaut);
  }
  const r = entree.reglages || {};
  const duree = entree.info && entree.info.duration;
  const bloc = fond ? fond.querySelector("#bloc-decoupe") : null;
  if (bloc) bloc.hidden = !duree;
  const champTaille = fond ? fond.querySelector("#taille-visee") : null;
  if (champTaille) {
    champTaille.hidden = !duree;
    champTaille.value = r.tailleViseeMo !== undefined ? String(r.tailleViseeMo) : "";
  }
  if (duree && elSliderDebut && elSliderFin) {
    elSliderDebut.max = elSliderFin.max = String(duree);
    elSliderDebut.value = String(r.debut !== undefined ? r.debut : 0);
    elSliderFin.value = String(r.fin !== undefined ? r.fin : duree);
    if (elValeurDebut) elValeurDebut.textContent = formatDuree(Number(elSliderDebut.value));
    if (elValeurFin) elValeurFin.textContent = formatDuree(Number(elSliderFin.value));
    majRemplissageDecoupe();
  }
  const cocher = function (id, v) { const el = fond && fond.querySelector("#" + id); if (el) el.checked = !!v; };
  cocher("chk-decoupe-precise", r.decoupePrecise);
  cocher("chk-double-passage", r.doublePassage);
  cocher("chk-split-chapitres", r.splitChapters);
  mettreAJourReglagesDepuisPanneauRiche();
  ouvrirModal(fond);
  rafraichirTailleQualite();
}

function mettreAJourReglagesDepuisPanneauRiche() {
  const entree = entreeReglagesOuverte;
  if (!entree) return;
  const fond = elFondModalVideo;
  const champ = function (id) { return fond ? fond.querySelector("#" + id) : null; };
  const select = champ("qualite");
  const quality = select && select.value ? select.value : qualiteDefaut;
  const option = select ? select.options[select.selectedIndex] : null;
  const reglages = { quality: quality, qualityLabel: option ? option.textContent : quality, splitChapters: !!(champ("chk-split-chapitres") || {}).checked };
  const duree = Number(entree.info && entree.info.duration) || 0;
  if (duree > 0 && elSliderDebut && elSliderFin) {
    const debut = Number(elSliderDebut.value);
    const fin = Math.max(debut, Number(elSliderFin.value));
    // The slider's maximum is the duration itself: only a moved handle is a cut.
    if (debut > 0 || fin < Number(elSliderFin.max)) {
      reglages.debut = debut;
      reglages.fin = fin;
      reglages.decoupePrecise = !!(champ("chk-decoupe-precise") || {}).checked;
    }
    const taille = Number((champ("taille-visee") || {}).value);
    if (Number.isFinite(taille) && taille > 0) {
      reglages.tailleViseeMo = taille;
      reglages.doublePassage = !!(champ("chk-double-passage") || {}).checked;
    }
  }
  entree.reglages = reglages;
}

// The estimate belongs to the entry and the quality it was asked for; a newer request of
// the same entry makes an older answer stale.
async function rafraichirTailleQualite() {
  const entree = entreeReglagesOuverte;
  if (!entree || !entree.reglages) return;
  const quality = entree.reglages.quality;
  const numero = (demandesTailleParEntree.get(entree) || 0) + 1;
  demandesTailleParEntree.set(entree, numero);
  try {
    const taille = await invoke("taille_pour_qualite", { url: entree.url, quality: quality, cookiesBrowser: valeurCookies() });
    if (demandesTailleParEntree.get(entree) !== numero || !entree.reglages || entree.reglages.quality !== quality) return;
    entree.tailleReelle = taille ? taille : null;
  } catch (e) {
    /* the estimate stays unknown */
  }
}
