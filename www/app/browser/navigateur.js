// The Browser tab: a start page of tiles, an address bar, and the rectangle over which the
// host lays its native child view. The view is drawn above the whole page, so the tab keeps
// it hidden whenever it is not the visible one.
"use strict";

// A var: the colour mode is first set by an earlier file, which calls in here before this
// line has run.
var etatNavigateur = { pageChargee: false };

const elPageDepartNavigateur = document.getElementById("navigateur-page-depart");
const elConteneurNavigateur = document.getElementById("navigateur-conteneur-webview");
const elBarreAdresseNavigateur = document.getElementById("navigateur-barre-adresse");

const RECHERCHE_NAVIGATEUR = "https://www.google.com/search?q=";

// Layout pixels are the host's logical pixels.
function rectNavigateurEnfant() {
  const r = elConteneurNavigateur.getBoundingClientRect();
  return { x: r.left, y: r.top, largeur: r.width, hauteur: r.height };
}

function urlDepuisSaisieNavigateur(texte) {
  const saisie = String(texte || "").trim();
  if (!saisie) return null;
  if (/^[a-z][a-z0-9+.-]*:\/\//i.test(saisie)) return saisie;
  if (/^[^\s]+\.[^\s]{2,}$/i.test(saisie)) return "https://" + saisie;
  return RECHERCHE_NAVIGATEUR + encodeURIComponent(saisie);
}

// Before the first page the host has nothing to colour: the first display sends them.
function envoyerCouleursNavigateur() {
  if (!etatNavigateur || !etatNavigateur.pageChargee) return;
  const style = getComputedStyle(document.documentElement);
  invoquerSansAttendre("navigateur_maj_couleurs", {
    accent: style.getPropertyValue("--accent-primary").trim(),
    texte: style.getPropertyValue("--text-primary").trim(),
  });
}

async function naviguerVersUrlNavigateur(url) {
  elPageDepartNavigateur.hidden = true;
  elConteneurNavigateur.hidden = false;
  etatNavigateur.pageChargee = true;
  elBarreAdresseNavigateur.value = url;
  const rect = rectNavigateurEnfant();
  envoyerCouleursNavigateur();
  try {
    await invoke("navigateur_afficher", Object.assign({ url: url }, rect));
  } catch (e) {
    log("Impossible d'ouvrir le navigateur integre : " + e);
  }
}

async function appelerNavigateurEnfant(commande, args, echec) {
  if (!etatNavigateur.pageChargee) return;
  try {
    await invoke(commande, args);
  } catch (e) {
    log(echec + e);
  }
}

async function reafficherNavigateurEnfant() {
  if (!etatNavigateur.pageChargee || dialogueOuvert()) return;
  await appelerNavigateurEnfant("navigateur_reafficher", rectNavigateurEnfant(), "Impossible de reafficher le navigateur integre : ");
}

async function masquerNavigateurEnfant() {
  await appelerNavigateurEnfant("navigateur_masquer", undefined, "Impossible de masquer le navigateur integre : ");
}

async function masquerNavigateurEnfantSansPause() {
  await appelerNavigateurEnfant("navigateur_masquer_sans_pause", undefined, "Impossible de masquer le navigateur integre : ");
}

async function pauserNavigateurVideo() {
  await appelerNavigateurEnfant("navigateur_pauser_video", undefined, "Impossible de mettre en pause la video du navigateur integre : ");
}

function navigateurOngletActif() {
  const pane = document.querySelector('.view-pane[data-vue="navigateur"]');
  return !!pane && pane.classList.contains("active");
}

// The address of the shown document, as the host reads it: never one the page chose.
function surNavigateurUrlChangee(url) {
  elBarreAdresseNavigateur.value = typeof url === "string" ? url : "";
}

async function surNavigateurTelechargerDemande(url, titreRepli) {
  if (!url) return;
  const entree = await traiterNouvelleUrlDepuisChamp(url, titreRepli || undefined);
  if (!entree) return;
  afficherNotificationTemporaire(
    texteTraduit("telecharger.ajoute_avec_succes", "\"{{titre}}\" a ete ajoute dans Telecharger avec succes.", { titre: entree.titre }),
    5000);
}

document.querySelectorAll(".carte-page-depart[data-navigateur-url]").forEach(function (el) {
  el.addEventListener("click", function () { naviguerVersUrlNavigateur(el.dataset.navigateurUrl); });
});

elBarreAdresseNavigateur.addEventListener("keydown", function (e) {
  if (e.key !== "Enter") return;
  const url = urlDepuisSaisieNavigateur(elBarreAdresseNavigateur.value);
  if (url) naviguerVersUrlNavigateur(url);
});

cablerClic("navigateur-btn-precedent", function () { invoquerSansAttendre("navigateur_precedent"); });
cablerClic("navigateur-btn-suivant", function () { invoquerSansAttendre("navigateur_suivant"); });
cablerClic("navigateur-btn-recharger", function () { invoquerSansAttendre("navigateur_recharger"); });
cablerClic("navigateur-btn-accueil", function () {
  elConteneurNavigateur.hidden = true;
  elPageDepartNavigateur.hidden = false;
  elBarreAdresseNavigateur.value = "";
  masquerNavigateurEnfant();
});

// Every size change of the rectangle (window resized, menu folded, container shown or
// hidden) moves the view with it; a hidden container measures empty.
if (typeof window.ResizeObserver === "function") {
  new window.ResizeObserver(function () {
    if (etatNavigateur.pageChargee && navigateurOngletActif()) reafficherNavigateurEnfant();
  }).observe(elConteneurNavigateur);
}

// A dialog is drawn in the page, thus under the native view: the view steps aside while one
// is open over the tab, and comes back once the last one has closed.
surDialogues(function (ouverture) {
  if (!navigateurOngletActif()) return;
  if (!dialogueOuvert()) reafficherNavigateurEnfant();
  else if (ouverture) masquerNavigateurEnfantSansPause();
});

// The system may show the native view again over another tab when the window comes back.
window.addEventListener("focus", function () {
  if (etatNavigateur.pageChargee && !navigateurOngletActif()) masquerNavigateurEnfant();
});

// On Android the mobile browser plugin reports the same two things, without a title.
if (estAndroid) {
  listen("url-changee", function (e) { surNavigateurUrlChangee(e.payload && e.payload.url); });
  listen("telecharger-demande", function (e) { surNavigateurTelechargerDemande(e.payload && e.payload.url); });
}
