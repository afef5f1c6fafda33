#pragma once
// The in-app browser's shared state: one per process, built by the shell's start-up and
// shared by the commands and the polling task.
#include <atomic>
#include <memory>
#include <string>

#include "common/verrouille.hpp"

namespace cadre {
class VueEnfant;
}  // namespace cadre

struct CouleursBouton {
  std::string accent = "#F44336";
  std::string texte = "#FFFFFF";
};

struct NavigateurEnfantState {
  // Read by the polling task without a lock; written by the commands before they take the
  // web-view lock, so also when there is no child view yet.
  std::shared_ptr<std::atomic<bool>> sondage_actif = std::make_shared<std::atomic<bool>>(true);
  // Set by the first successful display and never cleared. The view itself is touched on
  // the main thread only. The two locks are never held together.
  Verrouille<cadre::VueEnfant*> webview_enfant;
  Verrouille<CouleursBouton> couleurs;
};
