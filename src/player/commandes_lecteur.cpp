/*
 * Connects the player's commands to the functions that do the work. Each handler unpacks its
 * arguments, calls one function and wraps the answer as JSON, passing a failure's text on
 * unchanged. The handlers declared `tache` are coroutines, while `dossier_captures`, declared
 * `principal`, is a plain function.
 */
#include "player/commandes_lecteur.hpp"

#include "player/capture.hpp"
#include "player/remux.hpp"
#include "player/sous_titres.hpp"

// The `cmd::` prefix matters: `cmd::vider_cache_disque` is the command's type, the bare name is
// the function it calls.
void enregistrer_commandes_lecteur() {
  using namespace commandes;
  enregistrer<cmd::remuxer_pour_lecture>(
      [](cmd::remuxer_pour_lecture::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        // An absent `reencoder` counts as false, so the quick stream copy is tried first.
        auto r = co_await remuxer_pour_lecture(std::move(a.chemin), a.reencoder.value_or(false));
        if (!r) co_return erreur(r.erreur());
        co_return Json(*r);
      });
  enregistrer<cmd::detecter_sous_titres>(
      [](cmd::detecter_sous_titres::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        co_return json_sous_titres(detecter_sous_titres(a.cheminVideo));
      });
  enregistrer<cmd::capturer_image_video>(
      [](cmd::capturer_image_video::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        auto r = co_await capturer_image_video(std::move(a.chemin), a.positionSecondes, std::move(a.cheminSortie));
        if (!r) co_return erreur(r.erreur());
        co_return Json(*r);
      });
  enregistrer<cmd::dossier_captures>([](cmd::dossier_captures::Args, const Contexte&) -> Resultat<Json> {
    auto d = dossier_captures();
    if (!d) return erreur(d.erreur());
    return Json(d->string());
  });
  enregistrer<cmd::taille_cache_disque>(
      [](cmd::taille_cache_disque::Args, Contexte) -> asio::awaitable<Resultat<Json>> {
        co_return Json(taille_cache_disque());
      });
  enregistrer<cmd::vider_cache_disque>([](cmd::vider_cache_disque::Args, Contexte) -> asio::awaitable<Resultat<Json>> {
    vider_cache_disque();
    co_return Json(nullptr);
  });
}
