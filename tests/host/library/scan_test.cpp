/*
 * Runs the folder scan on real trees of generated songs, links and broken files, and checks what
 * comes out on each side: the records returned, the progress and batch events, and the metadata
 * cache on disk. The cache is tested by planting a false title in an entry: if the next scan shows
 * it, the entry was used, and if the real title returns, the file was read again. The folder walk
 * and the variant that takes a list of paths are also tested on their own.
 */
#include "library/scan.hpp"

#include <sys/stat.h>
#include <unistd.h>


#include "common/cle_cache.hpp"
#include "common/lecteur_json.hpp"
#include "library/aide_bibliotheque.hpp"
#include "library/cache_metadonnees.hpp"
#include "library/parcours.hpp"

namespace fs = std::filesystem;

namespace {

// A failed scan is recorded as a test failure and gives an empty list, so callers assert the size
// before indexing.
std::vector<FichierMedia> scanner(const fs::path& dossier) {
  auto r = aide::executer(scanner_dossier_source(dossier.string()));
  EXPECT_TRUE(r) << r.erreur();
  return r ? *r : std::vector<FichierMedia>{};
}

std::vector<std::string> chemins(const std::vector<FichierMedia>& v) {
  std::vector<std::string> c;
  for (const auto& f : v) c.push_back(f.chemin);
  return c;
}

// Copies of one generated song: a scan's events and order do not need distinct sounds.
void copies(const fs::path& modele, const fs::path& dossier, int n) {
  // copy_file throws if the target exists, so each call needs a folder without earlier copies. For
  // n = 120 the names run from p000.mp3 to p119.mp3.
  fs::create_directories(dossier);
  for (int i = 0; i < n; ++i) {
    char nom[32];
    std::snprintf(nom, sizeof nom, "p%03d.mp3", i);
    fs::copy_file(modele, dossier / nom);
  }
}

// Changes the title alone and leaves the entry's size and time as they were, so the entry still
// matches its file and the next scan should serve the altered title.
void changer_titre_en_cache(const fs::path& cache, const std::string& chemin, const std::string& titre) {
  auto entrees = lire_cache_dossier(cache);
  ASSERT_EQ(entrees.count(chemin), 1u) << chemin;
  entrees[chemin].donnees.tags.title = titre;
  ecrire_cache_dossier(cache, {entrees.begin(), entrees.end()});
}

}  // namespace

TEST(Scan, arborescence_typee_et_reponse_dans_l_ordre_du_parcours) {
  aide::Bac bac(aide::VRAIS);
  fs::path racine = bac.racine() / "Musique";
  fs::create_directories(racine / "Clips");
  aide::generer_media(racine / "chanson.mp3", "-metadata title='Ma chanson' -metadata artist=Moi");
  aide::generer_media(racine / "Clips" / "Clip.MKV", "-metadata title=Concert");
  // Besides two unrelated extensions, these cover a name that is nothing but ".mp3", which has no
  // extension in the filesystem library's sense, and one that ends in a bare dot.
  for (const char* autre : {"cover.jpg", "notes.txt", ".mp3", "piste."}) aide::Bac::ecrire(racine / autre, "x");
  // A named pipe with a song's extension must be left out: opening one for reading normally blocks
  // until a writer appears.
  mkfifo((racine / "tube.mp3").c_str(), 0600);

  auto v = scanner(racine);
  ASSERT_EQ(v.size(), 2u);
  std::map<std::string, FichierMedia> par_nom;
  // Keyed by the displayed name, which is the title tag when there is one, hence "Ma chanson" and
  // not "chanson".
  for (auto& f : v) par_nom[f.nom] = f;
  ASSERT_EQ(par_nom.count("Ma chanson"), 1u);
  EXPECT_EQ(par_nom["Ma chanson"].chemin, (racine / "chanson.mp3").string());
  EXPECT_EQ(par_nom["Ma chanson"].artiste, "Moi");
  EXPECT_EQ(par_nom["Ma chanson"].typeMedia, "audio");
  // A missing duration becomes 0 here and fails the comparison.
  EXPECT_NEAR(par_nom["Ma chanson"].duree.value_or(0), 1.0, 0.1);
  EXPECT_EQ(par_nom["Concert"].typeMedia, "video");
  EXPECT_EQ(par_nom["Concert"].chemin, (racine / "Clips" / "Clip.MKV").string());

  // A trailing separator joins without doubling it.
  auto barre = aide::executer(scanner_dossier_source(racine.string() + "/"));
  ASSERT_TRUE(barre);
  EXPECT_EQ(chemins(*barre), chemins(v));
}

