#pragma once
// The download engine's shared state: the table of running tool jobs by job id and the jobs
// cancelled before their process existed. The playlist run keeps its own record
// (playlists/playlist_en_cours.hpp).
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "common/verrouille.hpp"

struct ProcessusEnCours {
  std::filesystem::path dossier;  // the job's output folder
  std::string nom;                // the tag every partial file of the job carries
  std::optional<pid_t> pid;       // also the process group; none once a pause cleared it
  // The file the job planned, as its list of names gave it: kept by a pause, for the clean-up
  // of a cancel that comes once the paused job, and its list, are gone.
  std::optional<std::string> prevu = std::nullopt;
  // Set by a cancel's kill, read by the run once its process has exited: a cancelled run
  // removes its work file, a paused one keeps it for the resume.
  std::shared_ptr<std::atomic<bool>> annule = std::make_shared<std::atomic<bool>>(false);
};

struct RaduvevaState {
  Verrouille<std::unordered_map<std::uint64_t, ProcessusEnCours>> processus;
  Verrouille<std::unordered_set<std::uint64_t>> annulations_anticipees;
};

// The one instance of the application, built empty at first use, never replaced.
RaduvevaState& etat_raduveva();

// The host numbers its own jobs (the download tool's update, playlist videos) 1, 2, 3 ...
// from each start, and gives that number to the names of their files. The interface counts
// its download ids from 1 as well: where both kinds meet, in the process table and in the
// events, a host job is keyed by its number with the host's mark beside it, so that two
// jobs never share an entry. The mark is bit 52, above any id the interface reaches and
// still exact in a script number. Never put the key in a file name.
inline constexpr std::uint64_t MARQUE_TACHE_HOTE = std::uint64_t{1} << 52;
std::uint64_t prochain_id_tache();
constexpr std::uint64_t cle_tache_hote(std::uint64_t numero) { return MARQUE_TACHE_HOTE | numero; }
