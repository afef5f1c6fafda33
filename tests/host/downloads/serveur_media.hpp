#pragma once
// The loopback media server (tests/fixtures/serveur_media.py) for the tests that run the
// real yt-dlp and ffmpeg: started once per test program, its media generated once.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "serveur_python.hpp"
#include "tools/aide_outils.hpp"
#include "tools/processus.hpp"

namespace aide {

class ServeurMedia {
 public:
  static ServeurMedia& instance() {
    static ServeurMedia s;
    return s;
  }
  std::string adresse(const std::string& chemin) const { return serveur_->base() + chemin; }
  fs::path media() const { return dossier_; }
  // The requests seen so far, as the server's JSON: [[path, Range or null], ...].
  asio::awaitable<std::optional<SortieCapturee>> journal() const {
    std::vector<std::string> arguments{"-c", "import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1]).read().decode())",
                                       adresse("/journal")};
    return executer_capture("/usr/bin/python3", std::move(arguments), EnvironnementEnfant::herite);
  }

 private:
  ServeurMedia() {
    // Outside any test's temporary folder, which goes with its test.
    const fs::path base = getenv("TMPDIR") ? fs::path("/tmp") : fs::temp_directory_path();
    std::string modele = (base / "serveur-media-XXXXXX").string();
    dossier_ = fs::path(mkdtemp(modele.data())) / "media";
    serveur_ = std::make_unique<ServeurPython>(
        "serveur_media.py", std::vector<std::string>{"--dossier", dossier_.string(), "--ffmpeg", (VRAIS / "ffmpeg").string(),
                                                     "--debit", "150000"});
  }
  ~ServeurMedia() {
    serveur_->arreter();
    std::error_code ec;
    fs::remove_all(dossier_.parent_path(), ec);
  }
  fs::path dossier_;
  std::unique_ptr<ServeurPython> serveur_;
};

}  // namespace aide
