/*
 * Holds the application's shared job state and hands out the host's job numbers, from 1.
 */
#include "tools/etat_raduveva.hpp"

namespace {
std::atomic<std::uint64_t> compteur_taches{1};
}

RaduvevaState& etat_raduveva() {
  static RaduvevaState etat;
  return etat;
}

std::uint64_t prochain_id_tache() { return compteur_taches.fetch_add(1, std::memory_order_relaxed); }
