#pragma once
// One HTTP exchange through libsoup, limited to http and https (redirects too). Blocking:
// run it on a thread of its own, never on the main thread or a shared pool (a slow server
// would hold the thread for as long as the exchange's limits allow).
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cadre::plugins {

struct RequeteHttp {
  std::string methode = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> en_tetes;
  std::optional<std::string> corps;
  long delai_connexion_ms = 0;  // 0: 300 s, for each connection
  long delai_total_ms = 0;      // the whole exchange, redirects included; 0: none
  long lenteur_ms = 0;          // ends the exchange when no byte comes for this long; 0: never
  // The body kept at most, decoded; a longer one ends the exchange as soon as it is known to
  // be longer (its announced length, else the byte past the limit). 0: none.
  std::uint64_t corps_max = 0;
  long redirections_max = 20;
  bool https_seulement = false;  // plain http only to a loopback address, at every redirect
  std::string agent_utilisateur;  // empty: none; a User-Agent header overrides it
};

struct ReponseHttp {
  long statut = 0;
  std::string texte_statut;
  std::string url;  // after redirects
  std::vector<std::pair<std::string, std::string>> en_tetes;
  std::string corps;
};

struct SuiviTransfert {
  const std::atomic<bool>* annule = nullptr;
  // The announced length when known, once, before the first piece.
  std::function<void(std::optional<std::uint64_t>)> debut;
  std::function<void(std::size_t)> morceau;
};

// Throws EchecPlugin with the failure's text when the exchange fails (a non-2xx status is
// an answer, not a failure).
ReponseHttp executer_requete(const RequeteHttp& requete, const SuiviTransfert& suivi = {});

bool est_adresse_bouclage(const std::string& url);

// The failure of a body longer than `limite`: "Reponse trop volumineuse (plus de 64 Mio)".
std::string texte_corps_trop_gros(std::uint64_t limite);

}  // namespace cadre::plugins
