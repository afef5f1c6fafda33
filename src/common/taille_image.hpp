#pragma once
// The largest picture the host decodes. Decoders allocate the pixels a header announces
// before reading any, so that a header of a few bytes could ask for gigabytes: the size is
// read from the header first and checked here.
#include <cstdint>
#include <optional>
#include <string>

inline constexpr std::int64_t COTE_IMAGE_MAX = 30'000;
inline constexpr std::int64_t PIXELS_IMAGE_MAX = 100'000'000;

// None when a picture of that size may be decoded, else why not, as
// "20000 x 20000 pixels (au plus 100 megapixels et 30000 pixels de cote)".
inline std::optional<std::string> taille_image_refusee(std::int64_t largeur, std::int64_t hauteur) {
  if (largeur <= COTE_IMAGE_MAX && hauteur <= COTE_IMAGE_MAX && largeur * hauteur <= PIXELS_IMAGE_MAX)
    return std::nullopt;
  return std::to_string(largeur) + " x " + std::to_string(hauteur) + " pixels (au plus " +
         std::to_string(PIXELS_IMAGE_MAX / 1'000'000) + " megapixels et " + std::to_string(COTE_IMAGE_MAX) +
         " pixels de cote)";
}
