// The settings card of one waiting video entry: the quality, the cut, the target size and
// the chapters, written into the entry's settings at every change. The card's fields are
// found inside its backdrop, which is detached from the document while it is closed.
"use strict";

let entreeReglagesOuverte = null;
const elFondModalVideo = document.getElementById("fond-modal-video");
// Size requests per entry: only the newest request of an entry may write its answer.
const demandesTailleParEntree = new WeakMap();

function champCarteVideo(id) {
  return elFondModalVideo ? elFondModalVideo.querySelector("#" + id) : null;
}

function afficherBlocCarte(id, visible) {
  const bloc = champCarteVideo(id);
  if (bloc) bloc.hidden = !visible;
}

function blocCarteVisible(id) {
  const bloc = champCarteVideo(id);
  return !!bloc && !bloc.hidden;
}

function marquerChipQualiteVideo(valeur) {
  const chips = champCarteVideo("format-video-chips");
  if (!chips) return;
  chips.querySelectorAll(".chip-single").forEach(function (chip) {
    chip.classList.toggle("selectionne", chip.dataset.valeur === valeur);
  });
}

function remplirQualites(options) {
  const select = champCarteVideo("qualite");
  const chips = champCarteVideo("format-video-chips");
  const liste = Array.isArray(options) ? options : [];
  if (select) {
    select.replaceChildren();
    for (const o of liste) {
      const el = document.createElement("option");
      el.value = o.value;
      el.textContent = libelleOptionQualite(o);
      select.appendChild(el);
    }
    select.value = resoudreQualitePreferee(liste, qualiteDefaut);
  }
  if (!chips) return;
  chips.replaceChildren();
  for (const o of liste) {
    const chip = document.createElement("button");
    chip.type = "button";
    chip.className = "chip-single";
    chip.textContent = libelleOptionQualite(o);
    chip.dataset.valeur = o.value;
    chip.addEventListener("click", function () {
      if (!select) return;
      select.value = o.value;
      marquerChipQualiteVideo(o.value);
      select.dispatchEvent(new Event("change"));
    });
    chips.appendChild(chip);
  }
  marquerChipQualiteVideo(select ? select.value : "");
}

// Only a playlist the user chose: automatic mixes (RD...) and the like are not.
function lienDansPlaylistChoisie(url) {
  return /[?&]list=(?:PL|UU|FL|OL)/.test(String(url));
}

// The highest value a range input can take: with a step of 1 second, a 212.5 s video ends
// its slider at 212.
function positionMaxSlider(slider) {
  const min = Number(slider.min) || 0;
  const pas = Number(slider.step) || 1;
  return min + Math.floor((Number(slider.max) - min) / pas + 1e-9) * pas;
}

function afficherPlageDecoupe() {
  if (elValeurDebut) elValeurDebut.textContent = formatDuree(Number(elSliderDebut.value));
  if (elValeurFin) elValeurFin.textContent = formatDuree(Number(elSliderFin.value));
  majRemplissageDecoupe();
}

