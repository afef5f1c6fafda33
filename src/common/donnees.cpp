/*
 * Finds the application's data folder from the environment and creates it. One entry point reports
 * which step failed; the other always yields a path, even when the folder could not be made.
 * Nothing is cached, so each call reads the environment again.
 */
#include "common/donnees.hpp"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace {

Resultat<std::filesystem::path> resoudre() {
  std::filesystem::path base;
  // A relative value is ignored as if unset, so the folder never depends on the working directory.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') {
    base = x;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      // With HOME unset or empty, the user's entry in the password database supplies the folder.
      if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
    }
    if (!home || !*home)
      return erreur("Impossible de trouver le dossier de donnees de l'application : ni XDG_DATA_HOME ni HOME");
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return base / IDENTIFIANT_APPLICATION;
}

}  // namespace

Resultat<std::filesystem::path> preparer_dossier_donnees_application() {
  auto dossier = resoudre();
  if (!dossier) return dossier;
  std::error_code ec;
  // A folder that already exists is no error.
  std::filesystem::create_directories(*dossier, ec);
  if (ec) return erreur("Impossible de creer le dossier de donnees de l'application : " + ec.message());
  return dossier;
}

std::filesystem::path dossier_donnees_application() {
  auto dossier = preparer_dossier_donnees_application();
  if (dossier) return *dossier;
  // Creation may have failed while the path is known, so it is resolved again; the root-based path
  // serves only when no home was found.
  auto chemin = resoudre();
  return chemin ? *chemin : std::filesystem::path("/") / ".local" / "share" / IDENTIFIANT_APPLICATION;
}
