#pragma once
// The thumbnail cache: <data folder>/miniatures/<key><suffix>.jpg, made on demand by ffmpeg
// (a frame one second into a video, else the file's embedded cover) in three widths.
// Every failure answers none: the interface keeps its placeholder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/resultat.hpp"
#include "common/taches.hpp"

struct TailleMiniature {
  unsigned largeur;
  std::string_view suffixe;
};
// 1920 "-tres-grand" wins over 900 "-grand"; else 320 without a suffix.
TailleMiniature taille_miniature(bool grande, bool tres_grande);
inline constexpr TailleMiniature TAILLES_MINIATURES[] = {{320, ""}, {900, "-grand"}, {1920, "-tres-grand"}};

// Created with its parents at each call, or the data folder's failure / "Impossible de
// creer le dossier de miniatures : {}".
Resultat<std::filesystem::path> dossier_miniatures();
std::filesystem::path chemin_miniature(const std::filesystem::path& dossier, std::string_view chemin,
                                       TailleMiniature taille);

// ffmpeg's arguments for one picture written to `sortie`: the video rule ("video" exactly:
// the frame at 1 s, or the first frame when `premiere_image`) or the embedded-cover rule.
std::vector<std::string> arguments_miniature(const std::string& chemin, bool video, unsigned largeur,
                                             const std::string& sortie, bool premiere_image = false);
// An address that ffmpeg may read for a cover: http or https only.
bool adresse_pochette_acceptee(std::string_view url);
std::vector<std::string> arguments_pochette(const std::string& url, unsigned largeur, const std::string& sortie);

// The picture's path, made when missing; at most four ffmpeg runs of it exist at once.
asio::awaitable<std::optional<std::string>> generer_miniature(std::string chemin, std::string type_media, bool grande,
                                                              bool tres_grande);
// Replaces the three pictures of `chemin` with the cover at `url`, each size on its own;
// answers how many were stored.
asio::awaitable<int> sauvegarder_pochette_reelle(std::string chemin, std::string url);
