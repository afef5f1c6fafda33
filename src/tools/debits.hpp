#pragma once
// Bitrates for a target size, ffmpeg's encoding options for them, and a size as a short
// text. Pure, locale-free.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DebitsCibles {
  std::optional<std::uint32_t> video_kbps;  // none for an audio quality
  std::uint32_t audio_kbps = 0;

  bool operator==(const DebitsCibles&) const = default;
};

// "audio", "audio-320", "audio-256": the first five bytes, case-sensitive.
bool est_qualite_audio(std::string_view qualite);

// One Mo counts as 8192 kbit; a duration under one second counts as one.
DebitsCibles debits_cibles(double taille_mo, double duree_s, std::string_view qualite);
// An audio quality is encoded with `codec_audio` (the container's, tools/conteneurs.hpp).
std::vector<std::string> arguments_encodage(std::string_view qualite, const DebitsCibles& debits,
                                            std::string_view codec_audio = "libmp3lame");
// The same with libx264's "veryfast" preset.
std::vector<std::string> arguments_encodage_rapide(std::string_view qualite, const DebitsCibles& debits,
                                                   std::string_view codec_audio = "libmp3lame");
// The two runs of a two-pass encode, each `base` (the input arguments) followed by its own:
// the first into the null muxer, the second for the caller to end with its output. Both
// passes must see the same frames, or the second finds the first's statistics short
// ("Incomplete MB-tree stats file"): by default the null muxer passes time stamps through
// while a file output gets a constant rate, which adds a frame to a video whose first one
// is not at 0 s. Both are given the constant rate.
struct LignesDeuxPasses {
  std::vector<std::string> premiere, seconde;
};
LignesDeuxPasses arguments_deux_passes(const std::vector<std::string>& base, std::uint32_t video_kbps,
                                       std::uint32_t audio_kbps, const std::string& journal_passes);
// "12 Mo" below 2^30 bytes, "1.2 Go" from there; ties to even, a point whatever the locale.
std::string taille_lisible(std::uint64_t octets);
