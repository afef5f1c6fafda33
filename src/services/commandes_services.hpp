#pragma once
// The maker services' command: envoyer_signalement.
#include <optional>
#include <string>

#include "common/commande.hpp"

namespace commandes::cmd {

struct envoyer_signalement {
  COMMANDE(envoyer_signalement, tache);
  struct Args { std::string typeSignalement; std::optional<std::string> email; std::string message; };
  ARGUMENTS(ARGUMENT(typeSignalement), ARGUMENT(email), ARGUMENT(message));
};

}  // namespace commandes::cmd

// Registers its body in the command table.
void enregistrer_commandes_services();

// The page script that hands the interface the maker's server address and the release
// feed's host.
std::string script_services();
