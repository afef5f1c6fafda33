#pragma once
// One video frame saved as a picture in the user's Pictures folder.
#include <filesystem>
#include <string>
#include <vector>

#include "common/resultat.hpp"
#include "common/taches.hpp"

inline constexpr std::string_view TEXTE_CAPTURE_ECHOUEE =
    "La capture a echoue (ffmpeg n'a produit aucun fichier exploitable).";

// <Pictures>/Vantelor Raduveva - Captures, created with its parents at each call. The
// Pictures folder is the one xdg-user-dir names (GLib), else the home folder as that tool
// answers.
Resultat<std::filesystem::path> dossier_captures();
// Above 0 as it is, else 0, with three decimals: 75.5 -> "75.500".
std::string texte_position(double secondes);
std::vector<std::string> arguments_capture(const std::string& source, double secondes, const std::string& sortie);
// The picture is written under the captures folder whatever folder `chemin_sortie` names
// (its file name alone is kept), under a free name: a second capture in the same second
// gets " (2)" before its extension. Answers the picture's path.
asio::awaitable<Resultat<std::string>> capturer_image_video(std::string chemin, double secondes,
                                                            std::string chemin_sortie);
