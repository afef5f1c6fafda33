// The maker's announcement: one card laid out entirely by the server, shown until the user
// closes that publication of it, which is then remembered in the preferences.
"use strict";

const elFondModalAnnonce = document.getElementById("fond-modal-annonce");
const elCarteAnnonce = document.getElementById("annonce-carte");
const elBtnFermerAnnonce = document.getElementById("btn-fermer-annonce");
const elBoutonAnnonce = document.getElementById("annonce-bouton");

let derniereAnnonceVue = null;
let annonceActuelleId = null;
let annonceForcee = false;
let minuterieDelaiAnnonce = null;

declarerPreferences({
  nom: "annonces",
  cles: { derniereAnnonceVue: { defaut: null, lire: function () { return derniereAnnonceVue; } } },
  appliquer: function (valeurs) {
    derniereAnnonceVue = typeof valeurs.derniereAnnonceVue === "string" ? valeurs.derniereAnnonceVue : null;
  },
});

// Texts: each element, its default size in px and its space under it.
const TEXTES_ANNONCE = [
  ["grandTitre", "annonce-grand-titre", 19, 4],
  ["sousTitre", "annonce-sous-titre", 13, 14],
  ["texteAnnonce", "annonce-texte", 14, 14],
  ["secondTitreBas", "annonce-second-titre-bas", 12, 14],
];

// Server addresses enter the page only as http(s) links, in their parsed form (quotes and
// spaces percent-encoded), so that none can leave the style value it is put in.
function adresseWeb(valeur) {
  if (typeof valeur !== "string" || !valeur) return null;
  try {
    const url = new URL(valeur);
    return url.protocol === "http:" || url.protocol === "https:" ? url.href.replace(/\\/g, "%5C") : null;
  } catch (_) {
    return null;
  }
}

// A colour the style engine accepts as one colour, else the default.
function couleurAnnonce(valeur, defaut) {
  if (!valeur || typeof valeur !== "string") return defaut;
  const essai = document.createElement("span").style;
  essai.color = valeur;
  return essai.color ? valeur : defaut;
}

// Sizes fall back for any false value; spaces only when absent, so that 0 joins elements.
function tailleAnnonce(valeur, defaut) {
  const n = Number(valeur);
  return valeur && Number.isFinite(n) && n > 0 ? n : defaut;
}
function espaceAnnonce(valeur, defaut) {
  if (valeur === undefined || valeur === null) return defaut;
  const n = Number(valeur);
  return Number.isFinite(n) ? n : defaut;
}

function placerImageAnnonce(el, url, largeurPourcent) {
  const adresse = adresseWeb(url);
  el.hidden = !adresse;
  if (adresse) {
    el.src = adresse;
    el.style.width = largeurPourcent + "%";
  } else {
    el.removeAttribute("src");
  }
}

