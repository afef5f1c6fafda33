#pragma once
// The in-app browser's nine commands: a child view over the main window's Browser tab,
// driven by the interface at the rectangle it measures, in logical pixels.
#include <string>

#include "browser/etat_navigateur.hpp"
#include "common/commande.hpp"

namespace commandes::cmd {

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

}  // namespace commandes::cmd

inline constexpr const char* NOM_VUE_NAVIGATEUR = "navigateur-enfant";

// Registers their bodies in the command table, over the process's one state.
void enregistrer_commandes_navigateur(NavigateurEnfantState& etat);
