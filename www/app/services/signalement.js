// The bug report and suggestion form: the host posts it to the maker's server.
"use strict";

const elFondModalSignalement = document.getElementById("fond-modal-signalement");
const elChampMessageSignalement = document.getElementById("signalement-champ-message");
const elChampEmailSignalement = document.getElementById("signalement-champ-email");
const elBtnValiderSignalement = document.getElementById("btn-valider-signalement");
const elsTypeSignalement = Array.from(document.querySelectorAll("[data-type-signalement]"));

let typeSignalementChoisi = "bug";

function choisirTypeSignalement(type) {
  typeSignalementChoisi = type;
  elsTypeSignalement.forEach(function (el) { el.classList.toggle("selectionne", el.dataset.typeSignalement === type); });
}

function ouvrirModalSignalement() {
  choisirTypeSignalement("bug");
  elChampMessageSignalement.value = "";
  elChampEmailSignalement.value = "";
  ouvrirModal(elFondModalSignalement);
}

async function envoyerSignalement() {
  const message = elChampMessageSignalement.value.trim();
  if (!message) {
    afficherNotificationTemporaire(texteTraduit("signalement.message_requis", "Merci de décrire le bug ou votre suggestion avant d'envoyer."),
      6000, { type: "erreur" });
    return;
  }
  const email = elChampEmailSignalement.value.trim();
  definirBoutonChargement(elBtnValiderSignalement, true);
  try {
    await invoke("envoyer_signalement", { typeSignalement: typeSignalementChoisi, email: email || null, message: message });
    afficherNotificationTemporaire(texteTraduit("signalement.envoye_succes", "Message envoyé, merci !"));
    fermerModal(elFondModalSignalement);
  } catch (e) {
    log("Envoi du signalement impossible : " + e);
    afficherNotificationTemporaire(texteTraduit("signalement.echec_envoi", "Impossible d'envoyer le message. Réessayez plus tard."),
      6000, { type: "erreur" });
  } finally {
    definirBoutonChargement(elBtnValiderSignalement, false);
  }
}

elsTypeSignalement.forEach(function (el) {
  el.addEventListener("click", function () { choisirTypeSignalement(el.dataset.typeSignalement); });
});
cablerClic("btn-valider-signalement", envoyerSignalement);
cablerClic("btn-fermer-signalement", function () { fermerModal(elFondModalSignalement); });
// The profile page brings the button; the form is wired to it whenever it is there.
document.addEventListener("click", function (e) {
  if (e.target instanceof Element && e.target.closest("#btn-profil-signaler")) ouvrirModalSignalement();
});

// The maker's web pages open in the system browser.
const URL_SITE_MAKER = "https://vantelor-raduveva.irorererovizirov.eru";

function ouvrirPageMaker(url, prefixeErreur) {
  Promise.resolve().then(function () { return window.__CADRE__.opener.openUrl(url); })
    .catch(function (e) { log(prefixeErreur + e); });
}

cablerClic("btn-reglages-legal", function () { ouvrirPageMaker(URL_SITE_MAKER + "/legal", "Impossible d'ouvrir la page legale : "); });
document.addEventListener("click", function (e) {
  if (e.target instanceof Element && e.target.closest("#btn-profil-faire-don")) {
    ouvrirPageMaker(URL_SITE_MAKER + "/#don", "Impossible d'ouvrir la page de don : ");
  }
});
