#pragma once
// The themes' command: colour analysis of an image file.
#include <string>

#include "common/commande.hpp"

namespace commandes::cmd {

struct analyser_couleur_image {
  COMMANDE(analyser_couleur_image, tache);
  struct Args { std::string chemin; };
  ARGUMENTS(ARGUMENT(chemin));
};

}  // namespace commandes::cmd

// Registers its body in the command table.
void enregistrer_commandes_themes();
