/*
 * Binds the three tool commands to coroutines that await the tool functions and turn their results
 * into JSON. A local version that can't be had is answered as null, still a success; a failed
 * update passes its cause on as an error.
 */
#include "tools/commandes_outils.hpp"

#include "tools/versions.hpp"

namespace {

Json texte_ou_null(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

void enregistrer_commandes_outils() {
  using namespace commandes;
  enregistrer<cmd::version_locale_yt_dlp>([](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    co_return texte_ou_null(co_await version_locale_yt_dlp());
  });
  enregistrer<cmd::version_locale_ffmpeg>([](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    co_return texte_ou_null(co_await version_locale_ffmpeg());
  });
  enregistrer<cmd::mettre_a_jour_yt_dlp>([](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto r = co_await mettre_a_jour_yt_dlp(etat_raduveva());
    if (!r) co_return erreur(r.erreur());
    co_return Json(*r);
  });
}
