/*
 * Declares the playlist commands and the arguments each one takes. A start names its videos and
 * settings, and the later commands reach a video by its link, so the link must be the same string
 * as the one sent at the start. Each field of an `Args` is listed again in `ARGUMENTS`.
 */
#pragma once
// The playlist commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/commande.hpp"
#include "playlists/playlist_en_cours.hpp"

namespace commandes::cmd {

struct fetch_playlist_info {
  COMMANDE(fetch_playlist_info, tache);
  struct Args { std::string url, cookiesBrowser; };
  ARGUMENTS(ARGUMENT(url), ARGUMENT(cookiesBrowser));
};
struct raduveva_playlist {
  COMMANDE(raduveva_playlist, tache);
  struct Args {
    std::vector<VideoATraiter> videos;
    // `quality` is the run's default: a video that carries its own quality keeps it.
    std::string quality, outDir, sponsorCategories;
    bool embedChapters = false;
    std::string cookiesBrowser;
    bool splitChapters = false;
    // Brought into 1 to 8 by the run: 0 gives one worker, 20 gives eight.
    std::uint32_t simultanees = 0;
    bool numeroteFichiers = false;
    // The playlist's link: the run's key, which a resume must give again.
    std::optional<std::string> playlist;
  };
  ARGUMENTS(ARGUMENT(videos), ARGUMENT(quality), ARGUMENT(outDir), ARGUMENT(sponsorCategories),
            ARGUMENT(embedChapters), ARGUMENT(cookiesBrowser), ARGUMENT(splitChapters), ARGUMENT(simultanees),
            ARGUMENT(numeroteFichiers), ARGUMENT(playlist));
};
struct pauser_playlist { COMMANDE(pauser_playlist, tache); SANS_ARGUMENTS; };
struct annuler_playlist { COMMANDE(annuler_playlist, tache); SANS_ARGUMENTS; };
// Stops one video and sets it aside; the other videos of the run go on.
struct pauser_video_playlist {
  COMMANDE(pauser_video_playlist, tache);
  struct Args { std::string url; };
  ARGUMENTS(ARGUMENT(url));
};
// The link is looked for among the downloads, then the paused videos, then the queue.
struct retirer_video_playlist {
  COMMANDE(retirer_video_playlist, tache);
  struct Args { std::string url; };
  ARGUMENTS(ARGUMENT(url));
};
// Accepts only a video paused on its own, not one waiting in a paused run.
struct continuer_video_playlist {
  COMMANDE(continuer_video_playlist, tache);
  struct Args { std::string url; };
  ARGUMENTS(ARGUMENT(url));
};
struct relancer_video_playlist_echouee {
  COMMANDE(relancer_video_playlist_echouee, tache);
  struct Args {
    std::string url;
    // When absent, the first failure with this link is taken, whatever its playlist.
    std::optional<std::string> playlist;  // the key of the playlist whose failure it is
  };
  ARGUMENTS(ARGUMENT(url), ARGUMENT(playlist));
};

}  // namespace commandes::cmd

// Registers their bodies in the command table.
void enregistrer_commandes_playlists();
