#pragma once
// The one whole-file read of the host.
#include <filesystem>
#include <string>

#include "common/resultat.hpp"

// Every byte of the file by read(2), or the system's text for the failed step
// (texte_erreur_systeme). A folder fails (its read does), where a stream would give an
// empty text.
Resultat<std::string> lire_fichier_entier(const std::filesystem::path& chemin);
