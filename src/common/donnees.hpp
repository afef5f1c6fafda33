#pragma once
#include <filesystem>
#include <string_view>

// The application's identifier; the data folder is named after it.
inline constexpr std::string_view IDENTIFIANT_APPLICATION = "rev.irorererovizirov.eru";

// $XDG_DATA_HOME (when absolute) else ~/.local/share, joined with the identifier. Not created.
std::filesystem::path dossier_donnees_application();
