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

// The longest address passed on; a page's longer one is dropped (a URL has a sane length).
inline constexpr std::size_t LONGUEUR_MAX_ADRESSE = 8 * 1024;
// The longest fallback title passed on; a longer one is no title.
inline constexpr std::size_t LONGUEUR_MAX_TITRE = 4 * 1024;

// What the polling remembers from one tick to the next, and what each answer gives.
class SuiviSondage {
 public:
  // `adresse_vue`: the address of the view's shown document, as the host reads it: the only
  // one the address bar is given, so that a page cannot choose what it shows. `resultat`:
  // the script's answer as JSON text; its `url` is only the address a click downloads.
  LectureSondage lire(std::string_view adresse_vue, std::string_view resultat);

 private:
  std::string derniere_url_;
  std::string adresse_telechargement_;
  std::optional<std::string> titre_repli_;
  bool en_lecture_ = false;
};

// Only web pages are polled and shown: blank pages, local files and other schemes never are.
bool adresse_sondable(std::string_view url);

// Spawns the polling task, detached. It holds the view without keeping it, and ends once the
// view is gone (at the application's end).
void demarrer_sondage_navigateur_enfant(cadre::VueEnfant* vue, NavigateurEnfantState& etat);
