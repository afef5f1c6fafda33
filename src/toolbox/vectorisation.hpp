#pragma once
// Tracing a raster image into a colour SVG beside it: the colours are clustered, each
// cluster becomes a stacked layer (it and every layer drawn above it, so that no seam shows
// between neighbours), and potrace fits each layer's outlines with curves.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/resultat.hpp"

enum class ModeCouleur { couleur, binaire };
enum class Empilement { empile };
enum class Ajustement { spline };

struct ReglagesVectorisation {
  ModeCouleur mode = ModeCouleur::couleur;
  Empilement empilement = Empilement::empile;
  Ajustement ajustement = Ajustement::spline;
  int filtre_taches = 4;         // patches under filtre_taches² pixels are dropped
  int precision_couleur = 6;     // high bits of each channel that count
  int difference_calques = 16;   // colours closer than this share a layer
  int seuil_angle = 60;          // degrees: sharper turns stay corners (potrace's alphamax)
  double seuil_longueur = 4.0;   // outlines shorter than this (pixels) are dropped
  int iterations = 10;           // potrace fits in one pass: kept with the settings, unread
  int seuil_raccord = 45;        // degrees: how far joined curves may stray (opttolerance)
  int precision_chemin = 2;      // decimals of the path data
};

// Decoded pixels, RGBA, row by row.
struct ImageRgba {
  int largeur = 0, hauteur = 0;
  std::vector<std::uint8_t> pixels;
};
// PNG, JPEG, BMP, GIF through stb; WebP through libwebp. None when unreadable.
std::optional<ImageRgba> decoder_rgba(const std::string& chemin);

// The SVG document of an image; the error text when no colour is left to stand for
// transparent areas.
Resultat<std::string> tracer_svg(const ImageRgba& image, const ReglagesVectorisation& r);

// The blocking work: decode, trace, write. None on success, else the error text.
std::optional<std::string> vectoriser_image(const std::string& source, const std::string& sortie,
                                            const ReglagesVectorisation& r);

// "{folder}/{stem}.svg"; an existing file of that name is replaced.
Resultat<std::string> chemin_svg(const std::string& source);
boost::asio::awaitable<Resultat<std::string>> convertir_image_svg(std::string source);
