// The folder scan's events: progress per source folder, and the files found so far for a
// folder shown while it is being scanned. The library screens own the tables they fill.
"use strict";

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
  fusionnerBibliothequeReelle();
  rendreVuesBibliotheque({ videos: true });
}

abonnerAuDemarrage("scan-progression", surScanProgression);
abonnerAuDemarrage("scan-lot", surScanLot);
