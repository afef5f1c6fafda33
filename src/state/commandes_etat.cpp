#include "state/commandes_etat.hpp"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "state/fichiers_etat.hpp"

namespace {

// The state files' own thread: their reads and writes run one at a time, in the order they
// come (each file is written through one fixed temporary name), and never wait behind the
// blocking pool's other work (scans, thumbnails, tags).
asio::thread_pool& fil_etat() {
  static asio::thread_pool fil(1);
  return fil;
}

template <typename F>
auto sur_fil_etat(F f) -> asio::awaitable<std::invoke_result_t<F>> {
  return sur_pool(fil_etat(), std::move(f));
}

// The thread hands back default-constructible values: the failure's text, if any.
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
  // Lambdas handed to sur_fil_etat are named: g++ 12 destroys a temporary of a co_await
  // expression twice.
  enregistrer<cmd::charger_preferences>([](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    // After the saves sent before it: never a file being renamed over.
    auto charger = [] { return charger_preferences(); };
    Preferences p = co_await sur_fil_etat(std::move(charger));
    co_return preferences_en_json(p);
  });
  enregistrer<cmd::sauvegarder_preferences>([](cmd::sauvegarder_preferences::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto ecrire = [p = std::move(a.preferences)] { return echec(sauvegarder_preferences(p)); };
    co_return reponse(co_await sur_fil_etat(std::move(ecrire)));
  });
  enregistrer<cmd::charger_file_attente>([](SansArguments, const Contexte&) -> Resultat<Json> {
    return Json(charger_file_attente());
  });
  enregistrer<cmd::sauvegarder_file_attente>([](cmd::sauvegarder_file_attente::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto ecrire = [contenu = std::move(a.contenu)] { return echec(sauvegarder_file_attente(contenu)); };
    co_return reponse(co_await sur_fil_etat(std::move(ecrire)));
  });
}
