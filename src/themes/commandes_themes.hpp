#pragma once
// The themes' commands: colour analysis of an image file, the installed font families.
#include <string>

#include "common/commande.hpp"

namespace commandes::cmd {

struct analyser_couleur_image {
  COMMANDE(analyser_couleur_image, tache);
  struct Args { std::string chemin; };
  ARGUMENTS(ARGUMENT(chemin));
};

struct polices_installees { COMMANDE(polices_installees, tache); SANS_ARGUMENTS; };

}  // namespace commandes::cmd

// Registers its body in the command table.
void enregistrer_commandes_themes();
