#pragma once
// The download engine's shared state: the table of running tool jobs by job id and the jobs
// cancelled before their process existed. The playlist run keeps its own record
// (playlists/playlist_en_cours.hpp).
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "common/verrouille.hpp"

struct ProcessusEnCours {
  std::filesystem::path dossier;  // the job's output folder
  std::string nom;                // the tag every partial file of the job carries
  std::optional<pid_t> pid;       // also the process group; none once a pause cleared it
};

struct RaduvevaState {
  Verrouille<std::unordered_map<std::uint64_t, ProcessusEnCours>> processus;
  Verrouille<std::unordered_set<std::uint64_t>> annulations_anticipees;
};

// The one instance of the application, built empty at first use, never replaced.
RaduvevaState& etat_raduveva();

// Job ids the host numbers itself (the download tool's update, playlist videos). They start
// at 2^52 so that they never meet the interface's own ids, counted from 1: two jobs under
// one id would share a table entry and a print file. 2^52 stays exact in a script number.
inline constexpr std::uint64_t PREMIER_ID_HOTE = std::uint64_t{1} << 52;
std::uint64_t prochain_id_tache();
