#pragma once
// The environment a tool job starts from, and the two diagnostic lines sent before it.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Copied from the host when set and valid UTF-8, in this order: the search path, the home
// and temporary folders, the XDG folders where the tools keep their configuration, cache
// and data, and what a browser's cookie keyring is reached through (session bus, runtime
// folder, desktop name). Nothing else of the host reaches the child.
inline constexpr std::array<std::string_view, 9> VARIABLES_COPIEES = {
    "PATH",          "HOME",           "TMPDIR",          "XDG_CONFIG_HOME",         "XDG_CACHE_HOME",
    "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP"};

// "NAME=value" entries for the child: the copied variables, then PYTHONIOENCODING=utf-8 and
// PYTHONUTF8=1 whatever the host holds. Reads the host's environment at the call.
std::vector<std::string> environnement_outils();

// The two `raduveva-log` lines: the quoted command, and the summary of the environment.
std::string texte_commande_diagnostic(const std::filesystem::path& programme, const std::vector<std::string>& arguments);
std::string texte_environnement_diagnostic();
void journaliser_diagnostic(const std::filesystem::path& programme, const std::vector<std::string>& arguments);
