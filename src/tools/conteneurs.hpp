#pragma once
// What ffmpeg needs to write a file of a given extension: its muxer (the value after "-f",
// not always the extension) and an audio encoder that muxer takes. One table for the
// download cuts and the toolbox. Extensions are compared as given: callers lower-case.
#include <cstdint>
#include <string>
#include <string_view>

struct Conteneur {
  std::string muxeur;
  std::string codec_audio;
};

// mkv -> matroska, m4a -> ipod with aac, aac -> adts, wma -> asf with wmav2, ogg with
// libvorbis, opus with libopus ...; no extension gives mp4; an unknown one is its own muxer.
Conteneur conteneur_pour(std::string_view extension);
std::string format_conteneur(std::string_view extension);

// Plain decimal, shortest round trip, no exponent, no ".0" on whole values.
std::string nombre_ffmpeg(double x);
// Truncated toward zero, saturated, NaN as 0.
std::int64_t entier_sature(double x);
