/*
 * Pins down two pure string mappings used around ffmpeg: output extension to muxer and audio
 * codec, and status line to elapsed seconds. Those seconds then feed the JSON progress event. No
 * process is started here.
 */
#include "tools/conteneurs.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "common/json.hpp"
#include "tools/sortie.hpp"

// An empty extension falls back to mp4 with aac.
TEST(Conteneurs, muxeur_et_codec_audio_par_extension) {
  for (auto [ext, muxeur, codec] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
           {"m4a", "ipod", "aac"},      {"aac", "adts", "aac"},       {"wma", "asf", "wmav2"},
           {"ogg", "ogg", "libvorbis"}, {"opus", "opus", "libopus"},  {"flac", "flac", "flac"},
           {"mp3", "mp3", "libmp3lame"}, {"wav", "wav", "libmp3lame"}, {"mkv", "matroska", "aac"},
           {"webm", "webm", "libopus"}, {"", "mp4", "aac"},           {"mov", "mov", "aac"},
       }) {
    auto c = conteneur_pour(ext);
    EXPECT_EQ(c.muxeur, muxeur) << ext;
    EXPECT_EQ(c.codec_audio, codec) << ext;
  }
}

// Hours, minutes and fractional seconds add up: 00:01:02.50 gives 60 + 2.5 = 62.5. A negative time
// is clamped to 0, and N/A gives no value.
TEST(Conteneurs, temps_des_lignes_ffmpeg) {
  for (auto [ligne, attendu] : std::initializer_list<std::pair<const char*, std::optional<double>>>{
           {"frame=  50 fps=0.0 q=28.0 size=256kB time=00:01:02.50 bitrate=33.5kbits/s speed=2x", 62.5},
           {"size=1kB time=01:00:00 bitrate=N/A", 3600.0},
           {"time=-00:00:01.20 bitrate=N/A", 0.0},
           {"time=N/A bitrate=N/A", std::nullopt},
           {"out_time=x time=00:00:03.5", 3.5},
           {"[download]  10.0% of 3.00MiB", std::nullopt},
       })
    EXPECT_EQ(extraire_secondes_ffmpeg(ligne), attendu) << ligne;
  // A line without a time gives no event at all.
  EXPECT_EQ(ecrire_json(*progres_ffmpeg_de_ligne(7, "time=00:00:02.00")), R"({"id":7,"secondes":2.0})");
  EXPECT_FALSE(progres_ffmpeg_de_ligne(7, "Press [q] to stop"));
}
