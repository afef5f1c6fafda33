#pragma once
// Commands whose owner is not built yet. Their records wait here so that the table reads
// their arguments and answers "Fonction non disponible pour le moment : {nom}"; an owner
// that lands takes its records into its own commands file, next to its bodies.
#include "common/commande.hpp"

namespace commandes::cmd {

// -- player and widget (player/)
struct activer_widget { COMMANDE(activer_widget, tache); SANS_ARGUMENTS; };
struct quitter_widget { COMMANDE(quitter_widget, tache); SANS_ARGUMENTS; };

}  // namespace commandes::cmd
