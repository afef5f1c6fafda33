/*
 * Adds and takes paths under one mutex: a path added during a take waits for the next.
 */
#include "shell/etats.hpp"

#include <utility>

std::vector<std::string> ListeFichiersDemarrage::retirer() {
  std::lock_guard l(verrou_);
  return std::exchange(chemins_, {});
}

void ListeFichiersDemarrage::ajouter(const std::vector<std::string>& chemins) {
  std::lock_guard l(verrou_);
  chemins_.insert(chemins_.end(), chemins.begin(), chemins.end());
}
