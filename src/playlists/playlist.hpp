#pragma once
// The playlist run: its workers, the one-video routine with its attempts, the information
// run, and the commands that pause, resume, cancel or remove videos of the run.
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/resultat.hpp"
#include "downloads/arguments.hpp"
#include "playlists/playlist_en_cours.hpp"


// "[playlist-{label}-{number}]".
std::string tag_video_playlist(std::string_view etiquette, std::uint64_t numero);
// The command line of one attempt; `tag` is the name tag, `impression` the print file
// (without one, no print option).
std::vector<std::string> arguments_video_playlist(const VideoATraiter& v, const ReglagesPlaylist& r,
                                                  const CheminsOutils& outils, std::string_view tag,
                                                  std::optional<std::string_view> impression);

// `playlist-progres` payload, keys in the interface's order.
Json progres_playlist(const std::string& url, std::optional<double> pourcentage, bool en_cours,
                      const std::optional<std::string>& chemin, std::optional<double> vitesse, bool echec,
                      const std::optional<std::string>& qualite);

// The wait before attempt k + 1: k x 2000 ms plus the milliseconds of the wall clock's
// current second. Tests replace the waiting itself (they see k and wait nothing).
std::chrono::milliseconds delai_apres_essai(std::uint32_t k);
using AttenteEssais = std::function<std::chrono::milliseconds(std::uint32_t k)>;
void definir_attente_essais(AttenteEssais attente);  // nullptr: the real rule

// Lists a video just taken from one of the run's lists as in progress, without a process yet,
// under a new routine number. Called in the hold that takes it, so that a pause, a cancel or
// a removal always finds it. A video stopped by a pause (in the run's queue or paused on its
// own) keeps its last name tag when it has the same quality label, so that the download tool
// continues its partial file; any other gets a new tag of that number. `playlist`: the key
// of the playlist it belongs to, the run's when none. Answers the entry.
VideoEnCours inscrire_en_cours(PlaylistEnCours& p, VideoATraiter video, const ReglagesPlaylist& reglages,
                               OrigineVideo origine = OrigineVideo::run,
                               std::optional<std::string> playlist = std::nullopt);

// The one-video routine for an entry of inscrire_en_cours. A command that takes the entry
// stops the video: before the start of an attempt nothing is started, at the start the
// child is killed at once. The entry is gone when the routine ends. A worker's video
// (`seule` false) also stops when its run is paused or cancelled as an attempt fails, and
// goes back to the run's queue for a pause. A last attempt that fails is listed among the
// failures in the same hold that ends it, whatever the run's state: its failure event never
// names a video the failures lack.
enum class IssueVideo { telechargee, echouee, arretee };
boost::asio::awaitable<IssueVideo> telecharger_video_playlist(PlaylistState& etat, VideoEnCours prise,
                                                              ReglagesPlaylist reglages, std::uint32_t essais,
                                                              bool seule = false);

// `playlist`: the key of the playlist (its link). A paused run is resumed only by a start
// of the same key that sends every video it still holds; otherwise the start replaces the
// run and forgets the failures of its own key, never another playlist's. A resumed run
// keeps its output folder.
boost::asio::awaitable<std::string> raduveva_playlist(PlaylistState& etat, std::vector<VideoATraiter> videos,
                                                      ReglagesPlaylist reglages, std::uint32_t simultanees,
                                                      std::string playlist = {});

// The `InfosPlaylist` record of a flat-playlist description (any JSON value).
Json infos_playlist(const Json& description);
boost::asio::awaitable<Resultat<Json>> fetch_playlist_info(PlaylistState& etat, std::string url, std::string cookies);

boost::asio::awaitable<Resultat<std::string>> pauser_playlist(PlaylistState& etat);
boost::asio::awaitable<Resultat<std::string>> pauser_video_playlist(PlaylistState& etat, std::string url);
boost::asio::awaitable<Resultat<std::string>> continuer_video_playlist(PlaylistState& etat, std::string url);
// The failure of `url` in the playlist of key `playlist` (with none, the first of any),
// retried under its own run's settings.
boost::asio::awaitable<Resultat<std::string>> relancer_video_playlist_echouee(PlaylistState& etat, std::string url,
                                                                              std::optional<std::string> playlist = std::nullopt);
boost::asio::awaitable<Resultat<std::string>> annuler_playlist(PlaylistState& etat);
boost::asio::awaitable<std::string> retirer_video_playlist(PlaylistState& etat, std::string url);

// Whether `nom` is a partial file (".part", ".ytdl") that starts with `prefixe` and carries
// a name tag of the one-video routine for `etiquette`, whatever its number: the files an
// earlier start of the application left. Compared as plain text.
bool est_partiel_playlist(std::string_view nom, std::string_view prefixe, std::string_view etiquette);
// The partial files of one video: those that carry one of its tags and end in ".part", and
// those of earlier starts (est_partiel_playlist with the video's numbering prefix and label).
// Without numbering a name tells no video from another, so those go only when the whole
// playlist is cancelled (`toute_la_playlist`).
// Files that carry `garde` stay: the partial file a resumed video continues.
std::uint64_t supprimer_parts_playlist(const std::filesystem::path& dossier, const VideoATraiter& video,
                                       const ReglagesPlaylist& r, bool toute_la_playlist,
                                       std::optional<std::string_view> garde = std::nullopt);
