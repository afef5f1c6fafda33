/*
 * Declares the names and arguments of two task commands, whose bodies
 * enregistrer_commandes_conversion puts in the command table.
 */
#pragma once
// The toolbox's media conversion and local cut and size commands.
#include <cstdint>
#include <optional>
#include <string>

#include "common/commande.hpp"

namespace commandes::cmd {
struct convertir_fichier {
  COMMANDE(convertir_fichier, tache);
  struct Args { std::uint64_t id = 0; std::string cheminSource, formatCible; };
  ARGUMENTS(ARGUMENT(id), ARGUMENT(cheminSource), ARGUMENT(formatCible));
};
struct traiter_fichier_local {
  COMMANDE(traiter_fichier_local, tache);
  struct Args {
    std::uint64_t id = 0;
    std::string cheminSource;
    // Optional, so that a value the page left out stays distinct from zero.
    std::optional<double> debut, fin, tailleViseeMo, dureeTotale;
    bool decoupePrecise = false;
    // Absent counts as false when the body builds its request.
    std::optional<bool> doublePassage;
  };
  ARGUMENTS(ARGUMENT(id), ARGUMENT(cheminSource), ARGUMENT(debut), ARGUMENT(fin), ARGUMENT(tailleViseeMo),
            ARGUMENT(dureeTotale), ARGUMENT(decoupePrecise), ARGUMENT(doublePassage));
};
}  // namespace commandes::cmd

// Registers the bodies of both commands.
void enregistrer_commandes_conversion();
