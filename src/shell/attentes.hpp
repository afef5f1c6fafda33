#pragma once
// Commands whose owner is not built yet. Their records wait here so that the table reads
// their arguments and answers "Fonction non disponible pour le moment : {nom}"; an owner
// that lands takes its records into its own commands file, next to its bodies.
#include <cstdint>
#include <optional>
#include <string>

#include "common/commande.hpp"

namespace commandes::cmd {

// -- toolbox (toolbox/)
struct dimensions_image {
  COMMANDE(dimensions_image, tache);
  struct Args { std::string chemin; };
  ARGUMENTS(ARGUMENT(chemin));
};
struct traiter_image {
  COMMANDE(traiter_image, tache);
  struct Args {
    std::string cheminSource;
    std::optional<std::string> formatCible;
    std::optional<std::uint32_t> largeur, hauteur, x, y;
  };
  ARGUMENTS(ARGUMENT(cheminSource), ARGUMENT(formatCible), ARGUMENT(largeur), ARGUMENT(hauteur), ARGUMENT(x),
            ARGUMENT(y));
};
struct detourer_image {
  COMMANDE(detourer_image, tache);
  struct Args { std::string cheminSource, couleurHex; double tolerance = 0; };
  ARGUMENTS(ARGUMENT(cheminSource), ARGUMENT(couleurHex), ARGUMENT(tolerance));
};
struct convertir_image_svg {
  COMMANDE(convertir_image_svg, tache);
  struct Args { std::string cheminSource; };
  ARGUMENTS(ARGUMENT(cheminSource));
};
struct compresser_image {
  COMMANDE(compresser_image, tache);
  struct Args { std::string cheminSource; double tailleViseeMo = 0; };
  ARGUMENTS(ARGUMENT(cheminSource), ARGUMENT(tailleViseeMo));
};

}  // namespace commandes::cmd
