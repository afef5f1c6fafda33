#include "themes/commandes_themes.hpp"

#include <optional>

#include "themes/couleurs.hpp"

void enregistrer_commandes_themes() {
  using namespace commandes;
  enregistrer<cmd::analyser_couleur_image>(
      [](cmd::analyser_couleur_image::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        // Decoding a large picture must not hold a task thread. The pool's result must be
        // default-constructible, hence the optional; the lambda is named, as g++ 12 destroys
        // a temporary of a co_await expression twice.
        auto calculer = [chemin = std::move(a.chemin)] {
          return std::optional<Resultat<AnalyseCouleur>>(calculer_couleurs_dominantes(chemin));
        };
        auto r = co_await sur_pool_bloquant(std::move(calculer));
        if (!*r) co_return erreur(r->erreur());
        co_return json_analyse(**r);
      });
}
