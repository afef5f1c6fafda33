#pragma once
// Commands whose owner is not built yet. Their records wait here so that the table reads
// their arguments and answers "Fonction non disponible pour le moment : {nom}"; an owner
// that lands takes its records into its own commands file, next to its bodies.
#include "common/commande.hpp"

namespace commandes::cmd {}  // namespace commandes::cmd
