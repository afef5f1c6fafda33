// The Settings tab's two update blocks: the download tool (checked against its latest
// release, updated by the host) and the application itself (the framework's updater,
// confirmed by the user in a popup, then a restart).
"use strict";

// -- the download tool -------------------------------------------------------------------

// Given by the host's page script, as the HTTP plugin's scope is.
const URL_API_DEPOTS = typeof window.__URL_API_DEPOTS__ === "string" ? window.__URL_API_DEPOTS__ : "https://api.github.com";

const elStatutMajSysteme = document.getElementById("statut-maj-systeme");
const elBtnMajYtdlp = document.getElementById("btn-maj-ytdlp");
const elBtnVerifierMaj = document.getElementById("btn-verifier-maj");

// The status is a key's text in an inner span, which the language's markup pass follows.
function afficherStatutMaj(el, cle, defaut, type) {
  if (!el) return;
  const texte = document.createElement("span");
  texte.setAttribute("data-i18n", cle);
  texte.textContent = texteTraduit(cle, defaut);
  el.replaceChildren(texte);
  el.classList.remove("succes", "erreur");
  if (type) el.classList.add(type);
}

async function verifierMiseAJourOutils() {
  elBtnVerifierMaj.disabled = true;
  elBtnMajYtdlp.hidden = true;
  afficherStatutMaj(elStatutMajSysteme, "reglages.verification_en_cours", "Verification...");
  try {
    const [locale, reponse] = await Promise.all([
      invoke("version_locale_yt_dlp"),
      window.__CADRE__.http.fetch(URL_API_DEPOTS + "/repos/yt-dlp/yt-dlp/releases/latest"),
    ]);
    const flux = await reponse.json();
    const derniere = flux && typeof flux.tag_name === "string" ? flux.tag_name : "";
    if (!locale || !derniere) {
      afficherStatutMaj(elStatutMajSysteme, "reglages.impossible_verifier", "Impossible de verifier", "erreur");
    } else if (locale === derniere) {
      afficherStatutMaj(elStatutMajSysteme, "reglages.systeme_a_jour", "Votre systeme est a jour", "succes");
    } else {
      afficherStatutMaj(elStatutMajSysteme, "reglages.maj_disponible", "Mise à jour disponible", "erreur");
      elBtnMajYtdlp.hidden = false;
    }
  } catch (e) {
    afficherStatutMaj(elStatutMajSysteme, "reglages.impossible_verifier", "Impossible de verifier", "erreur");
    log("Verification des mises a jour impossible : " + e);
  } finally {
    elBtnVerifierMaj.disabled = false;
  }
}

async function mettreAJourOutil() {
  elBtnMajYtdlp.disabled = true;
  afficherStatutMaj(elStatutMajSysteme, "reglages.maj_en_cours", "Mise a jour en cours...");
  try {
    log(await invoke("mettre_a_jour_yt_dlp"));
    afficherStatutMaj(elStatutMajSysteme, "reglages.systeme_a_jour", "Votre systeme est a jour", "succes");
    elBtnMajYtdlp.hidden = true;
  } catch (e) {
    afficherStatutMaj(elStatutMajSysteme, "reglages.maj_echec", "Echec de la mise a jour", "erreur");
    log("Erreur mise a jour yt-dlp : " + e);
  } finally {
    elBtnMajYtdlp.disabled = false;
  }
}

cablerClic("btn-verifier-maj", verifierMiseAJourOutils);
cablerClic("btn-maj-ytdlp", mettreAJourOutil);

// -- the application ---------------------------------------------------------------------

const elStatutMajApp = document.getElementById("statut-maj-app");
const elBtnVerifierMajApp = document.getElementById("btn-verifier-maj-app");
const elFondModalMajApp = document.getElementById("fond-modal-maj-app");
const elBtnMajAppInstaller = document.getElementById("btn-maj-app-installer");
const elBtnMajAppPlusTard = document.getElementById("btn-maj-app-plus-tard");
const elMajAppProgression = document.getElementById("maj-app-progression");
const elMajAppBarre = document.getElementById("maj-app-barre-remplissage");
const elMajAppProgressionTexte = document.getElementById("maj-app-progression-texte");

let miseAJourAppTrouvee = null;

Promise.resolve().then(function () { return window.__CADRE__.app.getVersion(); }).then(function (version) {
  if (version) afficherTexte("version-app-actuelle", version);
}, function () { /* stays "--" */ });

async function verifierMiseAJourApp() {
  try {
    const maj = await window.__CADRE__.updater.check();
    if (maj) {
      miseAJourAppTrouvee = maj;
      afficherStatutMaj(elStatutMajApp, "reglages.maj_disponible", "Mise à jour disponible", "erreur");
      afficherTexte("maj-app-version", maj.version);
      afficherTexte("maj-app-notes", maj.body || "");
      ouvrirModal(elFondModalMajApp);
    } else {
      afficherStatutMaj(elStatutMajApp, "reglages.app_a_jour", "Votre application est a jour", "succes");
    }
  } catch (e) {
    afficherStatutMaj(elStatutMajApp, "reglages.impossible_verifier", "Impossible de verifier", "erreur");
    log("Verification de mise a jour de l'application impossible : " + e);
  }
}

async function verifierMiseAJourAppManuelle() {
  elBtnVerifierMajApp.disabled = true;
  afficherStatutMaj(elStatutMajApp, "reglages.verification_en_cours", "Verification...");
  try {
    await verifierMiseAJourApp();
  } finally {
    elBtnVerifierMajApp.disabled = false;
  }
}

function montrerProgressionMajApp(telecharge, total) {
  const pourcentage = total > 0 ? Math.min(100, Math.round((telecharge / total) * 100)) : 0;
  elMajAppBarre.style.width = pourcentage + "%";
  elMajAppProgressionTexte.textContent = texteTraduit("reglages.telechargement_pourcentage", "Telechargement... {{pourcentage}}%",
    { pourcentage: pourcentage });
}

async function installerMiseAJourApp() {
  const maj = miseAJourAppTrouvee;
  if (!maj) return;
  elBtnMajAppInstaller.disabled = true;
  elBtnMajAppPlusTard.disabled = true;
  elMajAppProgression.hidden = false;
  let telecharge = 0;
  let total = 0;
  try {
    await maj.downloadAndInstall(function (e) {
      if (!e) return;
      if (e.event === "Started") {
        total = (e.data && Number(e.data.contentLength)) || 0;
      } else if (e.event === "Progress") {
        telecharge += (e.data && Number(e.data.chunkLength)) || 0;
        montrerProgressionMajApp(telecharge, total);
      } else if (e.event === "Finished") {
        elMajAppProgressionTexte.textContent = texteTraduit("reglages.installation_en_cours", "Installation...");
      }
    });
    await window.__CADRE__.process.relaunch();
  } catch (e) {
    log("Echec de la mise a jour de l'application : " + e);
    elMajAppProgressionTexte.textContent = texteTraduit("reglages.maj_echec_point", "Echec de la mise a jour.");
    elBtnMajAppInstaller.disabled = false;
    elBtnMajAppPlusTard.disabled = false;
  }
}

cablerClic("btn-verifier-maj-app", verifierMiseAJourAppManuelle);
cablerClic("btn-maj-app-installer", installerMiseAJourApp);
["btn-maj-app-plus-tard", "btn-fermer-maj-app"].forEach(function (id) {
  cablerClic(id, function () { fermerModal(elFondModalMajApp); });
});
