#pragma once
// The two state files in the application data folder, and the four operations the
// interface reaches them through. No other host code touches them. Each call resolves the
// folder, reads or writes, and forgets; the one thing kept between calls is the record of
// PreferencesGardees below, which the commands hold.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/resultat.hpp"
#include "state/preferences.hpp"

// The file's path once the data folder exists (created with its parents), or the folder's
// failure text. Loads and saves alike go through them, so a load creates the folder too.
Resultat<std::filesystem::path> chemin_preferences();
Resultat<std::filesystem::path> chemin_file_attente();

// Never fails: a missing, unreadable or malformed file gives the defaults. Before the
// defaults replace it at the next save, a file that could be read but was refused is copied
// to "preferences.json.rejete", and one that may not be read (or a folder, a FIFO, a device
// or a file over 64 MiB in its place) is moved there, so its history, playlists and
// favourites can still be recovered by hand; either is noted on standard error. Nothing in
// the file's place makes the load wait. Dates are repaired in the answer only.
Preferences charger_preferences();
// The pretty form, written atomically; the failed step's French text.
Resultat<Rien> sauvegarder_preferences(const Preferences& p);

// The record as the host last loaded it or last wrote it successfully, so that a save may
// send only the keys that changed. Used from the state thread; its lock guards any other
// caller.
class PreferencesGardees {
 public:
  // charger_preferences(), kept.
  Preferences charger();
  // sauvegarder_preferences(p); once written, p is kept.
  Resultat<Rien> sauvegarder(Preferences p);
  // `changer` edits the kept record (its failure is answered as it is), which is written: a
  // failed change or write leaves the kept record as it was. `cles` names the keys it may
  // change (a name of no key is passed over): only their values are copied aside, for a
  // record of megabytes of which a save changes a key or two. Without a kept record
  // (nothing loaded or written yet), SANS_RECORD_GARDE.
  Resultat<Rien> modifier(const std::vector<std::string>& cles,
                          const std::function<Resultat<Rien>(Preferences&)>& changer);
  // `lire` applied to the kept record; none without one.
  std::optional<Json> en_json(const std::function<Json(const Preferences&)>& lire);

  static constexpr std::string_view SANS_RECORD_GARDE =
      "Enregistrement partiel impossible : aucun record des preferences charge";

 private:
  std::mutex verrou_;
  std::optional<Preferences> garde_;
};

// The stored queue text as it was sent, or "[]" when missing, unreadable or not UTF-8; a
// file that may not be read, or a folder or special file, is moved to
// "file-attente.json.rejete" as above.
std::string charger_file_attente();
// The bytes as received: not parsed, not checked, nothing added.
Resultat<Rien> sauvegarder_file_attente(std::string_view contenu);
