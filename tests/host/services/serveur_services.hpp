#pragma once
// The loopback stand-in of the maker's server (tests/fixtures/serveur_services.py), one
// per test program, reached through VANTELOR_URL_SERVEUR.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "common-framework/client_http.hpp"
#include "common/json.hpp"
#include "serveur_python.hpp"

namespace aide {

class ServeurServices {
 public:
  static ServeurServices& instance() {
    static ServeurServices s;
    return s;
  }
  std::string base() const { return serveur_.base(); }
  // The answer of one path: {"statut", "json"} or {"silence": true}.
  void repondre(const std::string& chemin, Json reponse) {
    reponse["chemin"] = chemin;
    echanger("/__reponse", ecrire_json(reponse));
  }
  void oublier() { echanger("/__oublier", "{}"); }
  Json requetes() { return Json::parse(echanger("/__requetes", std::nullopt)); }

 private:
  ServeurServices() { setenv("VANTELOR_URL_SERVEUR", base().c_str(), 1); }
  // A failed exchange or an answer other than 200 ends the test run: the server is ours.
  std::string echanger(const std::string& chemin, std::optional<std::string> corps) {
    DemandeHttp d;
    d.url = base() + chemin;
    d.corps_json = std::move(corps);
    d.totale_s = 30;
    auto r = echanger_http(d);
    if (!r || r->statut != 200) std::abort();
    return std::move(r->corps);
  }
  ServeurPython serveur_{"serveur_services.py"};
};

}  // namespace aide
