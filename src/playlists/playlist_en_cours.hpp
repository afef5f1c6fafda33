#pragma once
// The playlist run record, owned by the playlists: one run at a time, with the failures of
// earlier runs, kept in its own file across starts.
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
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

// A run's settings: those of a video's download, and the numbering of its file names.
struct ReglagesPlaylist : ReglagesTelechargement {
  bool numerote_fichiers = false;  // numeroteFichiers
};

// Where a video in progress came from, and so where it goes back when the application stops
// under it: a video of the run to the run's queue, one continued from its individual pause
// to the individual pauses, a failure's retry to the failures.
enum class OrigineVideo : std::uint8_t { run, continuee, relance };

// A video whose routine runs, from the hold that took it from its list to its end. `pid` is
// none until the child of an attempt has started, and again while it waits before another
// attempt: the pause, cancel and removal commands still reach it then, and the routine ends
// as stopped when it finds its entry gone.
struct VideoEnCours {
  std::optional<pid_t> pid;
  VideoATraiter video;
  std::uint64_t numero = 0;  // the routine's own number, which finds the entry again
  std::string playlist;      // the key of the playlist it belongs to (PlaylistEnCours::playlist)
  OrigineVideo origine = OrigineVideo::run;
  ReglagesPlaylist reglages;  // those it runs under
};

// A video that failed after its attempts, with its playlist's key and the settings of its
// run: another playlist's later run leaves it retryable.
struct EchecPlaylist {
  VideoATraiter video;
  std::string playlist;
  ReglagesPlaylist reglages;
};

struct PlaylistEnCours {
  std::deque<VideoATraiter> a_traiter;
  std::vector<VideoEnCours> en_telechargement;
  std::vector<VideoATraiter> en_pause;
  // The failures of every playlist, each with its key: a start of the same playlist from
  // the beginning forgets its own.
  std::vector<EchecPlaylist> echecs;
  ReglagesPlaylist reglages;
  std::uint8_t etat = 0;  // 0 running, 1 paused, 2 cancelled
  // The key the page gives the run (the playlist's link): a paused run is resumed only by a
  // start of the same playlist. Empty when the page gives none.
  std::string playlist;
};

// The playlists' managed state: the run record behind its lock, and the file that keeps it
// across starts (none: in memory only).
struct PlaylistState {
  Verrouille<PlaylistEnCours> playlist;
  std::filesystem::path fichier;
  // Saves are numbered under the record's lock; a save older than the last written one is
  // dropped, so the file never goes back to an earlier record.
  std::mutex ecriture;
  std::uint64_t instantanes = 0;  // under the record's lock
  std::uint64_t ecrit = 0;        // under `ecriture`
};

// The record as it is kept: every list, the videos in progress with their origin.
Json record_playlist_json(const PlaylistEnCours& p);
// The record of a kept file after a restart: the videos that were in progress go back where
// they came from, and a run that still holds videos waits paused for its resume, as the page
// brings its entry back paused. Anything unreadable gives an empty record.
PlaylistEnCours record_playlist_relu(const Json& j);
// Writes the record to `etat.fichier` (atomically; nothing without a file). A failed write
// is noted on standard error and the run goes on: the record stays right in memory.
void enregistrer_record_playlist(PlaylistState& etat);
// Reads `etat.fichier` into the record (a missing or unreadable file changes nothing, one
// that holds no record gives an empty record), and
// moves the host's job numbers past those of the kept tags, so that no new tag meets an old
// one.
void charger_record_playlist(PlaylistState& etat);

// The one instance of the application, read from "playlist-en-cours.json" in the data
// folder at first use, never replaced.
PlaylistState& etat_playlist();
