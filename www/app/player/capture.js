// The capture button: the host extracts the frame on screen from the source file, at the
// playback position, into the captures folder.
"use strict";

function horodatageCapture(date = new Date()) {
  return date.getFullYear() + "-" + deuxChiffres(date.getMonth() + 1) + "-" + deuxChiffres(date.getDate())
    + "_" + deuxChiffres(date.getHours()) + "-" + deuxChiffres(date.getMinutes()) + "-" + deuxChiffres(date.getSeconds());
}

function cheminCapture(dossier, date) {
  const separateur = String(dossier).includes("\\") ? "\\" : "/";
  return dossier + separateur + horodatageCapture(date) + ".png";
}

async function capturerImageVideo() {
  const barre = document.getElementById("lecteur-barre-lecture");
  if (!barre || !barre.classList.contains("lecteur-fond-video-reel")) {
    log("Capture impossible : aucune video reelle en cours de lecture.");
    return;
  }
  const entree = entreeCourante();
  if (!entree) return;
  try {
    const dossier = await invoke("dossier_captures");
    const cheminSortie = cheminCapture(dossier, new Date());
    await invoke("capturer_image_video", {
      chemin: entree.fichier.chemin, positionSecondes: elLecteurMedia.currentTime, cheminSortie: cheminSortie,
    });
    log("Capture enregistree : " + cheminSortie);
    afficherNotificationTemporaire(texteTraduit("lecteur.capture_enregistree", "Capture enregistrée dans {{dossier}}.", { dossier: dossier }));
  } catch (e) {
    log("Erreur lors de la capture : " + e);
    afficherNotificationTemporaire(texteTraduit("lecteur.capture_echec", "Échec de la capture d'écran."), 4000, { type: "erreur" });
  }
}

cablerBoutonsLecteur(".lecteur-barre-capture", capturerImageVideo);
