#pragma once
// Tracing a raster image into a colour SVG beside it: the colours are clustered, each
// cluster becomes a stacked layer (it and every layer drawn above it, so that no seam shows
// between neighbours), and potrace fits each layer's outlines with curves.
#include <boost/asio/awaitable.hpp>

#include <atomic>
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
  // Bounds on the work from what a usable drawing needs: a photo would otherwise give
  // hundreds of thousands of paths in thousands of colours, an SVG no program opens.
  std::int64_t pixels_travail = 3'000'000;  // larger images are traced averaged down to this
  int couleurs_max = 24;                    // more clusters than this: the colours are quantised to it
  double octets_par_pixel = 2.0;            // path data per pixel traced; the smallest shapes go first
};

// Decoded pixels, RGBA, row by row.
struct ImageRgba {
  int largeur = 0, hauteur = 0;
  std::vector<std::uint8_t> pixels;
};
// PNG, JPEG, BMP, GIF through stb; WebP through libwebp. An image whose header announces
// more than the host decodes is refused before its pixels are allocated.
Resultat<ImageRgba> decoder_rgba(const std::string& chemin);

// Set when the application ends: a trace under way stops at its next check (between rows
// and between layers) and answers "Vectorisation annulee". It stays set.
void annuler_vectorisations();
const std::atomic<bool>& vectorisations_annulees();

// The SVG document of an image; the error text when no colour is left to stand for
// transparent areas, or when `annule` was set meanwhile. An image reduced for the trace
// keeps its size in width and height, a viewBox scaling the traced coordinates to it.
Resultat<std::string> tracer_svg(const ImageRgba& image, const ReglagesVectorisation& r,
                                 const std::atomic<bool>& annule = vectorisations_annulees());

// The blocking work: decode, trace, write (under a work name beside `sortie`, moved over
// it once whole). None on success, else the error text.
std::optional<std::string> vectoriser_image(const std::string& source, const std::string& sortie,
                                            const ReglagesVectorisation& r,
                                            const std::atomic<bool>& annule = vectorisations_annulees());

// "{folder}/{stem}.svg"; an existing file of that name is replaced.
Resultat<std::string> chemin_svg(const std::string& source);
boost::asio::awaitable<Resultat<std::string>> convertir_image_svg(std::string source);
