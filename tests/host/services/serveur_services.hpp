#pragma once
// The loopback stand-in of the maker's server (tests/fixtures/serveur_services.py), one
// per test program, reached through VANTELOR_URL_SERVEUR.
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "common/client_http.hpp"
#include "common/json.hpp"

namespace aide {

class ServeurServices {
 public:
  static ServeurServices& instance() {
    static ServeurServices s;
    return s;
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The answer of one path: {"statut", "json"} or {"silence": true}.
  void repondre(const std::string& chemin, Json reponse) {
    reponse["chemin"] = chemin;
    echanger("/__reponse", ecrire_json(reponse));
  }
  void oublier() { echanger("/__oublier", "{}"); }
  Json requetes() { return Json::parse(echanger("/__requetes", std::nullopt)); }

 private:
  ServeurServices() {
    int tube[2];
    if (pipe(tube) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(tube[1], 1);
      close(tube[0]);
      std::string script = (std::filesystem::path(RADUVEVA_SOURCE) / "tests/fixtures/serveur_services.py").string();
      execlp("python3", "python3", script.c_str(), nullptr);
      _exit(127);
    }
    close(tube[1]);
    FILE* f = fdopen(tube[0], "r");
    if (!f || fscanf(f, "PORT %d", &port_) != 1) std::abort();
    setenv("VANTELOR_URL_SERVEUR", base().c_str(), 1);
  }
  ~ServeurServices() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // A failed exchange or an answer other than 200 ends the test run: the server is ours.
  std::string echanger(const std::string& chemin, std::optional<std::string> corps) {
    DemandeHttp d;
    d.url = base() + chemin;
    d.corps_json = std::move(corps);
    d.totale_s = 30;
    auto r = echanger_http(d);
    if (!r || r->statut != 200) std::abort();
    return std::move(r->corps);
  }
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace aide
