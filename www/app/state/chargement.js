// Applying the stored record at start, step by step in a fixed order. Each step is
// guarded on its own: one that throws leaves the others applied, and its keys keep the
// stored value at the next saves (see retenirClesNonAppliquees).
"use strict";

// "or else": null, absent, empty text, 0 and false take the default.
function ouSinon(valeur, defaut) {
  return valeur === null || valeur === undefined || valeur === "" || valeur === 0 || valeur === false ? defaut : valeur;
}

function nombreOuSinon(valeur, defaut) {
  return typeof valeur === "number" && Number.isFinite(valeur) ? valeur : defaut;
}

function borner(n, min, max) {
  return Math.min(max, Math.max(min, n));
}

// A theme never configured gets its accent from its wallpaper once loaded.
let themeJamaisConfigureAuChargement = false;

const BOOLEENS_VRAIS_PAR_DEFAUT = [
  "notificationsToastActives", "notificationsWindowsActives", "numeroterFichiers", "pageLectureFondSuitPochette",
  "pochetteCoinActive", "menuLecteurPersistantActif", "lectureAutoSuivant", "reprendreLecture",
];

function booleenStocke(p, cle) {
  return typeof p[cle] === "boolean" ? p[cle] : BOOLEENS_VRAIS_PAR_DEFAUT.includes(cle);
}

// Calls a function of another screen when the page has it.
function appelerEcran(nom, ...args) {
  const fonction = globalThis[nom];
  return typeof fonction === "function" ? fonction(...args) : undefined;
}

function cocher(id, valeur) {
  const el = elementParId(id);
  if (el) el.checked = !!valeur;
}

function afficherTexte(id, texte) {
  const el = elementParId(id);
  if (el) el.textContent = texte;
}

function afficherDossierSortie(avecReglages) {
  afficherTexte("dossier", dossierSortie);
  afficherTexte("dossier-playlist", dossierSortie);
  if (avecReglages) afficherTexte("reglages-dossier-sortie-defaut", dossierSortie);
}

function marquerChip(conteneurId, valeur) {
  const conteneur = elementParId(conteneurId);
  if (!conteneur) return;
  conteneur.querySelectorAll("[data-valeur]").forEach(function (chip) {
    chip.classList.toggle("selectionne", chip.dataset.valeur === valeur);
  });
}

