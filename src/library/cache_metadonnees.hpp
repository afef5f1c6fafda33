#pragma once
// The metadata caches, in <data folder>/metadonnees: one "dossier-<key>.json" per source
// folder, rewritten whole by each scan of it, and one "<key>.json" per path for records
// asked path by path. Pure accelerators: any missing or damaged file only means reading
// the metadata again. An entry is used only while the file keeps the same size and exactly
// the same modification time.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/lecteur_json.hpp"
#include "common/resultat.hpp"
#include "library/metadonnees.hpp"

struct EntreeCacheMetadonnees {
  std::uint64_t taille = 0;
  double mtime = 0;  // seconds since 1970 with the fraction, compared for equality
  FfprobeFormat donnees;
};

struct CacheMetadonneesDossier {
  std::map<std::string, EntreeCacheMetadonnees> entrees;  // by path text
};

template <>
struct LectureJson<EntreeCacheMetadonnees> {
  static constexpr std::string_view nom = "EntreeCacheMetadonnees";
  static constexpr std::array champs{champ<&EntreeCacheMetadonnees::taille>("taille", true),
                                     champ<&EntreeCacheMetadonnees::mtime>("mtime", true),
                                     champ<&EntreeCacheMetadonnees::donnees>("donnees", true)};
};
template <>
struct LectureJson<CacheMetadonneesDossier> {
  static constexpr std::string_view nom = "CacheMetadonneesDossier";
  static constexpr std::array champs{champ<&CacheMetadonneesDossier::entrees>("entrees", true)};
};

// A file's size and modification time, as the hit test compares them.
struct Empreinte {
  std::uint64_t taille = 0;
  double mtime = 0;
};

inline bool entree_valide(const EntreeCacheMetadonnees& e, const Empreinte& f) {
  return e.taille == f.taille && e.mtime == f.mtime;
}

// Created with any missing parent at each call, or "Impossible de trouver le dossier de
// donnees de l'application : {}" / "Impossible de creer le dossier de cache de metadonnees : {}".
Resultat<std::filesystem::path> dossier_cache_metadonnees();
// "dossier-<cle_cache(dossier)>.json" in it; the folder text is taken byte for byte.
Resultat<std::filesystem::path> chemin_cache_dossier(std::string_view dossier);

// Compact JSON, every key written.
std::string ecrire_entree_cache(const EntreeCacheMetadonnees& e);
std::string ecrire_cache_dossier_texte(const std::unordered_map<std::string, EntreeCacheMetadonnees>& entrees);

// Blocking file work below: run it on the blocking pool.

// The folder cache's entries; empty when the file is missing, unreadable or damaged.
std::map<std::string, EntreeCacheMetadonnees> lire_cache_dossier(const std::filesystem::path& fichier);
// Through "<name>.json.tmp" renamed over the file; failures leave the old cache and are
// not reported. Writers of folder caches (scans, tag edits) are serialised.
void ecrire_cache_dossier(const std::filesystem::path& fichier,
                          const std::unordered_map<std::string, EntreeCacheMetadonnees>& entrees);

// The per-path entry's metadata when it is there, parses and passes the hit test.
std::optional<FfprobeFormat> lire_entree_fichier(const std::filesystem::path& dossier_cache, std::string_view chemin,
                                                 const Empreinte& empreinte);
// Written straight over "<key>.json"; failures ignored.
void ecrire_entree_fichier(const std::filesystem::path& dossier_cache, std::string_view chemin,
                           const EntreeCacheMetadonnees& entree);

// After a file's tags changed: its per-path entry goes; failures ignored.
void supprimer_entree_cache_fichier(std::string_view chemin);
// After a file's tags changed: its entry leaves the folder cache of `dossier_source`
// (texts byte for byte). The file is rewritten only when an entry was removed. Answers
// whether it was.
bool retirer_entree_cache_dossier(std::string_view dossier_source, std::string_view chemin);
