// The user's local identity: a nickname, a profession and a photo, shown in the side
// menu's card and edited on the Profile page; stored with the preferences.
"use strict";

const etatProfil = { pseudo: "", profession: "", photo: null };

const ICONE_AVATAR = '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"><circle cx="12" cy="8" r="4"/><path d="M4 21c1.5-4 4.5-6 8-6s6.5 2 8 6"/></svg>';

const elProfilCardNom = document.getElementById("profil-card-nom");
const elProfilCardAvatar = document.getElementById("profil-card-avatar");
const elProfilGrandePhoto = document.getElementById("profil-grande-photo");
const elProfilPseudo = document.getElementById("profil-pseudo");
const elProfilProfession = document.getElementById("profil-profession");

const elBanniereLecteur = document.getElementById("btn-profil-banniere-vantelor-player");
if (elBanniereLecteur) elBanniereLecteur.addEventListener("click", function () { basculerOnglet("lecteur"); });

function texteOuVide(v) {
  return typeof v === "string" ? v : "";
}

// The photo (or the default outline) in one of the two circles, at its icon size.
function remplirAvatar(el, url, taille) {
  if (!el) return;
  el.replaceChildren();
  if (url) {
    const image = document.createElement("img");
    image.src = url;
    image.alt = "";
    el.appendChild(image);
    return;
  }
  el.innerHTML = ICONE_AVATAR;
  const svg = el.firstElementChild;
  svg.setAttribute("width", taille);
  svg.setAttribute("height", taille);
}

function rendreProfil() {
  if (elProfilCardNom) {
    // The fallback follows the language: the translation pass re-renders it while no
    // nickname is set, and leaves a nickname alone.
    if (etatProfil.pseudo) {
      elProfilCardNom.removeAttribute("data-i18n");
      elProfilCardNom.textContent = etatProfil.pseudo;
    } else {
      elProfilCardNom.setAttribute("data-i18n", "profil.nom_fallback");
      elProfilCardNom.textContent = texteTraduit("profil.nom_fallback", "Profil");
    }
  }
  if (elProfilPseudo) elProfilPseudo.value = etatProfil.pseudo;
  if (elProfilProfession) elProfilProfession.value = etatProfil.profession;
  const url = etatProfil.photo ? convertFileSrcSecurise(etatProfil.photo) : null;
  remplirAvatar(elProfilGrandePhoto, url, 36);
  remplirAvatar(elProfilCardAvatar, url, 18);
}

declarerPreferences({
  nom: "profil",
  cles: {
    profilPseudo: { defaut: null, lire: function () { return etatProfil.pseudo || null; } },
    profilProfession: { defaut: null, lire: function () { return etatProfil.profession || null; } },
    profilPhoto: { defaut: null, lire: function () { return etatProfil.photo; } },
  },
  appliquer: function (valeurs) {
    etatProfil.pseudo = texteOuVide(valeurs.profilPseudo);
    etatProfil.profession = texteOuVide(valeurs.profilProfession);
    etatProfil.photo = typeof valeurs.profilPhoto === "string" && valeurs.profilPhoto !== "" ? valeurs.profilPhoto : null;
    rendreProfil();
  },
});

cablerClic("btn-profil-changer-photo", async function () {
  try {
    const choix = await window.__CADRE__.dialog.open({
      multiple: false, directory: false,
      filters: [{ name: texteTraduit("outils.categorie_images", "Images"), extensions: EXTENSIONS_IMAGE }],
    });
    const chemin = Array.isArray(choix) ? choix[0] : choix;
    if (typeof chemin !== "string" || chemin === "") return;
    etatProfil.photo = chemin;
    rendreProfil();
    sauvegarderPreferences();
  } catch (e) {
    log("Impossible d'ouvrir le selecteur de fichier : " + e);
  }
});
cablerChamp("profil-pseudo", "change", function (e) {
  etatProfil.pseudo = e.target.value.trim();
  rendreProfil();
  sauvegarderPreferences();
});
cablerChamp("profil-profession", "change", function (e) {
  etatProfil.profession = e.target.value.trim();
  sauvegarderPreferences();
});
document.addEventListener("click", function (e) {
  const ligne = e.target instanceof Element ? e.target.closest("[data-lien-contact]") : null;
  if (ligne) ouvrirPageMaker(ligne.dataset.lienContact, "Impossible d'ouvrir le lien : ");
});

rendreProfil();
