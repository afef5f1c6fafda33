/*
 * Turns a target size and a duration into bitrates, and bitrates into ffmpeg options.
 * debits_cibles splits the total between picture and sound; the single-pass builders share
 * encodage and differ by the preset, while arguments_deux_passes takes the two rates as plain
 * numbers. Nothing is kept between calls.
 */
#include "tools/debits.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

bool est_qualite_audio(std::string_view qualite) { return qualite.starts_with("audio"); }

DebitsCibles debits_cibles(double taille_mo, double duree_s, std::string_view qualite) {
  // NaN is replaced first: std::max(NaN, 1.0) compares NaN < 1.0, finds it false and would hand
  // the NaN back.
  double duree = std::isnan(duree_s) ? 1.0 : std::max(duree_s, 1.0);
  double brut = taille_mo * 8192.0 / duree;
  std::uint32_t total;
  // Casting a double outside the range of uint32_t is undefined, so NaN, negative and huge values
  // are settled before the cast.
  if (std::isnan(brut) || brut <= 0) total = 0;
  else if (brut >= 4294967295.0) total = std::numeric_limits<std::uint32_t>::max();
  else total = static_cast<std::uint32_t>(brut);
  if (est_qualite_audio(qualite)) return {std::nullopt, std::max<std::uint32_t>(total, 32)};
  // 10 Mo over 60 s give 81920 / 60, cut to 1365 kbps: 1237 for video and 128 for audio. The
  // comparison before the subtraction keeps the unsigned value from wrapping; the floor of 64 wins
  // over the target size.
  return {std::max<std::uint32_t>(total > 128 ? total - 128 : 0, 64), 128};
}

namespace {
std::vector<std::string> encodage(std::string_view qualite, const DebitsCibles& d, bool rapide,
                                  std::string_view codec_audio) {
  std::string audio = std::to_string(d.audio_kbps) + "k";
  if (est_qualite_audio(qualite)) return {"-c:a", std::string(codec_audio), "-b:a", audio};
  std::uint64_t v = d.video_kbps.value_or(1000);
  // The peak is capped at the average rate, over a buffer worth two seconds of it.
  std::vector<std::string> a{"-c:v",     "libx264",     "-b:v",     std::to_string(v) + "k",
                             "-maxrate", std::to_string(v) + "k", "-bufsize", std::to_string(2 * v) + "k"};
  if (rapide) a.insert(a.end(), {"-preset", "veryfast"});
  a.insert(a.end(), {"-c:a", "aac", "-b:a", audio});
  return a;
}

std::string fixe(double valeur, int decimales) {
  char tampon[64];
  auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, valeur, std::chars_format::fixed, decimales);
  return std::string(tampon, ec == std::errc() ? fin : tampon);
}
}  // namespace

std::vector<std::string> arguments_encodage(std::string_view qualite, const DebitsCibles& debits,
                                            std::string_view codec_audio) {
  return encodage(qualite, debits, false, codec_audio);
}

std::vector<std::string> arguments_encodage_rapide(std::string_view qualite, const DebitsCibles& debits,
                                                   std::string_view codec_audio) {
  return encodage(qualite, debits, true, codec_audio);
}

LignesDeuxPasses arguments_deux_passes(const std::vector<std::string>& base, std::uint32_t video_kbps,
                                       std::uint32_t audio_kbps, const std::string& journal_passes) {
  auto passe = [&](const char* numero) {
    std::vector<std::string> a = base;
    a.insert(a.end(), {"-fps_mode", "cfr", "-c:v", "libx264", "-b:v", std::to_string(video_kbps) + "k", "-pass", numero,
                       "-passlogfile", journal_passes});
    return a;
  };
  LignesDeuxPasses l{passe("1"), passe("2")};
  l.premiere.insert(l.premiere.end(), {"-an", "-f", "null", "/dev/null"});
  l.seconde.insert(l.seconde.end(), {"-c:a", "aac", "-b:a", std::to_string(audio_kbps) + "k"});
  return l;
}

std::string taille_lisible(std::uint64_t octets) {
  constexpr std::uint64_t GO = std::uint64_t{1} << 30;
  // The unit is chosen before rounding: one byte under 2^30 reads "1024 Mo".
  if (octets < GO) return fixe(static_cast<double>(octets) / 1048576.0, 0) + " Mo";
  return fixe(static_cast<double>(octets) / static_cast<double>(GO), 1) + " Go";
}