function afficherAnnonce(a) {
  const largeur = tailleAnnonce(a.modalLargeur, 380);
  elCarteAnnonce.style.width = Math.max(0, Math.min(largeur, window.innerWidth - 48)) + "px";
  const fond = adresseWeb(a.fondImage);
  elCarteAnnonce.style.background = fond
    ? 'center / cover no-repeat url("' + fond + '")'
    : "linear-gradient(135deg, " + couleurAnnonce(a.fondCouleur, "#0a0d14") + ", " +
      couleurAnnonce(a.fondDegradeCouleur, "#141a24") + ")";

  const elLogo = elementParId("annonce-logo");
  placerImageAnnonce(elLogo, a.logoEnteteImage, tailleAnnonce(a.logoTaille, 20));
  elLogo.style.marginBottom = espaceAnnonce(a.logoEspace, 12) + "px";

  for (const [champ, id, taille, espace] of TEXTES_ANNONCE) {
    const el = elementParId(id);
    const texte = a[champ];
    el.hidden = texte === undefined || texte === null || texte === "";
    el.textContent = el.hidden ? "" : String(texte);
    el.style.fontSize = tailleAnnonce(a[champ + "Taille"], taille) + "px";
    el.style.color = couleurAnnonce(a[champ + "Couleur"], "");
    el.style.marginBottom = espaceAnnonce(a[champ + "Espace"], espace) + "px";
  }

  const elMilieu = elementParId("annonce-image-milieu");
  placerImageAnnonce(elMilieu, a.imageMilieu, tailleAnnonce(a.imageMilieuTaille, 100));
  elMilieu.style.marginBottom = espaceAnnonce(a.imageMilieuEspace, 14) + "px";
  const elBas = elementParId("annonce-image-bas");
  placerImageAnnonce(elBas, a.imageBas, tailleAnnonce(a.imageBasTaille, 100));
  elBas.style.marginTop = espaceAnnonce(a.imageBasEspace, 14) + "px";

  const avecBouton = a.boutonTexte !== undefined && a.boutonTexte !== null && a.boutonTexte !== "";
  elBoutonAnnonce.hidden = !avecBouton;
  elBoutonAnnonce.textContent = avecBouton ? String(a.boutonTexte) : "";
  elBoutonAnnonce.style.background = "linear-gradient(135deg, " + couleurAnnonce(a.boutonCouleur, "#2196f3") + ", " +
    couleurAnnonce(a.boutonDegradeCouleur, "#1565c0") + ")";
  elBoutonAnnonce.style.width = tailleAnnonce(a.boutonLargeur, 100) + "%";
  elBoutonAnnonce.onclick = function () { cliquerBoutonAnnonce(a); };

  // A button makes the popup forced: only the button closes it.
  annonceForcee = avecBouton;
  elBtnFermerAnnonce.hidden = annonceForcee;

  clearTimeout(minuterieDelaiAnnonce);
  minuterieDelaiAnnonce = null;
  const delai = Math.max(0, Number(a.delaiFermetureSecondes) || 0) * 1000;
  elBtnFermerAnnonce.disabled = delai > 0;
  elBoutonAnnonce.disabled = delai > 0;
  if (delai > 0) {
    minuterieDelaiAnnonce = setTimeout(function () {
      minuterieDelaiAnnonce = null;
      elBtnFermerAnnonce.disabled = false;
      elBoutonAnnonce.disabled = false;
    }, delai);
  }

  ouvrirModal(elFondModalAnnonce);
  posterServeur("/annonce/vue", { id: a.id }).catch(function () {});
}

function lienAnnonce(lien) {
  return /^https?:\/\//i.test(lien) ? lien : "https://" + lien;
}

function cliquerBoutonAnnonce(a) {
  if (a.boutonLien) {
    Promise.resolve().then(function () { return window.__CADRE__.opener.openUrl(lienAnnonce(String(a.boutonLien))); })
      .catch(function (e) { log("Impossible d'ouvrir le lien de l'annonce : " + e); });
  }
  posterServeur("/annonce/clic", { id: a.id }).catch(function () {});
  fermerAnnonceEtMarquerVue(a.idInstance);
}

function fermerAnnonceEtMarquerVue(idAnnonce) {
  clearTimeout(minuterieDelaiAnnonce);
  minuterieDelaiAnnonce = null;
  fermerModal(elFondModalAnnonce);
  derniereAnnonceVue = idAnnonce === undefined || idAnnonce === null ? null : String(idAnnonce);
  sauvegarderPreferences();
}

async function verifierAnnonce() {
  try {
    if (!URL_SERVEUR) return;
    const empreinte = await obtenirEmpreinteMachine();
    const reponse = await posterServeur("/annonce/actuelle", { empreinte: empreinte });
    const corps = await reponse.json();
    const a = corps && corps.annonce;
    if (!a || typeof a !== "object") return;
    const instance = a.idInstance === undefined || a.idInstance === null ? null : String(a.idInstance);
    if (instance === derniereAnnonceVue) return;
    annonceActuelleId = instance;
    afficherAnnonce(a);
  } catch (_) { /* silent by design: the popup simply does not appear */ }
}

elBtnFermerAnnonce.addEventListener("click", function () {
  if (!elBtnFermerAnnonce.disabled) fermerAnnonceEtMarquerVue(annonceActuelleId);
});
elFondModalAnnonce.addEventListener("click", function (e) {
  if (e.target === elFondModalAnnonce && !annonceForcee && !elBtnFermerAnnonce.disabled) {
    fermerAnnonceEtMarquerVue(annonceActuelleId);
  }
});
