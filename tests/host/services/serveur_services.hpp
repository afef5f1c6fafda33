#pragma once
// The loopback stand-in of the maker's server (tests/fixtures/serveur_services.py), one
// per test program, reached through VANTELOR_URL_SERVEUR.
#include <curl/curl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
  static std::size_t garder(char* o, std::size_t t, std::size_t n, void* s) {
    static_cast<std::string*>(s)->append(o, t * n);
    return t * n;
  }
  std::string echanger(const std::string& chemin, std::optional<std::string> corps) {
    std::string reponse;
    CURL* c = curl_easy_init();
    std::string url = base() + chemin;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    if (corps) curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, corps->c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, garder);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reponse);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    if (curl_easy_perform(c) != CURLE_OK) std::abort();
    curl_easy_cleanup(c);
    return reponse;
  }
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace aide
