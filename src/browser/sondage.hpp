#pragma once
// The polling of the child view's page: a fixed 700 ms period, the polling script at each
// tick, and the page's answers turned into the browser's three events.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/etat_navigateur.hpp"
#include "common/json.hpp"

inline constexpr std::chrono::milliseconds PERIODE_SONDAGE{700};

struct EvenementNavigateur {
  std::string nom;
  Json charge;
  bool operator==(const EvenementNavigateur&) const = default;
};

struct LectureSondage {
  std::vector<EvenementNavigateur> evenements;
  bool reinitialiser_clic = false;  // the page's click flag goes back to false once sent
};

// What the polling remembers from one tick to the next, and what each answer gives.
class SuiviSondage {
 public:
  // `resultat`: the script's answer as JSON text.
  LectureSondage lire(std::string_view resultat);

 private:
  std::string derniere_url_;
  std::optional<std::string> titre_repli_;
  bool en_lecture_ = false;
};

// Only web pages are polled: blank pages, local files and other schemes never are.
bool adresse_sondable(std::string_view url);

// Spawns the polling task, detached; it never ends. `vue` lives until the process ends.
void demarrer_sondage_navigateur_enfant(cadre::VueEnfant* vue, NavigateurEnfantState& etat);