TEST(Scan, chanson_aux_chapitres_trop_imbriques_listee_sans_tags) {
  aide::Bac bac(aide::VRAIS);
  const fs::path racine = bac.racine() / "Musique";
  fs::create_directories(racine);
  aide::generer_mp3_chapitres_imbriques(racine / "imbrique.mp3");
  aide::generer_media(racine / "voisine.mp3", "-metadata title=Voisine");
  for (int passe = 0; passe < 2; ++passe) {  // the second from the cache
    auto v = scanner(racine);
    ASSERT_EQ(v.size(), 2u);
    std::map<std::string, FichierMedia> par_chemin;
    for (auto& f : v) par_chemin[fs::path(f.chemin).filename().string()] = f;
    // With no tags to read, the name falls back to the file name without its extension. Both
    // passes must agree, so the cached entry has to lead to the same fallback.
    EXPECT_EQ(par_chemin["imbrique.mp3"].nom, "imbrique");
    EXPECT_FALSE(par_chemin["imbrique.mp3"].artiste);
    EXPECT_EQ(par_chemin["voisine.mp3"].nom, "Voisine");
  }
}

TEST(Scan, erreurs_et_dossier_sans_media) {
  aide::Bac bac(aide::VRAIS);
  aide::Evenements evenements;
  fs::path fichier = bac.racine() / "a.mp3";
  aide::Bac::ecrire(fichier, "x");
  // A missing folder and a path that is a file get the same error, which repeats the text exactly
  // as given, and no event is sent for them.
  for (std::string texte : {(bac.racine() / "absent").string(), fichier.string(), std::string()}) {
    auto r = aide::executer(scanner_dossier_source(texte));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.erreur(), "Dossier introuvable : " + texte);
  }
  EXPECT_TRUE(evenements.tous().empty());

  fs::path vide = bac.racine() / "vide";
  fs::create_directory(vide);
  EXPECT_TRUE(scanner(vide).empty());
  auto e = evenements.tous();
  // A folder without media still announces itself once, with a total of 0 and no batch after it,
  // and still gets a cache file, though one without entries.
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].first, "scan-progression");
  EXPECT_EQ(e[0].second, R"({"dossier":")" + vide.string() + R"(","total":0,"traites":0})");
  EXPECT_EQ(lire_cache_dossier(*chemin_cache_dossier(vide.string())).size(), 0u);
  EXPECT_TRUE(fs::exists(*chemin_cache_dossier(vide.string())));

  // The cache folder cannot be made: the scan fails after the walk, before any event.
  fs::path donnees = bac.racine() / "rev.irorererovizirov.eru";
  // An ordinary file takes the folder's place, so no folder can be created beneath it.
  fs::remove_all(donnees);
  aide::Bac::ecrire(donnees, "");
  aide::Evenements apres;
  auto r = aide::executer(scanner_dossier_source(vide.string()));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur().rfind("Impossible de creer le dossier de cache de metadonnees : ", 0), 0u) << r.erreur();
  EXPECT_TRUE(apres.tous().empty());
}

