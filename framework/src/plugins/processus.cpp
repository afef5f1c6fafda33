// Exit and restart of the application. Both end the event loop first; the restart then
// replaces the process image once the loop has returned (see redemarrer).
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "cadre/plugins.hpp"
#include "plugins/commun.hpp"

namespace cadre::plugins {

namespace {
std::atomic<bool> g_redemarrage{false};
std::atomic<int> g_statut{0};
// Read once at start: after an update replaced the file, /proc/self/exe names the old,
// deleted image.
std::filesystem::path g_executable;
}  // namespace

bool redemarrage_demande() { return g_redemarrage; }
int statut_sortie_demande() { return g_statut; }

void redemarrer(char** argv) {
  std::string exe = g_executable.empty() ? std::string("/proc/self/exe") : g_executable.string();
  ::execv(exe.c_str(), argv);
}

void installer_processus(Application& app) {
  std::error_code e;
  g_executable = std::filesystem::read_symlink("/proc/self/exe", e);
  app.plugin("process", [](Appel& a) {
    auto cmd = nom_commande(a);
    if (cmd == "restart") {
      g_redemarrage = true;
    } else if (cmd == "exit") {
      auto args = arguments(a);
      g_statut = args.contains("code") && args["code"].is_number_integer() ? args["code"].get<int>() : 0;
    } else {
      return false;
    }
    a.reponse.ok("null");
    if (GApplication* g = g_application_get_default()) g_application_quit(g);
    return true;
  });
}

}  // namespace cadre::plugins
