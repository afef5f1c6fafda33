#pragma once
// A loopback server of tests/fixtures/ run by python3 for the life of the test program: the
// script prints "PORT <n>" once it listens, and is stopped with the program.
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace aide {

class ServeurPython {
 public:
  explicit ServeurPython(const std::string& script) {
    int tube[2];
    if (pipe(tube) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(tube[1], 1);
      close(tube[0]);
      std::string chemin = (std::filesystem::path(RADUVEVA_SOURCE) / "tests/fixtures" / script).string();
      execlp("python3", "python3", chemin.c_str(), nullptr);
      _exit(127);
    }
    close(tube[1]);
    FILE* f = fdopen(tube[0], "r");
    if (!f || fscanf(f, "PORT %d", &port_) != 1) std::abort();
  }
  ~ServeurPython() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  ServeurPython(const ServeurPython&) = delete;
  ServeurPython& operator=(const ServeurPython&) = delete;
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace aide
