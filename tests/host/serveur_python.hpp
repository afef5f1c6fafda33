#pragma once
// A loopback server of tests/fixtures/ run by python3 for the life of its owner: the script
// prints "PORT <n>" once it listens, and is stopped with the owner (or by arreter).
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace aide {

class ServeurPython {
 public:
  explicit ServeurPython(const std::string& script, std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), (std::filesystem::path(RADUVEVA_SOURCE) / "tests/fixtures" / script).string());
    arguments.insert(arguments.begin(), "python3");
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    int tube[2];
    if (pipe(tube) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(tube[1], 1);
      close(tube[0]);
      execvp("python3", argv.data());
      _exit(127);
    }
    close(tube[1]);
    FILE* f = fdopen(tube[0], "r");
    if (!f || fscanf(f, "PORT %d", &port_) != 1) std::abort();
  }
  ~ServeurPython() { arreter(); }
  void arreter() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  ServeurPython(const ServeurPython&) = delete;
  ServeurPython& operator=(const ServeurPython&) = delete;
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace aide
