#pragma once
// What the tool tests share: a fresh temporary home, running a coroutine to its end, and
// the events the host would have sent.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/evenements.hpp"
#include "common/taches.hpp"
#include "tools/chemins.hpp"
#include "tools/processus.hpp"

#include <boost/asio/use_future.hpp>

namespace aide {

namespace fs = std::filesystem;

inline const fs::path FACTICES = fs::path(RADUVEVA_SOURCE) / "tests/fixtures/bin";
inline const fs::path VRAIS = fs::path(RADUVEVA_BUILD) / "bin";

// TMPDIR, HOME and XDG_DATA_HOME in a fresh folder, removed afterwards, and no run-time
// folder, so that every work folder is under TMPDIR; the tool folder points at `outils`.
class Bac {
 public:
  explicit Bac(const fs::path& outils = FACTICES) {
    // The first temporary folder seen, before any test moved TMPDIR.
    static const fs::path base = fs::temp_directory_path();
    std::string modele = (base / "outils-test-XXXXXX").string();
    racine_ = fs::path(mkdtemp(modele.data()));
    for (const char* v : {"TMPDIR", "HOME", "XDG_DATA_HOME"}) setenv(v, racine_.c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    setenv("VANTELOR_DOSSIER_BIN", outils.c_str(), 1);
    fs::create_directories(factices());
  }
  ~Bac() {
    unsetenv("TMPDIR");
    std::error_code ec;
    fs::remove_all(racine_, ec);
  }
  const fs::path& racine() const { return racine_; }
  fs::path factices() const { return racine_ / "outils-factices"; }
  // A scenario the stub tool runs as a bash script, or its canned answers.
  void scenario(const std::string& outil, const std::string& script) const { ecrire(factices() / (outil + ".sh"), script); }
  std::vector<std::string> arguments(const std::string& outil) const { return lignes(factices() / (outil + ".arguments")); }
  std::vector<std::string> environnement(const std::string& outil) const {
    return lignes(factices() / (outil + ".environnement"));
  }

  static void ecrire(const fs::path& p, const std::string& contenu) {
    std::ofstream(p, std::ios::binary) << contenu;
  }
  static std::vector<std::string> lignes(const fs::path& p) {
    std::ifstream f(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(f, l);) v.push_back(l);
    return v;
  }

 private:
  fs::path racine_;
};

// A folder's file names, sorted; none for a folder that cannot be read.
inline std::vector<std::string> noms_du_dossier(const fs::path& dossier) {
  std::vector<std::string> v;
  std::error_code ec;
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec))
    v.push_back(it->path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// Started on the task pool; the future holds the answer (in an optional, since co_spawn
// wants a default value and Resultat has none).
template <typename T>
std::future<std::optional<T>> lancer(asio::awaitable<T> tache) {
  return asio::co_spawn(
      pool_taches(),
      [t = std::move(tache)]() mutable -> asio::awaitable<std::optional<T>> { co_return co_await std::move(t); },
      asio::use_future);
}

template <typename T>
T executer(asio::awaitable<T> tache) {
  return std::move(*lancer(std::move(tache)).get());
}

// Collects the events; `attendre` waits until the predicate holds over them (a guard
// against a hang, not a measure: the bound is generous). The sink owns what it fills, so
// a reader that outlives its test still writes into living memory.
class Evenements {
  using Liste = std::vector<std::pair<std::string, std::string>>;
  struct Recus {
    std::mutex m;
    std::condition_variable cv;
    Liste liste;
  };

 public:
  Evenements() : r_(std::make_shared<Recus>()) {
    definir_puits_evenements([r = r_](std::string_view nom, const std::string& charge) {
      std::lock_guard l(r->m);
      r->liste.emplace_back(std::string(nom), charge);
      r->cv.notify_all();
    });
  }
  ~Evenements() { definir_puits_evenements(nullptr); }

  template <typename P>
  bool attendre(P predicat) {
    std::unique_lock l(r_->m);
    return r_->cv.wait_for(l, std::chrono::seconds(30), [&] { return predicat(r_->liste); });
  }
  bool attendre_journal(const std::string& ligne_json) {
    return attendre([&](const Liste& r) {
      for (const auto& [n, c] : r)
        if (n == "raduveva-log" && c == ligne_json) return true;
      return false;
    });
  }
  Liste tous() {
    std::lock_guard l(r_->m);
    return r_->liste;
  }
  // Events other than the two diagnostic lines.
  Liste sorties() {
    Liste v;
    for (auto& e : tous())
      if (e.second.rfind("\"[DIAGNOSTIC]", 0) != 0) v.push_back(e);
    return v;
  }

 private:
  std::shared_ptr<Recus> r_;
};

// Ten seconds of 240p video with sound whose first frame is at 0.023 s, as web video often
// has, made by the tool folder's ffmpeg. Empty when made, else ffmpeg's complaint.
inline std::string video_decalee(const fs::path& chemin) {
  auto g = executer(executer_capture(
      chemin_ffmpeg(),
      {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=426x240:rate=25:duration=10", "-f", "lavfi", "-i",
       "sine=frequency=440:sample_rate=44100:duration=10", "-c:v", "libx264", "-preset", "ultrafast", "-b:v", "600k",
       "-c:a", "aac", "-b:a", "96k", "-output_ts_offset", "0.023", chemin.string()},
      EnvironnementEnfant::herite));
  if (!g) return "ffmpeg ne demarre pas";
  return g->code == 0 ? std::string() : g->erreur + " (code " + std::to_string(g->code) + ")";
}

}  // namespace aide
