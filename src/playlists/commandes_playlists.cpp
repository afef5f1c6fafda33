/*
 * Connects the playlist commands to the functions that run, pause, cancel and retry videos. Each
 * handler passes `etat_playlist()` as the state, moves its arguments into one call and turns the
 * answer into JSON. Pausing, continuing and cancelling thus act on the record that the start
 * command filled.
 */
#include "playlists/commandes_playlists.hpp"

#include "downloads/telechargement.hpp"
#include "playlists/playlist.hpp"

namespace {

// For functions that answer a sentence for the user: a success becomes a JSON string, a failure
// stays an error.
Resultat<Json> texte_ou_erreur(const Resultat<std::string>& r) {
  if (!r) return erreur(r.erreur());
  return Json(*r);
}

}  // namespace

void enregistrer_commandes_playlists() {
  using namespace commandes;
  enregistrer<cmd::fetch_playlist_info>([](cmd::fetch_playlist_info::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    co_return co_await fetch_playlist_info(etat_playlist(), std::move(a.url), std::move(a.cookiesBrowser));
  });
  enregistrer<cmd::raduveva_playlist>([](cmd::raduveva_playlist::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    ReglagesPlaylist r;
    // Only the part shared with single downloads is assigned; the numbering belongs to playlists
    // alone and is set separately.
    static_cast<ReglagesTelechargement&>(r) = reglages_des_arguments(a);
    r.numerote_fichiers = a.numeroteFichiers;
    // Checked before the start, so that a folder that cannot be made is answered as an error and
    // the run's record stays untouched.
    if (auto c = creer_dossier_sortie(std::filesystem::path(r.dossier)); !c) co_return erreur(c.erreur());
    // This waits for all the workers, so the command answers only when the run has ended, been
    // paused or been cancelled. A missing `playlist` becomes the empty key.
    co_return Json(co_await raduveva_playlist(etat_playlist(), std::move(a.videos), std::move(r), a.simultanees,
                                              a.playlist.value_or("")));
  });
  enregistrer<cmd::pauser_playlist>([](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    co_return texte_ou_erreur(co_await pauser_playlist(etat_playlist()));
  });
  enregistrer<cmd::annuler_playlist>([](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    co_return texte_ou_erreur(co_await annuler_playlist(etat_playlist()));
  });
  enregistrer<cmd::pauser_video_playlist>([](cmd::pauser_video_playlist::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    co_return texte_ou_erreur(co_await pauser_video_playlist(etat_playlist(), std::move(a.url)));
  });
  enregistrer<cmd::retirer_video_playlist>([](cmd::retirer_video_playlist::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    // No error case here: even a link that is found nowhere is answered with a sentence.
    co_return Json(co_await retirer_video_playlist(etat_playlist(), std::move(a.url)));
  });
  enregistrer<cmd::continuer_video_playlist>(
      [](cmd::continuer_video_playlist::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        // Answers as soon as the video is launched; its progress and its end arrive as events.
        co_return texte_ou_erreur(co_await continuer_video_playlist(etat_playlist(), std::move(a.url)));
      });
  enregistrer<cmd::relancer_video_playlist_echouee>(
      [](cmd::relancer_video_playlist_echouee::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        co_return texte_ou_erreur(co_await relancer_video_playlist_echouee(etat_playlist(), std::move(a.url), std::move(a.playlist)));
      });
}