TEST(Scan, evenements_par_lots_de_cinquante) {
  aide::Bac bac(aide::VRAIS);
  fs::path modele = bac.racine() / "modele.mp3";
  aide::generer_media(modele, "-metadata title=Modele");
  // The sizes cover a last batch that is partly filled (120 = 50 + 50 + 20), an exact multiple
  // that must not end with an empty batch (100), and fewer files than one batch (7).
  struct Cas {
    int fichiers;
    std::vector<int> traites;
    std::vector<int> lots;
  } cas[] = {{120, {0, 50, 100, 120}, {50, 50, 20}}, {100, {0, 50, 100}, {50, 50}}, {7, {0, 7}, {7}}};
  for (const auto& c : cas) {
    fs::path dossier = bac.racine() / ("lib" + std::to_string(c.fichiers));
    copies(modele, dossier, c.fichiers);
    aide::Evenements evenements;
    auto v = scanner(dossier);
    std::vector<int> traites, lots;
    std::vector<std::string> dans_les_lots;
    // Holds the name the next event must have. For 120 files the sequence is progress 0, progress
    // 50, batch of 50, progress 100, batch of 50, progress 120, batch of 20: each batch follows
    // the progress event that counts it.
    std::string attendu = "scan-progression";
    for (const auto& [nom, charge] : evenements.tous()) {
      EXPECT_EQ(nom, attendu) << c.fichiers;
      auto j = *analyser_json(charge);
      EXPECT_EQ(j["dossier"], dossier.string());
      if (nom == "scan-progression") {
        EXPECT_EQ(j.begin().key(), "dossier");
        EXPECT_EQ(j["total"], c.fichiers);
        traites.push_back(j["traites"].get<int>());
        // The first one, before any file, has no batch after it.
        attendu = traites.back() == 0 ? "scan-progression" : "scan-lot";
      } else {
        lots.push_back(static_cast<int>(j["fichiers"].size()));
        for (const auto& f : j["fichiers"]) {
          EXPECT_EQ(f.begin().key(), "album");
          dans_les_lots.push_back(f["chemin"]);
        }
        attendu = "scan-progression";
      }
    }
    EXPECT_EQ(traites, c.traites) << c.fichiers;
    EXPECT_EQ(lots, c.lots) << c.fichiers;
    // Put end to end, the batches give the same files in the same order as the final answer.
    EXPECT_EQ(dans_les_lots, chemins(v));
  }
}

TEST(Scan, cache_reutilise_et_invalide) {
  aide::Bac bac(aide::VRAIS);
  fs::path dossier = bac.racine() / "m";
  fs::create_directory(dossier);
  aide::generer_media(dossier / "a.mp3", "-metadata title=A");
  aide::generer_media(dossier / "b.flac", "-metadata title=B");
  // Has a media extension but no media content: it is listed like the others, so three records
  // come back for two cache entries.
  aide::Bac::ecrire(dossier / "casse.mp4", "pas une video");
  auto premier = scanner(dossier);
  ASSERT_EQ(premier.size(), 3u);
  fs::path cache = *chemin_cache_dossier(dossier.string());
  auto entrees = lire_cache_dossier(cache);
  // The broken video has no duration: never cached.
  EXPECT_EQ(entrees.size(), 2u);
  EXPECT_EQ(entrees.count((dossier / "casse.mp4").string()), 0u);

  auto second = scanner(dossier);
  ASSERT_EQ(second.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Compares whole serialised records, so any field lost or altered on its way through the cache
    // shows up.
    EXPECT_EQ(ecrire_json(json_fichier_media(second[i])), ecrire_json(json_fichier_media(premier[i])));
  }

  // A hit is served from the cache: what it holds is what the record shows.
  std::string a = (dossier / "a.mp3").string();
  changer_titre_en_cache(cache, a, "Depuis le cache");
  auto v = scanner(dossier);
  std::map<std::string, std::string> noms;
  for (auto& f : v) noms[f.chemin] = f.nom;
  EXPECT_EQ(noms[a], "Depuis le cache");

  // A touch (same size, new time) reads the file again.
  changer_titre_en_cache(cache, a, "Depuis le cache");
  // The second element is the modification time: 1600000000 s and 123456700 ns, or
  // 1600000000.1234567. Doubles of this size lie about 2.4e-7 apart, and the exact comparison
  // below requires the value read back from the cache to be the very same double.
  struct timespec temps[2] = {{0, UTIME_NOW}, {1600000000, 123456700}};
  ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), temps, 0), 0);
  for (auto& f : scanner(dossier)) noms[f.chemin] = f.nom;
  EXPECT_EQ(noms[a], "A");
  EXPECT_EQ(lire_cache_dossier(cache)[a].mtime, 1600000000.1234567);

  // A removed file leaves the folder cache.
  fs::remove(dossier / "b.flac");
  // Two files remain, a.mp3 and the broken video, but only the first has a cache entry.
  EXPECT_EQ(scanner(dossier).size(), 2u);
  EXPECT_EQ(lire_cache_dossier(cache).size(), 1u);

  // A damaged cache starts from nothing and is rewritten whole.
  aide::Bac::ecrire(cache, "{\"entrees\":");
  EXPECT_EQ(scanner(dossier).size(), 2u);
  EXPECT_EQ(lire_cache_dossier(cache).size(), 1u);
}

