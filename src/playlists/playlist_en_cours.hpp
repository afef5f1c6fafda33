#pragma once
// The playlist run record, owned by the playlists: one run at a time.
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/lecteur_json.hpp"
#include "common/verrouille.hpp"
#include "downloads/arguments.hpp"

struct VideoATraiter {
  std::uint32_t index = 0;  // 1-based place in the playlist
  std::string url;
  std::optional<std::string> quality;      // none: the run's
  std::optional<bool> splitChapters;       // none: the run's
  // The name tags of the routines that handled it: tells its files from those of any
  // other video of the same quality. Never read from the interface.
  std::vector<std::string> tags;

  bool operator==(const VideoATraiter&) const = default;
};

// One element of the interface's `videos` list; `tags` is not among its keys.
template <>
struct LectureJson<VideoATraiter> {
  static constexpr std::string_view nom = "VideoATraiter";
  static constexpr std::array champs{champ<&VideoATraiter::index>("index", true),
                                     champ<&VideoATraiter::url>("url", true),
                                     champ<&VideoATraiter::quality>("quality"),
                                     champ<&VideoATraiter::splitChapters>("splitChapters")};
};

// A video whose routine runs, from the hold that took it from its list to its end. `pid` is
// none until the child of an attempt has started, and again while it waits before another
// attempt: the pause, cancel and removal commands still reach it then, and the routine ends
// as stopped when it finds its entry gone.
struct VideoEnCours {
  std::optional<pid_t> pid;
  VideoATraiter video;
  std::uint64_t numero = 0;  // the routine's own number, which finds the entry again
};

// A run's settings: those of a video's download, and the numbering of its file names.
struct ReglagesPlaylist : ReglagesTelechargement {
  bool numerote_fichiers = false;  // numeroteFichiers
};

struct PlaylistEnCours {
  std::deque<VideoATraiter> a_traiter;
  std::vector<VideoEnCours> en_telechargement;
  std::vector<VideoATraiter> en_pause;
  std::vector<VideoATraiter> echecs;
  ReglagesPlaylist reglages;
  std::uint8_t etat = 0;  // 0 running, 1 paused, 2 cancelled
};

// The playlists' managed state: the run record behind its lock.
struct PlaylistState {
  Verrouille<PlaylistEnCours> playlist;
};

// The one instance of the application, built empty at first use, never replaced.
PlaylistState& etat_playlist();
