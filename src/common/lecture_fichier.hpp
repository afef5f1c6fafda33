#pragma once
// The one whole-file read of the host.
#include <filesystem>
#include <optional>
#include <string>

#include "common/resultat.hpp"

// Every byte of the file by read(2), or the errno of the open or read that failed. A
// folder fails (its read does), where a stream would give an empty text.
struct LectureFichier {
  std::optional<std::string> contenu;
  int cause = 0;
};
LectureFichier lire_fichier(const std::filesystem::path& chemin);

// The same, the failure as the system's text (texte_erreur_systeme).
Resultat<std::string> lire_fichier_entier(const std::filesystem::path& chemin);
