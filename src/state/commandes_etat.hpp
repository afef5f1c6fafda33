#pragma once
// The four persistence commands. Loading and saving the preferences, and saving the queue,
// are tasks: a record of megabytes is read, checked and written off the main thread, on
// the state files' own thread, one call at a time in the order they come.
#include <string>

#include "common/commande.hpp"
#include "state/preferences.hpp"

namespace commandes::cmd {

struct charger_preferences { COMMANDE(charger_preferences, tache); SANS_ARGUMENTS; };
struct sauvegarder_preferences {
  COMMANDE(sauvegarder_preferences, tache);
  struct Args { Preferences preferences; };
  ARGUMENTS(ARGUMENT(preferences));
};
struct charger_file_attente { COMMANDE(charger_file_attente, principal); SANS_ARGUMENTS; };
struct sauvegarder_file_attente {
  COMMANDE(sauvegarder_file_attente, tache);
  struct Args { std::string contenu; };
  ARGUMENTS(ARGUMENT(contenu));
};

}  // namespace commandes::cmd

// Registers their bodies in the command table.
void enregistrer_commandes_etat();
