// Scan of a library of 10,000 small tagged songs (copies of four generated ones: MP3, FLAC,
// M4A, Opus, spread over 100 folders), cold (no folder cache: every file's tags are read)
// and warm (the cache of the previous scan: a listing, a creation-time read per file and
// the records). Aims: warm under 0.5 s, cold at least 2,000 files per second, page cache
// warm in both.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <future>

#include <boost/asio/use_future.hpp>

#include "common/evenements.hpp"
#include "common/taches.hpp"
#include "library/cache_metadonnees.hpp"
#include "library/scan.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int FICHIERS = 10000;

struct Bibliotheque {
  fs::path racine, musique;
  Bibliotheque() {
    std::string modele = (fs::temp_directory_path() / "bibliotheque-bench-XXXXXX").string();
    racine = mkdtemp(modele.data());
    setenv("XDG_DATA_HOME", (racine / "donnees").c_str(), 1);
    musique = racine / "Musique";
    fs::create_directories(musique);
    const char* formats[][2] = {{"mp3", "-c:a libmp3lame"}, {"flac", "-c:a flac"}, {"m4a", "-c:a aac"}, {"opus", "-c:a libopus"}};
    for (auto& [ext, codec] : formats) {
      std::string cmd = std::string("ffmpeg -v error -y -f lavfi -i sine=duration=1 -metadata title=Titre -metadata artist=Artiste "
                                    "-metadata album=Album -metadata genre=Jazz ") +
                        codec + " '" + (racine / "modele.").string() + ext + "'";
      if (std::system(cmd.c_str()) != 0) std::abort();
    }
    for (int i = 0; i < FICHIERS; ++i) {
      fs::path dossier = musique / ("album" + std::to_string(i / 100));
      if (i % 100 == 0) fs::create_directory(dossier);
      const char* ext = formats[i % 4][0];
      fs::copy_file(racine / (std::string("modele.") + ext), dossier / ("piste" + std::to_string(i) + "." + ext));
    }
    definir_puits_evenements([](std::string_view, const std::string&) {});
  }
  ~Bibliotheque() { fs::remove_all(racine); }

  std::size_t scanner() {
    auto scan = [this]() -> asio::awaitable<std::size_t> {
      auto r = co_await scanner_dossier_source(musique.string());
      co_return r ? r->size() : 0;
    };
    std::size_t n = asio::co_spawn(pool_taches(), std::move(scan), asio::use_future).get();
    if (n != FICHIERS) std::abort();
    return n;
  }
  void oublier_cache() { fs::remove(*chemin_cache_dossier(musique.string())); }
};

Bibliotheque& bibliotheque() {
  static Bibliotheque b;
  return b;
}

void BM_scan_a_froid_10000_fichiers(benchmark::State& state) {
  auto& b = bibliotheque();
  b.scanner();  // the page cache warm, as the aim says
  for (auto _ : state) {
    state.PauseTiming();
    b.oublier_cache();
    state.ResumeTiming();
    benchmark::DoNotOptimize(b.scanner());
  }
  state.counters["fichiers_par_s"] = benchmark::Counter(FICHIERS, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_scan_a_froid_10000_fichiers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_scan_a_chaud_10000_fichiers(benchmark::State& state) {
  auto& b = bibliotheque();
  b.scanner();
  for (auto _ : state) benchmark::DoNotOptimize(b.scanner());
  state.counters["fichiers_par_s"] = benchmark::Counter(FICHIERS, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_scan_a_chaud_10000_fichiers)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
