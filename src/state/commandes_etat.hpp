#pragma once
// The four persistence commands. Loading and saving the preferences, and saving the queue,
// are tasks: a record of megabytes is read, checked and written off the main thread. A file
// has one writer at a time; the page sends its saves one after the other, so the last one
// sent is the last one written.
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
