#pragma once
// The tools' versions and the download tool's own update. The three command bodies:
//   version_locale_yt_dlp  -> the trimmed output of "yt-dlp --version", or none (null)
//   version_locale_ffmpeg  -> the version in ffmpeg's banner, or none (null)
//   mettre_a_jour_yt_dlp   -> "Mise a jour de yt-dlp terminee." or the runner's error text
#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "common/resultat.hpp"
#include "tools/etat_raduveva.hpp"

// The piece after "ffmpeg version " on the first line that starts with it, up to white
// space or "-".
std::optional<std::string> lire_version_ffmpeg(std::string_view texte);

boost::asio::awaitable<std::optional<std::string>> version_locale_yt_dlp();
boost::asio::awaitable<std::optional<std::string>> version_locale_ffmpeg();
boost::asio::awaitable<Resultat<std::string>> mettre_a_jour_yt_dlp(RaduvevaState& etat);

// The download tool's latest-release feed, which the interface compares with the local
// version. VANTELOR_FLUX_YT_DLP replaces the host part (tests use a loopback server).
inline constexpr std::string_view HOTE_FLUX_YT_DLP = "https://api.github.com";
inline constexpr std::string_view CHEMIN_FLUX_YT_DLP = "/repos/yt-dlp/yt-dlp/releases/latest";
std::string adresse_flux_yt_dlp();
