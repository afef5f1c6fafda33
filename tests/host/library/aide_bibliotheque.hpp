#pragma once
// What the library tests share: media generated with ffmpeg's lavfi sources.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/aide_outils.hpp"

namespace aide {

// One second of sound (or of picture and sound for the video containers), tagged.
inline void generer_media(const std::filesystem::path& fichier, const std::string& metadonnees = "") {
  std::string ext = fichier.extension().string();
  std::string source = "-f lavfi -i sine=duration=1";
  std::string codec;
  if (ext == ".mp3") codec = "-c:a libmp3lame";
  else if (ext == ".flac") codec = "-c:a flac";
  else if (ext == ".m4a") codec = "-c:a aac";
  else if (ext == ".opus") codec = "-c:a libopus";
  else if (ext == ".wav") codec = "-c:a pcm_s16le";
  else {
    source = "-f lavfi -i testsrc=size=64x64:rate=5:duration=1 " + source;
    codec = "-c:v libx264 -c:a aac -shortest";
  }
  std::string cmd = "ffmpeg -v error -y " + source + " " + metadonnees + " " + codec + " '" + fichier.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

}  // namespace aide