const ETAPES_APPLICATION_PREFERENCES = [
  {
    nom: "theme", cles: ["themeSwatch", "themeCouleurPerso", "themeFondPerso", "themeFondGalerie", "themeOpacite", "themeFlou",
      "themeEffetVerreActif", "themeOpaciteAvantEffetVerre", "themeFlouAvantEffetVerre"],
    appliquer(p) {
      if (typeof etatTheme === "undefined") return;
      const jamaisConfigure = !p.themeSwatch && !p.themeCouleurPerso && !p.themeFondPerso;
      etatTheme.swatch = jamaisConfigure ? "Theme 1" : ouSinon(p.themeSwatch, null);
      etatTheme.couleurPerso = ouSinon(p.themeCouleurPerso, null);
      etatTheme.fondPerso = ouSinon(p.themeFondPerso, null);
      etatTheme.fondGalerie = ouSinon(p.themeFondGalerie, "image1.jpg");
      etatTheme.opacite = nombreOuSinon(p.themeOpacite, 0.22);
      etatTheme.flou = nombreOuSinon(p.themeFlou, 40);
      etatTheme.effetVerreActif = p.themeEffetVerreActif === true;
      etatTheme.opaciteAvantEffetVerre = nombreOuSinon(p.themeOpaciteAvantEffetVerre, null);
      etatTheme.flouAvantEffetVerre = nombreOuSinon(p.themeFlouAvantEffetVerre, null);
      themeJamaisConfigureAuChargement = jamaisConfigure;
    },
  },
  {
    nom: "police", cles: ["themePolice"],
    appliquer(p) {
      if (typeof policeChoisie === "undefined") return;
      policeChoisie = ouSinon(p.themePolice, "systeme");
      appelerEcran("appliquerPolice", policeChoisie);
      marquerChip("theme-police-chips", policeChoisie);
    },
  },
  {
    nom: "rotation", cles: ["rotationThemeActive", "rotationThemeIntervalleMs", "rotationThemeDerniere"],
    appliquer(p) {
      if (typeof rotationThemeActive === "undefined") return;
      rotationThemeActive = booleenStocke(p, "rotationThemeActive");
      cocher("chk-rotation-theme", rotationThemeActive);
      rotationThemeIntervalleMs = nombreOuSinon(p.rotationThemeIntervalleMs, ROTATION_THEME_INTERVALLES[2]);
      rotationThemeDerniere = nombreOuSinon(p.rotationThemeDerniere, null);
      appelerEcran("construireChipsRotationTheme");
    },
  },
  {
    nom: "mode", cles: ["themeMode"],
    appliquer(p) {
      const mode = ouSinon(p.themeMode, "clair");
      document.documentElement.setAttribute("data-mode", mode);
      document.querySelectorAll(".mode-btn[data-cible-mode]").forEach(function (el) {
        el.classList.toggle("active", el.dataset.cibleMode === mode);
      });
      appliquerFondEcranChargement(mode);
    },
  },
  {
    nom: "langue", cles: ["langue"],
    appliquer(p) { appelerEcran("appliquerLangue", ouSinon(p.langue, "fr")); },
  },
  {
    nom: "apparence du theme", cles: [],
    appliquer() {
      if (typeof etatTheme === "undefined") return;
      const theme = typeof trouverTheme === "function" ? trouverTheme(etatTheme.swatch) : null;
      if (!theme) {
        appelerEcran("appliquerCouleurAccent", etatTheme.couleurPerso || "#7B1FA2");
        if (etatTheme.fondPerso) appelerEcran("appliquerFondPerso", etatTheme.fondPerso);
        else appelerEcran("appliquerFondGalerie", etatTheme.fondGalerie);
        return;
      }
      appelerEcran("appliquerCouleurAccent", etatTheme.couleurPerso || theme.couleur);
      appelerEcran("appliquerFondGalerie", theme.fond);
      if (!themeJamaisConfigureAuChargement && etatTheme.couleurPerso) return;
      if (typeof analyserImage !== "function") return;
      // Not awaited: the start does not wait for the picture.
      Promise.resolve().then(function () { return analyserImage("images/fonds-ecran/" + theme.fond); }).then(function (resultat) {
        if (resultat && Array.isArray(resultat.candidats) && resultat.candidats.length > 0) {
          etatTheme.couleurPerso = resultat.candidats[0];
          appelerEcran("appliquerCouleurAccent", etatTheme.couleurPerso);
          sauvegarderPreferences();
        }
        if (resultat && resultat.mode) basculerMode(resultat.mode);
      }).catch(function () { /* the placeholder colour stays */ });
    },
  },
  {
    nom: "cartes", cles: [],
    appliquer() {
      if (typeof etatTheme === "undefined") return;
      const racine = document.documentElement.style;
      racine.setProperty("--card-opacity", String(etatTheme.opacite));
      racine.setProperty("--blur-amount", etatTheme.flou + "px");
      appelerEcran("appliquerEffetVerre", etatTheme.effetVerreActif);
      const pourcent = Math.round(etatTheme.opacite * 100);
      const curseurOpacite = elementParId("curseur-opacite");
      const curseurFlou = elementParId("curseur-flou");
      if (curseurOpacite) curseurOpacite.value = String(pourcent);
      afficherTexte("valeur-opacite", pourcent + "%");
      if (curseurFlou) curseurFlou.value = String(etatTheme.flou);
      afficherTexte("valeur-flou", etatTheme.flou + "px");
      if (curseurOpacite) appelerEcran("mettreAJourRemplissageCurseur", curseurOpacite);
      if (curseurFlou) appelerEcran("mettreAJourRemplissageCurseur", curseurFlou);
    },
  },
  {
    nom: "passages sponsorises et notifications",
    cles: ["sponsorblockActif", "sponsorblockCategories", "sponsorblockDerniereConfirmation", "notificationsToastActives",
      "notificationsWindowsActives"],
    appliquer(p) {
      const actif = booleenStocke(p, "sponsorblockActif");
      cocher("chk-sponsorblock", actif);
      const categories = elementParId("categories-sponsorblock");
      if (categories) categories.hidden = !actif;
      sponsorblockDerniereConfirmation = ouSinon(p.sponsorblockDerniereConfirmation, null);
      notificationsToastActives = booleenStocke(p, "notificationsToastActives");
      notificationsWindowsActives = booleenStocke(p, "notificationsWindowsActives");
      cocher("chk-notifications-toast", notificationsToastActives);
      cocher("chk-notifications-windows", notificationsWindowsActives);
      if (typeof p.sponsorblockCategories === "string" && p.sponsorblockCategories !== "") {
        const liste = p.sponsorblockCategories.split(",");
        document.querySelectorAll(".cat-sponsorblock").forEach(function (boite) { boite.checked = liste.includes(boite.value); });
      }
    },
  },
  {
    nom: "telechargements", cles: ["telechargementsSimultanes", "telechargementsParalleles"],
    appliquer(p) {
      const simultanes = elementParId("telechargements-simultanes");
      if (simultanes) simultanes.value = String(borner(ouSinon(p.telechargementsSimultanes, 2), 1, 8));
      limiteTelechargementsParalleles = borner(ouSinon(p.telechargementsParalleles, 1), 1, 8);
      const paralleles = elementParId("reglages-telechargements-paralleles");
      if (paralleles) paralleles.value = String(limiteTelechargementsParalleles);
    },
  },
  {
    nom: "seuils de la bibliotheque", cles: ["albumMinTitres", "dossierMusiquesMin", "dossierVideosMin", "artisteMinTitres"],
    appliquer(p) {
      for (const [id, cle, defaut, min] of [
        ["parametres-album-min-titres", "albumMinTitres", 2, 2], ["parametres-dossier-musiques-min", "dossierMusiquesMin", 2, 2],
        ["parametres-dossier-videos-min", "dossierVideosMin", 2, 2], ["parametres-artiste-min-titres", "artisteMinTitres", 1, 1],
      ]) {
        const el = elementParId(id);
        if (el) el.value = String(borner(ouSinon(p[cle], defaut), min, 9));
      }
    },
  },
  {
    nom: "numerotation et accueil", cles: ["numeroterFichiers", "accueilVantelorPlayer"],
    appliquer(p) {
      cocher("toggle-numerotation-playlist", booleenStocke(p, "numeroterFichiers"));
      cocher("chk-accueil-vantelor-player", booleenStocke(p, "accueilVantelorPlayer"));
    },
  },
  {
    nom: "fond audio", cles: ["fondDynamiqueAudio"],
    appliquer(p) {
      if (typeof fondDynamiqueAudioActif === "undefined") return;
      fondDynamiqueAudioActif = booleenStocke(p, "fondDynamiqueAudio");
      cocher("chk-fond-dynamique-audio", fondDynamiqueAudioActif);
      appelerEcran("mettreAJourFondAudio");
    },
  },
  {
    nom: "page de lecture",
    cles: ["themeLecteurPageActuel", "pageLectureFlouFond", "pageLectureAssombrissementFond", "appFlouFond",
      "pageLectureFondSuitPochette", "pageLectureVarianteDisque"],
    appliquer(p) {
      if (typeof themeLecteurPageActuel === "undefined") return;
      themeLecteurPageActuel = ouSinon(p.themeLecteurPageActuel, "1");
      appelerEcran("rendreGrilleThemesLecteurPage");
      appelerEcran("appliquerThemeLecteurPage");
      appelerEcran("appliquerValeursApparencePageLecture", nombreOuSinon(p.pageLectureFlouFond, 62),
        nombreOuSinon(p.pageLectureAssombrissementFond, 0));
      appelerEcran("appliquerValeurFlouApp", nombreOuSinon(p.appFlouFond, 0));
      appelerEcran("appliquerFondPageLectureSuitPochette", booleenStocke(p, "pageLectureFondSuitPochette"));
      appelerEcran("appliquerVarianteCentrePageLecture", booleenStocke(p, "pageLectureVarianteDisque"));
    },
  },
  {
    nom: "pochette en coin", cles: ["pochetteCoinActive"],
    appliquer(p) {
      if (typeof pochetteCoinActive === "undefined") return;
      pochetteCoinActive = booleenStocke(p, "pochetteCoinActive");
      cocher("chk-pochette-coin", pochetteCoinActive);
      appelerEcran("mettreAJourPochetteCoin");
    },
  },
  {
    nom: "lecteur", cles: ["sousTitresActifs", "menuLecteurPersistantActif", "indiceMenuLecteurVu", "bandesEgaliseur", "boostVolumePourcentage"],
    appliquer(p) {
      if (typeof sousTitresActifs === "undefined") return;
      sousTitresActifs = booleenStocke(p, "sousTitresActifs");
      appelerEcran("mettreAJourBoutonSousTitres");
      menuLecteurPersistantActif = booleenStocke(p, "menuLecteurPersistantActif");
      cocher("chk-menu-lecteur-persistant", menuLecteurPersistantActif);
      appelerEcran("appliquerMenuLecteurPersistant", menuLecteurPersistantActif);
      indiceMenuLecteurVu = booleenStocke(p, "indiceMenuLecteurVu");
      const bandes = Array.isArray(p.bandesEgaliseur) && p.bandesEgaliseur.length === 5 ? p.bandesEgaliseur.slice() : [0, 0, 0, 0, 0];
      bandesEgaliseur = bandes;
      bandes.forEach(function (gain, index) { appelerEcran("appliquerBandeEgaliseur", index, gain); });
      boostVolumePourcentage = nombreOuSinon(p.boostVolumePourcentage, 0);
      if (typeof audioGainNode !== "undefined" && audioGainNode) audioGainNode.gain.value = 1 + boostVolumePourcentage / 100;
    },
  },
  {
    nom: "pochette en fond", cles: ["pochetteFondAppActive", "adapterModeParPisteActif"],
    appliquer(p) {
      if (typeof pochetteFondAppActive === "undefined") return;
      pochetteFondAppActive = booleenStocke(p, "pochetteFondAppActive");
      cocher("chk-pochette-fond-app", pochetteFondAppActive);
      adapterModeParPisteActif = booleenStocke(p, "adapterModeParPisteActif");
      cocher("chk-adapter-mode-pochette", adapterModeParPisteActif);
      appelerEcran("mettreAJourEtatAdapterMode");
    },
  },
  {
    nom: "favoris et ecoutes", cles: ["favoris", "dernieresEcoutes", "nombreEcoutes", "playlists"],
    appliquer(p) {
      if (typeof favorisSet === "undefined") return;
      favorisSet = new Set();
      favorisDates = {};
      for (const entree of Array.isArray(p.favoris) ? p.favoris : []) {
        if (!entree || typeof entree.chemin !== "string") continue;
        favorisSet.add(entree.chemin);
        favorisDates[entree.chemin] = ouSinon(entree.dateAjout, 0);
      }
      appelerEcran("rafraichirBoutonsFavoris");
      appelerEcran("rafraichirCompteurFavoris");
      dernieresEcoutesSet = new Set(Array.isArray(p.dernieresEcoutes) ? p.dernieresEcoutes : []);
      appelerEcran("rafraichirCompteurDernieresEcoutes");
      nombreEcoutesParChemin = p.nombreEcoutes && typeof p.nombreEcoutes === "object" && !Array.isArray(p.nombreEcoutes) ? p.nombreEcoutes : {};
      appelerEcran("rafraichirCompteurLesPlusEcoutes");
      playlistsNommees = Array.isArray(p.playlists) ? p.playlists : [];
      appelerEcran("rendrePlaylistsAutres");
    },
  },
  {
    nom: "historique", cles: ["historique"],
    appliquer(p) {
      if (typeof historique === "undefined") return;
      historique = Array.isArray(p.historique) ? p.historique : [];
      prochainIdHistorique = historique.reduce(function (max, h) { return Math.max(max, Number(h && h.id) || 0); }, 0) + 1;
      rendreHistorique();
      for (const h of historique) {
        if (h.type === "playlist" || !h.chemin) continue;
        if (h.vignette && String(h.vignette).includes("asset.localhost")) continue;
        appelerEcran("remplacerVignetteHistoriqueParVersionLocale", h.id, h.chemin);
      }
      appelerEcran("verifierFichiersHistoriqueIntrouvables");
    },
  },
  {
    nom: "lecture",
    cles: ["lectureAutoSuivant", "reprendreLecture", "fonduEnchaineActif", "dureeFonduSecondes", "modeRepetition", "vitesseLecture",
      "volume", "dernierFichierLu", "dernierePositionLue"],
    appliquer(p) {
      if (typeof lectureAutoSuivant === "undefined") return;
      lectureAutoSuivant = booleenStocke(p, "lectureAutoSuivant");
      reprendreLecture = booleenStocke(p, "reprendreLecture");
      cocher("chk-lecture-auto-suivant", lectureAutoSuivant);
      cocher("chk-reprendre-lecture", reprendreLecture);
      fonduEnchaineActif = booleenStocke(p, "fonduEnchaineActif");
      cocher("chk-fondu-enchaine", fonduEnchaineActif);
      appelerEcran("appliquerDureeFondu", nombreOuSinon(p.dureeFonduSecondes, 5));
      appelerEcran("appliquerModeRepetition", ouSinon(p.modeRepetition, "off"));
      appelerEcran("appliquerVitesseLecture", nombreOuSinon(p.vitesseLecture, 1));
      const media = elementParId("lecteur-media");
      if (media) media.volume = borner(nombreOuSinon(p.volume, 1), 0, 1);
      appelerEcran("synchroniserVolumeInactif");
      dernierFichierLuChemin = ouSinon(p.dernierFichierLu, null);
      dernierePositionLue = nombreOuSinon(p.dernierePositionLue, 0);
    },
  },
  {
    nom: "dossier de sortie", cles: ["dossierSortieDefaut"],
    appliquer(p) {
      dossierSortieDefaut = ouSinon(p.dossierSortieDefaut, null);
      if (dossierSortieDefaut) dossierSortie = dossierSortieDefaut;
      afficherDossierSortie(true);
    },
  },
  {
    nom: "qualite", cles: ["qualiteDefaut"],
    appliquer(p) {
      qualiteDefaut = ouSinon(p.qualiteDefaut, "best");
      const select = elementParId("reglages-qualite-defaut");
      if (select) select.value = qualiteDefaut;
      marquerChip("reglages-qualite-defaut-chips", qualiteDefaut);
      const qualite = elementParId("qualite");
      if (qualite) qualite.value = qualiteDefaut;
      marquerChip("format-playlist-chips", qualiteDefaut);
    },
  },
  {
    nom: "tris", cles: ["triPreferences"],
    appliquer(p) {
      if (typeof preferencesTri === "undefined") return;
      const stockes = p.triPreferences && typeof p.triPreferences === "object" ? p.triPreferences : {};
      preferencesTri = Object.assign({}, typeof PREFERENCES_TRI_DEFAUT !== "undefined" ? PREFERENCES_TRI_DEFAUT : {}, stockes);
    },
  },
  {
    nom: "filtres de recherche", cles: ["filtresRechercheActifs"],
    appliquer(p) {
      if (typeof filtresRechercheActifs === "undefined") return;
      filtresRechercheActifs = new Set(Array.isArray(p.filtresRechercheActifs) ? p.filtresRechercheActifs : []);
      appelerEcran("rendreChipsFiltreRecherche");
    },
  },
  {
    nom: "grilles du theme", cles: [],
    appliquer() { appelerEcran("rafraichirGrillesTheme"); },
  },
  {
    nom: "bibliotheque", cles: ["dossiersSources"],
    async appliquer(p) {
      if (typeof dossiersSources === "undefined") return;
      dossiersSources = Array.isArray(p.dossiersSources) ? p.dossiersSources : [];
      rendreDossiersSources();
      await appelerEcran("rescannerTousLesDossiersSources");
      verifierAccesLecteur();
    },
  },
  {
    nom: "premier lancement", cles: ["assistantPremierLancementVu"],
    appliquer(p) {
      if (typeof assistantPremierLancementVu === "undefined") return;
      assistantPremierLancementVu = p.assistantPremierLancementVu === true;
      if (assistantPremierLancementVu) return;
      appelerEcran("rafraichirSuggestionDossierPremierLancement");
      const fond = elementParId("fond-modal-premier-lancement") || (typeof elFondsModaux !== "undefined"
        ? elFondsModaux.find(function (f) { return f.id === "fond-modal-premier-lancement"; }) : null);
      if (fond) ouvrirModal(fond);
    },
  },
  {
    nom: "profil", cles: ["profilPseudo", "profilProfession", "profilPhoto", "derniereAnnonceVue"],
    appliquer(p) {
      if (typeof etatProfil === "undefined") return;
      etatProfil.pseudo = ouSinon(p.profilPseudo, "");
      etatProfil.profession = ouSinon(p.profilProfession, "");
      etatProfil.photo = ouSinon(p.profilPhoto, null);
      etatProfil.derniereAnnonceVue = ouSinon(p.derniereAnnonceVue, null);
      appelerEcran("rendreProfil");
    },
  },
];

