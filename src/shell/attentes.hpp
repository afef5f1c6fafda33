#pragma once
// Commands whose owner is not built yet. Their records wait here so that the table reads
// their arguments and answers "Fonction non disponible pour le moment : {nom}"; an owner
// that lands takes its records into its own commands file, next to its bodies.
#include <cstdint>
#include <optional>
#include <string>

#include "common/commande.hpp"

namespace commandes::cmd {

// -- in-app browser (browser/)
struct navigateur_afficher {
  COMMANDE(navigateur_afficher, tache);
  struct Args { std::string url; double x = 0, y = 0, largeur = 0, hauteur = 0; };
  ARGUMENTS(ARGUMENT(url), ARGUMENT(x), ARGUMENT(y), ARGUMENT(largeur), ARGUMENT(hauteur));
};
struct navigateur_reafficher {
  COMMANDE(navigateur_reafficher, tache);
  struct Args { double x = 0, y = 0, largeur = 0, hauteur = 0; };
  ARGUMENTS(ARGUMENT(x), ARGUMENT(y), ARGUMENT(largeur), ARGUMENT(hauteur));
};
struct navigateur_masquer { COMMANDE(navigateur_masquer, tache); SANS_ARGUMENTS; };
struct navigateur_masquer_sans_pause { COMMANDE(navigateur_masquer_sans_pause, tache); SANS_ARGUMENTS; };
struct navigateur_pauser_video { COMMANDE(navigateur_pauser_video, tache); SANS_ARGUMENTS; };
struct navigateur_precedent { COMMANDE(navigateur_precedent, tache); SANS_ARGUMENTS; };
struct navigateur_suivant { COMMANDE(navigateur_suivant, tache); SANS_ARGUMENTS; };
struct navigateur_recharger { COMMANDE(navigateur_recharger, tache); SANS_ARGUMENTS; };
struct navigateur_maj_couleurs {
  COMMANDE(navigateur_maj_couleurs, principal);
  struct Args { std::string accent, texte; };
  ARGUMENTS(ARGUMENT(accent), ARGUMENT(texte));
};
// -- player and widget (player/)
struct activer_widget { COMMANDE(activer_widget, tache); SANS_ARGUMENTS; };
struct quitter_widget { COMMANDE(quitter_widget, tache); SANS_ARGUMENTS; };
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
// -- themes (themes/)
struct analyser_couleur_image {
  COMMANDE(analyser_couleur_image, tache);
  struct Args { std::string chemin; };
  ARGUMENTS(ARGUMENT(chemin));
};
// -- maker services (services/)
struct envoyer_signalement {
  COMMANDE(envoyer_signalement, tache);
  struct Args { std::string typeSignalement; std::optional<std::string> email; std::string message; };
  ARGUMENTS(ARGUMENT(typeSignalement), ARGUMENT(email), ARGUMENT(message));
};

}  // namespace commandes::cmd
