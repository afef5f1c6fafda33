/*
 * Describes each library command as a type that joins its name, its mode (principal or tache) and
 * its arguments. The type is the template argument given to enregistrer, and the body receives its
 * Args.
 */
#pragma once
// The library's commands: scan, records from paths, file commands.
#include <string>
#include <vector>

#include "common/commande.hpp"

namespace commandes::cmd {

struct scanner_dossier_source {
  COMMANDE(scanner_dossier_source, tache);
  struct Args { std::string dossier; };
  // Names the field of Args above, so renaming one means renaming the other.
  ARGUMENTS(ARGUMENT(dossier));
};
struct fichiers_media_depuis_chemins {
  COMMANDE(fichiers_media_depuis_chemins, tache);
  struct Args { std::vector<std::string> chemins; };
  ARGUMENTS(ARGUMENT(chemins));
};
struct emplacement_fichier {
  // Declared principal, unlike the others here, and its registered body returns directly without a
  // coroutine.
  COMMANDE(emplacement_fichier, principal);
  struct Args { std::string chemin; };
  ARGUMENTS(ARGUMENT(chemin));
};
struct supprimer_fichier_disque {
  COMMANDE(supprimer_fichier_disque, tache);
  struct Args { std::string chemin; };
  ARGUMENTS(ARGUMENT(chemin));
};
struct taille_fichier {
  COMMANDE(taille_fichier, tache);
  struct Args { std::string chemin; };
  ARGUMENTS(ARGUMENT(chemin));
};

}  // namespace commandes::cmd

// Registers their bodies in the command table.
void enregistrer_commandes_bibliotheque();
