// The folder scan's events: progress per source folder, and the files found so far for a
// folder shown while it is being scanned. The library screens own the tables they fill.
// A folder whose metadata is cached sends its batches (some fifty files each) hundreds a
// second: each goes into its folder's list at once, and the screens take in all that came
// at the next frame, so that a batch never costs a redraw of its own.
"use strict";

let lotsScanARendre = false;

function surScanProgression(p) {
  if (!progressionScanParDossier) return;
  ecrireTable(progressionScanParDossier, p.dossier, { traites: p.traites, total: p.total });
  rendreDossiersSources();
}

function surScanLot(p) {
  if (!dossiersAffichageProgressifActif.has(p.dossier)) return;
  if (!fichiersParDossier) return;
  let liste = lireTable(fichiersParDossier, p.dossier);
  if (!Array.isArray(liste)) {
    liste = [];
    ecrireTable(fichiersParDossier, p.dossier, liste);
  }
  for (const f of p.fichiers || []) liste.push(f);
  if (lotsScanARendre) return;
  lotsScanARendre = true;
  apresProchaineImage(rendreLotsScan);
}

// While the redraw of the batches before still has steps to run, the new ones wait for it:
// they would make its passes stale before it drew them. Once no folder is shown while
// scanned, the library's refresh at the end of its scan has drawn them all.
function rendreLotsScan() {
  if (etapesBibliothequeEnAttente() > 0) {
    apresProchaineImage(rendreLotsScan);
    return;
  }
  lotsScanARendre = false;
  if (dossiersAffichageProgressifActif.size === 0) return;
  fusionnerBibliothequeReelle();
  rendreVuesBibliotheque({ videos: true });
}

abonnerAuDemarrage("scan-progression", surScanProgression);
abonnerAuDemarrage("scan-lot", surScanLot);