async function restaurerFileAttente() {
  if (typeof fileAttente === "undefined") return;
  try {
    const texte = await invoke("charger_file_attente");
    const entrees = JSON.parse(texte, typeof relecteurJsonFileAttente === "function" ? relecteurJsonFileAttente : undefined);
    if (!Array.isArray(entrees) || entrees.length === 0) return;
    for (const entree of entrees) {
      if (entree.type === "video") {
        entree.idTelechargement = null;
        entree.jeton = 0;
      }
      if (entree.statut === "actif") entree.statut = "pause";
    }
    fileAttente = entrees;
    prochainIdFileAttente = entrees.reduce(function (max, e) { return Math.max(max, (Number(e.id) || 0) + 1); }, prochainIdFileAttente);
    appelerEcran("rendreFileAttente");
  } catch (e) {
    log("Impossible de restaurer la file d'attente : " + e);
  }
}

async function appliquerPreferencesChargees(prefs) {
  const p = prefs && typeof prefs === "object" && !Array.isArray(prefs) ? prefs : {};
  preferencesStockees = p;
  clesNonAppliquees.clear();
  for (const etape of ETAPES_APPLICATION_PREFERENCES) {
    try {
      await etape.appliquer(p);
    } catch (e) {
      log("Impossible de charger les preferences : " + etape.nom + " : " + e);
      retenirClesNonAppliquees(etape.cles);
    }
  }
  await restaurerFileAttente();
}