TEST(Scan, liens_suivis_sans_boucle) {
  aide::Bac bac(aide::VRAIS);
  fs::path racine = bac.racine() / "r";
  fs::create_directories(racine / "sous");
  fs::create_directories(bac.racine() / "ailleurs");
  aide::generer_media(racine / "sous" / "a.mp3");
  aide::generer_media(bac.racine() / "ailleurs" / "b.mp3");
  // Two links lead back to a folder above them, one by absolute path and one by "..", and neither
  // may be followed round. The folder "ailleurs" is reached by two separate links and must be
  // listed under both, so having seen a folder elsewhere in the tree is no reason to skip it. The
  // link to a missing file is dropped.
  fs::create_directory_symlink(racine, racine / "sous" / "boucle");
  fs::create_directory_symlink("..", racine / "sous" / "parent");
  fs::create_directory_symlink(bac.racine() / "ailleurs", racine / "lien");
  fs::create_directory_symlink(bac.racine() / "ailleurs", racine / "sous" / "lien2");
  fs::create_symlink(bac.racine() / "absent.mp3", racine / "casse.mp3");
  fs::create_symlink(racine / "sous" / "a.mp3", racine / "alias.mp3");

  auto v = scanner(racine);
  auto c = chemins(v);
  // Sorted because the order in which the system lists a folder is not fixed.
  std::sort(c.begin(), c.end());
  std::vector<std::string> attendu{(racine / "alias.mp3").string(), (racine / "lien" / "b.mp3").string(),
                                   (racine / "sous" / "a.mp3").string(), (racine / "sous" / "lien2" / "b.mp3").string()};
  EXPECT_EQ(c, attendu);
  // The link to a file carries its target's size.
  auto e = lire_cache_dossier(*chemin_cache_dossier(racine.string()));
  // A symbolic link's own size is the length of the path it stores, so this fails if the link is
  // measured instead of the song.
  EXPECT_EQ(e[(racine / "alias.mp3").string()].taille, fs::file_size(racine / "sous" / "a.mp3"));
}

TEST(Scan, parcours_en_profondeur_dans_l_ordre_du_listage) {
  aide::Bac bac;
  fs::path racine = bac.racine() / "r";
  fs::create_directories(racine / "d" / "e");
  for (auto p : {racine / "a.mp3", racine / "d" / "b.ogg", racine / "d" / "e" / "c.WAV", racine / "z.opus"})
    aide::Bac::ecrire(p, "x");
  std::vector<FichierTrouve> trouves;
  parcourir_dossier_media(racine, trouves);
  // Each folder's content comes right after it, whatever the order the system lists them.
  std::vector<std::string> ordre;
  for (const auto& t : trouves) ordre.push_back(t.chemin.lexically_relative(racine).string());
  ASSERT_EQ(ordre.size(), 4u);
  auto b = std::find(ordre.begin(), ordre.end(), "d/b.ogg") - ordre.begin();
  auto c = std::find(ordre.begin(), ordre.end(), "d/e/c.WAV") - ordre.begin();
  // These are the two files below d, so in a depth-first walk nothing from the root can come
  // between them. Which one is first depends on the listing, hence a distance rather than an
  // order.
  EXPECT_LT(std::abs(b - c), 2);
  for (const auto& t : trouves) {
    ASSERT_TRUE(t.empreinte);
    EXPECT_EQ(t.empreinte->taille, 1u);
  }
  trouves.clear();
  // A folder that does not exist adds nothing and raises no error.
  parcourir_dossier_media(bac.racine() / "absent", trouves);
  EXPECT_TRUE(trouves.empty());
}

