/*
 * Keeps ffprobe metadata on disk as JSON, so that a file whose size and modification time are
 * unchanged need not be probed again. Readers turn a missing or unparsable file into an empty map
 * or no entry, and the per-path reader also applies the hit test itself, while folder cache
 * readers get the entries unchecked. One mutex covers the rewrites of folder caches, whereas
 * per-path entries are written and unlinked without it. Both removal functions look up the cache
 * folder first and give up quietly when that fails.
 */
#include "library/cache_metadonnees.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <system_error>

#include "common/cle_cache.hpp"
#include "common/donnees.hpp"
#include "common/ecriture_atomique.hpp"
#include "common/json.hpp"
#include "common/lecture_fichier.hpp"
#include "common/texte.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view PREFIXE_INTROUVABLE = "Impossible de trouver le dossier de donnees de l'application";

// Scans and tag edits rewrite a folder cache through the same temporary name.
std::mutex verrou_caches_dossiers;

// The keys written here must stay the names listed in the LectureJson specialisation of this type,
// or entries would no longer read back.
void ecrire_entree(std::string& sortie, const EntreeCacheMetadonnees& e) {
  sortie += "{\"taille\":";
  sortie += std::to_string(e.taille);
  sortie += ",\"mtime\":";
  // The hit test compares mtime for equality, so the number has to read back as the same double.
  ecrire_nombre_flottant(sortie, e.mtime);
  sortie += ",\"donnees\":";
  ecrire_ffprobe_format(sortie, e.donnees);
  sortie += '}';
}

fs::path fichier_entree(const fs::path& dossier_cache, std::string_view chemin) {
  return dossier_cache / (cle_cache(chemin) + ".json");
}

}  // namespace

Resultat<fs::path> dossier_cache_metadonnees() {
  auto donnees = preparer_dossier_donnees_application();
  fs::path base;
  if (donnees) {
    // The message is matched by its start because details follow the prefix. Only that failure
    // ends here; after another one the path is still known, and create_directories below reports
    // the system's reason.
    base = *donnees;
  } else if (donnees.erreur().rfind(PREFIXE_INTROUVABLE, 0) == 0) {
    return erreur(donnees.erreur());
  } else {
    // The data folder itself could not be made: creating the cache folder under it says why.
    base = dossier_donnees_application();
  }
  fs::path dossier = base / "metadonnees";
  std::error_code ec;
  fs::create_directories(dossier, ec);
  if (ec) return erreur("Impossible de creer le dossier de cache de metadonnees : " + texte_erreur_systeme(ec.value()));
  return dossier;
}

Resultat<fs::path> chemin_cache_dossier(std::string_view dossier) {
  auto cache = dossier_cache_metadonnees();
  if (!cache) return erreur(cache.erreur());
  // The "dossier-" prefix keeps a folder's cache apart from a per-path entry made from the same
  // text.
  return *cache / ("dossier-" + cle_cache(dossier) + ".json");
}

std::string ecrire_entree_cache(const EntreeCacheMetadonnees& e) {
  std::string s;
  ecrire_entree(s, e);
  return s;
}

std::string ecrire_cache_dossier_texte(const std::unordered_map<std::string, EntreeCacheMetadonnees>& entrees) {
  // Written by hand: an ordered object of thousands of keys would search itself at each insertion.
  std::string s;
  // A size estimate to limit reallocations, not a limit: 2 entries reserve 576 bytes, and longer
  // text still grows the string.
  s.reserve(64 + entrees.size() * 256);
  s += "{\"entrees\":{";
  bool premier = true;
  for (const auto& [chemin, entree] : entrees) {
    if (!premier) s += ',';
    premier = false;
    ecrire_chaine_json(s, chemin);
    s += ':';
    ecrire_entree(s, entree);
  }
  s += "}}";
  return s;
}

std::map<std::string, EntreeCacheMetadonnees> lire_cache_dossier(const fs::path& fichier) {
  auto texte = lire_fichier_entier(fichier);
  if (!texte) return {};
  auto cache = lire_json<CacheMetadonneesDossier>(*texte);
  if (!cache) return {};
  return std::move(cache->entrees);
}

void ecrire_cache_dossier(const fs::path& fichier, const std::unordered_map<std::string, EntreeCacheMetadonnees>& entrees) {
  std::string texte = ecrire_cache_dossier_texte(entrees);
  // The text is built before locking, so the mutex is held only for the file replacement.
  std::lock_guard verrou(verrou_caches_dossiers);
  (void)ecrire_json_atomique(fichier, texte);
}

std::optional<FfprobeFormat> lire_entree_fichier(const fs::path& dossier_cache, std::string_view chemin,
                                                 const Empreinte& empreinte) {
  auto texte = lire_fichier_entier(fichier_entree(dossier_cache, chemin));
  if (!texte) return std::nullopt;
  auto entree = lire_json<EntreeCacheMetadonnees>(*texte);
  if (!entree || !entree_valide(*entree, empreinte)) return std::nullopt;
  return std::move(entree->donnees);
}

void ecrire_entree_fichier(const fs::path& dossier_cache, std::string_view chemin, const EntreeCacheMetadonnees& entree) {
  std::string texte = ecrire_entree_cache(entree);
  int fd = open(fichier_entree(dossier_cache, chemin).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::size_t ecrit = 0;
  // write may take fewer bytes than asked, so the loop resumes at the first unwritten byte: after
  // 100 of 250 bytes, the next call offers 150. An interrupted call is retried, and another
  // failure ends the loop.
  while (ecrit < texte.size()) {
    ssize_t n = write(fd, texte.data() + ecrit, texte.size() - ecrit);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ecrit += static_cast<std::size_t>(n);
  }
  close(fd);
}

void supprimer_entree_cache_fichier(std::string_view chemin) {
  auto cache = dossier_cache_metadonnees();
  if (!cache) return;
  unlink(fichier_entree(*cache, chemin).c_str());
}

bool retirer_entree_cache_dossier(std::string_view dossier_source, std::string_view chemin) {
  auto fichier = chemin_cache_dossier(dossier_source);
  if (!fichier) return false;
  // Held from the read to the rewrite, so no other folder cache write slips between them and gets
  // lost. The mutex is not recursive, which is why the file is written directly below and not
  // through ecrire_cache_dossier.
  std::lock_guard verrou(verrou_caches_dossiers);
  auto texte = lire_fichier_entier(*fichier);
  if (!texte) return false;
  auto cache = lire_json<CacheMetadonneesDossier>(*texte);
  if (!cache || cache->entrees.erase(std::string(chemin)) == 0) return false;
  // Moves the metadata into the map type the writer takes; the keys are const in the source map
  // and so are copied.
  std::unordered_map<std::string, EntreeCacheMetadonnees> restantes(std::make_move_iterator(cache->entrees.begin()),
                                                                    std::make_move_iterator(cache->entrees.end()));
  (void)ecrire_json_atomique(*fichier, ecrire_cache_dossier_texte(restantes));
  return true;
}
