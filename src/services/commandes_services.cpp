#include "services/commandes_services.hpp"

#include "config/plugins.hpp"
#include "services/signalement.hpp"

void enregistrer_commandes_services() {
  using namespace commandes;
  enregistrer<cmd::envoyer_signalement>(
      [](cmd::envoyer_signalement::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        // Named, not a temporary of the co_await expression: g++ 12 destroys such a
        // temporary twice.
        DemandeSignalement demande{std::move(a.typeSignalement), std::move(a.email), std::move(a.message)};
        auto r = co_await envoyer_signalement(std::move(demande));
        if (!r) co_return erreur(r.erreur());
        co_return Json(nullptr);
      });
}

std::string script_services() {
  // JSON string literals: an address never becomes code.
  std::string s = "window.__URL_SERVEUR__=";
  ecrire_chaine_json(s, url_serveur());
  s += ";window.__URL_API_DEPOTS__=";
  ecrire_chaine_json(s, url_api_depots());
  return s + ";";
}
