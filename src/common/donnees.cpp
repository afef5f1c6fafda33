#include "common/donnees.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::filesystem::path dossier_donnees_application() {
  std::filesystem::path base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') {
    base = x;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    base = std::filesystem::path(home ? home : "/") / ".local" / "share";
  }
  return base / IDENTIFIANT_APPLICATION;
}
