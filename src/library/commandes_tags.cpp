/*
 * Registers the two tag commands, repacking their arguments for the library functions and turning
 * the outcome into JSON.
 */
#include "library/commandes_tags.hpp"

#include "library/photos_artistes.hpp"
#include "library/tags.hpp"

void enregistrer_commandes_tags() {
  using namespace commandes;
  enregistrer<cmd::modifier_metadonnees_audio>(
      [](cmd::modifier_metadonnees_audio::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        // The braces fill EditionTags by position: reordering its fields, or those of the nested
        // group, would silently put one text in another's place.
        EditionTags edition{std::move(a.chemin),
                            {std::move(a.titre), std::move(a.artiste), std::move(a.album), std::move(a.genre),
                             std::nullopt, a.supprimerPochette},
                            std::move(a.nouvellePochetteChemin),
                            std::move(a.dossierSource)};
        auto r = co_await modifier_metadonnees_audio(std::move(edition));
        if (!r) co_return erreur(r.erreur());
        co_return Json(nullptr);
      });
  enregistrer<cmd::photo_artiste>([](cmd::photo_artiste::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto photo = co_await photo_artiste(std::move(a.nomArtiste));
    // Having no photo is a normal answer, null, and not an error.
    if (!photo) co_return Json(nullptr);
    co_return Json(photo->string());
  });
}
