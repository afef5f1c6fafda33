#pragma once
#include <filesystem>
#include <string_view>

#include "common/resultat.hpp"

// The application's identifier; the data folder is named after it.
inline constexpr std::string_view IDENTIFIANT_APPLICATION = "rev.irorererovizirov.eru";

// $XDG_DATA_HOME (when absolute) else ~/.local/share, joined with the identifier. Resolved
// at each call (tests and a changed environment move it) and created when missing; the
// creation is best effort here, use preparer_dossier_donnees_application for its failure.
std::filesystem::path dossier_donnees_application();

// The same folder, created with every missing parent, or the French text of the step that
// failed: "Impossible de trouver le dossier de donnees de l'application : {}" (no home
// folder to be had) or "Impossible de creer le dossier de donnees de l'application : {}".
Resultat<std::filesystem::path> preparer_dossier_donnees_application();