TEST(Scan, fichiers_depuis_chemins) {
  aide::Bac bac(aide::VRAIS);
  fs::path son = bac.racine() / "son.mp3";
  aide::generer_media(son, "-metadata title=Son");
  fs::path notes = bac.racine() / "notes.txt";
  aide::Bac::ecrire(notes, "texte");
  fs::path casse = bac.racine() / "casse.mkv";
  aide::Bac::ecrire(casse, "rien");

  auto vide = aide::executer(fichiers_media_depuis_chemins({}));
  ASSERT_TRUE(vide);
  EXPECT_TRUE(vide->empty());

  // Each path given yields one record, in the order given, repeats included. Unlike the scan, this
  // does not filter by extension: notes.txt comes back as "audio" without a duration.
  auto r = aide::executer(fichiers_media_depuis_chemins({son.string(), notes.string(), son.string(), casse.string()}));
  ASSERT_TRUE(r) << r.erreur();
  ASSERT_EQ(r->size(), 4u);
  EXPECT_EQ((*r)[0].nom, "Son");
  EXPECT_EQ(ecrire_json(json_fichier_media((*r)[2])), ecrire_json(json_fichier_media((*r)[0])));
  EXPECT_EQ((*r)[1].nom, "notes");
  EXPECT_EQ((*r)[1].typeMedia, "audio");
  EXPECT_EQ((*r)[1].duree, std::nullopt);
  EXPECT_EQ((*r)[3].duree, std::nullopt);

  // Here the cache holds one JSON file per path, named from its key, instead of one for the whole
  // folder. The two files without a duration must leave none.
  fs::path dossier_cache = *dossier_cache_metadonnees();
  EXPECT_TRUE(fs::exists(dossier_cache / (cle_cache(son.string()) + ".json")));
  EXPECT_FALSE(fs::exists(dossier_cache / (cle_cache(casse.string()) + ".json")));
  EXPECT_FALSE(fs::exists(dossier_cache / (cle_cache(notes.string()) + ".json")));

  // A hit: the entry's content is what the record shows.
  struct stat st;
  ASSERT_EQ(stat(son.c_str(), &st), 0);
  // Size and time are taken from the real file so that the planted entry counts as current; with
  // other values the song would be read again and "Son" would come back.
  EntreeCacheMetadonnees e{static_cast<std::uint64_t>(st.st_size), *secondes_depuis_1970(st.st_mtim), {}};
  e.donnees.duration = "9";
  e.donnees.tags.title = "Du cache";
  ecrire_entree_fichier(dossier_cache, son.string(), e);
  EXPECT_EQ((*aide::executer(fichiers_media_depuis_chemins({son.string()})))[0].nom, "Du cache");

  // One bad path fails the whole call, even with a good one before it, and the error names the
  // path at fault. A folder is refused just like a missing file.
  for (const fs::path& pas_fichier : {bac.racine(), bac.racine() / "absent.mp3"}) {
    auto echec = aide::executer(fichiers_media_depuis_chemins({son.string(), pas_fichier.string()}));
    ASSERT_FALSE(echec);
    EXPECT_EQ(echec.erreur(), "Fichier introuvable : " + pas_fichier.string());
  }
}
