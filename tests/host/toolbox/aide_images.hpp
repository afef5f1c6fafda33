#pragma once
// Flat-colour logos drawn pixel by pixel (exact colours, hard edges), written as PNG, and
// an SVG rasterised back by the real ffmpeg for comparison.
#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/use_future.hpp>

#include "common/taches.hpp"
#include "toolbox/vectorisation.hpp"
#include "tools/chemins.hpp"
#include "tools/processus.hpp"

namespace images {

struct Couleur {
  std::uint8_t r, g, b;
};

// The first colour is the ground; each other one a shape, a disc or a rounded-off
// ring for odd ones, a rectangle for even ones, side by side.
inline ImageRgba logo(int largeur, int hauteur, const std::vector<Couleur>& couleurs) {
  ImageRgba image{largeur, hauteur, std::vector<std::uint8_t>(std::size_t(largeur) * hauteur * 4)};
  const int formes = static_cast<int>(couleurs.size()) - 1;
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < largeur; ++x) {
      Couleur c = couleurs[0];
      for (int i = 0; i < formes; ++i) {
        const double cx = largeur * (i + 0.5) / formes, cy = hauteur / 2.0;
        const double rayon = std::min(largeur / (2.4 * formes), hauteur / 2.6);
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        const bool dedans = i % 2 == 0 ? std::hypot(dx, dy) < rayon && std::hypot(dx, dy) > rayon / 3
                                       : std::abs(dx) < rayon && std::abs(dy) < rayon * 1.2;
        if (dedans) c = couleurs[i + 1];
      }
      std::uint8_t* p = &image.pixels[(std::size_t(y) * largeur + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
  return image;
}

inline bool ecrire_png(const ImageRgba& image, const std::filesystem::path& chemin) {
  return stbi_write_png(chemin.c_str(), image.largeur, image.hauteur, 4, image.pixels.data(), image.largeur * 4) != 0;
}

// The SVG drawn at its own size by ffmpeg's SVG decoder, as RGBA.
inline std::optional<std::vector<std::uint8_t>> rasteriser(const std::filesystem::path& svg) {
  std::vector<std::string> a{"-v", "error", "-i", svg.string(), "-frames:v", "1", "-pix_fmt", "rgba", "-f", "rawvideo", "-"};
  auto r = asio::co_spawn(pool_taches(), executer_capture(chemin_ffmpeg(), a, EnvironnementEnfant::herite),
                          asio::use_future)
               .get();
  if (!r || r->code != 0) return std::nullopt;
  return std::vector<std::uint8_t>(r->sortie.begin(), r->sortie.end());
}

}  // namespace images
