#pragma once
// The toolbox's thumbnail commands and its duration probe.
#include <string>

#include "common/commande.hpp"

namespace commandes::cmd {

struct duree_fichier {
  COMMANDE(duree_fichier, tache);
  struct Args { std::string chemin; };
  ARGUMENTS(ARGUMENT(chemin));
};
struct generer_miniature {
  COMMANDE(generer_miniature, tache);
  struct Args { std::string chemin, typeMedia; bool grande = false, tresGrande = false; };
  ARGUMENTS(ARGUMENT(chemin), ARGUMENT(typeMedia), ARGUMENT(grande), ARGUMENT(tresGrande));
};
struct sauvegarder_pochette_reelle {
  COMMANDE(sauvegarder_pochette_reelle, tache);
  struct Args { std::string chemin, urlPochette; };
  ARGUMENTS(ARGUMENT(chemin), ARGUMENT(urlPochette));
};

}  // namespace commandes::cmd

// Registers their bodies in the command table.
void enregistrer_commandes_miniatures();
