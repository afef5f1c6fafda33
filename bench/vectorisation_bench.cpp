// Tracing a 1024 x 1024 logo of five flat colours to SVG, the whole blocking task (decode,
// cluster, trace, write), beside a floor of the same file decoded and its pixels copied
// once: the tracer's own cost is the difference.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "toolbox/aide_images.hpp"
#include "toolbox/vectorisation.hpp"

namespace fs = std::filesystem;

namespace {

struct Logo {
  fs::path dossier, source, sortie;
  Logo() {
    std::string modele = (fs::temp_directory_path() / "banc-vectorisation-XXXXXX").string();
    dossier = fs::path(mkdtemp(modele.data()));
    source = dossier / "logo.png";
    sortie = dossier / "logo.svg";
    images::ecrire_png(images::logo(1024, 1024, {{250, 250, 250}, {220, 40, 50}, {30, 90, 200}, {250, 190, 20}, {40, 160, 70}}),
                       source);
  }
  ~Logo() {
    std::error_code ec;
    fs::remove_all(dossier, ec);
  }
};

const Logo& logo() {
  static Logo l;
  return l;
}

void BM_Vectoriser(benchmark::State& etat) {
  for (auto _ : etat) {
    auto echec = vectoriser_image(logo().source.string(), logo().sortie.string(), ReglagesVectorisation{});
    if (echec) etat.SkipWithError(echec->c_str());
  }
  etat.counters["octets_svg"] = static_cast<double>(fs::file_size(logo().sortie));
}
BENCHMARK(BM_Vectoriser)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlancherDecodageCopie(benchmark::State& etat) {
  for (auto _ : etat) {
    auto image = decoder_rgba(logo().source.string());
    std::vector<std::uint8_t> copie(image->pixels.begin(), image->pixels.end());
    benchmark::DoNotOptimize(copie.data());
  }
}
BENCHMARK(BM_PlancherDecodageCopie)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
