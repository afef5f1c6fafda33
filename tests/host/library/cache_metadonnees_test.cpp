/*
 * Checks how media metadata survives a trip to disk and back. There are two layouts: one JSON file
 * per folder, holding many entries keyed by media path, and one JSON file per media path. The
 * tests write through the library or plant raw text, read back, and then compare the stored size
 * and modification time with the expected ones to decide whether an entry still counts. Content
 * that cannot be read is expected to look like an empty cache, not like an error.
 */
#include "library/cache_metadonnees.hpp"

#include <sys/stat.h>

#include <cmath>

#include "common/cle_cache.hpp"
#include "library/aide_bibliotheque.hpp"

namespace fs = std::filesystem;

namespace {

// The duration is fixed and the artist, album and genre stay unset, so two entries differ by size,
// time and title alone. The exact JSON checked further down relies on these defaults.
EntreeCacheMetadonnees entree(std::uint64_t taille, double mtime, std::string titre) {
  EntreeCacheMetadonnees e{taille, mtime, {}};
  e.donnees.duration = "12.5";
  e.donnees.tags.title = std::move(titre);
  return e;
}

// Binary mode keeps the bytes as they are, so two readings can be compared for an untouched file.
std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(CacheMetadonnees, dossier_et_noms_des_fichiers) {
  aide::Bac bac;
  auto dossier = dossier_cache_metadonnees();
  ASSERT_TRUE(dossier) << dossier.erreur();
  EXPECT_EQ(*dossier, bac.racine() / "rev.irorererovizirov.eru" / "metadonnees");
  EXPECT_TRUE(fs::is_directory(*dossier));
  // The file name is derived from the folder's path as text: a trailing slash is not normalised
  // and leads to a different cache file.
  EXPECT_EQ(*chemin_cache_dossier("/Musique"), *dossier / ("dossier-" + cle_cache("/Musique") + ".json"));
  EXPECT_NE(*chemin_cache_dossier("/Musique/"), *chemin_cache_dossier("/Musique"));

  // A file where the cache folder should be.
  fs::remove_all(*dossier);
  // With a plain file holding the name, the directory cannot be created. Only the start of the
  // message is compared.
  aide::Bac::ecrire(*dossier, "");
  auto echec = dossier_cache_metadonnees();
  ASSERT_FALSE(echec);
  EXPECT_EQ(echec.erreur().rfind("Impossible de creer le dossier de cache de metadonnees : ", 0), 0u) << echec.erreur();
}

TEST(CacheMetadonnees, aller_retour_exact_du_temps_et_forme_compacte) {
  aide::Bac bac;
  fs::path fichier = *chemin_cache_dossier("/m");
  // 0.1 + 0.2 is 0.30000000000000004, which needs 17 significant digits to come back as the same
  // double. The quotes in the second path check that keys are escaped.
  std::unordered_map<std::string, EntreeCacheMetadonnees> entrees{
      {"/m/a.mp3", entree(10, 1700000000.1234567, "A")}, {"/m/\"b\".mp3", entree(0, 0.1 + 0.2, "B")}};
  ecrire_cache_dossier(fichier, entrees);
  EXPECT_FALSE(fs::exists(fichier.string() + ".tmp"));
  auto lu = lire_cache_dossier(fichier);
  // The size is asserted first because operator[] below would insert a default entry for a missing
  // path.
  ASSERT_EQ(lu.size(), 2u);
  EXPECT_TRUE(entree_valide(lu["/m/a.mp3"], {10, 1700000000.1234567}));
  EXPECT_TRUE(entree_valide(lu["/m/\"b\".mp3"], {0, 0.1 + 0.2}));
  // The next double after this time is about 0.00000024 s later, and it must already miss: times
  // are compared without tolerance.
  EXPECT_FALSE(entree_valide(lu["/m/a.mp3"], {10, std::nextafter(1700000000.1234567, 2e9)}));
  EXPECT_FALSE(entree_valide(lu["/m/a.mp3"], {11, 1700000000.1234567}));
  EXPECT_EQ(lu["/m/a.mp3"].donnees.tags.title, "A");
  // Pins the written text: no spaces, this key order, a whole time as 2.0 and unset tags as null.
  EXPECT_EQ(ecrire_entree_cache(entree(3, 2.0, "T")),
            R"({"taille":3,"mtime":2.0,"donnees":{"duration":"12.5","tags":{"title":"T","artist":null,"album":null,"genre":null}}})");
}

TEST(CacheMetadonnees, caches_endommages_lus_vides) {
  aide::Bac bac;
  fs::path fichier = *chemin_cache_dossier("/m");
  const std::string donnees = R"({"duration":"1","tags":{}})";
  // Raw cache texts with the number of entries expected from them. An entry may be an object or an
  // array in field order, and a path may appear twice. A field given twice, a size of 12.0 or -1,
  // a time in quotes, absent metadata, text after the document or a byte that is not UTF-8 yields
  // no entry.
  struct Cas {
    std::string contenu;
    std::size_t entrees;
  } cas[] = {
      {R"({"entrees":{"/a":{"taille":1,"mtime":2,"donnees":)" + donnees + "}}}", 1},
      {R"( {"entrees":{"/a":[1,2.5,)" + donnees + "]}} \n", 1},
      {R"({"entrees":{"/a":{"taille":1,"mtime":2,"donnees":)" + donnees + R"(},"/a":{"taille":3,"mtime":4,"donnees":)" +
           donnees + "}}}",
       1},
      {R"({"entrees":{},"autre":5})", 0},
      {"{}", 0},
      {"", 0},
      {R"({"entrees":{"/a":{"taille":12.0,"mtime":2,"donnees":)" + donnees + "}}}", 0},
      {R"({"entrees":{"/a":{"taille":-1,"mtime":2,"donnees":)" + donnees + "}}}", 0},
      {R"({"entrees":{"/a":{"taille":1,"mtime":"2","donnees":)" + donnees + "}}}", 0},
      {R"({"entrees":{"/a":{"taille":1,"mtime":2}}})", 0},
      {R"({"entrees":{"/a":{"taille":1,"taille":1,"mtime":2,"donnees":)" + donnees + "}}}", 0},
      {R"({"entrees":{}} {})", 0},
      {"{\"entrees\":{\"/\xff\":{\"taille\":1,\"mtime\":2,\"donnees\":" + donnees + "}}}", 0},
  };
  for (const auto& c : cas) {
    aide::Bac::ecrire(fichier, c.contenu);
    auto lu = lire_cache_dossier(fichier);
    EXPECT_EQ(lu.size(), c.entrees) << c.contenu;
  }
  // The last of a path given twice wins.
  aide::Bac::ecrire(fichier, cas[2].contenu);
  EXPECT_EQ(lire_cache_dossier(fichier)["/a"].taille, 3u);
  // "mtime" written with other digits but the same double still hits.
  aide::Bac::ecrire(fichier, R"({"entrees":{"/a":{"taille":1,"mtime":2.50000000000000000001,"donnees":)" + donnees + "}}}");
  EXPECT_TRUE(entree_valide(lire_cache_dossier(fichier)["/a"], {1, 2.5}));
  EXPECT_TRUE(lire_cache_dossier(bac.racine() / "absent.json").empty());
}

TEST(CacheMetadonnees, entree_par_chemin) {
  aide::Bac bac;
  fs::path dossier = *dossier_cache_metadonnees();
  ecrire_entree_fichier(dossier, "/m/a.mp3", entree(5, 6.5, "A"));
  EXPECT_TRUE(fs::exists(dossier / (cle_cache("/m/a.mp3") + ".json")));
  EXPECT_EQ(lire_entree_fichier(dossier, "/m/a.mp3", {5, 6.5})->tags.title, "A");
  EXPECT_EQ(lire_entree_fichier(dossier, "/m/a.mp3", {5, 6.6}), std::nullopt);
  // The lookup goes by the path's text, so a doubled slash misses although it names the same file.
  EXPECT_EQ(lire_entree_fichier(dossier, "/m//a.mp3", {5, 6.5}), std::nullopt);
  supprimer_entree_cache_fichier("/m/a.mp3");
  EXPECT_EQ(lire_entree_fichier(dossier, "/m/a.mp3", {5, 6.5}), std::nullopt);
  supprimer_entree_cache_fichier("/m/a.mp3");  // already gone: nothing to report
}

TEST(CacheMetadonnees, retrait_d_une_entree_du_cache_d_un_dossier) {
  aide::Bac bac;
  fs::path fichier = *chemin_cache_dossier("/m");
  ecrire_cache_dossier(fichier, {{"/m/a.mp3", entree(1, 1, "A")}, {"/m/b.mp3", entree(2, 2, "B")}});
  std::string avant = lire(fichier);
  // Paths are matched with case. A removal that finds nothing returns false and leaves the file's
  // bytes as they were.
  EXPECT_FALSE(retirer_entree_cache_dossier("/m", "/M/a.mp3"));
  EXPECT_EQ(lire(fichier), avant);
  EXPECT_FALSE(fs::exists(fichier.string() + ".tmp"));
  EXPECT_TRUE(retirer_entree_cache_dossier("/m", "/m/a.mp3"));
  auto lu = lire_cache_dossier(fichier);
  EXPECT_EQ(lu.size(), 1u);
  // count is used here because operator[] would create the entry it is meant to check.
  EXPECT_EQ(lu.count("/m/b.mp3"), 1u);
  EXPECT_FALSE(retirer_entree_cache_dossier("/autre", "/m/b.mp3"));
}
