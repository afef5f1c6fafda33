#pragma once
// State files are replaced whole and in one step: the bytes go to "<nom>.json.tmp" in the
// same folder, reach the disk (fsync), and that file is renamed over "<nom>.json". A crash
// at any point leaves the previous ".json" or the new one, never a truncated one. A failed
// write, flush or rename removes the temporary file (a full disk would otherwise keep it);
// one left by a crash is truncated and reused by the next save. The temporary name is
// fixed, so one target has one writer at a time (the state files are saved from the main
// thread; a cache written from tasks needs its own exclusion).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

enum class EtapeEcriture {
  ecriture,      // the temporary file could not be created, written or flushed
  finalisation,  // it could not be renamed over the target
};

struct EchecEcriture {
  EtapeEcriture etape;
  std::string cause;  // the system's wording, for the caller's " : {}"
};

// "preferences.json" -> "preferences.json.tmp".
std::filesystem::path chemin_temporaire_json(const std::filesystem::path& cible);

// Nothing when the target holds the bytes.
std::optional<EchecEcriture> ecrire_json_atomique(const std::filesystem::path& cible, std::string_view octets);
