#pragma once
// ffprobe questions about one media file. Never fail: every problem gives none.
#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>
#include <string_view>

// Seconds; ffprobe's "N/A" and anything that is not a plain number give none.
std::optional<double> lire_duree_ffprobe(std::string_view sortie);
// From ffprobe's JSON: "{height}p" for the first video stream that is not a cover, else
// "{bit_rate / 1000}kbps" for the first audio stream.
std::optional<std::string> lire_qualite_ffprobe(std::string_view json);

boost::asio::awaitable<std::optional<double>> duree_ffprobe(std::string chemin);
boost::asio::awaitable<std::optional<std::string>> qualite_reelle_fichier(std::string chemin);
