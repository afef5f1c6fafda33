/*
 * Connects the duration, thumbnail and cover commands to the functions that do the work.
 */
#include "toolbox/commandes_miniatures.hpp"

#include "toolbox/duree.hpp"
#include "toolbox/miniatures.hpp"

void enregistrer_commandes_miniatures() {
  using namespace commandes;
  enregistrer<cmd::duree_fichier>([](cmd::duree_fichier::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto d = co_await duree_fichier(std::move(a.chemin));
    // No duration is a normal answer, sent as null and not as an error.
    co_return d ? Json(*d) : Json(nullptr);
  });
  enregistrer<cmd::generer_miniature>(
      [](cmd::generer_miniature::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        auto image = co_await generer_miniature(std::move(a.chemin), std::move(a.typeMedia), a.grande, a.tresGrande);
        // Null likewise when no thumbnail could be had.
        co_return image ? Json(*image) : Json(nullptr);
      });
  enregistrer<cmd::sauvegarder_pochette_reelle>(
      [](cmd::sauvegarder_pochette_reelle::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        // Waited for before answering, so the null reply means the call has finished and says
        // nothing more.
        co_await sauvegarder_pochette_reelle(std::move(a.chemin), std::move(a.urlPochette));
        co_return Json(nullptr);
      });
}
