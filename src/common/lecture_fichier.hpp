#pragma once
// The one whole-file read of the host.
#include <cstdint>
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

// The same for a file anything may have been put in the place of: opened without waiting
// (a FIFO holds a blocking open for ever), and read only when it is a regular file of at
// most `taille_max` bytes (a link to /dev/zero never ends). A folder fails with EISDIR, any
// other special file with EINVAL, a larger file with EFBIG.
LectureFichier lire_fichier_regulier(const std::filesystem::path& chemin, std::uint64_t taille_max);

// The same, the failure as the system's text (texte_erreur_systeme).
Resultat<std::string> lire_fichier_entier(const std::filesystem::path& chemin);
