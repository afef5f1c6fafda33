#pragma once
// Flat-colour logos drawn pixel by pixel (exact colours, hard edges), written as PNG; a
// photo-like picture and image headers without pixels; an SVG rasterised back by the real
// ffmpeg for comparison.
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

// ffmpeg run to its end: its output, none when it fails.
inline std::optional<std::string> ffmpeg(std::vector<std::string> arguments) {
  auto r = asio::co_spawn(pool_taches(), executer_capture(chemin_ffmpeg(), std::move(arguments), EnvironnementEnfant::herite),
                          asio::use_future)
               .get();
  if (!r || r->code != 0) return std::nullopt;
  return std::move(r->sortie);
}

// An image (an SVG drawn at its own size by ffmpeg's SVG decoder), as raw pixels of
// `format`, scaled to `taille` ("48x27") when given.
inline std::optional<std::vector<std::uint8_t>> rasteriser(const std::filesystem::path& svg, const char* format = "rgba",
                                                           const std::string& taille = "") {
  std::vector<std::string> a{"-v", "error", "-i", svg.string(), "-frames:v", "1"};
  if (!taille.empty()) a.insert(a.end(), {"-vf", "scale=" + taille + ":flags=area"});
  a.insert(a.end(), {"-pix_fmt", format, "-f", "rawvideo", "-"});
  auto sortie = ffmpeg(std::move(a));
  if (!sortie) return std::nullopt;
  return std::vector<std::uint8_t>(sortie->begin(), sortie->end());
}

// Mean absolute difference of two pictures of the same size, per channel value (0 to 255).
inline double ecart_moyen(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 255;
  double s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) s += std::abs(int(a[i]) - int(b[i]));
  return s / double(a.size());
}

// ffmpeg's input for a photo-like picture of `taille`: a fractal's fine detail on soft
// waves of colour, with grain. The same picture at every run (ffmpeg's gradients source is
// not).
inline std::vector<std::string> entree_photo(const std::string& taille) {
  return {"-f", "lavfi", "-i", "mandelbrot=s=" + taille + ":maxiter=300:start_scale=2.5",
          "-f", "lavfi", "-i",
          "nullsrc=s=" + taille +
              ",format=gbrp,geq=r='128+100*sin(X/W*5+Y/H*2)':g='128+100*cos(Y/H*4)':b='128+100*sin((X+Y)/W*3)'",
          "-filter_complex",
          "[1]format=yuv420p[v];[0]format=yuv420p[m];[m][v]blend=all_mode=softlight,"
          "noise=alls=14:allf=t:all_seed=11,format=yuvj420p",
          "-frames:v", "1", "-q:v", "3"};
}

// Headers that announce `cote` x `cote` pixels and hold none (a BMP of 54 bytes, a GIF of
// 35, a progressive JPEG of 92): a decoder that trusts them allocates gigabytes.
struct EnTeteSansPixels {
  std::string extension, octets;
};
inline std::vector<EnTeteSansPixels> en_tetes_sans_pixels(std::uint16_t cote = 20000) {
  auto le16 = [](std::string& s, std::uint32_t v) { s += char(v & 0xff), s += char(v >> 8 & 0xff); };
  auto le32 = [&](std::string& s, std::uint32_t v) { le16(s, v & 0xffff), le16(s, v >> 16); };
  auto be16 = [](std::string& s, std::uint32_t v) { s += char(v >> 8 & 0xff), s += char(v & 0xff); };
  std::string bmp = "BM";
  le32(bmp, 54), le32(bmp, 0), le32(bmp, 54);
  le32(bmp, 40), le32(bmp, cote), le32(bmp, cote), le16(bmp, 1), le16(bmp, 24);
  for (int i = 0; i < 6; ++i) le32(bmp, 0);
  std::string gif = "GIF89a";
  le16(gif, cote), le16(gif, cote), gif += std::string(3, '\0');
  gif += ',', le32(gif, 0), le16(gif, cote), le16(gif, cote), gif += '\0';
  gif += "\x08\x08" + std::string(8, '\0') + std::string("\0;", 2);
  std::string jpeg = "\xff\xd8\xff\xdb";
  be16(jpeg, 67), jpeg += '\0', jpeg += std::string(64, '\x01');
  jpeg += "\xff\xc2", be16(jpeg, 17), jpeg += '\x08', be16(jpeg, cote), be16(jpeg, cote), jpeg += '\x03';
  for (char c : {'\x01', '\x02', '\x03'}) jpeg += c, jpeg += '\x11', jpeg += '\0';
  jpeg += "\xff\xd9";
  return {{"bmp", bmp}, {"gif", gif}, {"jpg", jpeg}};
}

}  // namespace images
