#pragma once
// What yt-dlp's "-J" description says of a video: the record the interface keeps, its
// quality list, and the size and audio-bitrate estimates. The readers are pure; the three
// commands run the tool once each and answer from its whole output.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/resultat.hpp"

std::vector<std::int64_t> hauteurs_disponibles(const Json& formats);
std::string libelle_hauteur(std::int64_t hauteur);
// The `VideoInfo` record of a parsed description (any JSON value).
Json video_info(const Json& description);

// "requested_downloads": the first entry that has the first key, else the second, decides.
std::optional<std::uint64_t> taille_estimee(const Json& description);
std::optional<std::int64_t> debit_audio_estime(const Json& description);

boost::asio::awaitable<Resultat<Json>> fetch_info(std::string url, std::string cookies);
// Never fail: every problem gives none.
boost::asio::awaitable<std::optional<std::uint64_t>> taille_pour_qualite(std::string url, std::string qualite,
                                                                         std::string cookies);
boost::asio::awaitable<std::optional<std::int64_t>> debit_audio_pour_qualite_auto(std::string url, std::string cookies);
