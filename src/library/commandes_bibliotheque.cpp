/*
 * Binds each library command to its function and turns the result into a JSON reply. Failures pass
 * on as their error text, and commands with nothing to return answer null.
 */
#include "library/commandes_bibliotheque.hpp"

#include "library/fichiers.hpp"
#include "library/scan.hpp"

namespace {

Json json_fichiers(const std::vector<FichierMedia>& fichiers) {
  Json tableau = Json::array();
  for (const auto& f : fichiers) tableau.push_back(json_fichier_media(f));
  return tableau;
}

// Shared by the two commands that return records; an empty list gives an empty array, not null.
Resultat<Json> en_json(const Resultat<std::vector<FichierMedia>>& r) {
  if (!r) return erreur(r.erreur());
  return json_fichiers(*r);
}

}  // namespace

void enregistrer_commandes_bibliotheque() {
  using namespace commandes;
  // Arguments are taken by value, so the coroutine frame owns them across each co_await and can
  // move them onward.
  enregistrer<cmd::scanner_dossier_source>(
      [](cmd::scanner_dossier_source::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        co_return en_json(co_await scanner_dossier_source(std::move(a.dossier)));
      });
  enregistrer<cmd::fichiers_media_depuis_chemins>(
      [](cmd::fichiers_media_depuis_chemins::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        co_return en_json(co_await fichiers_media_depuis_chemins(std::move(a.chemins)));
      });
  // The one body here that is a plain function and not a coroutine.
  enregistrer<cmd::emplacement_fichier>([](cmd::emplacement_fichier::Args a, const Contexte&) -> Resultat<Json> {
    auto r = emplacement_fichier(a.chemin);
    if (!r) return erreur(r.erreur());
    return Json(nullptr);
  });
  enregistrer<cmd::taille_fichier>([](cmd::taille_fichier::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto taille = taille_fichier(a.chemin);
    // No size is answered as null, not as an error.
    co_return taille ? Json(*taille) : Json(nullptr);
  });
  enregistrer<cmd::supprimer_fichier_disque>(
      [](cmd::supprimer_fichier_disque::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        auto r = co_await supprimer_fichier_disque(std::move(a.chemin));
        if (!r) co_return erreur(r.erreur());
        co_return Json(nullptr);
      });
}
