/*
 * Connects the image commands to the functions of the toolbox that do the work. Each body moves
 * its arguments into one call and waits for it; the text results go through en_json, while the
 * dimensions are built as an object here.
 */
#include "toolbox/commandes_images.hpp"

#include "toolbox/images.hpp"
#include "toolbox/reponse_texte.hpp"
#include "toolbox/vectorisation.hpp"

void enregistrer_commandes_images() {
  using namespace commandes;
  enregistrer<cmd::dimensions_image>([](cmd::dimensions_image::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto d = co_await dimensions_image(std::move(a.chemin));
    // Dimensions that cannot be read are answered with null, not with an error, so the page has to
    // test for it.
    if (!d) co_return Json(nullptr);
    co_return Json{{"largeur", d->largeur}, {"hauteur", d->hauteur}};
  });
  enregistrer<cmd::traiter_image>([](cmd::traiter_image::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    // Named: g++ 12 destroys a braced temporary of a co_await expression twice.
    DemandeImage d{std::move(a.cheminSource), std::move(a.formatCible), a.largeur, a.hauteur, a.x, a.y};
    // The request is moved into the coroutine, which then owns its strings for the whole run.
    co_return en_json(co_await traiter_image(std::move(d)));
  });
  enregistrer<cmd::compresser_image>([](cmd::compresser_image::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    co_return en_json(co_await compresser_image(std::move(a.cheminSource), a.tailleViseeMo));
  });
  enregistrer<cmd::detourer_image>([](cmd::detourer_image::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    co_return en_json(co_await detourer_image(std::move(a.cheminSource), std::move(a.couleurHex), a.tolerance));
  });
  enregistrer<cmd::convertir_image_svg>(
      [](cmd::convertir_image_svg::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        co_return en_json(co_await convertir_image_svg(std::move(a.cheminSource)));
      });
}
