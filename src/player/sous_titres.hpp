#pragma once
// The WebVTT files beside a video, one per language: "<stem>.<language>.vtt".
#include <string>
#include <vector>

#include "common/json.hpp"

struct SousTitreDetecte {
  std::string langue;
  std::string chemin;
};

// The language of `nom` for a video of stem `prefixe` minus its dot, or empty.
std::string langue_sous_titre(std::string_view nom, std::string_view prefixe);
// In the folder's listing order; every failure gives a shorter or empty list.
std::vector<SousTitreDetecte> detecter_sous_titres(const std::string& chemin_video);
Json json_sous_titres(const std::vector<SousTitreDetecte>& liste);
