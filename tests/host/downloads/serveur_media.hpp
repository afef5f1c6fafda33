#pragma once
// The loopback media server (tests/fixtures/serveur_media.py) for the tests that run the
// real yt-dlp and ffmpeg: started once per test program, its media generated once.
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/aide_outils.hpp"
#include "tools/processus.hpp"

namespace aide {

class ServeurMedia {
 public:
  static ServeurMedia& instance() {
    static ServeurMedia s;
    return s;
  }
  std::string adresse(const std::string& chemin) const { return "http://127.0.0.1:" + std::to_string(port_) + chemin; }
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
    int tube[2];
    if (pipe(tube) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(tube[1], 1);
      close(tube[0]);
      std::string script = (fs::path(RADUVEVA_SOURCE) / "tests/fixtures/serveur_media.py").string();
      std::string ffmpeg = (VRAIS / "ffmpeg").string();
      execlp("python3", "python3", script.c_str(), "--dossier", dossier_.c_str(), "--ffmpeg", ffmpeg.c_str(), "--debit",
             "150000", nullptr);
      _exit(127);
    }
    close(tube[1]);
    FILE* f = fdopen(tube[0], "r");
    if (!f || fscanf(f, "PORT %d", &port_) != 1) std::abort();
  }
  ~ServeurMedia() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::error_code ec;
    fs::remove_all(dossier_.parent_path(), ec);
  }
  fs::path dossier_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace aide
