// Host CPU while a tool streams its progress: a child prints 100,000 yt-dlp progress lines
// and the runner turns each into its two events. Process CPU time counts the host alone,
// not the child. A download prints a few lines a second; the per-line cost shows the
// margin to the 2 % of one core the host may take while one streams.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <boost/asio/use_future.hpp>

#include "common/evenements.hpp"
#include "common/taches.hpp"
#include "tools/processus.hpp"
#include "tools/sortie.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int LIGNES = 100000;
constexpr const char* LIGNE = "[download]  12.5% of  250.00MiB at    3.25MiB/s ETA 01:15\r";

struct Banc {
  fs::path dossier;
  Banc() {
    std::string modele = (fs::temp_directory_path() / "outils-bench-XXXXXX").string();
    dossier = mkdtemp(modele.data());
    std::ofstream lignes(dossier / "lignes.txt", std::ios::binary);
    for (int i = 0; i < LIGNES; ++i) lignes << LIGNE;
    lignes.close();
    std::ofstream script(dossier / "yt-dlp");
    script << "#!/bin/sh\nexec cat '" << (dossier / "lignes.txt").string() << "'\n";
    script.close();
    fs::permissions(dossier / "yt-dlp", fs::perms::owner_all);
  }
  ~Banc() { fs::remove_all(dossier); }
};

void BM_progression_100000_lignes_par_le_lanceur(benchmark::State& state) {
  Banc banc;
  std::mutex m;
  std::condition_variable cv;
  long journal = 0;
  definir_puits_evenements([&](std::string_view nom, const std::string&) {
    if (nom != "raduveva-log") return;
    std::lock_guard l(m);
    if (++journal % LIGNES == 0) cv.notify_all();
  });
  RaduvevaState etat;
  long attendu = 0;
  for (auto _ : state) {
    attendu += LIGNES + 2;  // and the two diagnostic lines
    auto fin = asio::co_spawn(
        pool_taches(),
        [&]() -> asio::awaitable<bool> {
          auto r = co_await executer_processus(etat, 1, banc.dossier / "yt-dlp", {}, "/d", "[n]", std::nullopt);
          co_return r.ok();
        },
        asio::use_future);
    if (!fin.get()) state.SkipWithError("the tool failed");
    std::unique_lock l(m);
    cv.wait(l, [&] { return journal >= attendu; });
  }
  definir_puits_evenements(nullptr);
  state.counters["cpu_par_ligne"] = benchmark::Counter(
      static_cast<double>(LIGNES) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * LIGNES);
}
BENCHMARK(BM_progression_100000_lignes_par_le_lanceur)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_decoupe_et_progres_100000_lignes(benchmark::State& state) {
  std::string bloc;
  for (int i = 0; i < 100; ++i) bloc += LIGNE;
  for (auto _ : state) {
    DecoupeurLignes d;
    std::size_t n = 0;
    for (int i = 0; i < LIGNES / 100; ++i)
      d.ajouter(bloc, [&](std::string ligne) {
        auto p = progres_de_ligne(1, ligne);
        n += p ? 1 : 0;
      });
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * LIGNES);
}
BENCHMARK(BM_decoupe_et_progres_100000_lignes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
