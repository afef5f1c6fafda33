#include "tools/conteneurs.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {
struct Ligne {
  std::string_view extension, muxeur, codec_audio;
};
// Only the extensions whose muxer is not their own name, or whose audio is not aac.
constexpr std::array<Ligne, 14> TABLE{{
    {"", "mp4", "aac"},
    {"mkv", "matroska", "aac"},
    {"mka", "matroska", "aac"},
    {"m4a", "ipod", "aac"},
    {"m4v", "mp4", "aac"},
    {"aac", "adts", "aac"},
    {"wma", "asf", "wmav2"},
    {"wmv", "asf", "wmav2"},
    {"ts", "mpegts", "aac"},
    {"weba", "webm", "libopus"},
    {"webm", "webm", "libopus"},
    {"ogg", "ogg", "libvorbis"},
    {"opus", "opus", "libopus"},
    {"flac", "flac", "flac"},
}};
}  // namespace

Conteneur conteneur_pour(std::string_view ext) {
  for (const auto& l : TABLE)
    if (l.extension == ext) return {std::string(l.muxeur), std::string(l.codec_audio)};
  // mp3 and wav take MP3 audio; mp4, mov, avi and the rest their own name with aac.
  if (ext == "mp3" || ext == "wav") return {std::string(ext), "libmp3lame"};
  return {std::string(ext), "aac"};
}

std::string format_conteneur(std::string_view ext) { return conteneur_pour(ext).muxeur; }

std::string nombre_ffmpeg(double x) {
  char tampon[512];
  auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(tampon, fin);
}

std::int64_t entier_sature(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}