function ouvrirPanneauReglagesFileAttente(entree) {
  if (entree.type === "playlist") {
    ouvrirDetailPlaylisteFileAttente(entree);
    return;
  }
  entreeReglagesOuverte = entree;
  const info = entree.info || {};
  const r = entree.reglages || {};
  const titre = champCarteVideo("panneau-video-titre");
  if (titre) titre.textContent = entree.titre;
  remplirQualites(info.qualities);
  const select = champCarteVideo("qualite");
  // A stored quality the list no longer offers would leave the select without a value.
  if (select && r.quality && Array.from(select.options).some(function (o) { return o.value === r.quality; })) {
    select.value = r.quality;
    marquerChipQualiteVideo(r.quality);
  }
  const dossier = champCarteVideo("dossier");
  if (dossier) dossier.textContent = dossierSortie;
  afficherBlocCarte("note-playlist", lienDansPlaylistChoisie(entree.url));
  afficherBlocCarte("bloc-chapitres", info.has_chapters === true);
  const cocher = function (id, v) { const el = champCarteVideo(id); if (el) el.checked = !!v; };
  cocher("chk-split-chapitres", r.splitChapters);

  const duree = Number(info.duration) || 0;
  const champTaille = champCarteVideo("taille-visee");
  if (duree > 0 && elSliderDebut && elSliderFin) {
    // The maximum first: a value is clamped to the range it is given in.
    elSliderDebut.max = elSliderFin.max = String(duree);
    elSliderDebut.value = String(r.debut !== undefined ? r.debut : 0);
    elSliderFin.value = String(r.fin !== undefined ? r.fin : duree);
    afficherPlageDecoupe();
    cocher("chk-decoupe-precise", r.decoupePrecise);
    if (champTaille) champTaille.value = r.tailleViseeMo !== undefined ? String(r.tailleViseeMo) : "";
    cocher("chk-double-passage", r.doublePassage);
  } else if (champTaille) {
    champTaille.value = "";
  }
  afficherBlocCarte("bloc-decoupe", duree > 0);
  afficherBlocCarte("bloc-taille", duree > 0);

  mettreAJourReglagesDepuisPanneauRiche();
  rafraichirTailleQualite();
  ouvrirModal(elFondModalVideo);
}

function mettreAJourReglagesDepuisPanneauRiche() {
  const entree = entreeReglagesOuverte;
  if (!entree) return;
  const select = champCarteVideo("qualite");
  const option = select && select.selectedIndex >= 0 ? select.options[select.selectedIndex] : null;
  const coche = function (id) { const el = champCarteVideo(id); return !!el && el.checked; };
  const reglages = {
    quality: select ? select.value : "",
    qualityLabel: option ? option.textContent : "",
    splitChapters: coche("chk-split-chapitres"),
  };
  if (blocCarteVisible("bloc-decoupe") && elSliderDebut && elSliderFin) {
    const debut = Number(elSliderDebut.value);
    const fin = Math.max(debut, Number(elSliderFin.value));
    if (debut > 0 || fin < positionMaxSlider(elSliderFin)) {
      reglages.debut = debut;
      reglages.fin = fin;
      reglages.decoupePrecise = coche("chk-decoupe-precise");
    }
  }
  const champTaille = champCarteVideo("taille-visee");
  if (blocCarteVisible("bloc-taille") && champTaille && champTaille.value.trim() !== "" && Number.isFinite(Number(champTaille.value))) {
    reglages.tailleViseeMo = Number(champTaille.value);
    reglages.doublePassage = coche("chk-double-passage");
  }
  entree.reglages = reglages;
  resoudreLibelleAudioReel(entree);
}

function texteTailleReelle(octets) {
  return octets ? "Taille reelle : ~" + tailleLisible(octets) : "Taille reelle : inconnue";
}

// An answer is stored only on the entry it was asked for, and only while it is that entry's
// newest request at the same quality; the line shows it only while the card shows that entry.
function rafraichirTailleQualite() {
  const ligne = champCarteVideo("taille-qualite");
  const entree = entreeReglagesOuverte;
  if (!entree) {
    if (entreePlaylistAffichee) rafraichirTaillePlaylist();
    else if (ligne) ligne.textContent = "";
    return Promise.resolve();
  }
  const select = champCarteVideo("qualite");
  const quality = select ? select.value : "";
  const numero = (demandesTailleParEntree.get(entree) || 0) + 1;
  demandesTailleParEntree.set(entree, numero);
  entree.tailleReelle = null;
  if (ligne) ligne.textContent = "Calcul de la taille...";
  const terminer = function (taille) {
    if (demandesTailleParEntree.get(entree) !== numero) return;
    if (entree.reglages && entree.reglages.quality !== quality) return;
    entree.tailleReelle = taille;
    if (entreeReglagesOuverte !== entree) return;
    if (ligne) ligne.textContent = texteTailleReelle(taille);
    validerTailleVisee();
  };
  return invoke("taille_pour_qualite", { url: entree.url, quality: quality, cookiesBrowser: valeurCookies() }).then(
    function (taille) { terminer(typeof taille === "number" && taille > 0 ? taille : null); },
    function () { terminer(null); });
}

