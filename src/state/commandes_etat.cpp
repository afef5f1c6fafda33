#include "state/commandes_etat.hpp"

#include <mutex>
#include <optional>
#include <string>

#include "state/fichiers_etat.hpp"

namespace {

// Each state file is written through one fixed temporary name: one writer at a time.
std::mutex verrou_preferences;
std::mutex verrou_file_attente;

// The blocking pool hands back default-constructible values: the failure's text, if any.
std::optional<std::string> echec(const Resultat<Rien>& r) {
  if (r) return std::nullopt;
  return r.erreur();
}

Resultat<Json> reponse(std::optional<std::string> e) {
  if (e) return erreur(std::move(*e));
  return Json(nullptr);
}

}  // namespace

void enregistrer_commandes_etat() {
  using namespace commandes;
  // Lambdas handed to sur_pool_bloquant are named: g++ 12 destroys a temporary of a
  // co_await expression twice.
  enregistrer<cmd::charger_preferences>([](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto charger = [] {
      // A save may be renaming its file over the one read: the read waits for it.
      std::lock_guard verrou(verrou_preferences);
      return charger_preferences();
    };
    Preferences p = co_await sur_pool_bloquant(std::move(charger));
    co_return preferences_en_json(p);
  });
  enregistrer<cmd::sauvegarder_preferences>([](cmd::sauvegarder_preferences::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto ecrire = [p = std::move(a.preferences)] {
      std::lock_guard verrou(verrou_preferences);
      return echec(sauvegarder_preferences(p));
    };
    co_return reponse(co_await sur_pool_bloquant(std::move(ecrire)));
  });
  enregistrer<cmd::charger_file_attente>([](SansArguments, const Contexte&) -> Resultat<Json> {
    return Json(charger_file_attente());
  });
  enregistrer<cmd::sauvegarder_file_attente>([](cmd::sauvegarder_file_attente::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto ecrire = [contenu = std::move(a.contenu)] {
      std::lock_guard verrou(verrou_file_attente);
      return echec(sauvegarder_file_attente(contenu));
    };
    co_return reponse(co_await sur_pool_bloquant(std::move(ecrire)));
  });
}
