// Tracing to SVG, the whole blocking task (decode, cluster, trace, write).
// - A 1024 x 1024 logo of five flat colours, beside a floor of the same file decoded and its
//   pixels copied once: the tracer's own cost is the difference.
// - Photo-like JPEGs of 1920 x 1080 and 6000 x 4000, each traced in a child process of its
//   own so that its peak memory is its own, beside the floor of the same JPEG decoded alone
//   in another child: time and peak as figures and as ratios to that floor, the SVG's size
//   as a ratio to the JPEG's, its paths and colours, and how far its drawing is from the
//   photo (mean absolute difference of 64 x 36 miniatures, 0 to 255).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "toolbox/aide_images.hpp"
#include "toolbox/vectorisation.hpp"

namespace fs = std::filesystem;

namespace {

struct Dossier {
  fs::path chemin;
  Dossier() {
    std::string modele = (fs::temp_directory_path() / "banc-vectorisation-XXXXXX").string();
    chemin = fs::path(mkdtemp(modele.data()));
  }
  ~Dossier() {
    std::error_code ec;
    fs::remove_all(chemin, ec);
  }
};

const fs::path& dossier() {
  static Dossier d;
  return d.chemin;
}

const fs::path& logo() {
  static const fs::path source = [] {
    fs::path p = dossier() / "logo.png";
    images::ecrire_png(
        images::logo(1024, 1024, {{250, 250, 250}, {220, 40, 50}, {30, 90, 200}, {250, 190, 20}, {40, 160, 70}}), p);
    return p;
  }();
  return source;
}

void BM_Vectoriser(benchmark::State& etat) {
  const fs::path sortie = dossier() / "logo.svg";
  for (auto _ : etat) {
    auto echec = vectoriser_image(logo().string(), sortie.string(), ReglagesVectorisation{});
    if (echec) etat.SkipWithError(echec->c_str());
  }
  etat.counters["octets_svg"] = static_cast<double>(fs::file_size(sortie));
}
BENCHMARK(BM_Vectoriser)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlancherDecodageCopie(benchmark::State& etat) {
  for (auto _ : etat) {
    auto image = decoder_rgba(logo().string());
    if (!image) {
      etat.SkipWithError(image.erreur().c_str());
      break;
    }
    std::vector<std::uint8_t> copie(image->pixels.begin(), image->pixels.end());
    benchmark::DoNotOptimize(copie.data());
  }
}
BENCHMARK(BM_PlancherDecodageCopie)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct Mesure {
  bool ok = false;
  double secondes = 0, pic_mo = 0;
};

// `travail` in a child process: its wall time and its peak resident memory.
Mesure dans_un_enfant(const std::function<bool()>& travail) {
  int tube[2];
  if (pipe(tube) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(tube[0]);
    const auto debut = std::chrono::steady_clock::now();
    const bool ok = travail();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    const double message[2] = {ok ? 1.0 : 0.0, s};
    [[maybe_unused]] auto n = write(tube[1], message, sizeof message);
    _exit(0);
  }
  close(tube[1]);
  double message[2] = {0, 0};
  const bool lu = read(tube[0], message, sizeof message) == sizeof message;
  close(tube[0]);
  int statut = 0;
  struct rusage usage {};
  wait4(pid, &statut, 0, &usage);
  return {lu && message[0] == 1.0, message[1], usage.ru_maxrss / 1024.0};
}

// The host finds ffmpeg in its tools folder: here, that of the ffmpeg on PATH.
void outils_du_path() {
  if (std::getenv("VANTELOR_DOSSIER_BIN")) return;
  std::string chemins = std::getenv("PATH") ? std::getenv("PATH") : "";
  for (std::size_t debut = 0, fin; debut <= chemins.size(); debut = fin + 1) {
    fin = std::min(chemins.find(':', debut), chemins.size());
    const fs::path dossier = chemins.substr(debut, fin - debut);
    if (!dossier.empty() && access((dossier / "ffmpeg").c_str(), X_OK) == 0) {
      setenv("VANTELOR_DOSSIER_BIN", dossier.c_str(), 0);
      return;
    }
  }
}

void BM_VectoriserPhoto(benchmark::State& etat) {
  outils_du_path();
  const std::string taille = std::to_string(etat.range(0)) + "x" + std::to_string(etat.range(1));
  const fs::path source = dossier() / ("photo-" + taille + ".jpg"), svg = dossier() / ("photo-" + taille + ".svg");
  auto arguments = images::entree_photo(taille);
  arguments.insert(arguments.begin(), {"-v", "error", "-y"});
  arguments.push_back(source.string());
  if (!images::ffmpeg(arguments)) {
    etat.SkipWithError("ffmpeg ne fait pas la photo");
    return;
  }
  Mesure trace, plancher;
  for (auto _ : etat) {
    plancher = dans_un_enfant([&] { return decoder_rgba(source.string()).ok(); });
    trace = dans_un_enfant([&] { return !vectoriser_image(source.string(), svg.string(), ReglagesVectorisation{}); });
    etat.SetIterationTime(trace.secondes);
  }
  if (!trace.ok || !plancher.ok) {
    etat.SkipWithError("la trace ou le decodage echoue");
    return;
  }
  std::ifstream f(svg, std::ios::binary);
  const std::string texte((std::istreambuf_iterator<char>(f)), {});
  std::set<std::string> couleurs;
  double chemins = 0;
  for (std::size_t p = texte.find("fill=\""); p != std::string::npos; p = texte.find("fill=\"", p + 1), ++chemins)
    couleurs.insert(texte.substr(p + 6, 7));
  auto dessin = images::rasteriser(svg, "rgb24", "64x36"), photo = images::rasteriser(source, "rgb24", "64x36");
  etat.counters["secondes"] = trace.secondes;
  etat.counters["pic_mo"] = trace.pic_mo;
  etat.counters["plancher_secondes"] = plancher.secondes;
  etat.counters["plancher_pic_mo"] = plancher.pic_mo;
  etat.counters["rapport_temps"] = trace.secondes / plancher.secondes;
  etat.counters["rapport_pic"] = trace.pic_mo / plancher.pic_mo;
  etat.counters["octets_jpeg"] = static_cast<double>(fs::file_size(source));
  etat.counters["octets_svg"] = static_cast<double>(texte.size());
  etat.counters["rapport_svg_jpeg"] = static_cast<double>(texte.size()) / static_cast<double>(fs::file_size(source));
  etat.counters["chemins"] = chemins;
  etat.counters["couleurs"] = static_cast<double>(couleurs.size());
  etat.counters["ecart_moyen"] = dessin && photo ? images::ecart_moyen(*dessin, *photo) : 255;
}
BENCHMARK(BM_VectoriserPhoto)
    ->Args({1920, 1080})
    ->Args({6000, 4000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
