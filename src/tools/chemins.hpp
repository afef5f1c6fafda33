#pragma once
// Where the tools and the short-lived work files live.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/resultat.hpp"

inline constexpr std::string_view NOM_DOSSIER_DECOUPE = "vantelor-download-decoupe";
inline constexpr std::string_view NOM_DOSSIER_IMPRESSIONS = "vantelor-download-impressions";
inline constexpr std::string_view NOM_DOSSIER_TRAVAIL = "vantelor-download-travail";

// bin/ beside the executable, computed afresh on each call. VANTELOR_DOSSIER_BIN, when set
// and not empty, replaces it: tests point it at build/bin or at the stub tools. Always
// absolute: the tools start in another working folder than the host's.
std::filesystem::path dossier_bin();
std::filesystem::path chemin_ffmpeg();
std::filesystem::path chemin_yt_dlp();
std::filesystem::path chemin_ffprobe();
// "--js-runtimes", "deno:<tool folder>/deno"; whether or not deno is there.
std::vector<std::string> arguments_deno();

// A path as UTF-8 text; bytes that are not UTF-8 become U+FFFD.
std::string texte_chemin(const std::filesystem::path& chemin);

// This account's own folders; the functions only build the paths. The cut folder is
// "<name>-<uid>" under the temporary folder ($TMPDIR, else /tmp, made absolute). The print
// folder and the working folder are "<name>" under $XDG_RUNTIME_DIR when it is this
// account's private folder, else "<name>-<uid>" under the temporary folder.
std::filesystem::path dossier_decoupe();
std::filesystem::path dossier_impressions();
// The working folder every child starts in.
std::filesystem::path dossier_travail();
std::filesystem::path fichier_impression(std::uint64_t id);
// The print file of a job the host numbered itself: apart from the interface's jobs' files.
std::filesystem::path fichier_impression_hote(std::uint64_t numero);

// Creates the folder mode 0700, or accepts it when it exists as a real folder of this
// account (and takes its access back to 0700). A fixed name in a shared temporary folder
// may have been made by another account, or as a link elsewhere: both are refused, since
// their owner could plant the print files or the work files. The error is the cause alone.
Resultat<std::filesystem::path> preparer_dossier_prive(const std::filesystem::path& dossier);

// The first non-blank line of a print file, trimmed; the file is deleted once read. A
// file that is missing, unreadable or not UTF-8 gives none and stays where it is.
std::optional<std::string> lire_fichier_impression(const std::filesystem::path& chemin);
