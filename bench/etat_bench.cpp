// The settings record of a well-used library (a long history, many favourites, playlists
// and play counts): its two written forms, both readers, and a whole save and load
// through the data folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "common/lecteur_json.hpp"
#include "state/fichiers_etat.hpp"

namespace {

// Every value derives from the loop counters, so each run builds the same record and timings stay
// comparable between runs.
Preferences grand_record() {
  Preferences p;
  for (int i = 0; i < 2000; ++i) {
    EntreeHistorique h;
    h.id = i;
    // Multiples of ten become playlists: of 2,000 entries, 200 are playlists and 1,800 are videos.
    h.type = i % 10 ? "video" : "playlist";
    h.titre = "Titre de la video numero " + std::to_string(i);
    h.vignette = "https://i.exemple.invalid/vi/" + std::to_string(i) + "/hqdefault.jpg";
    h.sousTitre = "1080p - 12:34 - 250 Mo";
    h.qualiteValeur = "1080";
    // Odd entries get a fractional date and even ones a whole number: i = 1 gives 1700000001000.5
    // and i = 2 gives 1700000002001. Both number shapes therefore go through the writers and
    // readers.
    h.dateAjout = 1.7e12 + i * 1000.5;
    h.chemin = "/home/moi/Videos/Titre de la video numero " + std::to_string(i) + ".mp4";
    // Only the 200 playlist entries carry this list, which adds 4,000 nested videos in all. The
    // third field is left empty.
    if (i % 10 == 0) h.videosTerminees = std::vector<EntreeVideoPlaylistHistorique>(20, {"t", "https://u.invalid", {}, "/v"});
    p.historique.push_back(std::move(h));
  }
  for (int i = 0; i < 500; ++i) p.favoris.push_back({"/home/moi/Musique/Album/piste " + std::to_string(i) + ".flac", 1.7e12 + i});
  for (int l = 0; l < 50; ++l) {
    PlaylistNommee pl;
    pl.id = "pl" + std::to_string(l);
    pl.nom = "Liste " + std::to_string(l);
    pl.icone = "note";
    // Fifty playlists of 100 files make 5,000 paths, distinct because each holds both the playlist
    // and the file number.
    for (int i = 0; i < 100; ++i) pl.fichiers.push_back({"/home/moi/Musique/" + std::to_string(l) + "/" + std::to_string(i) + ".mp3", 1.7e12});
    p.playlists.push_back(std::move(pl));
  }
  for (int i = 0; i < 3000; ++i) p.nombreEcoutes["/home/moi/Musique/f" + std::to_string(i) + ".mp3"] = static_cast<std::uint32_t>(i);
  return p;
}

// One constant record is shared by all the benchmarks here; it is built on the first call and
// returned by reference, so later calls cost no rebuild.
const Preferences& record() {
  static const Preferences p = grand_record();
  return p;
}

void BM_texte_joli(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(texte_joli(record()));
  // The text is produced once more after the loop, untimed, just to learn its size.
  s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * texte_joli(record()).size()));
}
BENCHMARK(BM_texte_joli)->Unit(benchmark::kMillisecond);

void BM_en_json(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(preferences_en_json(record()));
}
BENCHMARK(BM_en_json)->Unit(benchmark::kMillisecond);

void BM_lecture_fichier(benchmark::State& s) {
  auto texte = texte_joli(record());
  for (auto _ : s) benchmark::DoNotOptimize(lire_preferences_texte(texte));
  s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * texte.size()));
}
BENCHMARK(BM_lecture_fichier)->Unit(benchmark::kMillisecond);

void BM_lecture_argument(benchmark::State& s) {
  // The text is parsed before the loop, so this times the typed reading alone, whereas
  // BM_lecture_fichier starts from the text at each iteration.
  auto valeur = valeur_argument(texte_compact(record()));
  for (auto _ : s) benchmark::DoNotOptimize(lire_preferences_valeur(*valeur));
}
BENCHMARK(BM_lecture_argument)->Unit(benchmark::kMillisecond);

// Includes the flush to disk of the temporary file and of the folder.
void BM_sauvegarde_puis_chargement(benchmark::State& s) {
  namespace fs = std::filesystem;
  // mkdtemp replaces the six X in place, so it needs a writable buffer that outlives the call.
  std::string modele = (fs::temp_directory_path() / "etat-banc-XXXXXX").string();
  fs::path racine = mkdtemp(modele.data());
  // Must precede the first save, so that the data folder is looked for under the temporary one.
  setenv("XDG_DATA_HOME", racine.c_str(), 1);
  for (auto _ : s) {
    // The save comes first so that the load has a file to read, even in the first iteration.
    benchmark::DoNotOptimize(sauvegarder_preferences(record()));
    benchmark::DoNotOptimize(charger_preferences());
  }
  unsetenv("XDG_DATA_HOME");
  fs::remove_all(racine);
}
BENCHMARK(BM_sauvegarde_puis_chargement)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
