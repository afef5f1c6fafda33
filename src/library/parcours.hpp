#pragma once
// The walk of a source folder: every media file under it, depth first, in pre-order and in
// the order the file system lists each folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "library/cache_metadonnees.hpp"

struct FichierTrouve {
  std::filesystem::path chemin;           // the folder joined with the names down to the file
  std::optional<Empreinte> empreinte;     // from the listing; none before 1970 or unreadable
};

// Links to folders are followed; one that leads back to a folder the walk is inside is
// not (its device and inode are among the ancestors), so the walk ends. Links to files
// take the target's size and time, so that a change of the target invalidates its cache.
// Only regular files are found: a pipe named "x.mp3" would hang the tag reader. Unlistable
// folders and unreadable entries add nothing. Blocking: run it on the blocking pool.
void parcourir_dossier_media(const std::filesystem::path& dossier, std::vector<FichierTrouve>& liste);

// A file's size and modification time (following links), or none.
std::optional<Empreinte> empreinte_fichier(const std::filesystem::path& chemin);
std::optional<Empreinte> empreinte_stat(const struct stat& st);
