#pragma once
// The four persistence commands.
#include <string>

#include "common/commande.hpp"
#include "state/preferences.hpp"

namespace commandes::cmd {

struct charger_preferences { COMMANDE(charger_preferences, principal); SANS_ARGUMENTS; };
struct sauvegarder_preferences {
  COMMANDE(sauvegarder_preferences, principal);
  struct Args { Preferences preferences; };
  ARGUMENTS(ARGUMENT(preferences));
};
struct charger_file_attente { COMMANDE(charger_file_attente, principal); SANS_ARGUMENTS; };
struct sauvegarder_file_attente {
  COMMANDE(sauvegarder_file_attente, principal);
  struct Args { std::string contenu; };
  ARGUMENTS(ARGUMENT(contenu));
};

}  // namespace commandes::cmd

// Registers their bodies in the command table.
void enregistrer_commandes_etat();
