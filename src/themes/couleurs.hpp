#pragma once
// Accent candidates and mean perceived brightness of an image: the core works on RGB
// pixels already sampled; the edge decodes a file and samples it at 48 x 48.
#include <cstdint>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/resultat.hpp"

struct AnalyseCouleur {
  std::string couleur;
  double luminance = 0;
  std::vector<std::string> candidats;
};

// An 8-bit RGB picture, rows top first, three bytes a pixel.
struct ImageRgb {
  int largeur = 0, hauteur = 0;
  std::vector<std::uint8_t> pixels;
};

// The size an image of w x h is sampled at: fit within 48 x 48, enlarging small ones.
std::pair<int, int> taille_echantillon(int largeur, int hauteur);
// Nearest-neighbour resize to the sample size.
ImageRgb echantillonner(const ImageRgb& image);
// The counting over every pixel of the sample, and the walk to at most four candidates.
AnalyseCouleur analyser_pixels(const ImageRgb& echantillon);
// Decodes by the extension (content that does not match fails), then samples and counts.
Resultat<ImageRgb> decoder_image(const std::string& chemin);
Resultat<AnalyseCouleur> calculer_couleurs_dominantes(const std::string& chemin);

Json json_analyse(const AnalyseCouleur& a);