// Only a hint on the field: the host refuses such a target when the download starts.
function validerTailleVisee() {
  const champ = champCarteVideo("taille-visee");
  if (!champ) return;
  if (!blocCarteVisible("bloc-taille") || champ.value.trim() === "") {
    champ.setCustomValidity("");
    return;
  }
  const cible = Number(champ.value) * 1048576;
  const reelle = entreeReglagesOuverte ? entreeReglagesOuverte.tailleReelle : null;
  if (reelle && cible >= reelle) {
    champ.setCustomValidity("Doit etre inferieure a la taille reelle a cette qualite (~" + tailleLisible(reelle) + ").");
    champ.reportValidity();
  } else {
    champ.setCustomValidity("");
  }
}

// Cut range of the single-video settings.
const elSliderDebut = document.getElementById("slider-debut");
const elSliderFin = document.getElementById("slider-fin");
const elValeurDebut = document.getElementById("valeur-debut");
const elValeurFin = document.getElementById("valeur-fin");
const elDecoupeRemplissage = document.getElementById("decoupe-remplissage");

function majRemplissageDecoupe() {
  if (!elSliderDebut || !elSliderFin || !elDecoupeRemplissage) return;
  let max = Number(elSliderDebut.max);
  if (!max || Number.isNaN(max)) max = 1;
  const debut = Number(elSliderDebut.value);
  const fin = Number(elSliderFin.value);
  elDecoupeRemplissage.style.left = (debut / max) * 100 + "%";
  elDecoupeRemplissage.style.width = ((fin - debut) / max) * 100 + "%";
}

function surDeplacementPoignee(poignee) {
  const debut = Number(elSliderDebut.value);
  const fin = Number(elSliderFin.value);
  if (poignee === elSliderDebut && debut > fin) elSliderFin.value = String(debut);
  if (poignee === elSliderFin && fin < debut) elSliderDebut.value = String(fin);
  if (elValeurDebut) elValeurDebut.textContent = formatDuree(Number(elSliderDebut.value));
  if (elValeurFin) elValeurFin.textContent = formatDuree(Number(elSliderFin.value));
  majRemplissageDecoupe();
  mettreAJourReglagesDepuisPanneauRiche();
}

if (elSliderDebut && elSliderFin) {
  elSliderDebut.addEventListener("input", function () { surDeplacementPoignee(elSliderDebut); });
  elSliderFin.addEventListener("input", function () { surDeplacementPoignee(elSliderFin); });
}

// One set of fields serves the single-video dialog and the playlist detail view; while the
// dialog is open it owns them, also with a playlist shown behind it.
function capturerReglagesVueCourante() {
  if (entreeReglagesOuverte) mettreAJourReglagesDepuisPanneauRiche();
  else if (entreePlaylistAffichee) mettreAJourReglagesPlaylistAffichee();
}

cablerChamp("chk-decoupe-precise", "change", function () { mettreAJourReglagesDepuisPanneauRiche(); });
cablerChamp("chk-double-passage", "change", function () { mettreAJourReglagesDepuisPanneauRiche(); });
cablerChamp("chk-split-chapitres", "change", capturerReglagesVueCourante);
cablerChamp("taille-visee", "input", function () { validerTailleVisee(); mettreAJourReglagesDepuisPanneauRiche(); });
cablerChamp("qualite", "change", function () { capturerReglagesVueCourante(); rafraichirTailleQualite(); });

// The video dialog, closed by a click on its backdrop, its cross or its confirm button: the
// edited entry is cleared first, so a field changed later never writes into an entry that
// is no longer on screen.
function oublierEntreeReglagesOuverte() {
  entreeReglagesOuverte = null;
}

if (elFondModalVideo) {
  elFondModalVideo.addEventListener("click", function (e) {
    if (e.target === elFondModalVideo) oublierEntreeReglagesOuverte();
  });
}
["btn-fermer-panneau-video", "btn-valider-reglages-video"].forEach(function (id) {
  const el = document.getElementById(id);
  if (el) {
    el.addEventListener("click", function () {
      oublierEntreeReglagesOuverte();
      fermerModal(elFondModalVideo);
    });
  }
});
