/*
 * Builds media records either for a whole folder or for a list of paths, taking metadata from a
 * cache while a file's fingerprint still matches and reading the file otherwise. The folder scan
 * runs in three steps: a blocking job walks the folder and loads its old cache, a loop in the
 * coroutine resolves the files in turn and sends events, and a last blocking job writes the new
 * cache. The path list instead looks up and stores one cache entry per file. On both routes,
 * metadata without a duration is not stored.
 */
#include "library/scan.hpp"

// g++ 12 pairs the inlined frame allocation of these coroutines with the wrong delete and
// warns about Asio's own matching operator pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <sys/stat.h>

#include <exception>
#include <unordered_map>

#include "common/evenements.hpp"
#include "common/taches.hpp"
#include "library/cache_metadonnees.hpp"
#include "library/parcours.hpp"
#include "tools/chemins.hpp"

namespace fs = std::filesystem;

namespace {

// What the blocking step hands back. The cache failure travels as an optional text because the
// pool needs a result with a default value, which Resultat lacks. When it is set, the last two
// fields are still empty, so it must be checked first.
struct Preparation {
  std::vector<FichierTrouve> trouves;
  std::optional<std::string> erreur_cache;
  fs::path fichier_cache;
  std::map<std::string, EntreeCacheMetadonnees> ancien;
};

void emettre_progression(const std::string& dossier, std::size_t total, std::size_t traites) {
  Json charge = Json::object();
  charge["dossier"] = dossier;
  charge["total"] = total;
  charge["traites"] = traites;
  emettre_evenement("scan-progression", charge);
}

void emettre_lot(const std::string& dossier, std::vector<FichierMedia>& lot) {
  Json charge = Json::object();
  charge["dossier"] = dossier;
  Json fichiers = Json::array();
  for (const auto& f : lot) fichiers.push_back(json_fichier_media_alphabetique(f));
  charge["fichiers"] = std::move(fichiers);
  emettre_evenement("scan-lot", charge);
  lot.clear();
}

// An event that cannot be sent does not stop the scan.
template <typename F>
void sans_echec(F f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

}  // namespace

asio::awaitable<Resultat<std::vector<FichierMedia>>> scanner_dossier_source(std::string dossier) {
  struct stat st;
  // stat follows links, so a link to a folder is accepted.
  if (stat(dossier.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) co_return erreur("Dossier introuvable : " + dossier);

  // The walk and the cache read block: a start-up rescan of every folder must not hold the
  // task pool's threads.
  // Lambdas handed to sur_pool_bloquant are named: g++ 12 destroys a temporary of a
  // co_await expression twice.
  auto preparer = [dossier] {
    Preparation p;
    parcourir_dossier_media(fs::path(dossier), p.trouves);
    auto fichier = chemin_cache_dossier(dossier);
    if (!fichier) {
      p.erreur_cache = fichier.erreur();
      return p;
    }
    p.fichier_cache = *fichier;
    p.ancien = lire_cache_dossier(p.fichier_cache);
    return p;
  };
  Preparation prep = co_await sur_pool_bloquant(std::move(preparer));
  if (prep.erreur_cache) co_return erreur(*prep.erreur_cache);

  const std::size_t total = prep.trouves.size();
  // Filled only with files met in this walk, so entries of files that have gone are not carried
  // over from the old cache.
  std::unordered_map<std::string, EntreeCacheMetadonnees> nouveau;
  nouveau.reserve(total);
  std::vector<FichierMedia> tous;
  tous.reserve(total);
  std::vector<FichierMedia> lot;
  lot.reserve(TAILLE_LOT_SCAN);

  // An empty folder gets this event alone, as the loop below does not run.
  sans_echec([&] { emettre_progression(dossier, total, 0); });
  for (std::size_t n = 1; n <= total; ++n) {
    FichierTrouve& trouve = prep.trouves[n - 1];
    std::string type = type_media_chemin(trouve.chemin);
    std::string cle = texte_chemin(trouve.chemin);
    // With no fingerprint at all, the file is read on each scan and never cached.
    std::optional<Empreinte> empreinte = trouve.empreinte ? trouve.empreinte : empreinte_fichier(trouve.chemin);

    std::optional<FfprobeFormat> metadonnees;
    if (empreinte) {
      if (auto it = prep.ancien.find(cle); it != prep.ancien.end() && entree_valide(it->second, *empreinte))
        metadonnees = it->second.donnees;
    }
    if (!metadonnees) metadonnees = co_await lire_metadonnees_media(trouve.chemin, type);

    // Leaving out a result without a duration makes the next scan read that file again. The copy
    // is taken here because the metadata is moved away just below.
    if (empreinte && metadonnees->duration)
      nouveau.insert_or_assign(cle, EntreeCacheMetadonnees{empreinte->taille, empreinte->mtime, *metadonnees});

    FichierMedia f = construire_fichier_media(trouve.chemin, std::move(type), std::move(*metadonnees));
    lot.push_back(f);
    tous.push_back(std::move(f));

    // With 120 files, batches leave at 50, 100 and 120, holding 50, 50 and 20 records. With 100,
    // the last file meets both conditions but sends once.
    if (n % TAILLE_LOT_SCAN == 0 || n == total) {
      sans_echec([&] { emettre_progression(dossier, total, n); });
      sans_echec([&] { emettre_lot(dossier, lot); });
      // If sending threw, emettre_lot did not reach its own clear; without this one, the next
      // batch would repeat these files.
      lot.clear();
    }
  }

  // The map is captured by reference: it lives in the coroutine's frame, which stays suspended
  // until the write is done.
  auto ecrire = [fichier = prep.fichier_cache, &nouveau] {
    ecrire_cache_dossier(fichier, nouveau);
    return true;
  };
  co_await sur_pool_bloquant(std::move(ecrire));
  co_return tous;
}

asio::awaitable<Resultat<std::vector<FichierMedia>>> fichiers_media_depuis_chemins(std::vector<std::string> chemins) {
  std::vector<FichierMedia> fichiers;
  fichiers.reserve(chemins.size());
  for (const std::string& texte : chemins) {
    fs::path chemin(texte);
    struct stat st;
    // One bad path ends the call and drops the records already built; cache entries written for
    // earlier paths remain.
    if (stat(chemin.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) co_return erreur("Fichier introuvable : " + texte);
    std::string type = type_media_chemin(chemin);
    std::optional<Empreinte> empreinte = empreinte_stat(st);

    std::optional<FfprobeFormat> metadonnees;
    std::optional<fs::path> dossier_cache;
    if (empreinte) {
      std::string cle = texte_chemin(chemin);
      auto lire = [&cle, e = *empreinte]() -> std::pair<std::optional<fs::path>, std::optional<FfprobeFormat>> {
        auto dossier = dossier_cache_metadonnees();
        // Without a cache folder the file is still read, just not stored, whereas the folder scan
        // stops on its cache path's failure.
        if (!dossier) return {std::nullopt, std::nullopt};
        return {*dossier, lire_entree_fichier(*dossier, cle, e)};
      };
      auto lu = co_await sur_pool_bloquant(std::move(lire));
      dossier_cache = std::move(lu.first);
      metadonnees = std::move(lu.second);
      if (!metadonnees) {
        metadonnees = co_await lire_metadonnees_media(chemin, type);
        if (dossier_cache && metadonnees->duration) {
          EntreeCacheMetadonnees entree{empreinte->taille, empreinte->mtime, *metadonnees};
          auto ecrire = [&] {
            ecrire_entree_fichier(*dossier_cache, cle, entree);
            return true;
          };
          co_await sur_pool_bloquant(std::move(ecrire));
        }
      }
    } else {
      metadonnees = co_await lire_metadonnees_media(chemin, type);
    }
    fichiers.push_back(construire_fichier_media(chemin, std::move(type), std::move(*metadonnees)));
  }
  co_return fichiers;
}
